// The LAN transport: a session of a few players over TCP with a host search
// over UDP (IPv4).
//
// A host listens on a TCP port and answers search queries on the same UDP
// port; a joiner searches (broadcast, or one named host), picks an answer and
// connects. Each TCP link starts with a hello carrying the application id and
// the player's name, answered by a welcome or a refusal (session full, other
// application). Heartbeats keep an idle link alive and a silent peer is dropped
// after the link timeout. Messages are delivered whole, guaranteed and in order.
// A connection that ends before its welcome is reported with the reason.
//
// Every callback of NetEvents runs on the peer's one network thread, in the
// order the events happened; none runs after Close() has returned.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace os {

using NetPlayerId = std::uint32_t;
using NetGuid = std::array<std::uint8_t, 16>;

// Target of a send that goes to every connected player.
inline constexpr NetPlayerId kNetAllPlayers = 0;
inline constexpr std::uint16_t kNetDefaultPort = 2573;
// Names on the wire: UTF-16 code units, at most this many.
inline constexpr std::size_t kNetNameMaxChars = 259;
// The largest message body a link carries.
inline constexpr std::size_t kNetMaxMessageBytes = 7 + 65535;

enum class NetResult {
  kOk = 0,
  kFail,                // socket or state failure
  kInvalidArg,          // unusable argument (unknown address, empty target)
  kAddressInUse,        // the port is taken
  kDestinationRefused,  // the destination is outside the allowed range
};

// Why a connection begun with Connect ended before the host welcomed it.
enum class NetConnectFailure {
  kUnreachable,       // no way to the host's address
  kRefused,           // nothing listens at the host's port any more
  kNoAnswer,          // connected, but the host said nothing within the handshake time
  kClosed,            // the host closed the connection without a word
  kSessionFull,       // the host refused: its session has all its players
  kOtherApplication,  // the host refused: it runs another program (or version)
  kNotOurs,           // the host sent what is not this transport's
};

struct NetHostAnswer {
  NetGuid instance{};           // one value per hosted session
  std::u16string sessionName;   // the host player's name, sanitized
  std::uint32_t currentPlayers = 0;
  std::uint32_t maxPlayers = 0;
  std::uint32_t address = 0;    // IPv4 of the host, host byte order
  std::uint16_t port = 0;       // the host's TCP port
};

// How a player's link ended.
enum class NetLeave {
  kLeft,    // closed: by the player's program, or by this one
  kSilent,  // nothing came from the player within the link timeout
};

class NetEvents {
 public:
  // A player joined the session; `local` for this program's own player.
  virtual void OnPlayerCreated(NetPlayerId id, bool local, const std::u16string& name) = 0;
  virtual void OnPlayerDestroyed(NetPlayerId id, NetLeave why) = 0;
  virtual void OnReceive(NetPlayerId from, const std::uint8_t* data, std::size_t size) = 0;
  virtual void OnHostAnswer(const NetHostAnswer& answer) = 0;
  // The search ended (cancelled, replaced by a connection, or the peer closed).
  virtual void OnSearchDone() = 0;
  // The connection begun with Connect ended before the host welcomed it.
  virtual void OnConnectFailed(NetConnectFailure why) = 0;

 protected:
  ~NetEvents() = default;
};

struct NetConfig {
  NetGuid application{};
  // Local address the sockets bind to; "0.0.0.0" for every interface.
  std::string bindAddress = "0.0.0.0";
  // Where a search without a host name sends its queries.
  std::string broadcastAddress = "255.255.255.255";
  // Refuse every destination outside 127.0.0.0/8. On by default so that a
  // test can never reach the real network by mistake; the game turns it off.
  bool loopbackOnly = true;
  std::uint32_t searchRetryMs = 1000;
  std::uint32_t heartbeatMs = 2000;
  std::uint32_t linkTimeoutMs = 10000;
  // A connection that has not said hello (or been welcomed) by then is
  // closed: on a LAN the welcome follows the hello within milliseconds, and
  // a held half-open connection must not keep a host's seat or a joiner
  // waiting for long.
  std::uint32_t handshakeTimeoutMs = 5000;
};

class NetPeer {
 public:
  virtual ~NetPeer() = default;
  // Hosts a session of at most maxPlayers (the host included) on `port`
  // (0 = the default port). Reports the local player at once.
  virtual NetResult Host(const std::u16string& playerName, std::uint16_t port,
                         std::uint32_t maxPlayers) = 0;
  // Sends a query every retry interval to `hostName` (a numeric IPv4 address
  // or a resolvable name), or to the broadcast address when it is empty, until
  // cancelled. Answers arrive through OnHostAnswer.
  virtual NetResult StartSearch(const std::string& hostName, std::uint16_t port) = 0;
  virtual void CancelSearch() = 0;
  // Connects to an answered host; ends a running search. Completion is
  // reported as the creation of the local and the host player; a connection
  // that fails, at once or later, as OnConnectFailed. Fails only a call that
  // cannot start a connection (busy, refused destination, no port).
  virtual NetResult Connect(const NetHostAnswer& host, const std::u16string& playerName) = 0;
  // Queues one message for a player (kNetAllPlayers: every connected one).
  // False when there is no such link or the link is broken; a link whose send
  // fails is closed and its player reported gone.
  virtual bool SendTo(NetPlayerId to, const std::uint8_t* data, std::size_t size) = 0;
  // Closes the link of a player (protocol error seen above the transport).
  virtual void DropPlayer(NetPlayerId id) = 0;
  // Ends everything; reports the remaining players gone before returning.
  virtual void Close() = 0;
  virtual std::uint32_t SearchRetryMs() const = 0;
};

using NetPeerFactory = std::function<std::unique_ptr<NetPeer>(NetEvents& events)>;

// The TCP/UDP peer; it starts its network thread at once. Null when the
// thread or its wake-up channel cannot be made.
std::unique_ptr<NetPeer> CreateNetPeer(const NetConfig& config, NetEvents& events);

// A name from the network made safe to keep: cut at the first NUL, control
// characters removed, at most kNetNameMaxChars code units, no split pair.
std::u16string SanitizeNetName(std::u16string_view name);

// Parses a dotted IPv4 address (host byte order); false when it is not one.
bool ParseIpv4(std::string_view text, std::uint32_t& address);
bool IsLoopbackIpv4(std::uint32_t address);

}  // namespace os

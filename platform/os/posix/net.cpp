/*
 * Finds, hosts and joins sessions over IPv4, with UDP for search queries and answers and TCP
 * between players. Public calls take the mutex, change shared state and write to a wake pipe; one
 * network thread polls the sockets, services them under the same mutex, runs the timers and
 * removes closed links. What happened is queued as events, which the thread hands to NetEvents
 * after releasing the mutex, so callbacks may call the peer again. A joiner sends a hello and
 * needs a welcome before data flows. Start must succeed before the peer is used, and Close ends
 * the thread.
 */
#include "platform/os/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/posix/net_wire.h"

namespace os {

bool ParseIpv4(std::string_view text, std::uint32_t& address) {
  // inet_pton needs a terminated string, which a string_view does not promise. The result is
  // turned to host byte order, the form in which addresses are kept here until MakeAddress.
  const std::string copy(text);
  in_addr parsed{};
  if (inet_pton(AF_INET, copy.c_str(), &parsed) != 1) return false;
  address = ntohl(parsed.s_addr);
  return true;
}

bool IsLoopbackIpv4(std::uint32_t address) { return (address >> 24) == 127; }

namespace {

using namespace netwire;

// Longest sleep of the network thread, and so roughly how late a timeout, heartbeat or repeated
// query can be noticed when no socket wakes it.
constexpr int kPollSliceMs = 50;
// Joiners that have connected but not yet said hello. When one more comes,
// the oldest of them is dropped, so silent connections never lock out a
// real joiner.
constexpr std::size_t kMaxPendingHandshakes = 4;
// Limit of 4 MiB of unsent bytes per link; SendTo marks a link for dropping rather than go past
// it.
constexpr std::size_t kMaxQueuedOutBytes = 4u << 20;
constexpr std::size_t kReadChunk = 64u << 10;
// Bounds one turn of a link to four chunks of 64 KiB, 256 KiB in all, so a busy sender cannot hold
// up the others. poll reports the rest again on the next round.
constexpr int kReadsPerWake = 4;

// Sole owner of a descriptor. Empty is -1, because 0 is a valid descriptor; moving leaves the
// source empty, so each descriptor is closed once.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.fd_, -1));
    return *this;
  }
  ~UniqueFd() { Reset(); }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

sockaddr_in MakeAddress(std::uint32_t address, std::uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(address);
  sa.sin_port = htons(port);
  return sa;
}

// Sockets are non-blocking because the network thread uses them with the mutex held, where a
// blocking call would stall every public method too.
UniqueFd OpenSocket(int type) {
  return UniqueFd(::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

void SetFlag(const UniqueFd& fd, int level, int option) {
  const int one = 1;
  ::setsockopt(fd.get(), level, option, &one, sizeof one);
}

bool Bind(const UniqueFd& fd, std::uint32_t address, std::uint16_t port) {
  const sockaddr_in sa = MakeAddress(address, port);
  return ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
}

// Unsigned subtraction keeps this right when the tick count wraps: from 0xFFFFFFF0 to 0x00000010
// gives 0x20, so 32 ms have passed.
bool Elapsed(std::uint32_t since, std::uint32_t now, std::uint32_t ms) {
  return static_cast<std::uint32_t>(now - since) >= ms;
}

NetGuid RandomGuid() {
  std::random_device device;
  NetGuid id{};
  for (auto& b : id) b = static_cast<std::uint8_t>(device());
  return id;
}

// An outgoing link goes from kConnecting to kAwaitWelcome to kOpen, an incoming one from
// kAwaitHello to kOpen. Either can go to kClosed at any point, and a closed link is not reopened.
enum class LinkState { kConnecting, kAwaitHello, kAwaitWelcome, kOpen, kClosed };

// One TCP connection. It is held by pointer in links_, so its address stays the same when the
// vector grows, which the pointers gathered for poll depend on.
struct Link {
  UniqueFd fd;
  LinkState state = LinkState::kClosed;
  NetPlayerId id = 0;
  // Set together with the created event, so CloseLink reports a departure only for a player that
  // was announced.
  bool reported = false;  // its player was reported created
  // Lets a refusal reach the joiner: WriteLink closes the link once `out` is empty.
  bool closeWhenFlushed = false;
  // Set by public calls; the network thread does the closing in RunTimers.
  bool dropRequested = false;
  // Closed because nothing came within the link timeout.
  bool silent = false;
  // Our connection to a host, until its welcome: its end is reported with
  // `failure`, which says why.
  bool joining = false;
  NetConnectFailure failure = NetConnectFailure::kClosed;
  // Received bytes that do not yet form a whole frame. Whether it is empty also helps to choose
  // the failure reason when a joining link ends.
  std::vector<std::uint8_t> in;
  std::vector<std::uint8_t> out;
  // Length of the part of `out` already handed to the socket; the unsent rest is out.size() -
  // outSent.
  std::size_t outSent = 0;
  // Start of the current handshake step; only links that are not yet open are timed by it.
  std::uint32_t since = 0;
  std::uint32_t lastReceive = 0;
  std::uint32_t lastSend = 0;
};

// The Push helpers fill this by position, so the order of the fields matters. Each kind uses only
// some of them and leaves the others at their defaults.
struct Event {
  enum Kind { kCreated, kDestroyed, kReceive, kAnswer, kSearchDone, kConnectFailed } kind;
  NetPlayerId id = 0;
  bool local = false;
  std::u16string name;
  std::vector<std::uint8_t> data;
  NetHostAnswer answer;
  NetConnectFailure failure = NetConnectFailure::kClosed;
  NetLeave leave = NetLeave::kLeft;
};

// What a socket error on the way to a host means to the player.
NetConnectFailure FailureOfError(int error) {
  return error == ECONNREFUSED ? NetConnectFailure::kRefused : NetConnectFailure::kUnreachable;
}

// The mutex guards the state shared between callers and the network thread. Callers do not read
// from or write to player connections themselves: they queue bytes or set flags, and the thread
// acts on them.
class PosixNetPeer final : public NetPeer {
 public:
  PosixNetPeer(const NetConfig& config, NetEvents& events) : config_(config), events_(events) {}
  ~PosixNetPeer() override {
    Close();
    // Only a peer destroyed from its own callback still has its thread here.
    if (thread_.joinable()) thread_.detach();
  }

  bool Start();

  NetResult Host(const std::u16string& playerName, std::uint16_t port, std::uint32_t maxPlayers) override;
  NetResult StartSearch(const std::string& hostName, std::uint16_t port) override;
  void CancelSearch() override;
  NetResult Connect(const NetHostAnswer& host, const std::u16string& playerName) override;
  bool SendTo(NetPlayerId to, const std::uint8_t* data, std::size_t size) override;
  void DropPlayer(NetPlayerId id) override;
  void Close() override;
  std::uint32_t SearchRetryMs() const override { return config_.searchRetryMs; }

 private:
  enum class Source { kWake, kListen, kAnswerSocket, kBroadcastSocket, kSearchSocket, kLink };

  bool Allowed(std::uint32_t address) const { return !config_.loopbackOnly || IsLoopbackIpv4(address); }
  // Links count until the network thread erases them, so Host, StartSearch and Connect can still
  // fail for a short while after a connection has ended.
  bool Busy() const { return closed_ || stopping_ || hosting_ || !links_.empty(); }
  void Wake();
  void Push(Event event) { pending_.push_back(std::move(event)); }
  void PushCreated(NetPlayerId id, bool local, const std::u16string& name) {
    Push(Event{Event::kCreated, id, local, name, {}, {}});
  }
  void PushDestroyed(NetPlayerId id, NetLeave why) {
    Push(Event{Event::kDestroyed, id, false, {}, {}, {}, NetConnectFailure::kClosed, why});
  }
  void PushSearchDone() { Push(Event{Event::kSearchDone, 0, false, {}, {}, {}}); }
  void PushConnectFailed(NetConnectFailure why) { Push(Event{Event::kConnectFailed, 0, false, {}, {}, {}, why}); }
  bool ResolveTarget(const std::string& hostName, std::uint32_t& address) const;

  void Run();
  void Deliver(std::deque<Event>& events);
  // Everything below runs on the network thread with the mutex held.
  void Service(const std::vector<pollfd>& fds, const std::vector<std::pair<Source, Link*>>& sources);
  void Accept();
  void MakeRoomForHandshake();
  void AnswerQueries(const UniqueFd& socket);
  void ReadAnswers();
  void ReadLink(Link& link);
  void WriteLink(Link& link);
  bool HandleFrame(Link& link, const Frame& frame);
  void QueueFrame(Link& link, std::uint8_t type, const std::vector<std::uint8_t>& body);
  void CloseLink(Link& link);
  void RunTimers();
  void EndSearch();
  void ShutDown();
  std::size_t OpenLinks() const;

  const NetConfig config_;
  NetEvents& events_;
  std::uint32_t bindAddress_ = INADDR_ANY;
  std::uint32_t broadcastAddress_ = INADDR_BROADCAST;

  std::mutex mutex_;
  std::thread thread_;
  UniqueFd wakeRead_;
  UniqueFd wakeWrite_;
  bool stopping_ = false;
  bool closed_ = false;
  // Filled under the mutex in the order things happen; Run swaps it out whole and delivers it
  // without the mutex.
  std::deque<Event> pending_;

  // Hosting.
  bool hosting_ = false;
  UniqueFd listen_;
  UniqueFd answerSocket_;
  UniqueFd broadcastSocket_;
  std::uint16_t port_ = 0;
  std::uint32_t maxPlayers_ = 0;
  NetGuid instance_{};
  // Starts at 2 because the host's own player takes 1.
  NetPlayerId nextPlayerId_ = 2;

  // The local player.
  std::u16string localName_;
  NetPlayerId localId_ = 0;

  // Searching.
  bool searching_ = false;
  // Only a request: the network thread ends the search in RunTimers, and until then ReadAnswers
  // discards the answers it reads.
  bool searchCancelled_ = false;
  UniqueFd searchSocket_;
  sockaddr_in searchTarget_{};
  bool queryDue_ = false;
  std::uint32_t lastQuery_ = 0;

  std::vector<std::unique_ptr<Link>> links_;
};

bool PosixNetPeer::Start() {
  if (!ParseIpv4(config_.bindAddress, bindAddress_) || !ParseIpv4(config_.broadcastAddress, broadcastAddress_))
    return false;
  int fds[2];
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  wakeRead_.Reset(fds[0]);
  wakeWrite_.Reset(fds[1]);
  // Started last, because Run uses the pipe and both addresses without a further check.
  thread_ = std::thread([this] { Run(); });
  return true;
}

void PosixNetPeer::Wake() {
  const char byte = 1;
  // The result can be ignored: if the pipe is full, the thread already has something to wake for.
  [[maybe_unused]] const auto written = ::write(wakeWrite_.get(), &byte, 1);
}

// New sockets stay in locals until every required step has succeeded, so a failed call leaves the
// peer, and a running search, as they were. maxPlayers counts the host itself, hence the minimum
// of 2.
NetResult PosixNetPeer::Host(const std::u16string& playerName, std::uint16_t port, std::uint32_t maxPlayers) {
  std::lock_guard lock(mutex_);
  if (Busy() || maxPlayers < 2) return NetResult::kFail;
  if (port == 0) port = kNetDefaultPort;
  UniqueFd listen = OpenSocket(SOCK_STREAM);
  UniqueFd answer = OpenSocket(SOCK_DGRAM);
  if (!listen || !answer) return NetResult::kFail;
  SetFlag(listen, SOL_SOCKET, SO_REUSEADDR);
  SetFlag(answer, SOL_SOCKET, SO_REUSEADDR);
  // Joining over TCP and searching over UDP use the same port number, so both binds must succeed.
  if (!Bind(listen, bindAddress_, port) || !Bind(answer, bindAddress_, port))
    return errno == EADDRINUSE ? NetResult::kAddressInUse : NetResult::kFail;
  if (::listen(listen.get(), 4) != 0) return NetResult::kFail;
  // A socket bound to one address hears no broadcasts; a second one bound to
  // the broadcast address does.
  if (bindAddress_ != INADDR_ANY) {
    UniqueFd broadcast = OpenSocket(SOCK_DGRAM);
    if (broadcast) {
      SetFlag(broadcast, SOL_SOCKET, SO_REUSEADDR);
      if (Bind(broadcast, broadcastAddress_, port)) broadcastSocket_ = std::move(broadcast);
    }
  }
  if (searching_) EndSearch();
  listen_ = std::move(listen);
  answerSocket_ = std::move(answer);
  hosting_ = true;
  port_ = port;
  maxPlayers_ = maxPlayers;
  instance_ = RandomGuid();
  localName_ = SanitizeNetName(playerName);
  localId_ = 1;
  PushCreated(localId_, true, localName_);
  Wake();
  return NetResult::kOk;
}

// An empty name means the broadcast address. For a name that needs the resolver, only the first
// IPv4 address found is used.
bool PosixNetPeer::ResolveTarget(const std::string& hostName, std::uint32_t& address) const {
  if (hostName.empty()) {
    address = broadcastAddress_;
    return true;
  }
  if (ParseIpv4(hostName, address)) return true;
  if (hostName == "localhost") {
    address = INADDR_LOOPBACK;
    return true;
  }
  // Only a game that may leave this machine asks the resolver.
  if (config_.loopbackOnly) return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(hostName.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
  address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  ::freeaddrinfo(found);
  return true;
}

NetResult PosixNetPeer::StartSearch(const std::string& hostName, std::uint16_t port) {
  std::uint32_t target = 0;
  // Done before taking the mutex, since a name lookup can block for long and would hold up the
  // network thread. It reads only configuration and the broadcast address, which Start has already
  // set.
  if (!ResolveTarget(hostName, target)) return NetResult::kInvalidArg;
  std::lock_guard lock(mutex_);
  if (Busy()) return NetResult::kFail;
  // With loopbackOnly, an empty host name passes only if the configured broadcast address itself
  // lies in 127.x.x.x.
  if (!Allowed(target)) return NetResult::kDestinationRefused;
  // A call during a running search keeps the socket and only changes the target. It also withdraws
  // a cancel that has not been carried out yet, and no search-done event is sent in between.
  if (!searching_) {
    UniqueFd socket = OpenSocket(SOCK_DGRAM);
    if (!socket) return NetResult::kFail;
    SetFlag(socket, SOL_SOCKET, SO_BROADCAST);
    if (!Bind(socket, bindAddress_, 0)) return NetResult::kFail;
    searchSocket_ = std::move(socket);
  }
  searching_ = true;
  searchCancelled_ = false;
  searchTarget_ = MakeAddress(target, port == 0 ? kNetDefaultPort : port);
  queryDue_ = true;
  Wake();
  return NetResult::kOk;
}

void PosixNetPeer::CancelSearch() {
  std::lock_guard lock(mutex_);
  if (!searching_) return;
  searchCancelled_ = true;
  Wake();
}

// kOk means only that the attempt was taken up. The outcome arrives as events: two created players
// after a welcome, or a connect failure.
NetResult PosixNetPeer::Connect(const NetHostAnswer& host, const std::u16string& playerName) {
  std::lock_guard lock(mutex_);
  if (Busy()) return NetResult::kFail;
  if (!Allowed(host.address)) return NetResult::kDestinationRefused;
  if (host.port == 0) return NetResult::kInvalidArg;
  UniqueFd fd = OpenSocket(SOCK_STREAM);
  if (!fd) return NetResult::kFail;
  // When bound to any address, the choice of the local address is left to the system.
  if (bindAddress_ != INADDR_ANY && !Bind(fd, bindAddress_, 0)) return NetResult::kFail;
  SetFlag(fd, IPPROTO_TCP, TCP_NODELAY);
  const sockaddr_in sa = MakeAddress(host.address, host.port);
  if (searching_) searchCancelled_ = true;
  localName_ = SanitizeNetName(playerName);
  // A non-blocking connect normally reports EINPROGRESS; the socket then becomes writable when it
  // finishes, and WriteLink reads the outcome.
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 && errno != EINPROGRESS) {
    // Refused or unreachable at once: told like a connection that fails later.
    PushConnectFailed(FailureOfError(errno));
    Wake();
    return NetResult::kOk;
  }
  auto link = std::make_unique<Link>();
  link->fd = std::move(fd);
  link->state = LinkState::kConnecting;
  link->joining = true;
  link->since = link->lastReceive = link->lastSend = TickCount();
  links_.push_back(std::move(link));
  Wake();
  return NetResult::kOk;
}

// True if at least one link took the message and none was over its limit. Sending to all can thus
// return false although some players will get it, and with no matching open link the result is
// false as well.
bool PosixNetPeer::SendTo(NetPlayerId to, const std::uint8_t* data, std::size_t size) {
  if (size > kNetMaxMessageBytes) return false;
  std::lock_guard lock(mutex_);
  if (closed_ || stopping_) return false;
  bool sent = false;
  bool failed = false;
  for (auto& link : links_) {
    if (link->state != LinkState::kOpen || link->dropRequested) continue;
    if (to != kNetAllPlayers && link->id != to) continue;
    // Bytes already sent but still in the buffer do not count: with 3 MiB in `out` and 1 MiB of it
    // sent, 2 MiB are held against the limit.
    if (link->out.size() - link->outSent + size > kMaxQueuedOutBytes) {
      // The peer stopped reading: the link counts as broken.
      link->dropRequested = true;
      failed = true;
      continue;
    }
    AppendFrame(link->out, kFrameData, data, size);
    // Data also shows that we are alive, so it puts off the next ping.
    link->lastSend = TickCount();
    sent = true;
  }
  Wake();
  return sent && !failed;
}

void PosixNetPeer::DropPlayer(NetPlayerId id) {
  std::lock_guard lock(mutex_);
  for (auto& link : links_)
    if (link->id == id) link->dropRequested = true;
  Wake();
}

void PosixNetPeer::Close() {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    stopping_ = true;
    Wake();
  }
  // A callback that closes its own peer cannot wait for itself; the thread
  // then ends after that callback returns.
  if (thread_.get_id() == std::this_thread::get_id()) return;
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  closed_ = true;
}

// Each round builds the poll list under the mutex, sleeps without it, then services sockets and
// timers under it again. Links are erased only here, after Service, so the pointers in `sources`
// stay valid across the sleep.
void PosixNetPeer::Run() {
  std::vector<pollfd> fds;
  std::vector<std::pair<Source, Link*>> sources;
  for (;;) {
    std::deque<Event> events;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      fds.clear();
      sources.clear();
      // Adds to both vectors or to neither, because Service pairs them by index.
      auto add = [&](const UniqueFd& fd, short wanted, Source source, Link* link = nullptr) {
        if (!fd) return;
        // revents starts at zero, so if poll fails, for example through a signal, Service finds
        // nothing to do and only the timers run.
        fds.push_back(pollfd{fd.get(), wanted, 0});
        sources.emplace_back(source, link);
      };
      add(wakeRead_, POLLIN, Source::kWake);
      add(listen_, POLLIN, Source::kListen);
      add(answerSocket_, POLLIN, Source::kAnswerSocket);
      add(broadcastSocket_, POLLIN, Source::kBroadcastSocket);
      add(searchSocket_, POLLIN, Source::kSearchSocket);
      for (auto& link : links_) {
        // Ask for writability only when there is something to write; an idle socket is nearly
        // always writable and would turn the loop into a busy one.
        const bool writing = link->state == LinkState::kConnecting || link->outSent < link->out.size();
        add(link->fd, static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), Source::kLink, link.get());
      }
    }
    ::poll(fds.data(), fds.size(), kPollSliceMs);
    {
      std::lock_guard lock(mutex_);
      Service(fds, sources);
      RunTimers();
      std::erase_if(links_, [](const auto& link) { return link->state == LinkState::kClosed; });
      events.swap(pending_);
    }
    Deliver(events);
  }
  std::deque<Event> events;
  {
    // Reached once stopping_ is set. The events of the shutdown are still delivered, before the
    // thread ends.
    std::lock_guard lock(mutex_);
    ShutDown();
    events.swap(pending_);
  }
  Deliver(events);
}

// Must run without the mutex, which is not recursive: a callback that calls SendTo or Close would
// otherwise lock up on it.
void PosixNetPeer::Deliver(std::deque<Event>& events) {
  for (const Event& e : events) {
    switch (e.kind) {
      case Event::kCreated: events_.OnPlayerCreated(e.id, e.local, e.name); break;
      case Event::kDestroyed: events_.OnPlayerDestroyed(e.id, e.leave); break;
      case Event::kReceive: events_.OnReceive(e.id, e.data.data(), e.data.size()); break;
      case Event::kAnswer: events_.OnHostAnswer(e.answer); break;
      case Event::kSearchDone: events_.OnSearchDone(); break;
      case Event::kConnectFailed: events_.OnConnectFailed(e.failure); break;
    }
  }
}

void PosixNetPeer::Service(const std::vector<pollfd>& fds,
                           const std::vector<std::pair<Source, Link*>>& sources) {
  for (std::size_t i = 0; i < fds.size(); ++i) {
    const short got = fds[i].revents;
    if (got == 0) continue;
    auto [source, link] = sources[i];
    switch (source) {
      case Source::kWake: {
        char drain[64];
        // Empties the pipe, so several wakes between two rounds cost one pass.
        while (::read(wakeRead_.get(), drain, sizeof drain) > 0) {
        }
        break;
      }
      case Source::kListen: Accept(); break;
      case Source::kAnswerSocket: AnswerQueries(answerSocket_); break;
      case Source::kBroadcastSocket: AnswerQueries(broadcastSocket_); break;
      case Source::kSearchSocket: ReadAnswers(); break;
      case Source::kLink:
        // The listening socket comes earlier in the list, and accepting a joiner may just have
        // closed this link to make room.
        if (link->state == LinkState::kClosed) break;
        // Writing goes first so that a finished connect moves on to kAwaitWelcome before any reply
        // is read. Errors and hang-ups go to both calls, which find the cause from the socket.
        if (got & (POLLOUT | POLLERR | POLLHUP)) WriteLink(*link);
        if (link->state != LinkState::kClosed && (got & (POLLIN | POLLERR | POLLHUP))) ReadLink(*link);
        break;
    }
  }
}

std::size_t PosixNetPeer::OpenLinks() const {
  return static_cast<std::size_t>(std::count_if(links_.begin(), links_.end(), [](const auto& link) {
    return link->state == LinkState::kOpen;
  }));
}

void PosixNetPeer::Accept() {
  for (;;) {
    sockaddr_in from{};
    socklen_t length = sizeof from;
    UniqueFd fd(::accept4(listen_.get(), reinterpret_cast<sockaddr*>(&from), &length,
                          SOCK_NONBLOCK | SOCK_CLOEXEC));
    // Also the normal end of the loop, when no connection is waiting.
    if (!fd) return;
    // Moving on destroys `fd`, which closes the connection without a reply.
    if (!Allowed(ntohl(from.sin_addr.s_addr))) continue;
    MakeRoomForHandshake();
    SetFlag(fd, IPPROTO_TCP, TCP_NODELAY);
    auto link = std::make_unique<Link>();
    link->fd = std::move(fd);
    link->state = LinkState::kAwaitHello;
    link->since = link->lastReceive = link->lastSend = TickCount();
    links_.push_back(std::move(link));
  }
}

// Keeps at most four links waiting for a hello: with four present, the oldest is closed before the
// new one is added. It had no player yet, so no event results.
void PosixNetPeer::MakeRoomForHandshake() {
  const auto waiting = [](const auto& link) { return link->state == LinkState::kAwaitHello; };
  if (static_cast<std::size_t>(std::count_if(links_.begin(), links_.end(), waiting)) < kMaxPendingHandshakes) return;
  // Links are kept in the order they came, so the first waiting one is the oldest.
  CloseLink(**std::find_if(links_.begin(), links_.end(), waiting));
}

void PosixNetPeer::AnswerQueries(const UniqueFd& socket) {
  // One byte more than the largest datagram, so an oversized one shows a length above the limit
  // instead of being cut to one that looks valid.
  std::uint8_t buffer[kMaxDatagramBytes + 1];
  for (;;) {
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t n = ::recvfrom(socket.get(), buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0) return;
    if (!DecodeQuery(buffer, static_cast<std::size_t>(n), config_.application)) continue;
    if (!Allowed(ntohl(from.sin_addr.s_addr))) continue;
    NetHostAnswer answer;
    answer.instance = instance_;
    answer.sessionName = localName_;
    // The 1 is the host; joiners still in their handshake are not counted.
    answer.currentPlayers = static_cast<std::uint32_t>(1 + OpenLinks());
    answer.maxPlayers = maxPlayers_;
    answer.port = port_;
    // Sent from the answer socket even when the query came in on the broadcast one, because the
    // searcher takes the sender's address as the host's address.
    const auto bytes = EncodeAnswer(config_.application, answer);
    ::sendto(answerSocket_.get(), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&from), length);
  }
}

void PosixNetPeer::ReadAnswers() {
  std::uint8_t buffer[kMaxDatagramBytes + 1];
  for (;;) {
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t n =
        ::recvfrom(searchSocket_.get(), buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0) return;
    Event event{Event::kAnswer, 0, false, {}, {}, {}};
    if (!DecodeAnswer(buffer, static_cast<std::size_t>(n), config_.application, event.answer)) continue;
    // The address comes from the datagram's sender, while the port to join is the one that
    // DecodeAnswer put into the answer.
    event.answer.address = ntohl(from.sin_addr.s_addr);
    if (searching_ && !searchCancelled_) Push(std::move(event));
  }
}

// Appends what arrived to `in` and handles each complete frame there; a partial frame waits for
// the next read. A malformed or unexpected frame closes the link.
void PosixNetPeer::ReadLink(Link& link) {
  std::uint8_t chunk[kReadChunk];
  for (int reads = 0; reads < kReadsPerWake && link.state != LinkState::kClosed; ++reads) {
    const ssize_t n = ::recv(link.fd.get(), chunk, sizeof chunk, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      // A host that closes after bytes that make no frame was not one of ours.
      link.failure = n < 0 && errno == ECONNREFUSED ? NetConnectFailure::kRefused
                     : link.in.empty()              ? NetConnectFailure::kClosed
                                                    : NetConnectFailure::kNotOurs;
      CloseLink(link);
      return;
    }
    if (n < 0) return;
    // Any received bytes count as a sign of life, not just pings.
    link.lastReceive = TickCount();
    link.in.insert(link.in.end(), chunk, chunk + n);
    std::size_t offset = 0;
    for (;;) {
      Frame frame;
      std::size_t consumed = 0;
      const TakeResult taken = TakeFrame(link.in.data() + offset, link.in.size() - offset, frame, consumed);
      if (taken == TakeResult::kIncomplete) break;
      if (taken == TakeResult::kMalformed) link.failure = NetConnectFailure::kNotOurs;
      if (taken == TakeResult::kMalformed || !HandleFrame(link, frame)) {
        CloseLink(link);
        return;
      }
      offset += consumed;
      if (link.state == LinkState::kClosed) return;
    }
    // Removed once after the inner loop rather than per frame, which would move the remaining
    // bytes again and again.
    link.in.erase(link.in.begin(), link.in.begin() + static_cast<std::ptrdiff_t>(offset));
  }
}

// Returns false when the frame does not fit the state of the link, and ReadLink then closes it.
// Failure reasons set here reach the player only while the link is still joining.
bool PosixNetPeer::HandleFrame(Link& link, const Frame& frame) {
  // Before its welcome, a host that sends anything else is not one of ours.
  if (link.joining) link.failure = NetConnectFailure::kNotOurs;
  switch (frame.type) {
    case kFramePing: return link.state == LinkState::kOpen;
    case kFrameData: {
      if (link.state != LinkState::kOpen) return false;
      Event event{Event::kReceive, link.id, false, {}, {}, {}};
      // The payload is copied, because the event is delivered only after ReadLink has removed
      // these bytes from `in`.
      event.data.assign(frame.body, frame.body + frame.size);
      Push(std::move(event));
      return true;
    }
    case kFrameHello: {
      NetGuid application{};
      std::u16string name;
      if (link.state != LinkState::kAwaitHello || !DecodeHello(frame, application, name)) return false;
      // This link is still in kAwaitHello and so not counted by OpenLinks. With maxPlayers_ 2 the
      // first joiner gives 1 >= 2 and gets in; the second gives 2 >= 2 and is refused.
      const std::uint8_t reason = application != config_.application   ? kRefuseOtherApplication
                                  : 1 + OpenLinks() >= maxPlayers_ ? kRefuseFull
                                                                   : 0;
      if (reason != 0) {
        QueueFrame(link, kFrameRefuse, {reason});
        link.closeWhenFlushed = true;
        // True although the joiner is refused: false would close the link at once, before the
        // refusal is written.
        return true;
      }
      link.id = nextPlayerId_++;
      link.state = LinkState::kOpen;
      link.reported = true;
      QueueFrame(link, kFrameWelcome, EncodeWelcome(link.id, localId_, localName_));
      PushCreated(link.id, false, name);
      return true;
    }
    case kFrameWelcome: {
      NetPlayerId you = 0;
      NetPlayerId host = 0;
      std::u16string hostName;
      if (link.state != LinkState::kAwaitWelcome || !DecodeWelcome(frame, you, host, hostName)) return false;
      // The host assigns our id. The local player is announced first, then the host.
      localId_ = you;
      link.id = host;
      link.state = LinkState::kOpen;
      link.reported = true;
      link.joining = false;
      PushCreated(localId_, true, localName_);
      PushCreated(host, false, hostName);
      return true;
    }
    case kFrameRefuse:
      if (link.state == LinkState::kAwaitWelcome && frame.size == 1 && frame.body[0] == kRefuseFull) {
        link.failure = NetConnectFailure::kSessionFull;
      } else if (link.state == LinkState::kAwaitWelcome && frame.size == 1 && frame.body[0] == kRefuseOtherApplication) {
        link.failure = NetConnectFailure::kOtherApplication;
      }
      // A refusal ends the link in every case; one with an unexpected body keeps the kNotOurs set
      // above.
      return false;
    default: return false;
  }
}

void PosixNetPeer::QueueFrame(Link& link, std::uint8_t type, const std::vector<std::uint8_t>& body) {
  AppendFrame(link.out, type, body.data(), body.size());
  link.lastSend = TickCount();
}

// Finishes a pending connect first, then sends as much of `out` as the socket takes. It may close
// the link, so callers must check the state before going on with it.
void PosixNetPeer::WriteLink(Link& link) {
  if (link.state == LinkState::kConnecting) {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(link.fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
      link.failure = FailureOfError(error);
      CloseLink(link);
      return;
    }
    link.state = LinkState::kAwaitWelcome;
    // Restarts the handshake timeout, so connecting and waiting for the welcome each get the full
    // time.
    link.since = TickCount();
    QueueFrame(link, kFrameHello, EncodeHello(config_.application, localName_));
  }
  while (link.outSent < link.out.size()) {
    const ssize_t n = ::send(link.fd.get(), link.out.data() + link.outSent, link.out.size() - link.outSent,
                             MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) break;
      if (errno == ECONNREFUSED) link.failure = NetConnectFailure::kRefused;
      CloseLink(link);
      return;
    }
    link.outSent += static_cast<std::size_t>(n);
  }
  if (link.outSent < link.out.size()) {
    // A slow reader: drop what has gone out once it is the larger part.
    if (link.outSent > link.out.size() / 2) {
      link.out.erase(link.out.begin(), link.out.begin() + static_cast<std::ptrdiff_t>(link.outSent));
      link.outSent = 0;
    }
    return;
  }
  link.out.clear();
  link.outSent = 0;
  if (link.closeWhenFlushed) CloseLink(link);
}

// Repeated calls do nothing. The link stays in links_ as kClosed until Run erases it, so this can
// be called while looping over the links.
void PosixNetPeer::CloseLink(Link& link) {
  if (link.state == LinkState::kClosed) return;
  link.fd.Reset();
  link.state = LinkState::kClosed;
  if (link.reported) PushDestroyed(link.id, link.silent ? NetLeave::kSilent : NetLeave::kLeft);
  link.reported = false;
  // Our own Close tells nobody that the connection failed.
  if (link.joining && !stopping_) PushConnectFailed(link.failure);
  link.joining = false;
}

void PosixNetPeer::RunTimers() {
  const std::uint32_t now = TickCount();
  if (searching_ && searchCancelled_) EndSearch();
  // queryDue_ sends the first query at once, whatever an earlier search left in lastQuery_.
  if (searching_ && (queryDue_ || Elapsed(lastQuery_, now, config_.searchRetryMs))) {
    const auto query = EncodeQuery(config_.application);
    ::sendto(searchSocket_.get(), query.data(), query.size(), 0, reinterpret_cast<const sockaddr*>(&searchTarget_),
             sizeof searchTarget_);
    lastQuery_ = now;
    queryDue_ = false;
  }
  for (auto& link : links_) {
    if (link->state == LinkState::kClosed) continue;
    const bool open = link->state == LinkState::kOpen;
    // Open links are judged by the last byte received, others by the age of their handshake step.
    // linkTimeoutMs has to exceed the other side's heartbeat, or idle but healthy links would be
    // dropped.
    const bool silent = open && Elapsed(link->lastReceive, now, config_.linkTimeoutMs);
    if (link->dropRequested || silent || (!open && Elapsed(link->since, now, config_.handshakeTimeoutMs))) {
      // A requested drop wins over silence, so the player is then reported as having left.
      link->silent = silent && !link->dropRequested;
      // A host that stays silent did not answer; one that sent a part of
      // something that never became a frame is not one of ours.
      link->failure = link->in.empty() ? NetConnectFailure::kNoAnswer : NetConnectFailure::kNotOurs;
      CloseLink(*link);
      continue;
    }
    // A ping goes out only when nothing is queued, since waiting data will serve the same purpose.
    if (open && link->outSent == link->out.size() && Elapsed(link->lastSend, now, config_.heartbeatMs)) {
      QueueFrame(*link, kFramePing, {});
    }
    // Sends in the same round what the frame handlers or the ping above have queued, without
    // waiting for poll to report the socket writable.
    if (link->outSent < link->out.size()) WriteLink(*link);
  }
}

// The place where a search ends, whether through a cancel, hosting or shutdown, so each end is
// reported once.
void PosixNetPeer::EndSearch() {
  searchSocket_.Reset();
  searching_ = false;
  searchCancelled_ = false;
  PushSearchDone();
}

void PosixNetPeer::ShutDown() {
  // What was queued before Close still goes out, as far as the socket takes
  // it at once: the last message of a conversation is often sent just before
  // the close.
  for (auto& link : links_)
    if (link->state == LinkState::kOpen) WriteLink(*link);
  // Closing the links first reports the remote players before the local one. Links that WriteLink
  // has already closed are passed over.
  for (auto& link : links_) CloseLink(*link);
  links_.clear();
  if (searching_) EndSearch();
  if (localId_ != 0) PushDestroyed(localId_, NetLeave::kLeft);
  localId_ = 0;
  hosting_ = false;
  listen_.Reset();
  answerSocket_.Reset();
  broadcastSocket_.Reset();
}

}  // namespace

// Returns null if an address in the configuration does not parse or the wake pipe cannot be made.
// The peer keeps a reference to `events`, which must outlive it and its callbacks.
std::unique_ptr<NetPeer> CreateNetPeer(const NetConfig& config, NetEvents& events) {
  auto peer = std::make_unique<PosixNetPeer>(config, events);
  if (!peer->Start()) return nullptr;
  return peer;
}

}  // namespace os

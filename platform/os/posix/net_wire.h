// Byte layouts of the LAN transport's TCP frames and UDP search datagrams.
// Everything is little-endian. Decoders check every length against the bytes
// actually present and refuse anything that does not fit exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/net.h"

namespace os::netwire {

// TCP frame: u32 size of what follows, u8 type, body.
enum FrameType : std::uint8_t {
  kFrameHello = 1,    // application id (16), name
  kFrameWelcome = 2,  // your id (u32), host id (u32), host name
  kFrameRefuse = 3,   // reason (u8)
  kFrameData = 4,     // one message
  kFramePing = 5,     // nothing
};

enum RefuseReason : std::uint8_t { kRefuseFull = 1, kRefuseOtherApplication = 2 };

// UDP datagrams: u8 type, application id (16), then the answer's fields.
enum DatagramType : std::uint8_t { kQuery = 1, kAnswer = 2 };

inline constexpr std::size_t kFrameHeaderBytes = 4;
inline constexpr std::size_t kMaxFrameBytes = 1 + kNetMaxMessageBytes;
inline constexpr std::size_t kMaxDatagramBytes = 1 + 16 + 16 + 4 + 4 + 2 + 2 + 2 * kNetNameMaxChars;

struct Frame {
  std::uint8_t type = 0;
  const std::uint8_t* body = nullptr;
  std::size_t size = 0;
};

enum class TakeResult { kFrame, kIncomplete, kMalformed };

void AppendFrame(std::vector<std::uint8_t>& out, std::uint8_t type, const std::uint8_t* body,
                 std::size_t size);
// Looks at the front of a receive buffer; on kFrame `consumed` tells how many
// bytes the frame took. A size field of 0 or above kMaxFrameBytes is malformed.
TakeResult TakeFrame(const std::uint8_t* data, std::size_t size, Frame& frame, std::size_t& consumed);

std::vector<std::uint8_t> EncodeHello(const NetGuid& application, const std::u16string& name);
bool DecodeHello(const Frame& frame, NetGuid& application, std::u16string& name);

std::vector<std::uint8_t> EncodeWelcome(NetPlayerId you, NetPlayerId host, const std::u16string& hostName);
bool DecodeWelcome(const Frame& frame, NetPlayerId& you, NetPlayerId& host, std::u16string& hostName);

std::vector<std::uint8_t> EncodeQuery(const NetGuid& application);
bool DecodeQuery(const std::uint8_t* data, std::size_t size, const NetGuid& application);

// The address field of the answer is not on the wire: it is the sender's.
std::vector<std::uint8_t> EncodeAnswer(const NetGuid& application, const NetHostAnswer& answer);
bool DecodeAnswer(const std::uint8_t* data, std::size_t size, const NetGuid& application,
                  NetHostAnswer& answer);

}  // namespace os::netwire

/*
 * Turns messages into bytes and back. The encoders append fields to a Writer and hand back its
 * bytes; the decoders pull the same fields in the same order from a Reader, whose failure flag
 * sticks, and judge the result once through Exact(). Hello and welcome bodies travel inside
 * frames, which AppendFrame wraps and TakeFrame finds again at the front of a receive buffer,
 * while queries and answers are whole datagrams with their own type byte. A change to an encoder's
 * field order needs the same change in its decoder.
 */
#include "platform/os/posix/net_wire.h"

#include <algorithm>

namespace os {

// Control characters are skipped before the length test, so they use up none of the
// kNetNameMaxChars units. Text after the first NUL is dropped.
std::u16string SanitizeNetName(std::u16string_view name) {
  name = name.substr(0, name.find(u'\0'));
  std::u16string clean;
  for (char16_t c : name) {
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) continue;
    if (clean.size() == kNetNameMaxChars) break;
    clean.push_back(c);
  }
  // A name cut in the middle of a surrogate pair keeps no half of it.
  if (!clean.empty() && clean.back() >= 0xD800 && clean.back() < 0xDC00) clean.pop_back();
  return clean;
}

namespace netwire {
namespace {

class Writer {
 public:
  void U8(std::uint8_t v) { bytes.push_back(v); }
  void U16(std::uint16_t v) { Le(v, 2); }
  void U32(std::uint32_t v) { Le(v, 4); }
  void Id(const NetGuid& id) { bytes.insert(bytes.end(), id.begin(), id.end()); }
  // Cleans first and counts afterwards, so the count matches the units that follow and stays
  // within the limit Reader::Name enforces. It counts UTF-16 units, not bytes: a name of 3 units
  // takes 2 + 6 bytes.
  void Name(const std::u16string& text) {
    const std::u16string name = SanitizeNetName(text);
    U16(static_cast<std::uint16_t>(name.size()));
    for (char16_t c : name) U16(c);
  }
  std::vector<std::uint8_t> bytes;

 private:
  // Low byte first whatever the host's byte order: 0x1234 with n = 2 gives 34 12.
  void Le(std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
};

// Reads fields from a byte range; any read past the end sets the failed flag
// and yields zeros, so a decoder checks once at the end.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t U8() { return static_cast<std::uint8_t>(Le(1)); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Le(2)); }
  std::uint32_t U32() { return Le(4); }
  NetGuid Id() {
    NetGuid id{};
    if (Need(id.size())) std::copy_n(data_ + pos_, id.size(), id.begin());
    pos_ += failed_ ? 0 : id.size();
    return id;
  }
  // The count is checked before the string is allocated. Cleaning may return fewer units than the
  // wire held; that is no failure, since the position has moved past all of them.
  std::u16string Name() {
    const std::size_t n = U16();
    if (n > kNetNameMaxChars || !Need(2 * n)) {
      failed_ = true;
      return {};
    }
    std::u16string name(n, u'\0');
    for (auto& c : name) c = static_cast<char16_t>(U16());
    return SanitizeNetName(name);
  }
  // True when every read fitted and nothing is left over.
  bool Exact() const { return !failed_ && pos_ == size_; }

 private:
  // The position moves only after a check that passed, so pos_ never exceeds size_ and the
  // subtraction cannot wrap. Once failed, later reads fail too, even those that would fit.
  bool Need(std::size_t n) {
    if (failed_ || size_ - pos_ < n) failed_ = true;
    return !failed_;
  }
  std::uint32_t Le(int n) {
    if (!Need(static_cast<std::size_t>(n))) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(data_[pos_ + i]) << (8 * i);
    pos_ += static_cast<std::size_t>(n);
    return v;
  }
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace

// The size field counts the type byte as well: a body of 3 bytes gives a size of 4 and 8 bytes in
// all. The body may be at most kNetMaxMessageBytes long, or TakeFrame calls the frame malformed.
void AppendFrame(std::vector<std::uint8_t>& out, std::uint8_t type, const std::uint8_t* body,
                 std::size_t size) {
  Writer header;
  header.U32(static_cast<std::uint32_t>(size + 1));
  header.U8(type);
  out.insert(out.end(), header.bytes.begin(), header.bytes.end());
  if (size != 0) out.insert(out.end(), body, body + size);
}

// The frame's body points into `data`, so it must be used before the buffer is changed. Unless the
// result is kFrame, `frame` and `consumed` are left as they were.
TakeResult TakeFrame(const std::uint8_t* data, std::size_t size, Frame& frame, std::size_t& consumed) {
  if (size < kFrameHeaderBytes) return TakeResult::kIncomplete;
  Reader reader(data, kFrameHeaderBytes);
  const std::size_t length = reader.U32();
  // Tested before waiting for the body, so a bad size is refused as soon as four bytes are in.
  if (length == 0 || length > kMaxFrameBytes) return TakeResult::kMalformed;
  if (size - kFrameHeaderBytes < length) return TakeResult::kIncomplete;
  frame.type = data[kFrameHeaderBytes];
  frame.body = data + kFrameHeaderBytes + 1;
  frame.size = length - 1;
  consumed = kFrameHeaderBytes + length;
  return TakeResult::kFrame;
}

std::vector<std::uint8_t> EncodeHello(const NetGuid& application, const std::u16string& name) {
  Writer w;
  w.Id(application);
  w.Name(name);
  return w.bytes;
}

// The outputs are written even when the result is false, so callers must look at the result first.
bool DecodeHello(const Frame& frame, NetGuid& application, std::u16string& name) {
  Reader r(frame.body, frame.size);
  application = r.Id();
  name = r.Name();
  return r.Exact();
}

std::vector<std::uint8_t> EncodeWelcome(NetPlayerId you, NetPlayerId host, const std::u16string& hostName) {
  Writer w;
  w.U32(you);
  w.U32(host);
  w.Name(hostName);
  return w.bytes;
}

bool DecodeWelcome(const Frame& frame, NetPlayerId& you, NetPlayerId& host, std::u16string& hostName) {
  Reader r(frame.body, frame.size);
  you = r.U32();
  host = r.U32();
  hostName = r.Name();
  return r.Exact() && you != kNetAllPlayers && host != kNetAllPlayers && you != host;
}

std::vector<std::uint8_t> EncodeQuery(const NetGuid& application) {
  Writer w;
  w.U8(kQuery);
  w.Id(application);
  return w.bytes;
}

bool DecodeQuery(const std::uint8_t* data, std::size_t size, const NetGuid& application) {
  Reader r(data, size);
  const bool isQuery = r.U8() == kQuery;
  const bool ours = r.Id() == application;
  return r.Exact() && isQuery && ours;
}

std::vector<std::uint8_t> EncodeAnswer(const NetGuid& application, const NetHostAnswer& answer) {
  Writer w;
  w.U8(kAnswer);
  w.Id(application);
  w.Id(answer.instance);
  w.U32(answer.currentPlayers);
  w.U32(answer.maxPlayers);
  w.U16(answer.port);
  w.Name(answer.sessionName);
  return w.bytes;
}

bool DecodeAnswer(const std::uint8_t* data, std::size_t size, const NetGuid& application,
                  NetHostAnswer& answer) {
  Reader r(data, size);
  const bool isAnswer = r.U8() == kAnswer;
  const bool ours = r.Id() == application;
  answer.instance = r.Id();
  answer.currentPlayers = r.U32();
  answer.maxPlayers = r.U32();
  answer.port = r.U16();
  answer.sessionName = r.Name();
  // An answer with port 0 names nothing to connect to and is refused.
  return r.Exact() && isAnswer && ours && answer.port != 0;
}

}  // namespace netwire
}  // namespace os

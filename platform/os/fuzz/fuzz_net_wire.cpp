// Fuzz target: the LAN transport's wire decoders, what a peer's bytes meet
// first, below the session. The first byte chooses the reader: the TCP frame
// stream (each frame taken from the front of the receive buffer, hello and
// welcome bodies decoded as the handshake does), or one UDP datagram read as
// a host search query or a host's answer. Every frame taken lies inside the
// buffer and writes back to the bytes it came from; every message decoded
// holds a clean name and encodes into bytes that decode to the same message.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/fuzz/fuzz_target.h"
#include "platform/os/posix/net_wire.h"

namespace {

using namespace os;
using namespace os::netwire;
using Bytes = std::vector<std::uint8_t>;

enum Reader : std::uint8_t { kStream, kQueryDatagram, kAnswerDatagram, kReaderCount };

constexpr NetGuid kApplication = {0x5A, 0x41, 0x4E, 0x54, 0x52, 0x49, 0x01, 0x02,
                                  0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};

void Check(bool holds) {
  if (!holds) std::abort();
}

// Within its length and free of control characters. (A name that ends in
// two unpaired high surrogates keeps the first: the text conversions take an
// unpaired surrogate as any character they cannot show.)
void CheckName(const std::u16string& name) {
  Check(name.size() <= kNetNameMaxChars);
  for (char16_t c : name) Check(c >= 0x20 && c != 0x7F && (c < 0x80 || c >= 0xA0));
}

bool HighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }

// The name a decoded name gives once encoded and decoded again: the same, or
// the same less high surrogates at its end.
bool SameName(const std::u16string& decoded, const std::u16string& again) {
  if (again.size() > decoded.size() || decoded.compare(0, again.size(), again) != 0) return false;
  for (std::size_t i = again.size(); i < decoded.size(); ++i) {
    if (!HighSurrogate(decoded[i])) return false;
  }
  return true;
}

Frame FrameOf(std::uint8_t type, const Bytes& body) { return Frame{type, body.data(), body.size()}; }

void CheckHello(const Frame& frame) {
  NetGuid application{};
  std::u16string name;
  if (!DecodeHello(frame, application, name)) return;
  CheckName(name);
  const Bytes again = EncodeHello(application, name);
  NetGuid application2{};
  std::u16string name2;
  Check(DecodeHello(FrameOf(kFrameHello, again), application2, name2));
  Check(application2 == application && SameName(name, name2));
}

void CheckWelcome(const Frame& frame) {
  NetPlayerId you = 0, host = 0;
  std::u16string hostName;
  if (!DecodeWelcome(frame, you, host, hostName)) return;
  CheckName(hostName);
  Check(you != kNetAllPlayers && host != kNetAllPlayers && you != host);
  const Bytes again = EncodeWelcome(you, host, hostName);
  NetPlayerId you2 = 0, host2 = 0;
  std::u16string hostName2;
  Check(DecodeWelcome(FrameOf(kFrameWelcome, again), you2, host2, hostName2));
  Check(you2 == you && host2 == host && SameName(hostName, hostName2));
}

void ReadStream(const std::uint8_t* data, std::size_t size) {
  std::size_t offset = 0;
  while (offset < size) {
    Frame frame;
    std::size_t consumed = 0;
    const TakeResult taken = TakeFrame(data + offset, size - offset, frame, consumed);
    if (taken != TakeResult::kFrame) return;
    Check(consumed == kFrameHeaderBytes + 1 + frame.size && consumed <= size - offset);
    Check(frame.body == data + offset + kFrameHeaderBytes + 1 && frame.size < kMaxFrameBytes);
    Bytes again;
    AppendFrame(again, frame.type, frame.body, frame.size);
    Check(std::equal(again.begin(), again.end(), data + offset, data + offset + consumed));
    if (frame.type == kFrameHello) CheckHello(frame);
    if (frame.type == kFrameWelcome) CheckWelcome(frame);
    offset += consumed;
  }
}

void ReadQuery(const std::uint8_t* data, std::size_t size) {
  if (!DecodeQuery(data, size, kApplication)) return;
  const Bytes query = EncodeQuery(kApplication);
  Check(std::equal(query.begin(), query.end(), data, data + size));
}

void ReadAnswer(const std::uint8_t* data, std::size_t size) {
  NetHostAnswer answer;
  if (!DecodeAnswer(data, size, kApplication, answer)) return;
  Check(size <= kMaxDatagramBytes && answer.port != 0);
  CheckName(answer.sessionName);
  const Bytes again = EncodeAnswer(kApplication, answer);
  NetHostAnswer answer2;
  Check(DecodeAnswer(again.data(), again.size(), kApplication, answer2));
  Check(answer2.instance == answer.instance && SameName(answer.sessionName, answer2.sessionName) &&
        answer2.currentPlayers == answer.currentPlayers && answer2.maxPlayers == answer.maxPlayers &&
        answer2.port == answer.port);
}

Bytes Tagged(Reader reader, const Bytes& bytes) {
  Bytes input{reader};
  input.insert(input.end(), bytes.begin(), bytes.end());
  return input;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  switch (data[0] % kReaderCount) {
    case kStream: ReadStream(data + 1, size - 1); break;
    case kQueryDatagram: ReadQuery(data + 1, size - 1); break;
    default: ReadAnswer(data + 1, size - 1); break;
  }
  return 0;
}

std::vector<std::vector<std::uint8_t>> FuzzSeeds() {
  Bytes stream;
  const Bytes hello = EncodeHello(kApplication, u"Player \u00e9\U0001F0A1");
  AppendFrame(stream, kFrameHello, hello.data(), hello.size());
  const Bytes welcome = EncodeWelcome(2, 1, u"Host");
  AppendFrame(stream, kFrameWelcome, welcome.data(), welcome.size());
  const std::uint8_t message[] = {0x05, 0xF0, 0x39, 0x30};
  AppendFrame(stream, kFrameData, message, sizeof message);
  AppendFrame(stream, kFramePing, nullptr, 0);
  const std::uint8_t reason = kRefuseFull;
  AppendFrame(stream, kFrameRefuse, &reason, 1);

  NetHostAnswer answer;
  answer.instance = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  answer.sessionName = u"Table of the hall";
  answer.currentPlayers = 1;
  answer.maxPlayers = 2;
  answer.port = 47624;
  return {Tagged(kStream, stream), Tagged(kQueryDatagram, EncodeQuery(kApplication)),
          Tagged(kAnswerDatagram, EncodeAnswer(kApplication, answer))};
}

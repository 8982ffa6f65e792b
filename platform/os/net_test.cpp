/*
 * Exercises the LAN transport from the outside: name cleaning and the wire encoding as plain
 * functions, then whole peers over real loopback sockets. A peer under test reports from its own
 * network thread to a Recorder, whose locked log the test thread polls with WaitFor and then
 * compares as text. The far end is a second peer, or a RawClient or RawHost that writes frames by
 * hand and so can break the protocol. Timeout tests install a ManualClock and advance it instead
 * of waiting. Each Recorder is declared before the peer that calls it, so it is destroyed after
 * it.
 */
#include "platform/os/net.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/fake/manual_clock.h"
#include "platform/os/fake/wait_for.h"
#include "platform/os/posix/net_wire.h"

namespace {

using os::WaitFor;

using Bytes = std::vector<std::uint8_t>;
using namespace os::netwire;

// --- names and wire layouts ---

TEST(NetNames, SanitizedNamesAreBoundedAndPrintable) {
  // The embedded-NUL case passes its length of 10, since a plain literal would already end at the
  // NUL. In the last case 258 units plus a surrogate pair make 260; cutting at 259 would keep half
  // the pair, so the whole pair goes and 258 remain.
  const struct {
    std::u16string in;
    std::u16string out;
  } cases[] = {
      {u"Ash", u"Ash"},
      {u"A\tsh\r\n", u"Ash"},
      {std::u16string(u"Ash\0hidden", 10), u"Ash"},
      {u"A\u0085\u007Fsh", u"Ash"},
      {std::u16string(400, u'x'), std::u16string(os::kNetNameMaxChars, u'x')},
      {std::u16string(os::kNetNameMaxChars - 1, u'x') + u"\U0001F0CF", std::u16string(os::kNetNameMaxChars - 1, u'x')},
  };
  for (const auto& c : cases) EXPECT_EQ(os::SanitizeNetName(c.in), c.out);
}

// A frame is a four-byte little-endian length, a type byte and the body, and the length counts the
// type byte. The data frame here is therefore 4 + 1 + 3 = 8 bytes long and the ping 5.
TEST(NetWire, FramesAreTakenWholeAndBadSizesRefused) {
  Bytes stream;
  const Bytes body = {1, 2, 3};
  AppendFrame(stream, kFrameData, body.data(), body.size());
  AppendFrame(stream, kFramePing, nullptr, 0);
  Frame frame;
  std::size_t consumed = 0;
  ASSERT_EQ(TakeFrame(stream.data(), stream.size(), frame, consumed), TakeResult::kFrame);
  EXPECT_EQ(frame.type, kFrameData);
  EXPECT_EQ(Bytes(frame.body, frame.body + frame.size), body);
  // The offset and remaining size are worked out before the call overwrites consumed, so one
  // variable can serve both as input and output.
  ASSERT_EQ(TakeFrame(stream.data() + consumed, stream.size() - consumed, frame, consumed), TakeResult::kFrame);
  EXPECT_EQ(frame.type, kFramePing);
  EXPECT_EQ(frame.size, 0u);

  // Six of the first frame's eight bytes: the header is whole but two body bytes are absent, which
  // means waiting for more, not an error.
  EXPECT_EQ(TakeFrame(stream.data(), 6, frame, consumed), TakeResult::kIncomplete);
  // A length of 0 cannot occur in a valid frame because the type byte alone makes it 1.
  const Bytes zero = {0, 0, 0, 0, 4};
  EXPECT_EQ(TakeFrame(zero.data(), zero.size(), frame, consumed), TakeResult::kMalformed);
  const auto over = static_cast<std::uint32_t>(kMaxFrameBytes + 1);
  // Only the five header bytes are supplied, so the refusal has to come from the length itself; a
  // reader that waited for the body first would answer kIncomplete.
  const Bytes huge = {static_cast<std::uint8_t>(over), static_cast<std::uint8_t>(over >> 8),
                      static_cast<std::uint8_t>(over >> 16), 0, kFrameData};
  EXPECT_EQ(TakeFrame(huge.data(), huge.size(), frame, consumed), TakeResult::kMalformed);
}

TEST(NetWire, AnswersMustFitExactly) {
  const os::NetGuid app = {1, 2, 3};
  os::NetHostAnswer sent;
  sent.instance = {9};
  sent.sessionName = u"Keeper";
  sent.currentPlayers = 1;
  sent.maxPlayers = 2;
  sent.port = 4000;
  const Bytes bytes = EncodeAnswer(app, sent);
  os::NetHostAnswer got;
  ASSERT_TRUE(DecodeAnswer(bytes.data(), bytes.size(), app, got));
  EXPECT_EQ(got.sessionName, u"Keeper");
  EXPECT_EQ(got.instance, sent.instance);
  EXPECT_EQ(got.port, 4000);

  Bytes longer = bytes;
  longer.push_back(0);
  Bytes lying = bytes;
  // The six UTF-16 units of the name fill the last 12 bytes, so size - 14 falls in the length
  // field just before them. It now claims far more units than follow.
  lying[bytes.size() - 2 * 6 - 2] = 200;  // name length beyond the datagram
  const os::NetGuid other = {7};
  EXPECT_FALSE(DecodeAnswer(bytes.data(), bytes.size() - 1, app, got));
  EXPECT_FALSE(DecodeAnswer(longer.data(), longer.size(), app, got));
  EXPECT_FALSE(DecodeAnswer(lying.data(), lying.size(), app, got));
  EXPECT_FALSE(DecodeAnswer(bytes.data(), bytes.size(), other, got));
  EXPECT_FALSE(DecodeAnswer(bytes.data(), 0, app, got));
}

// --- the peer on loopback ---

class Recorder final : public os::NetEvents {
 public:
  // The callbacks run on the peer's network thread while the test thread reads, so each one takes
  // the mutex. The name is narrowed unit by unit, which keeps it readable for the ASCII names used
  // here.
  void OnPlayerCreated(os::NetPlayerId id, bool local, const std::u16string& name) override {
    std::lock_guard lock(mutex_);
    ++present_;
    log_.push_back("created " + std::to_string(id) + (local ? " local " : " ") + std::string(name.begin(), name.end()));
  }
  void OnPlayerDestroyed(os::NetPlayerId id, os::NetLeave why) override {
    std::lock_guard lock(mutex_);
    --present_;
    // Only a timeout adds a suffix; an ordinary departure leaves the bare "destroyed N", so exact
    // log comparisons also check the reason.
    log_.push_back("destroyed " + std::to_string(id) + (why == os::NetLeave::kSilent ? " silent" : ""));
  }
  void OnReceive(os::NetPlayerId from, const std::uint8_t*, std::size_t size) override {
    std::lock_guard lock(mutex_);
    log_.push_back("receive " + std::to_string(from) + " " + std::to_string(size));
  }
  void OnHostAnswer(const os::NetHostAnswer& answer) override {
    std::lock_guard lock(mutex_);
    // Answers stay out of the log because a search repeats its query and their number depends on
    // timing; the log can then still be compared exactly.
    answers_.push_back(answer);
  }
  void OnSearchDone() override {
    std::lock_guard lock(mutex_);
    log_.push_back("search done");
  }
  void OnConnectFailed(os::NetConnectFailure why) override {
    std::lock_guard lock(mutex_);
    log_.push_back("connect failed " + std::to_string(static_cast<int>(why)));
  }

  // Players created minus players destroyed, the local one included: a host alone counts 1, and a
  // host with one joiner 2.
  int present() {
    std::lock_guard lock(mutex_);
    return present_;
  }
  // Returns a copy made under the lock, so the caller can compare it while the network thread goes
  // on appending.
  std::vector<std::string> log() {
    std::lock_guard lock(mutex_);
    return log_;
  }
  std::vector<os::NetHostAnswer> answers() {
    std::lock_guard lock(mutex_);
    return answers_;
  }

 private:
  std::mutex mutex_;
  int present_ = 0;
  std::vector<std::string> log_;
  std::vector<os::NetHostAnswer> answers_;
};

os::NetConfig TestConfig(const char* bindAddress) {
  static std::mt19937 random(std::random_device{}());
  // Drawn once per process, so every peer and hand-made hello of a run shares one id, while
  // another run on the same machine gets a different one.
  static const os::NetGuid app = [] {
    os::NetGuid id{};
    for (auto& b : id) b = static_cast<std::uint8_t>(random());
    return id;
  }();
  os::NetConfig config;
  config.application = app;
  config.bindAddress = bindAddress;
  config.broadcastAddress = "127.255.255.255";
  config.searchRetryMs = 50;
  return config;
}

// Where a joiner connects to the host of a test: 127.0.0.2 on `port`.
os::NetHostAnswer HostAt(std::uint16_t port) {
  os::NetHostAnswer host;
  host.address = 0x7F000002;
  host.port = port;
  return host;
}

// Tries up to 50 random ports from 20000 to 59999, moving on after any failure, and returns 0 when
// none worked, which callers must check. The session has two seats and the host's own player takes
// one, so a single joiner fills it.
std::uint16_t HostOnFreePort(os::NetPeer& peer, const char16_t* name) {
  std::mt19937 random(std::random_device{}());
  for (int attempt = 0; attempt < 50; ++attempt) {
    const auto port = static_cast<std::uint16_t>(20000 + random() % 40000);
    if (peer.Host(name, port, 2) == os::NetResult::kOk) return port;
  }
  return 0;
}

// A bare TCP client that speaks the frames by hand.
class RawClient {
 public:
  explicit RawClient(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    // Bounds every blocking read to 3 seconds. A read that times out fails like one on a closed
    // link, so NextFrameType gives -1 for a host that merely stays silent, too.
    timeval timeout{3, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(0x7F000002);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  }
  ~RawClient() { ::close(fd_); }
  bool connected() const { return connected_; }
  void Send(std::uint8_t type, const Bytes& body) {
    Bytes frame;
    AppendFrame(frame, type, body.data(), body.size());
    SendBytes(frame);
  }
  // MSG_NOSIGNAL turns a write to a closed link into an error; otherwise SIGPIPE would end the
  // whole test program. A failed ASSERT leaves only this function, not the test that called it.
  void SendBytes(const Bytes& bytes) { ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size())); }
  // True once the host has closed the link (within the time-out), false
  // while it stays open.
  bool ClosedByHost(int timeoutMs = 3000) {
    pollfd p{fd_, POLLIN, 0};
    // Nothing to read within the time means the link is still open. A time-out of 0 asks only
    // about the present moment.
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    std::uint8_t byte;
    // A closed link also polls as readable, so the read tells the cases apart: 0 is an orderly
    // end, 1 is waiting data. Peeking leaves that byte for NextFrameType.
    const ssize_t n = ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    // A host that closes with bytes of ours unread resets the link.
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  }
  // The type of the next frame, or -1 once the host has closed the link.
  int NextFrameType() {
    std::uint8_t header[5];
    if (!ReadExactly(header, sizeof header)) return -1;
    const std::size_t size = header[0] | header[1] << 8 | header[2] << 16 | std::size_t(header[3]) << 24;
    // The length includes the type byte already read, so a ping of length 1 has an empty body. The
    // body is read and discarded to leave the stream at the next header.
    Bytes body(size - 1);
    if (!ReadExactly(body.data(), body.size())) return -1;
    return header[4];
  }

 private:
  // TCP may hand over a frame in pieces, so this loops until size bytes are in. End of stream, an
  // error and the receive time-out all give false; a size of 0 succeeds without reading.
  bool ReadExactly(std::uint8_t* out, std::size_t size) {
    for (std::size_t got = 0; got < size;) {
      const ssize_t n = ::recv(fd_, out + got, size - got, 0);
      if (n <= 0) return false;
      got += static_cast<std::size_t>(n);
    }
    return true;
  }
  int fd_;
  bool connected_ = false;
};

class NetHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    peer_ = os::CreateNetPeer(TestConfig("127.0.0.2"), host_);
    ASSERT_TRUE(peer_);
    port_ = HostOnFreePort(*peer_, u"Keeper");
    ASSERT_NE(port_, 0);
  }

  Recorder host_;
  std::unique_ptr<os::NetPeer> peer_;
  std::uint16_t port_ = 0;
};

TEST_F(NetHostTest, OtherApplicationIsRefused) {
  RawClient client(port_);
  ASSERT_TRUE(client.connected());
  client.Send(kFrameHello, EncodeHello(os::NetGuid{0xEE}, u"Stranger"));
  // The refusal must arrive as a frame before the link closes, since that is how a joiner learns
  // the reason.
  EXPECT_EQ(client.NextFrameType(), kFrameRefuse);
  EXPECT_EQ(client.NextFrameType(), -1);
  EXPECT_EQ(host_.present(), 1);  // only the host's own player
}

TEST_F(NetHostTest, FullSessionRefusesAThirdPlayer) {
  RawClient first(port_);
  // Only the application id is taken from this config. Reading the welcome before the second
  // client connects makes certain that the first one holds the seat.
  first.Send(kFrameHello, EncodeHello(TestConfig("").application, u"First"));
  ASSERT_EQ(first.NextFrameType(), kFrameWelcome);
  RawClient second(port_);
  second.Send(kFrameHello, EncodeHello(TestConfig("").application, u"Second"));
  EXPECT_EQ(second.NextFrameType(), kFrameRefuse);
  const std::vector<std::string> expected = {"created 1 local Keeper", "created 2 First"};
  // The welcome can be read here before the network thread's callback is logged, hence the wait.
  // The repeated comparison prints both logs when they differ.
  EXPECT_TRUE(WaitFor([&] { return host_.log() == expected; }));
  EXPECT_EQ(host_.log(), expected);
}

TEST_F(NetHostTest, MalformedFrameDropsTheLink) {
  RawClient client(port_);
  client.Send(kFrameHello, EncodeHello(TestConfig("").application, u"Joiner"));
  ASSERT_EQ(client.NextFrameType(), kFrameWelcome);
  client.Send(kFrameData, {1, 2, 3});
  // A frame of length 0 right behind a good one: the good message must still be delivered, logged
  // as "receive 2 3" for three bytes from player 2, before the link goes down.
  client.SendBytes({0, 0, 0, 0, kFrameData});
  EXPECT_EQ(client.NextFrameType(), -1);
  EXPECT_TRUE(WaitFor([&] { return host_.present() == 1; }));
  EXPECT_EQ(host_.log(), (std::vector<std::string>{"created 1 local Keeper", "created 2 Joiner", "receive 2 3",
                                                   "destroyed 2"}));
}

TEST_F(NetHostTest, SilentPeerIsDroppedAfterTheLinkTimeout) {
  os::ManualClock clock(1000);
  os::ScopedClock scope(clock);
  RawClient client(port_);
  client.Send(kFrameHello, EncodeHello(TestConfig("").application, u"Joiner"));
  ASSERT_EQ(client.NextFrameType(), kFrameWelcome);
  // The player must be in the session before time moves, or the advance could hit the handshake
  // instead of the established link.
  ASSERT_TRUE(WaitFor([&] { return host_.present() == 2; }));
  // TestConfig leaves the heartbeat and link timeout at their defaults, so the values of a plain
  // NetConfig apply: 2000 ms brings a ping, and 10000 ms more exceed the timeout, as this client
  // sends nothing after its hello.
  clock.Advance(os::NetConfig{}.heartbeatMs);
  EXPECT_EQ(client.NextFrameType(), kFramePing);  // the host keeps the link alive
  clock.Advance(os::NetConfig{}.linkTimeoutMs);
  EXPECT_TRUE(WaitFor([&] { return host_.present() == 1; }));
  EXPECT_EQ(host_.log().back(), "destroyed 2 silent") << "told as silent, not as gone";
}

TEST_F(NetHostTest, HeartbeatsKeepAnIdleLinkAlive) {
  os::ManualClock clock(1000);
  os::ScopedClock scope(clock);
  Recorder joiner;
  auto peer = os::CreateNetPeer(TestConfig("127.0.0.1"), joiner);
  ASSERT_EQ(peer->Connect(HostAt(port_), u"Joiner"), os::NetResult::kOk);
  ASSERT_TRUE(WaitFor([&] { return joiner.present() == 2 && host_.present() == 2; }));
  // Well past the link timeout, in steps far shorter than it.
  for (int step = 0; step < 60; ++step) {
    clock.Advance(200);
    // 60 steps of 200 ms make 12000 ms, beyond the 10000 ms timeout. The short real sleep lets
    // both network threads send and read heartbeats between steps; one big advance would expire
    // the link before any could travel.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(joiner.present(), 2);
  EXPECT_EQ(host_.present(), 2);
  peer->Close();
  // Close reports before it returns, so the joiner's log needs no wait; the host learns of it over
  // the network and does.
  EXPECT_EQ(joiner.log().back(), "destroyed 2");
  EXPECT_TRUE(WaitFor([&] { return host_.present() == 1; }));
}

// Joiners that connect and say nothing (or only part of their hello) never
// keep a real joiner out: when one too many waits, the oldest is dropped.
TEST(NetHandshakes, WaitingConnectionsGiveWayToANewJoiner) {
  os::ManualClock clock(1000);  // no handshake ever times out here
  os::ScopedClock scope(clock);
  enum Kind { kSilent, kSlow };
  struct Case {
    const char* name;
    std::vector<Kind> waiting;  // in the order they connect
    std::size_t dropped;        // how many of them, oldest first, give way
  };
  // The expected counts follow from at most four connections awaiting their hello, the new
  // joiner's among them: six waiting plus one is 7, so 3 give way, while three plus one fit and
  // none does.
  const Case cases[] = {
      {"four silent", {kSilent, kSilent, kSilent, kSilent}, 1},
      {"slow and silent", {kSlow, kSilent, kSlow, kSilent}, 1},
      {"four slow", {kSlow, kSlow, kSlow, kSlow}, 1},
      {"six silent", {kSilent, kSilent, kSilent, kSilent, kSilent, kSilent}, 3},
      {"three silent", {kSilent, kSilent, kSilent}, 0},
  };
  const Bytes hello = [] {
    Bytes frame;
    const Bytes body = EncodeHello(TestConfig("").application, u"Slow");
    AppendFrame(frame, kFrameHello, body.data(), body.size());
    return frame;
  }();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder host;
    auto peer = os::CreateNetPeer(TestConfig("127.0.0.2"), host);
    ASSERT_TRUE(peer);
    const std::uint16_t port = HostOnFreePort(*peer, u"Keeper");
    ASSERT_NE(port, 0);
    // Held by pointer because RawClient closes its descriptor when destroyed; copies made as the
    // vector grew would close it early.
    std::vector<std::unique_ptr<RawClient>> waiting;
    for (const Kind kind : c.waiting) {
      waiting.push_back(std::make_unique<RawClient>(port));
      ASSERT_TRUE(waiting.back()->connected());
      // Three bytes do not even complete the four-byte length, so the host cannot tell yet what is
      // coming.
      if (kind == kSlow) waiting.back()->SendBytes(Bytes(hello.begin(), hello.begin() + 3));
    }
    RawClient joiner(port);
    joiner.Send(kFrameHello, EncodeHello(TestConfig("").application, u"Joiner"));
    ASSERT_EQ(joiner.NextFrameType(), kFrameWelcome);
    for (std::size_t i = 0; i < waiting.size(); ++i) {
      // Connections expected to go get up to 3 seconds to do so. The survivors are checked with a
      // time-out of 0, as the joiner's welcome shows that the host has already made room.
      EXPECT_EQ(waiting[i]->ClosedByHost(i < c.dropped ? 3000 : 0), i < c.dropped) << i;
    }
    EXPECT_TRUE(WaitFor([&] { return host.present() == 2; }));
    peer->Close();
  }
}

// A bare TCP host on 127.0.0.2 that treats the one joiner it accepts as a
// test tells it to.
class RawHost {
 public:
  RawHost() : listen_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(0x7F000002);
    socklen_t length = sizeof sa;
    // The port is left at 0 in the bind, so the system picks a free one and getsockname reads it
    // back. If a step fails port_ stays 0, which the caller can check.
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && ::listen(listen_, 4) == 0 &&
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&sa), &length) == 0) {
      port_ = ntohs(sa.sin_port);
    }
  }
  ~RawHost() {
    if (joiner_ >= 0) ::close(joiner_);
    if (listen_ >= 0) ::close(listen_);
  }
  std::uint16_t port() const { return port_; }
  // Stops listening: the port refuses connections from now on.
  void StopListening() {
    ::close(listen_);
    // Marks the socket as closed, so the destructor does not close a descriptor number that may
    // since belong to another socket.
    listen_ = -1;
  }
  bool Accept() {
    pollfd p{listen_, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) return false;
    joiner_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    return joiner_ >= 0;
  }
  // Waits for the joiner's hello (its first bytes).
  bool HelloArrived() {
    pollfd p{joiner_, POLLIN, 0};
    std::uint8_t bytes[512];
    // Taking the hello out of the buffer matters for the cases that close next: closing with
    // unread bytes resets the connection, and the joiner might see an error instead of an orderly
    // end.
    return ::poll(&p, 1, 5000) > 0 && ::recv(joiner_, bytes, sizeof bytes, 0) > 0;
  }
  void Send(const Bytes& bytes) { ::send(joiner_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  void SendFrame(std::uint8_t type, const Bytes& body) {
    Bytes frame;
    AppendFrame(frame, type, body.data(), body.size());
    Send(frame);
  }
  void CloseJoiner() {
    ::close(joiner_);
    joiner_ = -1;
  }

 private:
  int listen_;
  int joiner_ = -1;
  std::uint16_t port_ = 0;
};

// Every way a connection to a host can end before its welcome is reported,
// with what happened, and only once.
TEST(NetJoin, AFailedConnectionIsReportedWithItsReason) {
  using Failure = os::NetConnectFailure;
  enum Act { kSilent, kRefuseFull, kRefuseOther, kClose, kJunk, kJunkThenClose, kPingFirst, kNotListening };
  const struct {
    const char* name;
    Act act;
    Failure reported;
  } cases[] = {
      {"accepts and says nothing", kSilent, Failure::kNoAnswer},
      {"refuses: its seat is taken", kRefuseFull, Failure::kSessionFull},
      {"refuses: another program", kRefuseOther, Failure::kOtherApplication},
      {"closes at once", kClose, Failure::kClosed},
      {"sends junk", kJunk, Failure::kNotOurs},
      {"sends a scrap of junk and closes", kJunkThenClose, Failure::kNotOurs},
      {"sends a frame before its welcome", kPingFirst, Failure::kNotOurs},
      {"no longer listens", kNotListening, Failure::kRefused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own clock, which stands still except in the silent case, so no other
    // failure can be mistaken for a handshake timeout.
    os::ManualClock clock(1000);
    os::ScopedClock scope(clock);
    RawHost host;
    ASSERT_NE(host.port(), 0);
    if (c.act == kNotListening) host.StopListening();
    Recorder joiner;
    auto peer = os::CreateNetPeer(TestConfig("127.0.0.1"), joiner);
    // Even with nothing listening the call succeeds; the refusal arrives later as an event.
    ASSERT_EQ(peer->Connect(HostAt(host.port()), u"Joiner"), os::NetResult::kOk);
    if (c.act != kNotListening) {
      ASSERT_TRUE(host.Accept());
      ASSERT_TRUE(host.HelloArrived());
    }
    switch (c.act) {
      case kSilent: clock.Advance(os::NetConfig{}.handshakeTimeoutMs); break;
      case kRefuseFull: host.SendFrame(kFrameRefuse, {kRefuseFull}); break;
      case kRefuseOther: host.SendFrame(kFrameRefuse, {kRefuseOtherApplication}); break;
      case kClose: host.CloseJoiner(); break;
      // Read as a little-endian length, the first four characters give 0x50545448, over 1.3
      // billion and far beyond any frame, so the joiner can reject it without waiting for more.
      case kJunk: host.Send({'H', 'T', 'T', 'P', '/', '1', '.', '1', ' ', '4', '0', '0'}); break;
      case kJunkThenClose:
        // Two bytes are too few for a length, so nothing is decided until the close. The leftover
        // bytes then make it kNotOurs instead of kClosed.
        host.Send({7, 0});
        host.CloseJoiner();
        break;
      case kPingFirst: host.SendFrame(kFramePing, {}); break;
      case kNotListening: break;
    }
    // The reason is logged as its enum number, so kClosed becomes "connect failed 3"; reordering
    // NetConnectFailure changes these texts on both sides alike.
    const std::string expected = "connect failed " + std::to_string(static_cast<int>(c.reported));
    EXPECT_TRUE(WaitFor([&] { return !joiner.log().empty(); }));
    EXPECT_EQ(joiner.log(), std::vector<std::string>{expected});
    peer->Close();
    EXPECT_EQ(joiner.log(), std::vector<std::string>{expected}) << "once, and not again on Close";
  }
}

// A joiner that is welcomed is never told that its connection failed, nor
// is one that closes its own peer while it connects.
TEST_F(NetHostTest, OnlyAFailedConnectionIsReported) {
  Recorder joiner;
  auto peer = os::CreateNetPeer(TestConfig("127.0.0.1"), joiner);
  ASSERT_EQ(peer->Connect(HostAt(port_), u"Joiner"), os::NetResult::kOk);
  ASSERT_TRUE(WaitFor([&] { return joiner.present() == 2; }));
  peer_->Close();
  // The host's player is gone and the joiner's own remains, so the count falls from 2 to 1, not to
  // 0.
  ASSERT_TRUE(WaitFor([&] { return joiner.present() == 1; }));
  peer->Close();
  for (const std::string& line : joiner.log()) EXPECT_EQ(line.find("connect failed"), std::string::npos) << line;

  RawHost silent;
  Recorder closing;
  auto own = os::CreateNetPeer(TestConfig("127.0.0.1"), closing);
  ASSERT_EQ(own->Connect(HostAt(silent.port()), u"Joiner"), os::NetResult::kOk);
  ASSERT_TRUE(silent.Accept());
  // The connection is accepted but not welcomed, so no player exists yet and closing must leave
  // the log empty.
  own->Close();
  EXPECT_TRUE(closing.log().empty());
}

TEST_F(NetHostTest, NothingIsReportedAfterClose) {
  peer_->Close();
  const auto log = host_.log();
  // The host's own player is the last to be reported gone, and that happens before Close returns,
  // so the log can be read at once.
  EXPECT_EQ(log.back(), "destroyed 1");
  RawClient client(port_);
  EXPECT_FALSE(client.connected());
  EXPECT_FALSE(peer_->SendTo(os::kNetAllPlayers, nullptr, 0));
  EXPECT_EQ(host_.log(), log);
}

// --- destinations ---

TEST(NetGuard, DestinationsOutsideLoopbackAreRefused) {
  Recorder events;
  os::NetConfig config = TestConfig("0.0.0.0");
  config.broadcastAddress = "255.255.255.255";
  auto peer = os::CreateNetPeer(config, events);
  ASSERT_TRUE(peer);
  EXPECT_EQ(peer->StartSearch("", 4000), os::NetResult::kDestinationRefused);
  EXPECT_EQ(peer->StartSearch("192.0.2.1", 4000), os::NetResult::kDestinationRefused);
  // The .invalid domain is reserved and does not resolve, so this fails as an unusable argument
  // before there is an address to check against the guard.
  EXPECT_EQ(peer->StartSearch("host.invalid", 4000), os::NetResult::kInvalidArg);
  os::NetHostAnswer remote;
  remote.address = 0xC0000201;
  remote.port = 4000;
  EXPECT_EQ(peer->Connect(remote, u"Me"), os::NetResult::kDestinationRefused);
  // An accepted search after the refusals shows that they left the peer usable. The single "search
  // done" at the end belongs to this one; the refused calls report none.
  EXPECT_EQ(peer->StartSearch("127.0.0.9", 4000), os::NetResult::kOk);
  peer->Close();
  EXPECT_EQ(events.log(), std::vector<std::string>{"search done"});
}

TEST(NetSearch, AnswersCarryTheHostsAddressPortAndName) {
  Recorder hostEvents;
  Recorder searcherEvents;
  auto host = os::CreateNetPeer(TestConfig("127.0.0.2"), hostEvents);
  const std::uint16_t port = HostOnFreePort(*host, u"Keeper");
  ASSERT_NE(port, 0);
  auto searcher = os::CreateNetPeer(TestConfig("127.0.0.1"), searcherEvents);
  ASSERT_EQ(searcher->StartSearch("", port), os::NetResult::kOk);
  ASSERT_TRUE(WaitFor([&] { return searcherEvents.answers().size() >= 2; }));  // the query repeats
  const auto answer = searcherEvents.answers()[0];
  EXPECT_EQ(answer.address, 0x7F000002u);
  EXPECT_EQ(answer.port, port);
  EXPECT_EQ(answer.sessionName, u"Keeper");
  // The host counts itself, so an empty session shows 1 of 2 players.
  EXPECT_EQ(answer.currentPlayers, 1u);
  EXPECT_EQ(answer.maxPlayers, 2u);
  searcher->CancelSearch();
  EXPECT_TRUE(WaitFor([&] { return !searcherEvents.log().empty(); }));
  EXPECT_EQ(searcherEvents.log(), std::vector<std::string>{"search done"});
}

}  // namespace

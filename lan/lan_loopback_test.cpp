// Two sessions on this machine find each other over the loopback network and
// exchange messages through the real transport.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lan/lan_session.h"
#include "platform/os/fake/scoped_code_page.h"
#include "platform/os/fake/wait_for.h"

namespace {

using os::WaitFor;

using Bytes = std::vector<std::uint8_t>;

// Every test has its own application id, so tests running side by side on
// the same ports never see each other's hosts.
LanConfig LoopbackConfig(const os::NetGuid& application, const char* bindAddress) {
  LanConfig config;
  config.net.application = application;
  config.net.bindAddress = bindAddress;
  // The broadcast address of the whole 127 network, so one search can reach sessions bound to
  // different loopback addresses without leaving the machine.
  config.net.broadcastAddress = "127.255.255.255";
  // Short retries make hosts show up quickly. The helper's expiry is three times the peer's retry
  // time and shrinks along with it.
  config.net.searchRetryMs = 100;
  return config;
}

os::NetGuid RandomApplication(std::mt19937& random) {
  os::NetGuid id{};
  for (auto& b : id) b = static_cast<std::uint8_t>(random());
  return id;
}

// Hosts every session on one port that is free for all their addresses.
std::uint32_t HostAll(std::mt19937& random, std::vector<CLanSession*> hosts, std::vector<std::string> names) {
  // Tries random ports from 20000 to 59999 and returns 0 if none of 50 works. When a later host
  // cannot use a port, the next attempt opens every session it reaches again, and Open closes what
  // was hosted before.
  for (int attempt = 0; attempt < 50; ++attempt) {
    const std::uint32_t port = 20000 + random() % 40000;
    bool hosted = true;
    for (std::size_t i = 0; i < hosts.size() && hosted; ++i) {
      hosted = hosts[i]->Open() == kLanOk && hosts[i]->Host(names[i], port) == kLanOk;
    }
    if (hosted) return port;
  }
  return 0;
}

struct Listed {
  int id;
  std::u16string name;
};

// Copies ids and names out under the lock, so callers can go through them after it is released.
std::vector<Listed> ValidHosts(CLanSession& session) {
  std::vector<Listed> listed;
  if (const LanHostList* list = session.LockHostList()) {
    for (const auto& entry : *list)
      if (entry.valid) listed.push_back({entry.id, entry.answer.sessionName});
  }
  session.UnlockHostList();
  return listed;
}

class LanLoopbackTest : public ::testing::Test {
 protected:
  LanLoopbackTest()
      : random_(std::random_device{}()),
        application_(RandomApplication(random_)),
        host_(LoopbackConfig(application_, "127.0.0.2")),
        joiner_(LoopbackConfig(application_, "127.0.0.1")) {}

  // Searches, waits for the host named `hostName` and connects to it.
  void Join(const std::string& searchFor, std::uint32_t port, const std::u16string& hostName,
            const std::string& joinerName = "Joiner") {
    // Opening drops an earlier search and its hosts, so a test that has already searched starts
    // here with an empty list.
    ASSERT_EQ(joiner_.Open(), kLanOk);
    ASSERT_EQ(joiner_.Search(searchFor, port), kLanOk);
    int id = 0;
    // Looks for the name rather than the first entry, as other hosts may answer too. The id stays
    // 0 until the name turns up.
    ASSERT_TRUE(WaitFor([&] {
      for (const auto& host : ValidHosts(joiner_))
        if (host.name == hostName) id = host.id;
      return id != 0;
    }));
    ASSERT_EQ(joiner_.Connect(joinerName, id), kLanOk);
    // Each side hears of the other in its own time, so one side being ready says nothing about the
    // other.
    ASSERT_TRUE(WaitFor([&] { return host_.BothPlayersPresent() && joiner_.BothPlayersPresent(); }));
  }

  // The order of declaration matters: the generator makes the application id, and both sessions
  // take that id when they are built.
  std::mt19937 random_;
  os::NetGuid application_;
  CLanSession host_;
  CLanSession joiner_;
};

// Sends `count` payloads of random sizes each way at once and checks that
// both sides receive exactly what the other sent, in order.
void Exchange(CLanSession& a, CLanSession& b, int count, std::mt19937& random) {
  std::vector<Bytes> fromA;
  std::vector<Bytes> fromB;
  for (int i = 0; i < count; ++i) {
    for (auto* list : {&fromA, &fromB}) {
      // Sizes run from 0 to 299, so empty payloads are sent too. PopReceived reports those as
      // received, whereas Receive returns 0 for them just as for an empty queue.
      Bytes payload(random() % 300);
      for (auto& byte : payload) byte = static_cast<std::uint8_t>(random());
      list->push_back(std::move(payload));
    }
  }
  std::vector<Bytes> gotA;
  std::vector<Bytes> gotB;
  std::size_t sentA = 0;
  std::size_t sentB = 0;
  auto pump = [&] {
    // Each pass sends at most 100 payloads a side and then drains both queues, so 1000 payloads
    // take at least ten passes. Sending them all at once could fill a queue, and a full queue
    // breaks the link.
    for (int burst = 0; burst < 100 && sentA < fromA.size(); ++burst, ++sentA)
      EXPECT_TRUE(a.Send(fromA[sentA].data(), static_cast<int>(fromA[sentA].size())));
    for (int burst = 0; burst < 100 && sentB < fromB.size(); ++burst, ++sentB)
      EXPECT_TRUE(b.Send(fromB[sentB].data(), static_cast<int>(fromB[sentB].size())));
    Bytes payload;
    while (a.PopReceived(payload)) gotA.push_back(std::move(payload));
    while (b.PopReceived(payload)) gotB.push_back(std::move(payload));
    // Only the counts decide when to stop; content and order are compared once everything has
    // arrived.
    return gotA.size() == fromB.size() && gotB.size() == fromA.size();
  };
  ASSERT_TRUE(WaitFor(pump, 20000));
  EXPECT_TRUE(gotB == fromA);
  EXPECT_TRUE(gotA == fromB);
}

TEST_F(LanLoopbackTest, FindByBroadcastExchangeInOrderAndNoticeTheJoinerLeaving) {
  const std::uint32_t port = HostAll(random_, {&host_}, {"Keeper"});
  ASSERT_NE(port, 0u);
  Join("", port, u"Keeper");
  // Index 0 is a session's own player and index 1 the remote one, so the two sides hold the same
  // names in opposite order.
  EXPECT_EQ(host_.GetPlayerName(0), "Keeper");
  EXPECT_EQ(host_.GetPlayerName(1), "Joiner");
  EXPECT_EQ(joiner_.GetPlayerName(0), "Joiner");
  EXPECT_EQ(joiner_.GetPlayerName(1), "Keeper");
  EXPECT_TRUE(host_.IsHost());
  EXPECT_FALSE(joiner_.IsHost());

  Exchange(host_, joiner_, 1000, random_);

  joiner_.Close();
  // The host learns of the departure through the transport, some time after Close has returned on
  // the other side.
  EXPECT_TRUE(WaitFor([&] { return !host_.BothPlayersPresent(); }));
}

TEST_F(LanLoopbackTest, FindByHostNameAmongTwoHostsAndNoticeTheHostLeaving) {
  CLanSession other(LoopbackConfig(application_, "127.0.0.3"));
  // Both hosts need the same port because a search asks on a single one; their different addresses
  // let them share it.
  const std::uint32_t port = HostAll(random_, {&host_, &other}, {"Keeper", "Other"});
  ASSERT_NE(port, 0u);

  // A broadcast search sees both hosts.
  ASSERT_EQ(joiner_.Open(), kLanOk);
  ASSERT_EQ(joiner_.Search("", port), kLanOk);
  EXPECT_TRUE(WaitFor([&] { return ValidHosts(joiner_).size() == 2; }));

  // A search for one address sees that host only.
  Join("127.0.0.2", port, u"Keeper");
  EXPECT_EQ(joiner_.GetPlayerName(1), "Keeper");
  EXPECT_EQ(host_.GetPlayerName(1), "Joiner");
  // Only its own player: the joiner connected to the other host, although both had answered the
  // broadcast.
  EXPECT_EQ(other.PlayerCount(), 1);

  Exchange(joiner_, host_, 1000, random_);

  host_.Close();
  EXPECT_TRUE(WaitFor([&] { return !joiner_.BothPlayersPresent(); }));
}

TEST_F(LanLoopbackTest, NamesInTheTextCodePageCrossTheSessionWhole) {
  struct Case {
    os::CodePage page;
    std::string host;
    std::u16string hostOnTheWire;
    std::string joiner;
  };
  // The plain strings hold bytes of the case's code page, the UTF-16 one the name as the joiner's
  // list shows it. One literal is split after \xE9 because a hex escape takes in every hex digit
  // that follows, and the letter e is one.
  const Case cases[] = {
      {os::CodePage::kWestern, "Jos\xE9", u"José", "Ren\xE9" "e \x80"},
      {os::CodePage::kJapanese, "\x96\xBC\x91\x4F", u"名前", "\x83\x65\x83\x58\x83\x67\xB1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    // In force before hosting and until the end of the case, since names are converted both when
    // they are sent and when they are reported.
    os::ScopedTextCodePage page(c.page);
    const std::uint32_t port = HostAll(random_, {&host_}, {c.host});
    ASSERT_NE(port, 0u);
    Join("", port, c.hostOnTheWire, c.joiner);
    EXPECT_EQ(host_.GetPlayerName(0), c.host);
    EXPECT_EQ(host_.GetPlayerName(1), c.joiner);
    EXPECT_EQ(joiner_.GetPlayerName(0), c.joiner);
    EXPECT_EQ(joiner_.GetPlayerName(1), c.host);
    joiner_.Close();
    host_.Close();
  }
}

}  // namespace

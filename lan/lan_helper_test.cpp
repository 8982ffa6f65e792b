#include "lan/lan_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lan/lan_session.h"
#include "platform/os/fake/fake_net.h"
#include "platform/os/fake/manual_clock.h"

namespace {

os::NetHostAnswer Answer(std::uint8_t instance, std::u16string name, std::uint32_t players = 1) {
  os::NetHostAnswer answer;
  answer.instance[0] = instance;
  answer.sessionName = std::move(name);
  answer.currentPlayers = players;
  answer.maxPlayers = 2;
  answer.address = 0x7F000002;
  answer.port = 2573;
  return answer;
}

struct Row {
  int id;
  bool valid;
  std::u16string name;
  bool operator==(const Row&) const = default;
};

// Starts near the wrap of the 32-bit tick count, as a long-running machine would.
constexpr std::uint32_t kStartMs = 0xFFFFF000u;
constexpr std::uint32_t kRetryMs = 1000;
constexpr std::uint32_t kExpiryMs = 3 * kRetryMs;

class LanHostListTest : public ::testing::Test {
 protected:
  LanHostListTest() : clock_(kStartMs), scope_(clock_), session_(LanConfig{LanConfig::DefaultNet(), fake_.Factory()}) {}

  void SetUp() override {
    fake_.record().retryMs = kRetryMs;
    ASSERT_EQ(session_.Open(), kLanOk);
    ASSERT_EQ(session_.Search("", 2573), kLanOk);
  }

  void Hear(const os::NetHostAnswer& answer) { fake_.peer()->events().OnHostAnswer(answer); }

  std::vector<Row> Rows() {
    std::vector<Row> rows;
    const LanHostList* list = session_.LockHostList();
    if (list)
      for (const auto& entry : *list) rows.push_back({entry.id, entry.valid, entry.answer.sessionName});
    session_.UnlockHostList();
    return rows;
  }

  os::ManualClock clock_;
  os::ScopedClock scope_;
  os::FakeNet fake_;
  CLanSession session_;
};

TEST_F(LanHostListTest, SearchPassesHostNameAndPort) {
  ASSERT_EQ(session_.Search("127.0.0.3", 4100), kLanOk);
  EXPECT_EQ(fake_.record().searches, (std::vector<std::string>{"", "127.0.0.3"}));
  EXPECT_EQ(fake_.record().searchPort, 4100);
}

TEST_F(LanHostListTest, SameHostAnsweringAgainKeepsOneEntryAndItsId) {
  Hear(Answer(1, u"Ash"));
  const int id = Rows().at(0).id;
  EXPECT_NE(id, 0);
  clock_.Advance(kExpiryMs - 1);
  Hear(Answer(1, u"Ash renamed"));
  clock_.Advance(kExpiryMs);
  EXPECT_EQ(Rows(), (std::vector<Row>{{id, true, u"Ash renamed"}}));
}

TEST_F(LanHostListTest, SilentHostExpiresAndComesBackWithItsId) {
  Hear(Answer(1, u"Ash"));
  const int id = Rows().at(0).id;
  clock_.Advance(kExpiryMs);
  EXPECT_TRUE(Rows().at(0).valid);
  clock_.Advance(1);
  EXPECT_FALSE(Rows().at(0).valid);
  Hear(Answer(1, u"Ash"));
  EXPECT_EQ(Rows(), (std::vector<Row>{{id, true, u"Ash"}}));
}

TEST_F(LanHostListTest, NewHostTakesTheFirstExpiredEntryWithANewId) {
  Hear(Answer(1, u"Ash"));
  Hear(Answer(2, u"Birch"));
  clock_.Advance(kExpiryMs / 2);
  Hear(Answer(2, u"Birch"));
  clock_.Advance(kExpiryMs / 2 + 1);
  const auto before = Rows();
  ASSERT_FALSE(before[0].valid);
  ASSERT_TRUE(before[1].valid);
  Hear(Answer(3, u"Cedar"));
  Hear(Answer(4, u"Dogwood"));
  const auto after = Rows();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0].name, u"Cedar");
  EXPECT_GT(after[0].id, before[1].id);
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(after[2].name, u"Dogwood");
  EXPECT_GT(after[2].id, after[0].id);
}

TEST_F(LanHostListTest, AnswersFromFullHostsAreIgnored) {
  Hear(Answer(1, u"Full", 2));
  Hear(Answer(2, u"Overfull", 3));
  EXPECT_TRUE(Rows().empty());
}

TEST_F(LanHostListTest, ListIsCapped) {
  for (std::size_t i = 0; i < kLanMaxHosts + 5; ++i) Hear(Answer(static_cast<std::uint8_t>(i + 1), u"H"));
  EXPECT_EQ(Rows().size(), kLanMaxHosts);
}

TEST_F(LanHostListTest, ConnectingToAnExpiredEntryFails) {
  Hear(Answer(1, u"Ash"));
  const int id = Rows().at(0).id;
  clock_.Advance(kExpiryMs + 1);
  Rows();
  EXPECT_EQ(session_.Connect("Me", id), kLanFail);
  EXPECT_EQ(session_.Connect("Me", id + 1000), kLanFail);
  EXPECT_TRUE(fake_.record().connects.empty());
}

TEST_F(LanHostListTest, ConnectingToAListedHostHandsItsAddressToTheTransport) {
  Hear(Answer(1, u"Ash"));
  ASSERT_EQ(session_.Connect("M\xE9", Rows().at(0).id), kLanOk);  // the Western page
  ASSERT_EQ(fake_.record().connects.size(), 1u);
  EXPECT_EQ(fake_.record().connects[0].instance, Answer(1, u"Ash").instance);
  EXPECT_EQ(fake_.record().connectName, u"Mé");
  EXPECT_EQ(LanIsHost(), 0);
  EXPECT_EQ(session_.LockHostList(), nullptr);  // the helper is gone
}

TEST_F(LanHostListTest, RefusedConnectKeepsTheList) {
  Hear(Answer(1, u"Ash"));
  fake_.record().connectResult = os::NetResult::kDestinationRefused;
  EXPECT_EQ(session_.Connect("Me", Rows().at(0).id), kLanFail);
  EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(LanHostListTest, CancelledSearchEmptiesTheListWhenTheSearchEnds) {
  Hear(Answer(1, u"Ash"));
  session_.CancelSearch();
  EXPECT_EQ(fake_.record().cancels, 1);
  EXPECT_EQ(Rows().size(), 1u);
  fake_.peer()->events().OnSearchDone();
  EXPECT_TRUE(Rows().empty());
  // Without a running search the list empties at once.
  Hear(Answer(2, u"Birch"));
  session_.CancelSearch();
  EXPECT_EQ(fake_.record().cancels, 1);
  EXPECT_TRUE(Rows().empty());
}

TEST(LanEntryIds, NeverRepeatAndNeverZero) {
  const int a = NextLanEntryId();
  CLanHelper helper;
  const int b = NextLanEntryId();
  EXPECT_GT(a, 0);
  EXPECT_EQ(b, a + 2);
}

}  // namespace

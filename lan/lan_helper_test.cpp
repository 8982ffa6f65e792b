/*
 * Runs the host list through a whole session over a fake network and a clock moved by hand, so
 * that silence can be timed to the millisecond. The fixture opens the session and starts a search;
 * tests feed answers in with Hear and read the list with Rows, which also expires silent hosts.
 * Because expiry happens only on such a read, several tests call Rows just for that effect. The
 * last test checks the id counter without a session.
 */
#include "lan/lan_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lan/lan_session.h"
#include "platform/os/fake/fake_net.h"
#include "platform/os/fake/manual_clock.h"

namespace {

// One player of two by default, so the host is not full. Answers differ by instance and share one
// address, which limits a test to kLanMaxHostsPerAddress valid hosts.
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
// Must match the factor of three in the helper. The tick count wraps 4096 ms after the start, so a
// test that runs longer than that crosses zero.
constexpr std::uint32_t kExpiryMs = 3 * kRetryMs;

class LanHostListTest : public ::testing::Test {
 protected:
  LanHostListTest() : clock_(kStartMs), scope_(clock_), session_(LanConfig{LanConfig::DefaultNet(), fake_.Factory()}) {}

  void SetUp() override {
    // Set before Search, which works out the expiry time from the peer's retry time.
    fake_.record().retryMs = kRetryMs;
    ASSERT_EQ(session_.Open(), kLanOk);
    ASSERT_EQ(session_.Search("", 2573), kLanOk);
  }

  // Goes in by the peer's event interface, so the session's own forwarding to the helper is tested
  // as well.
  void Hear(const os::NetHostAnswer& answer) { fake_.peer()->events().OnHostAnswer(answer); }

  // Copies the rows while the list is locked, expired ones included, so that tests can compare
  // them afterwards.
  std::vector<Row> Rows() {
    std::vector<Row> rows;
    const LanHostList* list = session_.LockHostList();
    if (list)
      for (const auto& entry : *list) rows.push_back({entry.id, entry.valid, entry.answer.sessionName});
    session_.UnlockHostList();
    return rows;
  }

  // Members are destroyed in reverse order: the session goes first, while the fake network and the
  // clock still exist.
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
  // The second answer comes at 2999 ms and the check at 5999 ms, so the entry is valid only if
  // that answer renewed its time.
  clock_.Advance(kExpiryMs - 1);
  Hear(Answer(1, u"Ash renamed"));
  clock_.Advance(kExpiryMs);
  EXPECT_EQ(Rows(), (std::vector<Row>{{id, true, u"Ash renamed"}}));
}

TEST_F(LanHostListTest, SilentHostExpiresAndComesBackWithItsId) {
  Hear(Answer(1, u"Ash"));
  const int id = Rows().at(0).id;
  // Silence of exactly the expiry time still counts as valid; one millisecond more does not.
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
  // Birch answers again halfway. At the check Ash has been silent for 3001 ms and Birch for 1501,
  // so only Ash has expired.
  clock_.Advance(kExpiryMs / 2);
  Hear(Answer(2, u"Birch"));
  clock_.Advance(kExpiryMs / 2 + 1);
  // This read marks Ash's entry as expired; without it Cedar would be appended instead of taking
  // that place.
  const auto before = Rows();
  ASSERT_FALSE(before[0].valid);
  ASSERT_TRUE(before[1].valid);
  Hear(Answer(3, u"Cedar"));
  Hear(Answer(4, u"Dogwood"));
  const auto after = Rows();
  // Cedar reuses the one expired entry and Dogwood, finding none left, is appended: three rows,
  // not four.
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

os::NetHostAnswer AnswerFrom(std::uint32_t address, std::uint8_t instance, std::u16string name) {
  os::NetHostAnswer answer = Answer(instance, std::move(name));
  answer.address = address;
  return answer;
}

TEST_F(LanHostListTest, ListIsCapped) {
  for (std::size_t i = 0; i < kLanMaxHosts + 5; ++i) {
    // A different address for each host keeps the bound per address out of play, so only the total
    // of 32 stops the 37 answers.
    Hear(AnswerFrom(0x7F000002 + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(i + 1), u"H"));
  }
  EXPECT_EQ(Rows().size(), kLanMaxHosts);
}

// One machine that answers each search for many sessions (made up, or a new
// one each time) lists a few of them; every other machine still finds room,
// before, among and after its answers.
TEST_F(LanHostListTest, OneAddressCannotFillTheList) {
  constexpr std::uint32_t kFlooder = 0x7F000009;
  struct Case {
    const char* what;
    int before, after;     // real hosts answering before and after the flood
    int floods;            // rounds of answers of the flooding address
    std::uint8_t perRound;  // sessions it claims a round
  };
  const Case cases[] = {
      {"a flood of 40 sessions beside one host", 0, 1, 1, 40},
      {"the flood first, then many hosts", 0, 20, 3, 40},
      {"hosts first, then the flood", 5, 0, 2, 40},
      {"a new set of sessions each round", 1, 1, 5, 40},
      {"a flooder within its bound (control)", 0, 1, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Opening again gives the session a new helper, so each case starts with an empty list.
    ASSERT_EQ(session_.Open(), kLanOk);
    ASSERT_EQ(session_.Search("", 2573), kLanOk);
    std::uint8_t instance = 100;
    int real = 0;
    const auto hearHosts = [&](int count) {
      for (int i = 0; i < count; ++i, ++real) {
        Hear(AnswerFrom(0x7F000020 + static_cast<std::uint32_t>(real), static_cast<std::uint8_t>(real + 1), u"Real"));
      }
    };
    hearHosts(c.before);
    for (int round = 0; round < c.floods; ++round) {
      for (std::uint8_t n = 0; n < c.perRound; ++n) {
        // Five rounds of 40 carry this byte from 100 past 255 and round to 43, through values that
        // real hosts use as well; the marker byte set next keeps them distinct.
        os::NetHostAnswer flood = AnswerFrom(kFlooder, instance++, u"Flood");
        flood.instance[1] = 0xF1;  // sessions of its own, never a real host's
        flood.instance[2] = static_cast<std::uint8_t>(round);
        Hear(flood);
      }
    }
    hearHosts(c.after);
    std::size_t floods = 0, reals = 0;
    for (const Row& row : Rows()) (row.name == u"Flood" ? floods : reals) += row.valid ? 1 : 0;
    // The clock stands still, so nothing expires between rounds and the first four sessions hold
    // the address's whole share.
    EXPECT_EQ(floods, std::min<std::size_t>(c.perRound, kLanMaxHostsPerAddress));
    EXPECT_EQ(reals, static_cast<std::size_t>(c.before + c.after)) << "every real host is listed";
  }
}

// The flooder's entries, once expired, are taken by others; its bound counts
// only the sessions it lists now.
TEST_F(LanHostListTest, AnAddressWhoseSessionsExpiredListsAgain) {
  for (std::uint8_t n = 1; n <= 10; ++n) Hear(AnswerFrom(0x7F000009, n, u"Flood"));
  ASSERT_EQ(Rows().size(), kLanMaxHostsPerAddress);
  clock_.Advance(kExpiryMs + 1);
  // Marks the four entries as expired. The bound counts entries by their flag, not their age, so
  // without this read the new answers would be refused.
  Rows();
  for (std::uint8_t n = 11; n <= 20; ++n) Hear(AnswerFrom(0x7F000009, n, u"Flood"));
  std::size_t valid = 0;
  for (const Row& row : Rows()) valid += row.valid ? 1 : 0;
  EXPECT_EQ(valid, kLanMaxHostsPerAddress);
  EXPECT_EQ(Rows().size(), kLanMaxHostsPerAddress) << "the expired entries are taken again";
}

TEST_F(LanHostListTest, ConnectingToAnExpiredEntryFails) {
  Hear(Answer(1, u"Ash"));
  const int id = Rows().at(0).id;
  clock_.Advance(kExpiryMs + 1);
  // Connect looks at the flag and not at the clock, so the entry has to be expired by a read
  // first.
  Rows();
  EXPECT_EQ(session_.Connect("Me", id), kLanFail);
  EXPECT_EQ(session_.Connect("Me", id + 1000), kLanFail);
  // Both attempts fail in the helper, before the transport is asked.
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
  // A failed connect leaves the helper in place, so the player can choose another host from the
  // same list.
  EXPECT_EQ(session_.Connect("Me", Rows().at(0).id), kLanFail);
  EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(LanHostListTest, CancelledSearchEmptiesTheListWhenTheSearchEnds) {
  Hear(Answer(1, u"Ash"));
  session_.CancelSearch();
  EXPECT_EQ(fake_.record().cancels, 1);
  // The request alone changes nothing in the list; the transport's report that the search has
  // ended empties it.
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
  // The helper's constructor takes an id as well: if a is 5, the helper uses 6 and b is 7.
  EXPECT_EQ(b, a + 2);
}

}  // namespace

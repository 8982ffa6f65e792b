/*
 * Runs a CLanSession over a fake transport: a test calls the session's network callbacks through
 * the fake peer, then checks what the session queued, counted, sent or dropped. The fixture opens
 * the session before each test, and the plain Lan functions reach it because it is the last one
 * constructed. The fake's record outlives a reopening, so closes and peers made add up across
 * calls of Open. Tests that loop over cases call Open at the start of each round to begin with no
 * players, an empty queue and no broken link.
 */
#include "lan/lan_session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/fake/fake_net.h"
#include "platform/os/fake/scoped_code_page.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The length field is given apart from the payload so that a test can make the two disagree. Only
// its low 16 bits are written. Both numbers go low byte first: sender 0x01020304 becomes 04 03 02
// 01.
Bytes Packet(std::uint8_t tag, std::uint32_t sender, std::uint32_t lengthField, const Bytes& payload) {
  Bytes packet = {tag,
                  static_cast<std::uint8_t>(sender),
                  static_cast<std::uint8_t>(sender >> 8),
                  static_cast<std::uint8_t>(sender >> 16),
                  static_cast<std::uint8_t>(sender >> 24),
                  static_cast<std::uint8_t>(lengthField),
                  static_cast<std::uint8_t>(lengthField >> 8)};
  packet.insert(packet.end(), payload.begin(), payload.end());
  return packet;
}

// The header names sender 7 while Deliver reports player 9. The tests expect player 9 to be
// dropped, so the session must go by the transport's id and not by the one in the packet.
Bytes Packet(const Bytes& payload) { return Packet(2, 7, static_cast<std::uint32_t>(payload.size()), payload); }

class LanSessionTest : public ::testing::Test {
 protected:
  // The factory is taken from fake_ while session_ is being initialised, which needs fake_ to be
  // constructed already.
  LanSessionTest() : session_(LanConfig{LanConfig::DefaultNet(), fake_.Factory()}) {}

  void SetUp() override { ASSERT_EQ(session_.Open(), kLanOk); }

  // Asks for the peer on each call, because Open replaces it. CLanSession inherits os::NetEvents
  // privately, so tests get at its callbacks this way.
  os::NetEvents& Net() { return fake_.peer()->events(); }
  // A packet from the remote player of JoinBoth (or any player `from`).
  void Deliver(const Bytes& packet, os::NetPlayerId from = 9) { Net().OnReceive(from, packet.data(), packet.size()); }
  // The local player is 1 and the remote one 9, the id Deliver uses by default.
  void JoinBoth() {
    Net().OnPlayerCreated(1, true, u"Me");
    Net().OnPlayerCreated(9, false, u"You");
  }
  os::FakeNetRecord& Record() { return fake_.record(); }

  // Must stay declared before session_: members are constructed in this order and destroyed in
  // reverse, so the fake is there for the session's whole life.
  os::FakeNet fake_;
  CLanSession session_;
};

// A packet of this session's tag whose length does not account for its
// bytes is not this game's: its sender's link is dropped (and told as such),
// where a packet of another tag is passed over.
TEST_F(LanSessionTest, ReceivedPacketsAreCheckedAgainstTheirSize) {
  const Bytes abc = {'a', 'b', 'c'};
  // The longest payload the 16-bit length field can describe, equal to kLanMaxPayloadBytes.
  const Bytes big(0xFFFF, 0x5A);
  struct Case {
    const char* name;
    Bytes packet;
    // nullopt means that nothing was queued; an empty Bytes means that a payload of length 0 was.
    std::optional<Bytes> delivered;
    bool dropsSender;
  };
  // A packet with no bytes has no tag and is passed over, while four bytes starting with tag 2 are
  // this game's but short of the 7-byte header, so the sender is dropped.
  const Case cases[] = {
      {"valid", Packet(abc), abc, false},
      {"any sender id", Packet(2, 0xFFFFFFFF, 3, abc), abc, false},
      {"length 0", Packet({}), Bytes{}, false},
      {"length 65535", Packet(big), big, false},
      {"wrong tag", Packet(1, 7, 3, abc), std::nullopt, false},
      {"empty", Bytes{}, std::nullopt, false},
      {"header cut short", Bytes{2, 7, 0, 0}, std::nullopt, true},
      {"length over the bytes", Packet(2, 7, 4, abc), std::nullopt, true},
      {"length under the bytes", Packet(2, 7, 2, abc), std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(session_.Open(), kLanOk);
    JoinBoth();
    Deliver(c.packet);
    Bytes got;
    // PopReceived tells a queued empty payload from an empty queue; LanReceive would give 0 for
    // both.
    const bool popped = session_.PopReceived(got);
    ASSERT_EQ(popped, c.delivered.has_value());
    if (popped) {
      EXPECT_EQ(got, *c.delivered);
    }
    EXPECT_FALSE(session_.PopReceived(got));
    EXPECT_EQ(Record().dropped.empty(), !c.dropsSender);
    EXPECT_EQ(session_.TakeRemoteProtocolBreak(), c.dropsSender);
    EXPECT_FALSE(session_.TakeRemoteProtocolBreak()) << "told once";
    EXPECT_EQ(LanBothPlayersPresent(), c.dropsSender ? 0 : 1);
    // Open does not reset the record, so this round's drop would otherwise be counted against the
    // next case.
    Record().dropped.clear();
  }
}

TEST_F(LanSessionTest, ReceiveGivesPayloadsInOrderAndLeavesTheBufferAloneWhenEmpty) {
  char buffer[8] = "unused";
  EXPECT_EQ(LanReceive(buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "unused");
  // Payload i is i bytes of value i, so both the length and the first byte show which one came
  // out.
  for (std::uint8_t i = 1; i <= 3; ++i) Deliver(Packet(Bytes(i, i)));
  for (std::uint8_t i = 1; i <= 3; ++i) {
    std::uint8_t out[8] = {};
    ASSERT_EQ(LanReceive(out, sizeof out), i);
    EXPECT_EQ(out[0], i);
  }
  EXPECT_EQ(LanReceive(buffer, sizeof buffer), 0u);
}

TEST_F(LanSessionTest, CloseDiscardsQueuedPayloads) {
  // No player has been reported yet, and the payload is queued all the same.
  Deliver(Packet({1, 2}));
  LanClose();
  std::uint8_t out[4];
  EXPECT_EQ(LanReceive(out, sizeof out), 0u);
  EXPECT_EQ(Record().closes, 1);
}

TEST_F(LanSessionTest, OversizedPayloadBreaksTheLinkInsteadOfOverrunning) {
  JoinBoth();
  ASSERT_EQ(LanBothPlayersPresent(), 1);
  Deliver(Packet(Bytes(40, 0xEE)));
  // One byte more than the capacity passed below; the last one is a guard that shows a write past
  // 32 bytes.
  std::uint8_t out[33];
  out[32] = 0x11;
  EXPECT_EQ(LanReceive(out, 32), 0u);
  EXPECT_EQ(out[32], 0x11);
  EXPECT_EQ(LanBothPlayersPresent(), 0);
  EXPECT_EQ(Record().dropped, std::vector<os::NetPlayerId>{9});
}

// A link broken by a protocol error belongs to that remote player: once the
// transport reports the player gone, a new joiner makes both players present
// again, and nothing the old player left unread reaches the new duel.
TEST_F(LanSessionTest, ABrokenLinkIsRestoredWhenANewPlayerJoins) {
  struct Case {
    const char* name;
    std::function<void()> breakIt;
    bool protocolError;  // not a link that failed: what the player sent was not this game's
  };
  const Case cases[] = {
      {"payload too long",
       [this] {
         // 40 bytes cannot go into a reader's 32, so the read itself breaks the link.
         Deliver(Packet(Bytes(40, 0xEE)));
         std::uint8_t out[32];
         EXPECT_EQ(LanReceive(out, sizeof out), 0u);
       },
       true},
      {"send failed",
       [this] {
         Record().sendSucceeds = false;
         EXPECT_EQ(LanSend("x", 1), 0);
         // Set back at once, since the same case later expects a send to the new player to
         // succeed.
         Record().sendSucceeds = true;
       },
       false},
      {"queue overflow",
       [this] {
         // The `<=` delivers 4097 payloads, one more than the queue may hold.
         for (std::size_t i = 0; i <= kLanMaxQueuedPayloads; ++i) Deliver(Packet({1}));
       },
       true},
      {"a length that does not match", [this] { Deliver(Packet(2, 9, 5, {1, 2})); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(session_.Open(), kLanOk);
    Net().OnPlayerCreated(1, true, u"Me");
    Net().OnPlayerCreated(9, false, u"Rude");
    c.breakIt();
    Deliver(Packet({0x99}));  // still queued when the player goes
    EXPECT_EQ(LanBothPlayersPresent(), 0);
    // Earlier cases have left their drops in the record, so only the newest entry belongs to this
    // one.
    EXPECT_EQ(Record().dropped.back(), 9u);
    // For the protocol errors the report is deliberately not taken here. It is still pending when
    // the next player joins, and the check after that join shows it is not charged to the
    // newcomer.
    if (!c.protocolError) {
      EXPECT_FALSE(session_.TakeRemoteProtocolBreak()) << "a link that failed is no protocol error";
    }
    Net().OnPlayerDestroyed(9, os::NetLeave::kLeft);
    EXPECT_EQ(LanBothPlayersPresent(), 0);

    // A new id matters: BothPlayersPresent compares the broken player's id with the present remote
    // one, and 10 no longer matches 9.
    Net().OnPlayerCreated(10, false, u"Polite");
    EXPECT_EQ(LanBothPlayersPresent(), 1);
    EXPECT_FALSE(session_.TakeRemoteProtocolBreak()) << "the new player broke nothing";
    std::uint8_t out[4];
    EXPECT_EQ(LanReceive(out, sizeof out), 0u);  // the old player's leftovers are gone
    Deliver(Packet({0x42}), 10);
    ASSERT_EQ(LanReceive(out, sizeof out), 1u);
    EXPECT_EQ(out[0], 0x42);
    ASSERT_EQ(LanSend("y", 1), 1);
    // Replies must go to the player who joined last, not to the remembered id 9.
    EXPECT_EQ(Record().sent.back().to, 10u);
  }
}

TEST_F(LanSessionTest, PlayerCountFollowsCreatedAndDestroyedPlayers) {
  EXPECT_EQ(LanBothPlayersPresent(), 0);
  Net().OnPlayerCreated(1, true, u"Me");
  EXPECT_EQ(LanBothPlayersPresent(), 0);
  Net().OnPlayerCreated(9, false, u"Rival");
  EXPECT_EQ(LanBothPlayersPresent(), 1);
  EXPECT_EQ(session_.GetPlayerName(0), "Me");
  EXPECT_EQ(session_.GetPlayerName(1), "Rival");
  Net().OnPlayerDestroyed(9, os::NetLeave::kLeft);
  EXPECT_EQ(LanBothPlayersPresent(), 0);
  // The name outlasts its player, so it can still be shown after the remote player has gone.
  EXPECT_EQ(session_.GetPlayerName(1), "Rival");
  Net().OnPlayerCreated(10, false, u"Next");
  EXPECT_EQ(LanBothPlayersPresent(), 1);
  // Three players are as wrong as one: the check asks for a count of exactly two.
  Net().OnPlayerCreated(11, false, u"Third");
  EXPECT_EQ(LanBothPlayersPresent(), 0);
}

// How the remote player went is kept until another comes: a closed link
// is a player who left, a silent one a player who stopped answering.
TEST_F(LanSessionTest, ARemotePlayerGoneIsToldAsLeftOrFallenSilent) {
  struct Case {
    os::NetPlayerId gone;
    os::NetLeave why;
    // Silence is a way of leaving, so a silent remote player sets both flags.
    bool left, silent;
  } cases[] = {
      {9, os::NetLeave::kLeft, true, false},
      {9, os::NetLeave::kSilent, true, true},
      {1, os::NetLeave::kSilent, false, false},  // our own player: not the remote one
  };
  for (const Case& c : cases) {
    ASSERT_EQ(session_.Open(), kLanOk);
    Net().OnPlayerCreated(1, true, u"Me");
    Net().OnPlayerCreated(9, false, u"Rival");
    Net().OnPlayerDestroyed(c.gone, c.why);
    EXPECT_EQ(session_.RemoteLeft(), c.left);
    EXPECT_EQ(session_.RemoteFellSilent(), c.silent);
    Net().OnPlayerCreated(10, false, u"Next");
    EXPECT_FALSE(session_.RemoteLeft());
    EXPECT_FALSE(session_.RemoteFellSilent()) << "a new player has not gone";
  }
}

TEST_F(LanSessionTest, RemoteNamesArriveInTheTextCodePage) {
  {
    os::ScopedTextCodePage page(os::CodePage::kWestern);
    Net().OnPlayerCreated(9, false, u"José");
    EXPECT_EQ(session_.GetPlayerName(1), "Jos\xE9");
  }
  os::ScopedTextCodePage page(os::CodePage::kJapanese);
  Net().OnPlayerCreated(9, false, u"名前");
  EXPECT_EQ(session_.GetPlayerName(1), "\x96\xBC\x91\x4F");
}

TEST_F(LanSessionTest, LongRemoteNameIsCutToTheNameBuffer) {
  os::ScopedTextCodePage page(os::CodePage::kJapanese);
  // 300 characters would take 600 bytes. The buffer of 256 leaves 255 beside the terminator, so
  // 127 characters (254 bytes) are kept.
  Net().OnPlayerCreated(9, false, std::u16string(300, u'名'));
  std::string expected;
  for (int i = 0; i < 127; ++i) expected += "\x96\xBC";  // 254 bytes: no room for half of another
  EXPECT_EQ(session_.GetPlayerName(1), expected);
}

TEST_F(LanSessionTest, SendGoesToEveryoneUntilTheRemotePlayerIsKnown) {
  const std::uint8_t payload[] = {0xAB, 0xCD};
  ASSERT_EQ(LanSend(payload, 2), 1);
  // Four different bytes, so that a wrong byte order in the header would show.
  Net().OnPlayerCreated(0x01020304, true, u"Me");
  Net().OnPlayerCreated(9, false, u"You");
  ASSERT_EQ(LanSend(payload, 2), 1);
  // A null payload of length 0 is a valid message: it goes out as the bare 7-byte header.
  ASSERT_EQ(LanSend(nullptr, 0), 1);

  const auto& sent = Record().sent;
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].to, os::kNetAllPlayers);
  // Sent before the local player was reported, so the header carries sender id 0.
  EXPECT_EQ(sent[0].bytes, Packet(2, 0, 2, {0xAB, 0xCD}));
  EXPECT_EQ(sent[1].to, 9u);
  EXPECT_EQ(sent[1].bytes, Packet(2, 0x01020304, 2, {0xAB, 0xCD}));
  EXPECT_EQ(sent[2].bytes, Packet(2, 0x01020304, 0, {}));
}

TEST_F(LanSessionTest, FailedSendReportsThePeerGone) {
  Record().sendSucceeds = false;
  const std::uint8_t payload[] = {1};
  EXPECT_EQ(LanSend(payload, 1), 0);  // nobody there yet: nothing to break
  JoinBoth();
  EXPECT_EQ(LanBothPlayersPresent(), 1);
  EXPECT_EQ(LanSend(payload, 1), 0);
  EXPECT_EQ(LanBothPlayersPresent(), 0);
  // Comparing the whole list also shows that the first failed send, made with nobody there,
  // dropped no one.
  EXPECT_EQ(Record().dropped, std::vector<os::NetPlayerId>{9});
  EXPECT_EQ(LanSend(payload, -1), 0);
  EXPECT_EQ(LanSend(payload, 0x10000), 0);
}

TEST_F(LanSessionTest, FullReceiveQueueBreaksTheLink) {
  JoinBoth();
  // Fills the queue exactly to its limit, which is still allowed; the next payload is the one that
  // breaks the link.
  for (std::size_t i = 0; i < kLanMaxQueuedPayloads; ++i) Deliver(Packet({1}));
  EXPECT_EQ(LanBothPlayersPresent(), 1);
  Deliver(Packet({2}));
  EXPECT_EQ(LanBothPlayersPresent(), 0);
  std::uint8_t out[4];
  // Breaking the link leaves the payloads already queued readable.
  EXPECT_EQ(LanReceive(out, sizeof out), 1u);
  EXPECT_EQ(out[0], 1);
}

TEST_F(LanSessionTest, OpenAgainStartsFromScratch) {
  JoinBoth();
  Deliver(Packet({1}));
  ASSERT_EQ(session_.Open(), kLanOk);
  // The fixture's own Open had no peer to close, so the single close belongs to the second one.
  EXPECT_EQ(Record().closes, 1);
  EXPECT_EQ(Record().peersMade, 2);
  EXPECT_EQ(session_.PlayerCount(), 0);
  std::uint8_t out[4];
  EXPECT_EQ(LanReceive(out, sizeof out), 0u);
  // A list that is not null comes with its lock held, so UnlockHostList has to follow.
  EXPECT_NE(session_.LockHostList(), nullptr);
  session_.UnlockHostList();
}

TEST_F(LanSessionTest, HostingReleasesTheHelper) {
  ASSERT_EQ(session_.Host("Keeper", 4000), kLanOk);
  EXPECT_EQ(LanIsHost(), 1);
  EXPECT_EQ(Record().hostedName, u"Keeper");
  EXPECT_EQ(Record().hostedPort, 4000);
  EXPECT_EQ(Record().hostedMaxPlayers, 2u);
  EXPECT_EQ(session_.LockHostList(), nullptr);
  EXPECT_EQ(session_.Host("Keeper", 4000), kLanFail);
}

TEST_F(LanSessionTest, LongLocalNameIsCutBeforeACharacter) {
  os::ScopedTextCodePage page(os::CodePage::kJapanese);
  std::string name = std::string(258, 'a') + "\x96\xBC";  // 260 bytes
  // The last character would end at byte 260, which is too long. The cut falls before its lead
  // byte, leaving 258 letters and no half character.
  ASSERT_EQ(session_.Host(name, 4000), kLanOk);
  EXPECT_EQ(Record().hostedName, std::u16string(258, u'a'));
}

TEST_F(LanSessionTest, FailedHostKeepsTheHelperForAnotherTry) {
  Record().hostResult = os::NetResult::kAddressInUse;
  EXPECT_EQ(session_.Host("Keeper", 4000), kLanFail);
  // 70000 is above 65535, the highest port, and is refused as an argument rather than as a failed
  // attempt.
  EXPECT_EQ(session_.Host("Keeper", 70000), kLanInvalidArg);
  Record().hostResult = os::NetResult::kOk;
  EXPECT_EQ(session_.Host("Keeper", 4000), kLanOk);
}

// Does without the fixture, whose SetUp would open the session.
TEST(LanSessionClosed, HostAndConnectNeedAnOpenSession) {
  os::FakeNet fake;
  CLanSession session(LanConfig{LanConfig::DefaultNet(), fake.Factory()});
  EXPECT_EQ(session.Host("A", 1), kLanFail);
  EXPECT_EQ(LanIsHost(), 0);
  EXPECT_EQ(session.Connect("A", 1), kLanFail);
  // Searching on a closed session is accepted but yields no host list.
  EXPECT_EQ(session.Search("", 1), kLanOk);
  EXPECT_EQ(session.LockHostList(), nullptr);
  EXPECT_EQ(LanSend("x", 1), 0);
  // From here the factory yields no peer, which Open has to report as a failure.
  fake.record().makePeers = false;
  EXPECT_EQ(session.Open(), kLanFail);
}

}  // namespace

#include "engine/flow/net.h"

#include <gtest/gtest.h>

#include "engine/flow/duel_test_fixture.h"
#include "engine/state/flags.h"

namespace engine {
namespace {

using testing::played_events;

// Two engines joined by an in-memory session: the host plays player 0 and
// goes first.
class LanDuelTest : public ::testing::Test {
 protected:
  LanDuelTest() : cards(testing::make_test_cards()), host(cards), guest(cards) {
    played_events().clear();
    auto [a, b] = LoopbackLan::make_pair();
    host_lan = std::move(a);
    guest_lan = std::move(b);
    wire(host, host_lan.get());
    wire(guest, guest_lan.get());
    duel_start(host.duel, 0, 0, 4242);
    duel_start(guest.duel, 1, 0, 4242);
  }
  static void wire(HeadlessDuel& side, LoopbackLan* lan) {
    side.duel.io.lan = lan;
    side.duel.io.handlers = &testing::recording_handlers();
    side.screen.setup_mode = SETUP_LAN;
    testing::fill_test_decks(side.duel);
  }
  // Sends a raw message from the guest's end to the host.
  void guest_sends(u16 code, std::vector<u8> payload) {
    std::vector<u8> message{static_cast<u8>(code), static_cast<u8>(code >> 8)};
    message.insert(message.end(), payload.begin(), payload.end());
    guest_lan->send(message);
  }

  FakeCardLookup cards;
  HeadlessDuel host, guest;
  std::unique_ptr<LoopbackLan> host_lan, guest_lan;
};

TEST_F(LanDuelTest, BothSidesStartAlikeAndOnlyTheFirstPlayerPostsTheOpening) {
  EXPECT_TRUE(host.duel.rec.is_lan());
  EXPECT_EQ(host.duel.rec.duel_mode & duel_mode::kCpuBits, 0u);
  EXPECT_EQ(host.duel.rec.player(0).deck, guest.duel.rec.player(0).deck);
  duel_frame(guest.duel);
  EXPECT_EQ(guest.duel.rec.events.count, 0);
  duel_frame(host.duel);
  EXPECT_EQ(host.duel.rec.events.count, 4);
}

TEST_F(LanDuelTest, TheLeaderPlaysItsNextEventOnlyAfterThePeerHasPlayedTheLast) {
  duel_frame(host.duel);  // posts the opening
  for (int i = 0; i < 3; ++i) duel_frame(host.duel);
  ASSERT_EQ(played_events().size(), 1u);  // the first event, then waiting for the peer
  EXPECT_EQ(host.duel.rec.events.count, 3);

  for (int round = 0; round < 10; ++round) {
    duel_frame(guest.duel);
    duel_frame(host.duel);
  }
  const auto& sent = host.shell.log;
  ASSERT_EQ(sent.size(), 4u);
  std::vector<DuelEvent> both_in_turn;
  for (const DuelEvent& e : sent) both_in_turn.insert(both_in_turn.end(), {e, e});
  EXPECT_EQ(played_events(), both_in_turn);
  EXPECT_EQ(guest.shell.log, sent);  // received events go into the guest's replay log
  EXPECT_EQ(net_pending(host.duel), 0);
}

TEST_F(LanDuelTest, TheDecidingSideEndsTheDuelOnBothMachines) {
  for (int round = 0; round < 8; ++round) {
    duel_frame(host.duel);
    duel_frame(guest.duel);
  }
  host.duel.rec.player(1).life_points = 0;
  int host_over = 0, guest_over = 0;
  for (int round = 0; round < 20 && !(host_over && guest_over); ++round) {
    host_over = duel_frame(host.duel);
    guest_over = duel_frame(guest.duel);
  }
  EXPECT_TRUE(host_over && guest_over);
  EXPECT_EQ(duel_get_result(host.duel), DUEL_RESULT_WIN);
  EXPECT_EQ(duel_get_result(guest.duel), DUEL_RESULT_LOSS);
  EXPECT_EQ(guest.screen.round_results, std::vector<int>{DUEL_RESULT_LOSS});
  EXPECT_EQ(host.shell.log.back(), (DuelEvent{event_code_word(EVT_DUEL_END, 0), 0, 0, 0}));
  EXPECT_EQ(guest.shell.log.back(), host.shell.log.back());
}

// A peer that keeps the link and never ends the duel: the deciding machine
// waits for its word until the player goes on. Once its end has been told
// (its last events played on both boards) the result stands; while the peer
// still owes it the play of its last events, the link breaks.
class LanDuelEndTest : public LanDuelTest {
 protected:
  void GoOnWithoutThePeer(bool endTold) {
    for (int round = 0; round < 8; ++round) {
      duel_frame(host.duel);
      duel_frame(guest.duel);
    }
    host.duel.rec.player(1).life_points = 0;
    // The guest plays on until the host has posted its end (and, when its
    // end is to be told, until the guest has played it too), then stops.
    for (int round = 0; round < 400; ++round) {
      duel_frame(host.duel);
      const bool endPosted = !host.shell.log.empty() && event_code(host.shell.log.back()) == EVT_DUEL_END;
      if (endPosted && net_events_outstanding(host.duel) != endTold) break;
      duel_frame(guest.duel);
    }
    ASSERT_TRUE(duel_end_awaits_peer(host.duel));
    for (int frame = 0; frame < 300; ++frame) ASSERT_EQ(duel_frame(host.duel), 0) << "it waits for the peer";
    EXPECT_TRUE(duel_end_awaits_peer(host.duel));

    duel_end_without_peer(host.duel);
    EXPECT_FALSE(duel_end_awaits_peer(host.duel));
    int frames = 1;
    while (duel_frame(host.duel) == 0 && frames < 5) ++frames;
    EXPECT_LT(frames, 5) << "over at once";
    EXPECT_EQ(duel_get_result(host.duel), DUEL_RESULT_WIN);
    EXPECT_EQ(net_link_broken(host.duel), !endTold);
  }
};

TEST_F(LanDuelEndTest, OnceItsEndIsToldTheResultStands) {
  GoOnWithoutThePeer(true);
  EXPECT_TRUE(host_lan->closed()) << "the link is closed";
}

TEST_F(LanDuelEndTest, WhileThePeerOwesThePlayOfItsLastEventsTheLinkBreaks) { GoOnWithoutThePeer(false); }

TEST_F(LanDuelTest, TheDuelEndResultIsMirrored) {
  struct Case {
    u16 sent, expected;
  };
  for (const Case c : {Case{1, 2}, Case{2, 1}, Case{3, 3}, Case{0, 3}}) {
    host.duel.rec.net.flags &= ~net_flag::kEndExchanged;
    guest_sends(NET_DUEL_END, {static_cast<u8>(c.sent), 0, 0, 0, 0, 0});
    EXPECT_EQ(net_receive(host.duel), 1);
    EXPECT_EQ(duel_get_result(host.duel), c.expected) << "sent " << c.sent;
    EXPECT_TRUE(host.duel.rec.net.flags & net_flag::kEndExchanged);
  }
  EXPECT_EQ(guest_lan->queued(), 4u);  // one acknowledgement each
}

TEST_F(LanDuelTest, AnUnknownMessageAbortsTheLinkOnBothSides) {
  guest_sends(0xF0EE, {0, 0});
  EXPECT_EQ(duel_frame(host.duel), 1);
  EXPECT_TRUE(net_link_broken(host.duel));
  EXPECT_EQ(duel_frame(guest.duel), 1);  // the abort arrives
  EXPECT_TRUE(net_link_broken(guest.duel));
}

TEST_F(LanDuelTest, APeerThatLeavesEndsTheDuel) {
  EXPECT_EQ(duel_frame(host.duel), 0);
  host_lan->disconnect();
  EXPECT_EQ(duel_frame(host.duel), 1);
  EXPECT_TRUE(net_link_broken(host.duel));
}

TEST_F(LanDuelTest, AnInvalidEventFromThePeerIsNeverPlayed) {
  guest_sends(NET_EVENT, {static_cast<u8>(EVT_CARD_FLIP), 0, 12, 0, 1, 0, 0, 0});  // zone 12
  EXPECT_EQ(duel_frame(host.duel), 0);
  EXPECT_EQ(duel_frame(host.duel), 1);
  EXPECT_TRUE(played_events().empty());
  EXPECT_EQ(duel_get_fault(host.duel).kind, EngineFault::InvalidEvent);
  EXPECT_TRUE(net_link_broken(host.duel));
}

TEST_F(LanDuelTest, AShortEventMessageAbortsTheLink) {
  guest_sends(NET_EVENT, {1, 0, 0});
  EXPECT_EQ(net_receive(host.duel), 0);
  EXPECT_TRUE(net_link_broken(host.duel));
}

TEST_F(LanDuelTest, APeersQuickMessageIsShownInItsBalloonAndANumberPastTheTextsAbortsTheLink) {
  cards.set_text(2502, "Nice move!");
  guest_sends(NET_MESSAGE, {2, 0});
  EXPECT_EQ(net_receive(host.duel), 1);
  EXPECT_EQ(host.shell.quick_messages, (std::vector<std::pair<int, std::string>>{{1, "Nice move!"}}));
  guest_sends(NET_MESSAGE, {24, 0});
  EXPECT_EQ(net_receive(host.duel), 0);
  EXPECT_EQ(host.shell.quick_messages.size(), 1u);
  EXPECT_TRUE(net_link_broken(host.duel));
}

TEST_F(LanDuelTest, TheScreenWaitsForThePeerOnItsTurnAndWhileAnswersAreOutstanding) {
  EXPECT_EQ(net_waiting_for_peer(guest.duel), 1);  // the host goes first
  EXPECT_EQ(net_waiting_for_peer(host.duel), 0);
  duel_frame(host.duel);  // posts the opening
  duel_frame(host.duel);  // sends and plays the first event
  ASSERT_EQ(net_pending(host.duel), 1);
  EXPECT_EQ(net_waiting_for_peer(host.duel), 1);
  host.duel.rec.events.play_step |= play_step::kRunning;  // while a handler runs the screen does not wait
  EXPECT_EQ(net_waiting_for_peer(host.duel), 0);
}

// The LAN caption's question, over the turn, the pending counter and a
// running handler (the host is player 0).
TEST_F(LanDuelTest, ThePeerActsOnItsTurnOrWhileItOwesStepsButNeverWhileAHandlerRuns) {
  struct Case {
    int turn_player;
    int pending;  // signed 4-bit counter
    bool handler_running;
    bool acting;
  };
  const Case cases[] = {
      {0, 0, false, false}, {1, 0, false, true},  {0, 1, false, true}, {0, 2, false, true},
      {1, -1, false, false}, {0, -1, false, false}, {1, 0, true, false}, {0, 1, true, false},
  };
  for (const Case& c : cases) {
    DuelRecords& rec = host.duel.rec;
    rec.state.turn_word = static_cast<u16>((rec.state.turn_word & ~turn_word::kTurnPlayer) | c.turn_player);
    rec.net.flags = (rec.net.flags & ~net_flag::kPendingMask) |
                    ((static_cast<u32>(c.pending) & 0xF) << net_flag::kPendingShift);
    rec.events.play_step = c.handler_running ? play_step::kRunning : 0;
    EXPECT_EQ(net_peer_is_acting(host.duel), c.acting)
        << "turn " << c.turn_player << ", pending " << c.pending << ", handler " << c.handler_running;
  }
}

// The host's end of the session, keeping the code of every message it sends.
struct RecordingLan : LanPort {
  explicit RecordingLan(LanPort& inner) : inner(inner) {}
  bool send(std::span<const u8> payload) override {
    codes.push_back(LoadLe16(payload, 0));
    return inner.send(payload);
  }
  std::size_t receive(std::span<u8> destination) override { return inner.receive(destination); }
  bool is_host() const override { return inner.is_host(); }
  bool both_players_present() const override { return inner.both_players_present(); }
  void close() override { inner.close(); }
  LanPort& inner;
  std::vector<u16> codes;
};

TEST_F(LanDuelTest, AHandOverWaitsUntilTheEventsPostedBeforeItHaveBeenPlayedOnBothMachines) {
  RecordingLan recording(*host_lan);
  host.duel.io.lan = &recording;
  duel_frame(host.duel);  // posts the opening: four events wait
  const std::array<u8, 6> pass{};
  net_send(host.duel, NET_RESPONSE_PASS, pass);
  const std::array<u8, 2> message{3, 0};
  net_send(host.duel, NET_MESSAGE, message);  // a quick message never waits
  EXPECT_EQ(recording.codes, std::vector<u16>{NET_MESSAGE});
  EXPECT_EQ(net_pending(host.duel), 0);  // a held message is counted once it goes

  for (int round = 0; round < 20; ++round) {
    duel_frame(host.duel);
    duel_frame(guest.duel);
  }
  const std::vector<u16> expected{NET_MESSAGE, NET_EVENT, NET_EVENT, NET_EVENT, NET_EVENT, NET_RESPONSE_PASS};
  EXPECT_EQ(recording.codes, expected);
  EXPECT_EQ(host.duel.rec.net.outbox_length, 0u);
  EXPECT_EQ(guest.shell.log, host.shell.log);
}

TEST_F(LanDuelTest, AnOutboxThatWouldOverflowAbortsTheLinkRatherThanLoseAMessage) {
  duel_frame(host.duel);  // the opening's events wait
  const std::array<u8, kNetPayloadMax> long_link{};
  for (int i = 0; i < 8 && !net_link_broken(host.duel); ++i) net_send(host.duel, NET_RESOLVE_RESULT, long_link);
  EXPECT_TRUE(net_link_broken(host.duel));
  EXPECT_LE(host.duel.rec.net.outbox_length, host.duel.rec.net.outbox.size());
  std::array<u8, 512> buffer{};
  ASSERT_NE(guest_lan->receive(buffer), 0u);
  EXPECT_EQ(LoadLe16(buffer, 0), NET_ABORT);  // the abort goes at once
}

TEST_F(LanDuelTest, ThePendingCounterWrapsWithinFourBits) {
  for (int i = 0; i < 8; ++i) net_send3(host.duel, NET_EVENT_DONE, 0, 0, 0);
  EXPECT_EQ(net_pending(host.duel), -8);
  net_send3(host.duel, NET_MESSAGE, 1, 0, 0);  // not counted
  EXPECT_EQ(net_pending(host.duel), -8);
  net_count_pending(host.duel, NET_EVENT, false);
  EXPECT_EQ(net_pending(host.duel), 7);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Two machines before their duel, each with its own deck in slot 0.
class HandshakeTest : public ::testing::Test {
 protected:
  HandshakeTest() : cards(testing::make_test_cards()), host(cards), guest(cards) {
    auto [a, b] = LoopbackLan::make_pair();
    host_lan = std::move(a);
    guest_lan = std::move(b);
    for (HeadlessDuel* side : {&host, &guest}) {
      side->screen.setup_mode = SETUP_LAN;
      net_reset(side->duel);
    }
    host.duel.io.lan = host_lan.get();
    guest.duel.io.lan = guest_lan.get();
    host.screen.seed = 0xC0FFEE;
    host.duel.rec.decks[0] = deck(0, 20, 2);
    guest.duel.rec.decks[0] = deck(20, 20, 0);
  }
  // `count` vanilla cards from the n-th, with `extra` of them again in the
  // extra deck.
  DeckSlot deck(u16 first, u16 count, u16 extra) const {
    DeckSlot d;
    for (u16 i = 0; i < count; ++i) d.main[i] = cards.number_to_index(testing::vanilla_card(first + i));
    for (u16 i = 0; i < extra; ++i) d.extra[i] = d.main[i];
    d.main_count = count;
    d.extra_count = extra;
    return d;
  }
  static std::vector<u16> codes_waiting(LoopbackLan& end) {
    std::vector<u16> codes;
    std::array<u8, 512> buffer{};
    while (end.receive(buffer) != 0) codes.push_back(LoadLe16(buffer, 0));
    return codes;
  }

  FakeCardLookup cards;
  HeadlessDuel host, guest;
  std::unique_ptr<LoopbackLan> host_lan, guest_lan;
};

TEST_F(HandshakeTest, TheDecksCrossAndOnlyTheHostSendsTheSeedWhichTheJoinerWaitsFor) {
  for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(net_start_handshake(guest.duel), 0);
  int frames = 0;
  for (bool done[2] = {false, false}; !(done[0] && done[1]) && frames < 20; ++frames) {
    done[0] = done[0] || net_start_handshake(host.duel);
    done[1] = done[1] || net_start_handshake(guest.duel);
  }
  EXPECT_LT(frames, 20);
  EXPECT_FALSE(net_link_broken(host.duel) || net_link_broken(guest.duel));
  EXPECT_EQ(host.duel.rec.decks[1], guest.duel.rec.decks[0]);
  EXPECT_EQ(guest.duel.rec.decks[1], host.duel.rec.decks[0]);
  EXPECT_EQ(guest.screen.seed, 0xC0FFEEu);
  EXPECT_EQ(net_pending(host.duel), 0);  // neither message is counted
  EXPECT_TRUE(codes_waiting(*guest_lan).empty());
  EXPECT_TRUE(codes_waiting(*host_lan).empty());
}

TEST_F(HandshakeTest, OnlyCardsOfTheDatabaseTravelInTheDeck) {
  DeckSlot& own = guest.duel.rec.decks[0];
  own.main[3] = 0;
  own.main[5] = 0xFFF;
  net_send_deck(guest.duel);
  EXPECT_EQ(net_receive(host.duel), 1);
  DeckSlot expected = deck(20, 20, 0);
  std::copy(expected.main.begin() + 6, expected.main.end(), expected.main.begin() + 5);
  std::copy(expected.main.begin() + 4, expected.main.end(), expected.main.begin() + 3);
  expected.main_count = 18;
  expected.main[18] = expected.main[19] = 0;
  EXPECT_EQ(host.duel.rec.decks[1], expected);
}

TEST_F(HandshakeTest, AFinishedHandshakeLeavesThePeersNextMessagesUnread) {
  bool done[2] = {false, false};
  for (int frames = 0; !(done[0] && done[1]) && frames < 20; ++frames) {
    done[0] = done[0] || net_start_handshake(host.duel);
    done[1] = done[1] || net_start_handshake(guest.duel);
  }
  ASSERT_TRUE(done[0] && done[1]);
  // The host's next scene speaks first (rock-paper-scissors: code, no
  // payload) while the guest is still asked whether the handshake is done.
  const std::array<u8, 2> ready = {0x64, 0xFC};
  host_lan->send(ready);
  EXPECT_EQ(net_start_handshake(guest.duel), 1);
  EXPECT_FALSE(net_link_broken(guest.duel));
  EXPECT_EQ(codes_waiting(*guest_lan), std::vector<u16>{0xFC64});
}

TEST_F(HandshakeTest, ABrokenLinkEndsTheHandshake) {
  guest_lan->disconnect();
  EXPECT_EQ(net_start_handshake(guest.duel), 1);
  EXPECT_TRUE(net_link_broken(guest.duel));
}

}  // namespace
}  // namespace engine

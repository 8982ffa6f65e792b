// Every LAN message the engine knows, as a well-behaved peer sends it and as
// a hostile one might: the receive step takes the first and aborts the link
// on the others without any record of the duel changing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/actions/chain.h"
#include "engine/actions/summon.h"
#include "engine/flow/net.h"
#include "engine/flow/turn/turn_test_fixture.h"
#include "engine/state/summon_record.h"

namespace engine::testing {
namespace {

using namespace cards;
using Bytes = std::vector<u8>;

// Serialises each value low byte first, the order LoadLe16 reads back. words({0x5678, 0x1234})
// gives the bytes 78 56 34 12, which the seed case further down expects to arrive as 0x12345678.
Bytes words(std::initializer_list<u16> values) {
  Bytes out;
  for (const u16 v : values) out.insert(out.end(), {static_cast<u8>(v), static_cast<u8>(v >> 8)});
  return out;
}
// Joins the parts with no padding or length prefix. A braced part such as {2, 0} is two raw bytes,
// not two words, which is how the byte counts in front of a deck are written; Bytes(19) in
// parentheses is 19 zero bytes instead.
Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// The bytes without their last `n`.
Bytes cut(Bytes bytes, std::size_t n) {
  // `n` must not exceed the size: the subtraction is unsigned and would wrap to a huge length.
  bytes.resize(bytes.size() - n);
  return bytes;
}
// Uses the engine's own encoding of a link, so the cases follow its layout. A link takes 20 bytes
// on the wire, which is why 19 and 21 bytes, or 39 and 41 for a pair, serve as wrong sizes.
Bytes link_bytes(const ChainLink& link) {
  // Held in a local so that begin() and end() belong to the same array.
  const auto b = chain_link_bytes(link);
  return Bytes(b.begin(), b.end());
}
// Builds one count byte and then five bytes per trigger, the type first. trigger_list(2, 5) is 1 +
// 2 * 5 = 11 bytes. The count byte always matches the entries that follow, so a wrong size has to
// be made with cut or concat.
Bytes trigger_list(int count, u8 type) {
  Bytes out{static_cast<u8>(count)};
  for (int i = 0; i < count; ++i) out.insert(out.end(), {type, 1, 0, 0, 0});
  return out;
}
// Packs zone and hand position into the target word and the kind into the state word; the other
// fields stay zero. Nothing is range-checked here, so a case can hand kind 7 or zone 5 straight to
// the receive step.
Bytes summon_bytes(int kind, int zone, u16 index, int hand_index) {
  SummonRecord s{};
  s.target = static_cast<u32>(zone) << summon_target::kZoneShift | static_cast<u32>(hand_index)
                                                                      << summon_target::kSourceShift;
  s.card_index = index;
  s.state = static_cast<u16>(kind << summon_state::kKindShift);
  Bytes out(sizeof s);
  std::memcpy(out.data(), &s, sizeof s);  // the record's layout is its wire form
  return out;
}

// The records a message could write into, as bytes.
Bytes records_of(const Duel& duel) {
  // The turn word is not part of this snapshot, because it carries the kLanBroken bit that an
  // abort is expected to set. A record that a new message can write to should be added below, or a
  // change to it goes unnoticed.
  Bytes out;
  const auto add = [&out](const auto& record) {
    // Copies the object's raw memory, padding included, so `record` must be the stored record
    // itself and not a pointer or a container. Comparing such copies works here because both
    // snapshots are taken from the same duel, with just the receive step between them.
    const auto* p = reinterpret_cast<const u8*>(&record);
    out.insert(out.end(), p, p + sizeof record);
  };
  add(duel.rec.state.players);
  add(duel.rec.state.request);
  add(duel.rec.chain);
  add(duel.rec.triggers);
  add(duel.rec.summon);
  add(duel.rec.events);
  add(duel.rec.decks);
  add(duel.rec.net.remote_links);
  add(duel.rec.net.received_event);
  return out;
}

// One message that must be refused. `payload` excludes the code, which peer_sends puts in front.
// `setup` is empty by default and has to be tested before it is called.
struct Hostile {
  const char* name;
  u16 code;
  Bytes payload;
  // Brings the duel to the state in which the message would be taken.
  std::function<void(Duel&)> setup = {};
};

// A LAN duel in its running state on player 0's machine (the local player),
// his turn, with a board the messages can name.
class NetMessageTest : public TurnTest {
 protected:
  // Builds the board the cases are measured against: zone 0 of player 0 is taken, his hand has
  // positions 0 and 1, and the peer holds one card. Changing it shifts the limits, such as hand
  // position 2 being the first one past the hand.
  NetMessageTest() {
    auto [a, b] = LoopbackLan::make_pair();
    lan = std::move(a);
    peer = std::move(b);
    // The duel gets a bare pointer; the fixture keeps ownership of both ends of the loopback, so
    // `lan` must stay alive while the duel uses it.
    duel.io.lan = lan.get();
    duel.rec.state.turn_word |= turn_word::kLanDuel;
    turn_of(0, 3);
    board.monster(0, 0, kGolem);
    board.hand(0, {kGolem, kSentinel}).hand(1, {kSentinel}).deck(1, {kGolem});
    golem = index_of(kGolem);
    // A well-formed link: a real card, at a real place, with a handle. The tests copy it and spoil
    // one field, so that this field is what gets the message refused.
    link.card = golem;
    link_set_location(link, 0, 0);
    link_set_handle(link, 1);
  }

  // Puts the code in front as a little-endian word and queues the message on the peer's end. The
  // duel does not react until the test calls net_receive.
  void peer_sends(u16 code, const Bytes& payload) {
    Bytes message = words({code});
    message.insert(message.end(), payload.begin(), payload.end());
    peer->send(message);
  }
  // The codes of the messages the peer has been sent.
  std::vector<u16> sent_to_peer() {
    // Empties the queue while reading it, so a call whose result is ignored serves to discard
    // earlier traffic. Just the first two bytes of each message are looked at.
    std::vector<u16> codes;
    std::array<u8, 512> buffer{};
    while (peer->receive(buffer) != 0) codes.push_back(LoadLe16(buffer, 0));
    return codes;
  }

  // Each message, taken from the same board, aborts the link, sends the
  // peer the abort alone and changes no record.
  void expect_each_aborts(const std::vector<Hostile>& cases) {
    // Only `rec` is restored from this copy, which leaves the LAN connection in place. Since the
    // broken-link bit lives in the records, the restore also brings the link back up for the next
    // case.
    const Duel fresh = duel;
    for (const Hostile& c : cases) {
      SCOPED_TRACE(c.name);
      duel.rec = fresh.rec;
      sent_to_peer();
      if (c.setup) c.setup(duel);
      sent_to_peer();  // what the setup sent
      // Taken after the setup, so that the changes the setup makes, such as a pending request,
      // count as the state to preserve.
      const Bytes before = records_of(duel);
      peer_sends(c.code, c.payload);
      // The receive step returns 0 for a refused message and 1 for one it took.
      EXPECT_EQ(net_receive(duel), 0);
      EXPECT_TRUE(net_link_broken(duel));
      EXPECT_EQ(records_of(duel), before) << "a record changed";
      // Compares the whole list, so a second abort or a reply sent before the abort fails the case
      // as well.
      EXPECT_EQ(sent_to_peer(), std::vector<u16>{NET_ABORT});
    }
  }

  // The states in which some messages are taken.
  static void awaiting_answer(Duel& d) {
    // Player 1 is not the local player, so the request stays pending here until his answer comes.
    // Without it an answer of the wrong size would be refused for answering nothing, and its size
    // would go untested.
    req_post(d, 1, REQ_YES_NO, 57, 0);  // handed to the peer
  }
  // Marks an event as already waiting to be played, the state in which a second NET_EVENT has to
  // be refused.
  static void holding_event(Duel& d) { d.rec.net.flags |= net_flag::kEventHeld; }
  // The fixture starts on player 0's turn with this bit clear; setting it makes player 1 the turn
  // player. It decides direction: a trigger or chain add from the peer is refused in this state,
  // while a response ask or cost state is taken.
  static void peer_turn(Duel& d) { d.rec.state.turn_word |= turn_word::kTurnPlayer; }

  std::unique_ptr<LoopbackLan> lan, peer;
  // The card's index in the card table, the form in which links and deck lists name a card; kGolem
  // itself is its card number.
  u16 golem = 0;
  ChainLink link{};
};

// Gives messages a wrong length while keeping their values plausible, so that the length check is
// what refuses them. Where a message carries a count, the length has to agree with it.
TEST_F(NetMessageTest, AMessageOfAnUnknownCodeOrTheWrongSizeAbortsTheLinkAndChangesNothing) {
  const Bytes good = link_bytes(link);
  // Worked sizes: a deck with counts 2 and 0 needs 2 + 2 * 2 = 6 bytes, and the short case sends
  // 4. A resolve state with count 2 but one link is short, with count 1 and two links long. A
  // resolve result may hold one link or two, 20 or 40 bytes, so 21 and 60 are both refused.
  expect_each_aborts({
      // Not a message of ours.
      {"unknown code", 0xF0EE, words({0, 0, 0})},
      {"unknown code 0", 0x0000, {}},
      {"unknown code F001", 0xF001, words({0, 0, 0})},
      {"unknown code FFFF", 0xFFFF, {}},
      {"an event code", 0x0041, words({0, 0, 0, 0})},
      // Short and long, code by code.
      {"duel end short", NET_DUEL_END, words({1, 0})},
      {"duel end long", NET_DUEL_END, words({1, 0, 0, 0})},
      {"duel end ack short", NET_DUEL_END_ACK, words({0, 0})},
      {"duel end ack long", NET_DUEL_END_ACK, words({0, 0, 0, 0})},
      {"deck short", NET_DECK, concat({{2, 0}, words({golem})})},
      {"deck long", NET_DECK, concat({{1, 0}, words({golem, golem})})},
      {"deck without counts", NET_DECK, {1}},
      {"seed short", NET_SEED, words({1})},
      {"seed long", NET_SEED, words({1, 2, 3})},
      {"message short", NET_MESSAGE, {2}},
      {"message long", NET_MESSAGE, words({2, 0, 0})},
      {"event short", NET_EVENT, words({1, 0, 0})},
      {"event long", NET_EVENT, words({1, 0, 0, 0, 0})},
      {"event done short", NET_EVENT_DONE, {}},
      {"event done long", NET_EVENT_DONE, words({0, 0, 0, 0})},
      {"response ask long", NET_RESPONSE_ASK, {0}},
      {"pass long", NET_PASS_ALT, words({0})},
      {"response link short", NET_RESPONSE_LINK, cut(good, 1)},
      {"response link long", NET_RESPONSE_LINK, concat({good, {0}})},
      {"response choice short", NET_RESPONSE_CHOICE, cut(good, 2)},
      {"response choice long", NET_RESPONSE_CHOICE, concat({good, good})},
      {"response pass short", NET_RESPONSE_PASS, words({0})},
      {"response pass long", NET_RESPONSE_PASS, words({0, 0, 0, 0})},
      {"response link alt short", NET_RESPONSE_LINK_ALT, cut(good, 16)},
      {"response link alt long", NET_RESPONSE_LINK_ALT, concat({good, words({0})})},
      {"trigger short", NET_TRIGGER, words({0, 5, 0})},
      {"trigger long", NET_TRIGGER, words({0, 5, 0, 0, 0})},
      {"trigger batch short", NET_TRIGGER_BATCH, {1}},
      {"trigger batch long", NET_TRIGGER_BATCH, words({1, 0})},
      {"trigger list short", NET_TRIGGER_LIST, cut(trigger_list(2, 5), 1)},
      {"trigger list long", NET_TRIGGER_LIST, concat({trigger_list(1, 5), {0}})},
      {"trigger list empty", NET_TRIGGER_LIST, {}},
      {"summon short", NET_SUMMON, Bytes(19)},
      {"summon long", NET_SUMMON, Bytes(21)},
      {"summon done short", NET_SUMMON_DONE, words({0, 0})},
      {"summon done long", NET_SUMMON_DONE, words({0, 0, 0, 0})},
      {"resolve state short", NET_RESOLVE_STATE, concat({words({2}), good})},
      {"resolve state long", NET_RESOLVE_STATE, concat({words({1}), good, good})},
      {"chain add short", NET_CHAIN_ADD, words({0, golem, 0, 0, 0})},
      {"chain add long", NET_CHAIN_ADD, words({0, golem, 0, 0, 0, 1, 0})},
      {"resolve result short", NET_RESOLVE_RESULT, cut(good, 1)},
      {"resolve result between", NET_RESOLVE_RESULT, concat({good, {0}})},
      {"resolve result long", NET_RESOLVE_RESULT, concat({good, good, good})},
      {"target state short", NET_TARGET_STATE, Bytes(10)},
      {"target state long", NET_TARGET_STATE, concat({good, good, {0}})},
      {"target result short", NET_TARGET_RESULT, Bytes(19)},
      {"target result long", NET_TARGET_RESULT, concat({good, good})},
      {"cost state short", NET_COST_STATE, Bytes(39)},
      {"cost state long", NET_COST_STATE, Bytes(41)},
      {"cost result short", NET_COST_RESULT, Bytes(1)},
      {"cost result long", NET_COST_RESULT, Bytes(21)},
      {"request short", NET_REQUEST, words({REQ_YES_NO, 57, 0, 0, 0, 0, 0, 0})},
      {"request long", NET_REQUEST, words({REQ_YES_NO, 57, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"request answer short", NET_REQUEST_ANSWER, words({1, 0, 0, 0, 0, 0, 0}), awaiting_answer},
      {"request answer long", NET_REQUEST_ANSWER, words({1, 0, 0, 0, 0, 0, 0, 0, 0}), awaiting_answer},
  });
}

// Aims at the values instead of the length. The deck of 81 main cards, for instance, brings its
// full 162 bytes, so its size agrees with its count and the limit itself has to refuse it. Cases
// with a setup are refused for the state the duel is in.
TEST_F(NetMessageTest, AMessageWithAValueOutOfRangeAbortsTheLinkAndChangesNothing) {
  ChainLink no_card = link;
  no_card.card = 0;
  ChainLink past_table = link;
  // The largest 12-bit index. It fits the width of an index and still names no card, so a check of
  // the width alone would let it through.
  past_table.card = 0xFFF;
  ChainLink no_place = link;
  link_set_location(no_place, 0, 20);
  ChainLink many_targets = link;
  // The OR yields exactly 6 because the fixture's link starts with a target count of 0; with
  // another count there the bits would mix.
  many_targets.info |= 6 << chain_info::kTargetCountShift;
  const Bytes good = link_bytes(link);
  // Values out of range, and counts past their lists.
  expect_each_aborts({
      {"duel end result 4", NET_DUEL_END, words({4, 0, 0})},
      {"deck past the main deck", NET_DECK, concat({{81, 0}, words(std::initializer_list<u16>{}), Bytes(162, 1)})},
      {"deck past the extra deck", NET_DECK, concat({{0, 16}, Bytes(32, 1)})},
      {"deck card 0", NET_DECK, concat({{1, 0}, words({0})})},
      {"deck card past the table", NET_DECK, concat({{1, 0}, words({0xFFF})})},
      {"deck card past 12 bits", NET_DECK, concat({{1, 0}, words({static_cast<u16>(golem | 0x1000)})})},
      {"a second deck", NET_DECK, concat({{1, 0}, words({golem})}),
       [](Duel& d) { d.rec.net.flags |= net_flag::kPeerDeck; }},
      {"a seed to the host", NET_SEED, words({1, 2})},
      {"message 24", NET_MESSAGE, words({24})},
      {"message FFFF", NET_MESSAGE, words({0xFFFF})},
      {"an event over a held one", NET_EVENT, words({1, 0, 0, 0}), holding_event},
      {"response link naming no card", NET_RESPONSE_LINK, link_bytes(no_card)},
      {"response link past the table", NET_RESPONSE_LINK, link_bytes(past_table)},
      {"response link alt at no place", NET_RESPONSE_LINK_ALT, link_bytes(no_place)},
      {"response choice with 6 targets", NET_RESPONSE_CHOICE, link_bytes(many_targets)},
      {"trigger side 2", NET_TRIGGER, words({2, 5, 0, 0})},
      {"trigger type 0", NET_TRIGGER, words({0, 0, 0, 0})},
      {"trigger type 32", NET_TRIGGER, words({0, 32, 0, 0})},
      {"trigger on the peer's turn", NET_TRIGGER, words({1, 5, 0, 0}), peer_turn},
      {"trigger batch 2", NET_TRIGGER_BATCH, words({2})},
      {"trigger batch on the peer's turn", NET_TRIGGER_BATCH, words({1}), peer_turn},
      {"trigger list past its capacity", NET_TRIGGER_LIST, trigger_list(17, 5)},
      {"trigger list type 0", NET_TRIGGER_LIST, trigger_list(2, 0)},
      {"summon kind 7", NET_SUMMON, summon_bytes(7, 1, golem, 0)},
      {"summon into zone 5", NET_SUMMON, summon_bytes(SUMMON_NORMAL, 5, golem, 0)},
      {"summon into a taken zone", NET_SUMMON, summon_bytes(SUMMON_NORMAL, 0, golem, 0)},
      {"summon from past the hand", NET_SUMMON, summon_bytes(SUMMON_NORMAL, 1, golem, 2)},
      {"summon of no card", NET_SUMMON, summon_bytes(SUMMON_NORMAL, 1, 0, 0)},
      {"resolve state count 0", NET_RESOLVE_STATE, concat({words({0}), good})},
      {"resolve state count 17", NET_RESOLVE_STATE, concat({words({17}), good, good})},
      {"resolve state naming no card", NET_RESOLVE_STATE, concat({words({2}), good, link_bytes(no_card)})},
      {"chain add to-chain 2", NET_CHAIN_ADD, words({2, golem, 0, 0, 0, 1})},
      {"chain add of no card", NET_CHAIN_ADD, words({0, 0, 0, 0, 0, 1})},
      {"chain add at no place", NET_CHAIN_ADD, words({0, golem, 20, 0, 0, 1})},
      {"chain add handle 256", NET_CHAIN_ADD, words({0, golem, 0, 0, 0, 256})},
      {"chain add on the peer's turn", NET_CHAIN_ADD, words({0, golem, 0, 0, 0, 1}), peer_turn},
      {"resolve result naming no card", NET_RESOLVE_RESULT, link_bytes(past_table)},
      {"target state at no place", NET_TARGET_STATE, concat({good, link_bytes(no_place)})},
      {"target result naming no card", NET_TARGET_RESULT, link_bytes(no_card)},
      {"cost state naming no card", NET_COST_STATE, link_bytes(no_card)},
      {"cost result with 7 targets", NET_COST_RESULT,
       link_bytes([&] {
         // Works on a copy, as the fixture's link is shared by the other cases. Setting the whole
         // mask gives 7, the highest value the count field can hold.
         ChainLink l = link;
         l.info |= chain_info::kTargetCountMask;
         return l;
       }())},
      {"request kind 0", NET_REQUEST, words({0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"request kind 15", NET_REQUEST, words({15, 1, 0, 0, 0, 0, 0, 0, 0})},
      {"request random discard", NET_REQUEST, words({REQ_DISCARD_RANDOM, 0, 1, 0, 0, 0, 0, 0, 0})},
      {"request battle on the peer's turn", NET_REQUEST, words({REQ_BATTLE, 1, 0, 0, 0, 0, 0, 0, 0}), peer_turn},
      {"request battle marking 2", NET_REQUEST, words({REQ_BATTLE, 2, 0, 0, 0, 0, 0, 0, 0})},
      {"request yes/no of no card", NET_REQUEST, words({REQ_YES_NO, 0xFFFF, 0, 0, 0, 0, 0, 0, 0})},
      {"request naming no card", NET_REQUEST, words({REQ_DECLARE_TYPE, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"request listing no card", NET_REQUEST, words({REQ_CHOOSE_CARD_ID, golem, 1, 0xFFFF, 0, 0, 0, 0, 0})},
      {"request over a pending one", NET_REQUEST, words({REQ_YES_NO, 57, 0, 0, 0, 0, 0, 0, 0}), awaiting_answer},
      {"answer to no request", NET_REQUEST_ANSWER, words({1, 0, 0, 0, 0, 0, 0, 0})},
      {"answer twice", NET_REQUEST_ANSWER, words({1, 0, 0, 0, 0, 0, 0, 0}),
       [](Duel& d) {
         // Order matters: the request is posted first and then marked as answered. The payload
         // would fit the request, so the mark is what makes the second answer fail.
         awaiting_answer(d);
         d.rec.net.flags |= net_flag::kRequestAnswer;
       }},
  });
}

// The answer to a request this machine handed over comes from outside: a
// value the answering side could not have given for the request aborts the
// link with the request as it was; the values it could have given pass.
TEST_F(NetMessageTest, AnAnswerIsTakenOnlyWhenItFitsTheRequestItAnswers) {
  // Zone 2 holds the one monster the peer can tribute, zone 3 stays empty and player 0's Golem
  // stands for a monster on the wrong side. This has to come before the `fresh` copy below, or
  // each case would lose it on the restore.
  board.hand(1, {kField}).monster(1, 2, kSentinel);  // the peer: hand Sentinel, Field
  const u16 sentinel = index_of(kSentinel);
  const u16 field = index_of(kField);
  const auto index_of_number = [this](CardNumber number) { return duel.facts().number_to_index(number); };
  // Returns a setup step that posts the request for player 1. It captures by copy, because the
  // parameters are gone by the time the case runs.
  const auto posted = [](int kind, u16 arg, u16 value = 0) {
    return [=](Duel& d) { req_post(d, 1, kind, arg, value); };
  };
  const auto listing = [this](std::vector<u16> values) {
    // The list is copied into the returned function, which outlives the call; `golem` is read
    // through the fixture when the case runs.
    return [this, values](Duel& d) { req_choose_card_id(d, 1, golem, values); };
  };
  const auto with_our_hand_empty = [](std::function<void(Duel&)> post) {
    // Lowers the hand count before posting. With no card to pick there is no position to hold the
    // answer against, so even 0x1234 is expected to pass.
    return [post](Duel& d) {
      d.rec.player(0).hand_count = 0;
      post(d);
    };
  };
  // Pads to the eight words an answer has to have; the size test refuses seven and nine. The first
  // two words become result[0] and result[1] of the request.
  const auto answer = [](u16 first, u16 second = 0) { return words({first, second, 0, 0, 0, 0, 0, 0}); };
  const u16 peer_sentinel = make_zone_ref(1, 2);
  // Three cards that differ in which hand cards they accept. Position 1 of the peer's hand is
  // Field, not a monster: the second card takes it and the third refuses it. The first accepts any
  // card, so its refusal of position 2 comes from the hand size.
  const u16 accepts_any = index_of_number(card::kShuffleFoeHandCard);
  const u16 wants_a_non_monster = index_of_number(card::kDestroyThenSetFromHand);
  const u16 wants_a_low_monster = index_of_number(card::kBounceAllResetFaceDown);
  // The low byte is how many attributes to declare, the high byte the mask of allowed ones, giving
  // 0x0601. So 0b000100 fits, 0b000110 declares two where one is asked, 0b000001 lies outside the
  // mask, and 0 for none is accepted.
  const u16 asks_attributes = 1 | 0b000110 << 8;  // one of the second and third
  // One request and one answer to it. `fits` selects which half of the loop's checks applies:
  // stored and flagged, or refused with the records untouched.
  struct Answer {
    const char* name;
    std::function<void(Duel&)> post;
    Bytes payload;
    bool fits;
  };
  // The cases pair values on both sides of a limit: type 19 passes and 20 fails, while 0xFFFF
  // means no type and 0xFFFE is refused. An answer may also depend on the request's value: empty
  // zone 3 fails as a tribute with value 0 and passes with value 1, where the tribute is already
  // made. For the list {1, 1, 1} both the position 1 and the index of Sentinel, which player 0
  // holds there, pass.
  const std::vector<Answer> cases = {
      {"random hand card", posted(REQ_RANDOM_HAND_CARD, 0, 0), answer(1), true},
      {"random hand card past the hand", posted(REQ_RANDOM_HAND_CARD, 0, 0), answer(2), false},
      {"random banish answers nothing", posted(REQ_RANDOM_HAND_CARD, 0, 1), answer(0x7777), true},
      {"pick from our hand", posted(REQ_PICK_OPPONENT_HAND, 0), answer(1), true},
      {"pick past our hand", posted(REQ_PICK_OPPONENT_HAND, 0), answer(2), false},
      {"pick FFFF of our hand", posted(REQ_PICK_OPPONENT_HAND, 0), answer(0xFFFF), false},
      {"pick from our empty hand", with_our_hand_empty(posted(REQ_PICK_OPPONENT_HAND, 0)), answer(0x1234), true},
      {"own hand pick", posted(REQ_PICK_HAND_CARD, wants_a_non_monster), answer(1), true},
      {"own hand pick of none", posted(REQ_PICK_HAND_CARD, wants_a_low_monster), answer(0), true},
      {"own hand pick the card refuses", posted(REQ_PICK_HAND_CARD, wants_a_low_monster), answer(1), false},
      {"own hand pick past the hand", posted(REQ_PICK_HAND_CARD, accepts_any), answer(2), false},
      {"tribute", posted(REQ_TRIBUTE, kNoZoneRef, 0), answer(peer_sentinel), true},
      {"tribute of none", posted(REQ_TRIBUTE, kNoZoneRef, 0), answer(kNoZoneRef), true},
      {"tribute of an empty zone", posted(REQ_TRIBUTE, kNoZoneRef, 0), answer(make_zone_ref(1, 3)), false},
      {"tribute of our monster", posted(REQ_TRIBUTE, kNoZoneRef, 0), answer(make_zone_ref(0, 0)), false},
      {"tribute of the excluded zone", posted(REQ_TRIBUTE, peer_sentinel, 0), answer(peer_sentinel), false},
      {"tribute on side 2", posted(REQ_TRIBUTE, kNoZoneRef, 0), answer(0x0202), false},  // zone 2, side 2
      {"tribute of a spell zone", posted(REQ_TRIBUTE, kNoZoneRef, 1), answer(make_zone_ref(1, 5)), false},
      {"tribute already made", posted(REQ_TRIBUTE, kNoZoneRef, 1), answer(make_zone_ref(1, 3)), true},
      {"declared type", posted(REQ_DECLARE_TYPE, golem), answer(19), true},
      {"declared no type", posted(REQ_DECLARE_TYPE, golem), answer(0xFFFF), true},
      {"declared type 20", posted(REQ_DECLARE_TYPE, golem), answer(20), false},
      {"declared type FFFE", posted(REQ_DECLARE_TYPE, golem), answer(0xFFFE), false},
      {"declared attribute", posted(REQ_DECLARE_ATTRIBUTES, asks_attributes), answer(0b000100), true},
      {"declared no attribute", posted(REQ_DECLARE_ATTRIBUTES, asks_attributes), answer(0), true},
      {"declared two attributes of one", posted(REQ_DECLARE_ATTRIBUTES, asks_attributes), answer(0b000110), false},
      {"declared an attribute not allowed", posted(REQ_DECLARE_ATTRIBUTES, asks_attributes), answer(0b000001), false},
      {"declared attribute bit 8", posted(REQ_DECLARE_ATTRIBUTES, asks_attributes), answer(0x100), false},
      {"chosen listed card", listing({golem, sentinel}), answer(sentinel), true},
      {"chosen nothing", listing({golem, sentinel}), answer(0), true},
      {"chosen card not listed", listing({golem, sentinel}), answer(field), false},
      {"chosen listed position", listing({1, 1, 1}), answer(1), true},
      {"chosen card at a listed position", listing({1, 1, 1}), answer(sentinel), true},
      {"chosen card of no listed position", listing({1, 1, 1}), answer(field), false},
      {"chosen FFFF", listing({golem}), answer(0xFFFF), false},
      {"candidate", posted(REQ_CHOOSE_CANDIDATE, golem, 0), answer(sentinel, 0x0001), true},
      {"no candidate", posted(REQ_CHOOSE_CANDIDATE, golem, 0), answer(0, 0), true},
      {"candidate of card 0", posted(REQ_CHOOSE_CANDIDATE, golem, 0), answer(0, 0x0001), false},
      {"candidate past the table", posted(REQ_CHOOSE_CANDIDATE, golem, 0), answer(0x0FFF), false},
      {"yes", posted(REQ_YES_NO, 57), answer(1), true},
      {"no", posted(REQ_YES_NO, 57), answer(0), true},
      {"yes/no 2", posted(REQ_YES_NO, 57), answer(2), false},
      {"discard answers nothing", posted(REQ_DISCARD, 1, 0), answer(0xBEEF, 0xBEEF), true},
  };
  const Duel fresh = duel;
  for (const Answer& c : cases) {
    SCOPED_TRACE(c.name);
    duel.rec = fresh.rec;
    sent_to_peer();
    c.post(duel);
    // Shows that the request really went to the peer, and empties the queue so that the check for
    // a lone NET_ABORT below is exact. ASSERT, because without a request handed over the rest of
    // the case would mean nothing.
    ASSERT_EQ(sent_to_peer(), std::vector<u16>{NET_REQUEST});
    // Includes the request just posted, so a refused answer must leave it pending byte for byte.
    const Bytes before = records_of(duel);
    peer_sends(NET_REQUEST_ANSWER, c.payload);
    if (c.fits) {
      EXPECT_EQ(net_receive(duel), 1);
      EXPECT_FALSE(net_link_broken(duel));
      EXPECT_TRUE(duel.rec.net.flags & net_flag::kRequestAnswer);
      // Both words are stored as sent, also for the requests that answer nothing: 0x7777 and
      // 0xBEEF arrive here unchanged.
      EXPECT_EQ(duel.rec.state.request.result[0], LoadLe16(c.payload, 0));
      EXPECT_EQ(duel.rec.state.request.result[1], LoadLe16(c.payload, 2));
    } else {
      EXPECT_EQ(net_receive(duel), 0);
      EXPECT_TRUE(net_link_broken(duel));
      EXPECT_EQ(records_of(duel), before) << "a record changed";
      EXPECT_EQ(sent_to_peer(), std::vector<u16>{NET_ABORT});
    }
  }
}

// One byte cannot hold the two-byte code, so the receive step must refuse it before reading one;
// 257 bytes are more than a message may have.
TEST_F(NetMessageTest, AMessageLongerThanAnyOrShorterThanItsCodeAbortsTheLink) {
  for (const Bytes& message : {Bytes{0x41}, Bytes(257, 0)}) {
    // The records are not restored between the two messages, so the broken bit is cleared by hand.
    // Otherwise the second check would pass on the bit the first message left behind. The cast is
    // needed because ~ widens its operand to int.
    duel.rec.state.turn_word &= static_cast<u16>(~turn_word::kLanBroken);
    peer->send(message);
    EXPECT_EQ(net_receive(duel), 0);
    EXPECT_TRUE(net_link_broken(duel));
  }
}

// Every request the engine posts for the player of the other machine is
// handed over, and that machine takes it as it comes: the posting and the
// check read one description of the kinds. The random discard stays where
// it was posted; the battle an effect starts belongs to the turn player,
// also when the defender's card resolved on the defender's machine.
TEST_F(NetMessageTest, EveryRequestTheEngineHandsOverIsTakenByThePeer) {
  // Runs both ends on one Duel object: it posts as player 0's machine, catches the bytes on the
  // peer's end, then turns into player 1's machine and receives those same bytes. A new kind of
  // request that can be handed over belongs in the table below.
  const u16 sentinel = index_of(kSentinel);
  // `kind` is what the request must read as on both machines, which can be the same for different
  // posting calls. `turn_player` is 0 unless a case says otherwise.
  struct Posted {
    const char* name;
    int kind;
    std::function<void(Duel&)> post;  // for player 1, the peer
    int turn_player = 0;
  };
  // The three ways a card choice may name its entries, mixed in one list so that the receiving
  // check has to accept each of them.
  const u16 values[] = {card_number_value(kGolem), golem, 2};  // a number, an index, a hand position
  const std::vector<Posted> cases = {
      {"discard", REQ_DISCARD, [](Duel& d) { req_discard(d, 1, 2, true, true); }},
      {"filtered discard", REQ_DISCARD_FILTERED, [](Duel& d) { req_discard_filtered(d, 1, 1, false, true); }},
      {"random hand card", REQ_RANDOM_HAND_CARD, [](Duel& d) { req_random_hand_card(d, 1, 1, 0); }},
      {"opponent's hand", REQ_PICK_OPPONENT_HAND, [](Duel& d) { req_pick_opponent_hand(d, 1); }},
      {"own hand", REQ_PICK_HAND_CARD, [&](Duel& d) { req_pick_hand_card(d, 1, golem); }},
      {"opponent's deck", REQ_VIEW_OPPONENT_DECK, [](Duel& d) { req_view_opponent_deck(d, 1); }},
      {"tribute", REQ_TRIBUTE, [](Duel& d) { req_tribute(d, 1, make_zone_ref(1, 2), 1); }},
      {"type", REQ_DECLARE_TYPE, [&](Duel& d) { req_declare_type(d, 1, golem); }},
      {"attributes", REQ_DECLARE_ATTRIBUTES, [](Duel& d) { req_declare_attributes(d, 1, 2, 0x3F); }},
      {"card id", REQ_CHOOSE_CARD_ID, [&](Duel& d) { req_choose_card_id(d, 1, golem, values); }},
      {"candidate", REQ_CHOOSE_CANDIDATE, [&](Duel& d) { req_choose_candidate(d, 1, sentinel, 0); }},
      {"yes/no", REQ_YES_NO, [](Duel& d) { req_yes_no(d, 1, card::kHandDamageStopper); }},
      {"yes/no naming a card", REQ_YES_NO, [&](Duel& d) { req_yes_no_named(d, 1, card::kNameSealer, sentinel); }},
      {"battle marking the attack", REQ_BATTLE, [](Duel& d) { req_battle(d, 1); }, 1},
      {"battle", REQ_BATTLE, [](Duel& d) { req_battle(d, 0); }, 1},
  };
  const Duel fresh = duel;
  for (const Posted& c : cases) {
    SCOPED_TRACE(c.name);
    // Player 0's machine posts for player 1.
    duel.rec = fresh.rec;
    // Has to be set before posting, because a battle request goes to the turn player. With player
    // 0 to move, the battle would belong to the local player and not be handed over, even when it
    // is posted with side 1.
    if (c.turn_player == 1) duel.rec.state.turn_word |= turn_word::kTurnPlayer;
    c.post(duel);
    ASSERT_EQ(req_kind(duel), c.kind);
    ASSERT_EQ(req_player(duel), 1);
    std::array<u8, 512> message{};
    // Receives directly instead of through sent_to_peer, since the bytes themselves are needed for
    // sending back below. An empty queue gives length 0 and fails the next check.
    const std::size_t length = peer->receive(message);
    ASSERT_GT(length, 2u) << "not handed over";
    ASSERT_EQ(LoadLe16(message, 0), NET_REQUEST);
    // The posting machine keeps its own copy of the request, marked as being decided on the other
    // one.
    EXPECT_TRUE(duel.rec.state.request.state & request_state::kRemote);
    // Player 1's machine takes it.
    const u32 turn_word = duel.rec.state.turn_word;
    duel.rec = fresh.rec;
    // Makes player 1 the local player, so that the request arrives on the machine of the player
    // who has to answer it.
    duel.rec.duel_mode |= duel_mode::kLocalPlayer;
    duel.rec.state.turn_word = turn_word;
    // Sends just the received length: the rest of the 512-byte buffer is filler and would make the
    // message too long.
    peer->send(std::span<const u8>(message.data(), length));
    EXPECT_EQ(net_receive(duel), 1);
    EXPECT_FALSE(net_link_broken(duel));
    EXPECT_TRUE(req_pending(duel));
    EXPECT_EQ(req_kind(duel), c.kind);
    EXPECT_EQ(req_player(duel), 1);
  }
  // The random discard of the peer's player runs here.
  duel.rec = fresh.rec;
  // The restore above also undid the switch to player 1's machine. The discard is for player 1,
  // who is not local, and still stays pending here with nothing sent; the same kind arriving as a
  // NET_REQUEST is among the refused cases.
  req_discard_random(duel, 1, 0, 1);
  EXPECT_TRUE(req_pending(duel));
  EXPECT_TRUE(sent_to_peer().empty());
}

TEST_F(NetMessageTest, EachCodeAsTheProtocolSendsItIsTaken) {
  // A message that must be taken. `done` checks its visible effect; where it is empty, as for
  // NET_NONE and the quick message, the case checks just that the message is taken and the link
  // holds.
  struct Taken {
    const char* name;
    u16 code;
    Bytes payload;
    std::function<void(Duel&)> setup = {};
    std::function<bool(const Duel&)> done = {};
  };
  const Bytes good = link_bytes(link);
  const auto peer_turn = [](Duel& d) { d.rec.state.turn_word |= turn_word::kTurnPlayer; };
  // Builds a check for one bit of the net flags; `bit` is copied because the check runs long after
  // this call has returned.
  const auto flag = [](u32 bit) { return [bit](const Duel& d) { return (d.rec.net.flags & bit) != 0; }; };
  // A card choice lists deck cards by index (card 1081) or hand cards by
  // position (card 1414): values that need not be any card's number.
  const auto first_not_a_number = [&](u16 from, u16 to, bool index) {
    // Finds the lowest value in [from, to) that is no card number and, with `index` set, is a
    // valid card index. The searches start at 1, which leaves 0 free to mean that nothing was
    // found.
    for (u16 v = from; v < to; ++v) {
      if (!names_card_number(duel.cards(), test_card_number(v)) && (!index || names_card_index(duel.cards(), v))) return v;
    }
    return u16{0};
  };
  const u16 deck_card = first_not_a_number(1, 0x1000, true);
  const u16 hand_position = first_not_a_number(1, kHandCapacity, false);
  // A 0 here means the card table offers no such value, and the two listing cases below would then
  // not test what they are for.
  ASSERT_NE(deck_card, 0);
  ASSERT_NE(hand_position, 0);
  // The good counterparts of the refused cases, some right at a limit: 16 triggers fill the list
  // where 17 were refused. Results are turned round on arrival, so a win reported by the peer is a
  // loss here. The seed case first gives up the host role, because a host refuses a seed.
  const std::vector<Taken> cases = {
      {"none", NET_NONE, {}},
      {"duel end", NET_DUEL_END, words({DUEL_RESULT_WIN, 0, 0}), {},
       [](const Duel& d) { return duel_get_result(d) == DUEL_RESULT_LOSS; }},
      {"duel end ack", NET_DUEL_END_ACK, words({0, 0, 0}), {}, flag(net_flag::kEndExchanged)},
      {"deck", NET_DECK, concat({{2, 1}, words({golem, golem, index_of(kFusion)})}), {},
       [this](const Duel& d) {
         // The peer's cards belong to side 1. The payload has the counts 2 and 1 as bytes, then
         // three indexes, main deck first, so the third one must land in the extra deck.
         return d.rec.decks[1].main_count == 2 && d.rec.decks[1].extra_count == 1 &&
                d.rec.decks[1].extra[0] == index_of(kFusion);
       }},
      {"seed", NET_SEED, words({0x5678, 0x1234}), [this](Duel&) { lan->set_host(false); },
       [this](const Duel&) { return screen.duel_seed() == 0x12345678u; }},
      {"message", NET_MESSAGE, words({23})},
      {"event", NET_EVENT, words({EVT_DRAW, 1, 0, 0}), {}, flag(net_flag::kEventHeld)},
      {"event done", NET_EVENT_DONE, words({0, 0, 0}), {}, flag(net_flag::kEventAcknowledged)},
      {"response ask", NET_RESPONSE_ASK, {}, peer_turn, flag(net_flag::kRemoteResponseAsk)},
      {"pass", NET_PASS_ALT, {}, {}, flag(net_flag::kResponseAnswered)},
      {"response link", NET_RESPONSE_LINK, good, {}, [](const Duel& d) { return d.rec.chain.pending_count == 1; }},
      {"response choice", NET_RESPONSE_CHOICE, good, peer_turn, flag(net_flag::kRemoteResponseAsk)},
      {"response pass", NET_RESPONSE_PASS, words({0, 0, 0}), {}, flag(net_flag::kResponseAnswered)},
      {"response link alt", NET_RESPONSE_LINK_ALT, good, {},
       [](const Duel& d) { return d.rec.chain.link_count == 1; }},
      {"trigger", NET_TRIGGER, words({1, TRIG_DRAWN, 1, 0}), {},
       [](const Duel& d) { return trigger_list_count(d.rec.triggers) == 1 && d.rec.triggers.types[0] == TRIG_DRAWN; }},
      {"trigger batch", NET_TRIGGER_BATCH, words({1}), {},
       [](const Duel& d) { return trigger_list_depth(d.rec.triggers) == 1; }},
      {"trigger list", NET_TRIGGER_LIST, trigger_list(16, TRIG_LEFT_FIELD), peer_turn,
       [](const Duel& d) { return trigger_list_count(d.rec.triggers) == 16; }},
      {"summon", NET_SUMMON, summon_bytes(SUMMON_NORMAL, 1, golem, 0), {},
       [](const Duel& d) { return (d.rec.summon.state & summon_state::kHandedOver) != 0; }},
      {"summon done", NET_SUMMON_DONE, words({0, 0, 0}), {}, flag(net_flag::kSummonDone)},
      {"resolve state", NET_RESOLVE_STATE, concat({words({2}), good, good}), peer_turn,
       flag(net_flag::kRemoteResolve)},
      {"chain add", NET_CHAIN_ADD, words({1, golem, 0, 0, 0, 1}), {},
       [](const Duel& d) { return d.rec.chain.link_count == 1; }},
      {"resolve result", NET_RESOLVE_RESULT, concat({good, good}), {}, flag(net_flag::kResolveResult)},
      {"target state", NET_TARGET_STATE, good, peer_turn, flag(net_flag::kRemoteTarget)},
      {"target result", NET_TARGET_RESULT, good, {}, flag(net_flag::kTargetResult)},
      {"cost state", NET_COST_STATE, concat({good, good}), peer_turn, flag(net_flag::kRemoteCost)},
      {"cost result", NET_COST_RESULT, good, {}, flag(net_flag::kCostResult)},
      {"request", NET_REQUEST, words({REQ_CHOOSE_CARD_ID, golem, card_number_value(kGolem), card_number_value(kSentinel), 0, 0, 0, 0, 0}), peer_turn,
       [](const Duel& d) { return req_pending(d) && req_player(d) == 0; }},
      {"request listing deck cards", NET_REQUEST, words({REQ_CHOOSE_CARD_ID, golem, golem, deck_card, 0, 0, 0, 0, 0}),
       peer_turn, [](const Duel& d) { return req_pending(d) && req_player(d) == 0; }},
      {"request listing hand positions", NET_REQUEST,
       words({REQ_CHOOSE_CARD_ID, golem, hand_position, 0, 1, 0, 0, 0, 0}), peer_turn,
       [](const Duel& d) { return req_pending(d) && req_player(d) == 0; }},
      {"request answer", NET_REQUEST_ANSWER, words({1, 0, 0, 0, 0, 0, 0, 0}),
       [](Duel& d) { req_post(d, 1, REQ_YES_NO, 57, 0); }, flag(net_flag::kRequestAnswer)},
  };
  const Duel fresh = duel;
  for (const Taken& c : cases) {
    SCOPED_TRACE(c.name);
    duel.rec = fresh.rec;
    // The host role belongs to the LAN object and not to the records, so the restore does not
    // bring it back after the seed case has cleared it. It must be set before the setup, which may
    // clear it again.
    lan->set_host(true);
    if (c.setup) c.setup(duel);
    peer_sends(c.code, c.payload);
    EXPECT_EQ(net_receive(duel), 1);
    EXPECT_FALSE(net_link_broken(duel));
    if (c.done) {
      EXPECT_TRUE(c.done(duel));
    }
  }
}

}  // namespace
}  // namespace engine::testing

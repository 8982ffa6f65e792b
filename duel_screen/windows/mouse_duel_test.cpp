// Whole duels played with the mouse: a single duel (setup mode 0) through the
// scene, the local side played by the scripted mouse player through the game's
// mouse alone (summons, sets, tributes, attacks, activations, chain answers,
// the dialogs and the card-choice windows), the CPU side by the stand-in
// rules. Every settled frame the sprites and piles show the records, and the
// duel's log replayed through the scene (mode 4) ends on the same board.
#include <gtest/gtest.h>

#include <algorithm>

#include "duel_screen/testing/mouse_player.h"
#include "duel_screen/windows/dialog_fixture.h"
#include "tools/duel_sim/duel_sim.h"

namespace duel_screen {
namespace {

// Three copies each of cards that ask their player to pick from a list: the
// crab and the knight that search the deck when destroyed in battle, and the
// spell that shows the top of the other side's deck; and of traps that answer
// the other side's summons, so that the player is asked whether he responds
// and points at the trap he set (by card number).
constexpr std::array<engine::u16, 6> kScriptedCards = {47, 573, 1018, 680, 681, 1002};

// The deck with three copies of each of those cards in place of others from
// its end.
engine::DeckSlot WithScriptedCards(engine::DeckSlot deck) {
  const engine::CardLookup& cards = duel_sim::cards();
  std::vector<engine::u16> wanted;
  for (const engine::u16 number : kScriptedCards) {
    const engine::u16 index = cards.number_to_index(number);
    const auto held = std::count(deck.main.begin(), deck.main.begin() + deck.main_count, index);
    for (auto k = held; k < 3; ++k) wanted.push_back(index);
  }
  const auto isScripted = [&](engine::u16 index) {
    return std::any_of(kScriptedCards.begin(), kScriptedCards.end(),
                       [&](engine::u16 number) { return cards.number_to_index(number) == index; });
  };
  for (int at = deck.main_count - 1; at >= 0 && !wanted.empty(); --at) {
    if (isScripted(deck.main[static_cast<std::size_t>(at)])) continue;
    deck.main[static_cast<std::size_t>(at)] = wanted.back();
    wanted.pop_back();
  }
  return deck;
}

class MouseDuelTest : public testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The game's read of the human: the mouse's button edges, the actions,
    // the keyboard flag.
    harness->humanInput = [this](engine::PlayerInput& input) {
      namespace button = engine::pointer_button;
      input.buttons = static_cast<engine::u8>((mouse_->LeftPressed() ? button::kLeftPressed : 0) |
                                              (mouse_->LeftReleased() ? button::kLeftReleased : 0) |
                                              (mouse_->RightPressed() ? button::kRightPressed : 0) |
                                              (mouse_->RightReleased() ? button::kRightReleased : 0));
      input.actions = 0;
      for (int action = 0; action < 32; ++action) {
        if (controller_->IsPressed(action)) input.actions |= engine::input_action::bit(action);
      }
      input.keyboard_mode = controller_->GetIdleCounter() < mouse_->GetIdleCounter();
    };
  }
  testing::MouseHands Hands() {
    testing::MouseHands hands;
    hands.moveTo = [this](int x, int y) { MoveTo(x, y); };
    hands.left = [this](bool down) { Left(down); };
    hands.right = [this](bool down) { Right(down); };
    hands.wheel = [this](int steps) {
      Send(os::kMsgMouseWheel, static_cast<std::uint64_t>(static_cast<std::uint16_t>(steps * 120)) << 16);
    };
    return hands;
  }
  // A frame of the main loop: the input, then the scene.
  bool Step() {
    Frame();
    int x = 0, y = 0;
    mouse_->GetPosition(&x, &y);
    harness->pointer = {x, y};
    harness->leftPressed = mouse_->LeftPressed();
    return harness->Step(false);
  }
};

TEST_F(MouseDuelTest, TheMousePlaysWholeDuelsAgainstTheCpuAndTheReplayEndsOnTheSameBoard) {
  constexpr int kMostFrames = 120000;
  testing::CScriptedMousePlayer::Counts total;
  for (const std::uint32_t seed : {7u, 12u, 31u, 44u, 58u}) {
    duel_sim::SimOptions options;
    options.seed = seed;
    options.sides[0] = duel_sim::Side::Pointer;
    options.sides[1] = duel_sim::Side::Cpu;
    options.decks[0] = WithScriptedCards(duel_sim::random_deck(duel_sim::cards(), seed, 0));
    options.decks[1] = duel_sim::random_deck(duel_sim::cards(), seed, 1);
    engine::DuelSetupRecord setup;
    setup.mode = engine::SETUP_SINGLE;
    setup.version = 1100;
    setup.local_side = 0;
    setup.first_player = static_cast<int>(seed & 1);
    setup.seed = seed;
    const std::array<engine::DeckSlot, 2> decks{options.decks[0], options.decks[1]};
    CDuelScene& scene =
        harness->Start(setup, decks, [options](const engine::DuelSetupRecord&) { return duel_sim::make_sim_rules(options); });
    testing::CScriptedMousePlayer player(seed * 7919ull + 1, 0, Hands());
    int frames = 0, settled = 0;
    while (!scene.IsDuelOver() && frames++ < kMostFrames) {
      player.Act(scene);
      if (!Step()) break;
      if (!testing::ScreenSettled(scene)) continue;
      ++settled;
      const std::string mismatch = testing::SpriteMismatch(scene.GetSprites(), harness->Duel());
      ASSERT_EQ(mismatch, "") << "seed " << seed << ", frame " << frames;
    }
    std::printf("seed %u: %d frames, turn %d, life points %d / %d, %zu events, %d board clicks\n", seed, frames,
                harness->Duel().rec.state.turn_count, harness->Duel().rec.player(0).life_points,
                harness->Duel().rec.player(1).life_points, harness->Shell().log.size(), player.GetCounts().boardClicks);
    ASSERT_TRUE(scene.IsDuelOver()) << "seed " << seed << ": the duel ended within " << kMostFrames << " frames";
    EXPECT_GT(settled, 100) << "seed " << seed;
    EXPECT_EQ(harness->Duel().rec.fault.kind, engine::EngineFault::None) << "seed " << seed;
    const testing::CScriptedMousePlayer::Counts& counts = player.GetCounts();
    EXPECT_GT(counts.boardClicks, 0) << "seed " << seed;
    total.listPicks += counts.listPicks;
    total.listsClosed += counts.listsClosed;
    total.listScrolls += counts.listScrolls;
    total.dialogAnswers += counts.dialogAnswers;
    total.phaseClicks += counts.phaseClicks;
    for (std::size_t kind = 0; kind < total.dialogKinds.size(); ++kind) total.dialogKinds[kind] += counts.dialogKinds[kind];
    total.responseWaits += counts.responseWaits;
    total.responseWordsShown += counts.responseWordsShown;
    total.responseClicks += counts.responseClicks;

    // The duel's log, replayed through the scene, ends on the same board.
    const std::uint64_t live = duel_sim::board_digest(harness->Duel().rec);
    const std::vector<engine::DuelEvent> log = harness->Shell().log;
    engine::DuelSetupRecord replay = setup;
    replay.mode = engine::SETUP_REPLAY_FILE;
    CDuelScene& again = harness->Start(replay, decks, {}, log);
    for (int i = 0; i < kMostFrames && !again.IsDuelOver(); ++i) {
      if (!harness->Step(false)) break;
    }
    EXPECT_TRUE(again.IsDuelOver()) << "seed " << seed;
    EXPECT_EQ(duel_sim::board_digest(harness->Duel().rec), live) << "seed " << seed;
  }
  // Over the table the player looked through piles, picked cards from lists,
  // answered dialogs and moved the phases on with the mouse.
  EXPECT_GT(total.listsClosed, 0);
  EXPECT_GT(total.listPicks, 0);
  EXPECT_GT(total.dialogAnswers, 0);
  EXPECT_GT(total.phaseClicks, 0);
  std::printf("mouse duels: %d list picks, %d lists closed, %d list scrolls, %d dialog answers, %d phase clicks\n",
              total.listPicks, total.listsClosed, total.listScrolls, total.dialogAnswers, total.phaseClicks);
  std::printf("dialog kinds answered:");
  for (const int n : total.dialogKinds) std::printf(" %d", n);
  std::printf("\nresponse waits %d (words shown in %d), %d marked cards clicked\n", total.responseWaits,
              total.responseWordsShown, total.responseClicks);
  // Every wait for a response the player met stood its words over the board
  // and marked the cards that may respond, and a marked card answered.
  EXPECT_GT(total.responseWaits, 0);
  EXPECT_EQ(total.responseWordsShown, total.responseWaits);
  EXPECT_GT(total.responseClicks, 0);
}

}  // namespace
}  // namespace duel_screen

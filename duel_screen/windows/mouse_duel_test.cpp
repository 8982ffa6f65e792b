// Whole duels played with the mouse: a single duel (setup mode 0) through the
// scene, the local side played by the scripted mouse player through the game's
// mouse alone (summons, sets, tributes, attacks, activations, chain answers,
// the dialogs and the card-choice windows), the CPU side by the stand-in
// rules. Every settled frame the sprites and piles show the records, and the
// duel's log replayed through the scene (mode 4) ends on the same board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>

#include "display/testing/golden_image.h"
#include "duel_screen/effects/duel_start_end.h"
#include "duel_screen/effects/exclusion_effect.h"
#include "duel_screen/testing/mouse_player.h"
#include "duel_screen/windows/dialog_fixture.h"
#include "duel_screen/windows/zone_list_window.h"
#include "engine/cards/card_db.h"
#include "engine/flow/board_place.h"
#include "engine/flow/card_choice.h"
#include "engine/actions/action_words.h"
#include "engine/flow/duel_flow.h"
#include "engine/flow/field_cursor.h"
#include "engine/state/board_queries.h"
#include "duel_screen/effects/help_hint.h"
#include "duel_screen/windows/request_dialogs.h"
#include "shell/save/collection.h"
#include "sim/duel_sim.h"

namespace duel_screen {
namespace {

// Cards that ask their player to pick from a list: the
// crab and the knight that search the deck when destroyed in battle, the
// spell that shows the top of the other side's deck and the one that calls a
// monster back from each graveyard; and traps that answer
// the other side's summons, so that the player is asked whether he responds
// and points at the trap he set (by card number).
constexpr std::array<engine::CardNumber, 7> kScriptedCards = {engine::card::kBattleLossSearchAtk1500, engine::card::kBattleLossSearchDef1500, engine::card::kLookFoeTopFive, engine::card::kGraveSummonSpell, engine::card::kDestroySummonedDef500, engine::card::kDestroySummonedAtk500, engine::card::kDestroySummoned1000Atk};

// Cards whose play asks the questions no random deck
// brings about: a spell that has its player choose one of two players, a
// monster whose effect calls a coin, continuous traps that declare a monster
// type, an equip trap that declares an attribute, a spell that calls a
// monster back from a graveyard in a position its player chooses, and a
// ritual spell with its ritual monster.
constexpr std::array<engine::CardNumber, 8> kQuestionCards = {engine::card::kGiveLife200, engine::card::kCoinDoubleOrHalveAtk, engine::card::kTypeForAll, engine::card::kTypeCannotAttack, engine::card::kAttributeChanger, engine::card::kReviveFromEitherGrave, engine::card::kRitualRadiantInsect6, engine::card::kRitualRadiantInsect2200};

// Cards that take cards out of play, and one whose player points at empty
// zones: spells that remove cards in the graveyards from play and one that
// removes a monster of its player's, and a continuous spell that closes two
// empty monster zones its player points at (a zone under the pointer
// flashes).
constexpr std::array<engine::CardNumber, 4> kBanishingCards = {engine::card::kRemoveFiveGraveCards, engine::card::kRemoveTwoFoeGraveMonsters, engine::card::kZoneShutter, engine::card::kRemoveUntilStandby};

// The duels played with them, by seed.
struct ScriptedDuel {
  std::span<const engine::CardNumber> cards;
  std::uint32_t seed;
};
constexpr std::array<ScriptedDuel, 8> kScriptedDuels = {{{kQuestionCards, 3},
                                                          {kQuestionCards, 7},
                                                          {kQuestionCards, 10},
                                                          {kBanishingCards, 11},
                                                          {kQuestionCards, 5},
                                                          {kQuestionCards, 4},
                                                          {kQuestionCards, 6},
                                                          {kQuestionCards, 14}}};

// Whether a card going out of play stands between the bars, its glow
// opening, on the next drawn frame.
bool ExclusionDrawnNext(const CDuelScene& scene) {
  constexpr int kShown = 112;
  const CTaskList& running = scene.GetRunningEffects();
  for (std::size_t i = 0; i < running.Size(); ++i) {
    const auto* effect = dynamic_cast<const CExclusionEffect*>(running[i]);
    if (effect != nullptr && effect->IsAlive() && effect->GetCounter() + CExclusionEffect::kStep == kShown) return true;
  }
  return false;
}

// Whether the marks of the cards that may be picked pulse at their
// brightest on the next drawn frame.
bool PulseAtPeakNext(CDuelScene& scene) {
  constexpr int kPeak = 128;
  constexpr int kStep = 8;
  return ((scene.GetAffectEffect().GetCounter() + kStep) & 255) == kPeak;
}

// How many copies of a card a deck may hold (the limit list's, else three).
int CopyLimit(engine::CardNumber number) {
  for (const LimitListEntry& entry : g_LimitList)
    if (entry.card_number == number) return std::max<int>(entry.max_copies, 1);
  return kUnlistedCopyLimit;
}

// The deck with as many copies of each of the cards as it may hold (three
// for most) in place of others from its end.
engine::DeckSlot WithCards(engine::DeckSlot deck, std::span<const engine::CardNumber> numbers) {
  const engine::CardLookup& cards = duel_sim::cards();
  std::vector<engine::u16> wanted;
  for (const engine::CardNumber number : numbers) {
    const engine::u16 index = cards.number_to_index(number);
    const auto held = std::count(deck.main.begin(), deck.main.begin() + deck.main_count, index);
    for (auto k = held; k < CopyLimit(number); ++k) wanted.push_back(index);
  }
  const auto isWanted = [&](engine::u16 index) {
    return std::any_of(numbers.begin(), numbers.end(),
                       [&](engine::CardNumber number) { return cards.number_to_index(number) == index; });
  };
  for (int at = deck.main_count - 1; at >= 0 && !wanted.empty(); --at) {
    if (isWanted(deck.main[static_cast<std::size_t>(at)])) continue;
    deck.main[static_cast<std::size_t>(at)] = wanted.back();
    wanted.pop_back();
  }
  return deck;
}

// Adds a duel's counts of the waits for a pick to the total.
void AddPicks(testing::CScriptedMousePlayer::Counts& total, const testing::CScriptedMousePlayer::Counts& counts) {
  for (int kind = 0; kind < testing::kPickKinds; ++kind) {
    const auto k = static_cast<std::size_t>(kind);
    total.pickWaits[k] += counts.pickWaits[k];
    total.pickWordsShown[k] += counts.pickWordsShown[k];
    total.pickMarked[k] += counts.pickMarked[k];
    total.pickClicks[k] += counts.pickClicks[k];
  }
}

// Every wait for a pick the player met, kind by kind, stood its words (what
// to pick, how) and marked the cards that may be picked; the player picked
// marked cards.
void ExpectPicksShown(const testing::CScriptedMousePlayer::Counts& total) {
  for (int kind = 0; kind < testing::kPickKinds; ++kind) {
    const auto k = static_cast<std::size_t>(kind);
    std::printf("pick %-22s waits %3d, words %3d, marked %3d, clicks %3d\n", testing::PickKindName(kind),
                total.pickWaits[k], total.pickWordsShown[k], total.pickMarked[k], total.pickClicks[k]);
    EXPECT_EQ(total.pickWordsShown[k], total.pickWaits[k]) << testing::PickKindName(kind);
    EXPECT_EQ(total.pickMarked[k], total.pickWaits[k]) << testing::PickKindName(kind);
  }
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
  // A frame of the main loop: the input, then the scene (drawn when asked).
  bool Step(bool draw = false) {
    Frame();
    int x = 0, y = 0;
    mouse_->GetPosition(&x, &y);
    harness->pointer = {x, y};
    harness->leftPressed = mouse_->LeftPressed();
    return harness->Step(draw);
  }
  // A click at a point: the pointer there, the button down for a frame.
  void Click(int x, int y) {
    MoveTo(x, y);
    for (int i = 0; i < 3; ++i) Step();
    Left(true);
    Step();
    Left(false);
    Step();
  }
  // Frames with the pointer away until the player's own main phase 1 rests
  // (a message is taken, a question answered no); false when it does not
  // come within `most` frames.
  bool ReachOwnMainPhase1(CDuelScene& scene, int most) {
    const engine::Duel& duel = harness->Duel();
    MoveTo(5, 5);
    const auto acting = [&] {
      return duel.rec.turn_player() == 0 && engine::turn_word_phase(duel.rec.state.turn_word) == engine::PHASE_MAIN1 &&
             scene.GetCurrentDialog() == nullptr && !scene.AnyDuelEffectAlive() &&
             !scene.GetStatus().Indicator().IsBusy() && !scene.GetStatus().Indicator().Banner().IsBusy();
    };
    for (int frames = 0; !acting() && frames < most; ++frames) {
      CDuelComponent* dialog = scene.GetCurrentDialog();
      if (dialog != nullptr && dialog->IsShown() && !dialog->IsAnswered()) {
        if (auto* ok = dynamic_cast<COkDialog*>(dialog)) Click(ok->GetButton().PointX(), ok->GetButton().PointY());
        if (auto* yesNo = dynamic_cast<CYesNoDialog*>(dialog)) Click(yesNo->GetNo().PointX(), yesNo->GetNo().PointY());
      }
      if (!Step()) return false;
    }
    return acting();
  }
  // Starts a single duel of the seed: the local side plays `deck` with the
  // mouse, the CPU a random deck.
  CDuelScene& StartDuel(std::uint32_t seed, const engine::DeckSlot& deck) {
    duel_sim::SimOptions options;
    options.seed = seed;
    options.sides[0] = duel_sim::Side::Pointer;
    options.sides[1] = duel_sim::Side::Cpu;
    options.decks[0] = deck;
    options.decks[1] = duel_sim::random_deck(duel_sim::cards(), seed, 1);
    setup = {};
    setup.mode = engine::SETUP_SINGLE;
    setup.version = 1100;
    setup.local_side = 0;
    setup.first_player = static_cast<int>(seed & 1);
    setup.seed = seed;
    decks = {options.decks[0], options.decks[1]};
    return harness->Start(setup, decks,
                          [options](const engine::DuelSetupRecord&) { return duel_sim::make_sim_rules(options); });
  }

  // A key pressed for a frame, then let go for a frame.
  void PressKey(std::uint8_t key) {
    Key(key, true);
    Step();
    Key(key, false);
    Step();
  }

  engine::DuelSetupRecord setup;
  std::array<engine::DeckSlot, 2> decks;
};

TEST_F(MouseDuelTest, TheMousePlaysWholeDuelsAgainstTheCpuAndTheReplayEndsOnTheSameBoard) {
  constexpr int kMostFrames = 120000;
  testing::CScriptedMousePlayer::Counts total;
  int keptClicks = 0;
  for (const std::uint32_t seed : {7u, 12u, 31u, 44u, 58u}) {
    CDuelScene& scene = StartDuel(seed, WithCards(duel_sim::random_deck(duel_sim::cards(), seed, 0), kScriptedCards));
    testing::CScriptedMousePlayer player(seed * 7919ull + 1, 0, Hands(), true);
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
    AddPicks(total, counts);
    total.battleClicks += counts.battleClicks;
    keptClicks += scene.GetKeptClicksGiven();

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
  ExpectPicksShown(total);
  // Clicks that came while a battle played were kept and given to the duel
  // once it had played.
  std::printf("%d gestures while a battle played, %d clicks kept and given after it\n", total.battleClicks, keptClicks);
  EXPECT_GT(total.battleClicks, 0);
  EXPECT_GT(keptClicks, 0);
}

// Duels of decks whose cards ask the questions a random deck never brings
// about: the player plays them with the mouse, answers each request dialog
// with the pointer, and the frame on which a kind of dialog first shows is
// compared with a golden picture, as are the first pick from a zone's list,
// the first wait for a response, the first wait for each kind of pick on the
// board (its words and marks), a card going out of play and a zone flashing
// under the pointer.
TEST_F(MouseDuelTest, ScriptedDecksBringEveryRequestDialogAndThePointerAnswersIt) {
  constexpr int kMostFrames = 60000;
  GoldenHashes goldens(ZANTRI_MOUSE_DIALOG_GOLDENS);
  std::array<bool, 10> captured{};
  bool listCaptured = false, waitCaptured = false, exclusionCaptured = false, flashCaptured = false;
  std::array<bool, testing::kPickKinds> pickCaptured{};
  testing::CScriptedMousePlayer::Counts total;
  for (const ScriptedDuel& scripted : kScriptedDuels) {
    const std::uint32_t seed = scripted.seed;
    CDuelScene& scene = StartDuel(seed, WithCards(duel_sim::random_deck(duel_sim::cards(), seed, 0), scripted.cards));
    testing::CScriptedMousePlayer player(seed * 104729ull + 3, 0, Hands());
    int frames = 0;
    bool flashedBefore = false;
    while (!scene.IsDuelOver() && frames++ < kMostFrames) {
      // The first frame a kind of dialog or a pick list stands shown and
      // unanswered, the first of a wait for a response and the first on
      // which a card going out of play stands between the bars is drawn and
      // kept.
      std::string shot;
      CDuelComponent* dialog = scene.GetCurrentDialog();
      if (dialog != nullptr && dialog->IsAlive() && dialog->IsShown() && !dialog->IsAnswered()) {
        const int kind = testing::RequestDialogKind(*dialog);
        const auto* list = dynamic_cast<const CZoneListWindow*>(dialog);
        if (kind >= 0 && !captured[static_cast<std::size_t>(kind)]) {
          captured[static_cast<std::size_t>(kind)] = true;
          shot = "mouse_dialog/kind_" + std::to_string(kind);
        } else if (list != nullptr && list->GetKind() > engine::kChoiceViewOnly && !listCaptured) {
          listCaptured = true;
          shot = "mouse_dialog/zone_list_pick";
        }
      } else if (!waitCaptured && !scene.IsPickWaiting() && !scene.GetAffectEffect().GetResponders().empty()) {
        waitCaptured = true;
        shot = "mouse_dialog/response_wait";
      }
      if (shot.empty() && scene.IsPickWaiting() && !pickCaptured[static_cast<std::size_t>(testing::PickKindOf(scene))] &&
          PulseAtPeakNext(scene)) {
        const int kind = testing::PickKindOf(scene);
        pickCaptured[static_cast<std::size_t>(kind)] = true;
        shot = "mouse_dialog/pick_" + std::to_string(kind);
        std::printf("%s (%s):", shot.c_str(), testing::PickKindName(kind));
        for (const engine::BoardPlace& place : scene.GetPickWait().places)
          std::printf(" %d/%d/%d", place.player, place.location, place.index);
        std::printf("%s\n", scene.GetPickWait().goes_back ? ", goes back" : "");
      }
      if (shot.empty() && !exclusionCaptured && ExclusionDrawnNext(scene)) {
        exclusionCaptured = true;
        shot = "mouse_dialog/exclusion";
      }
      // A zone flashes only on the frames the duel asks it to, a few in a
      // row (under a resting pointer, or on the pick): the frame after an
      // undrawn one that flashed is drawn, and kept when it flashed too.
      const bool tryFlash = shot.empty() && !flashCaptured && flashedBefore;
      const int flashed = scene.GetField().GetFlashedFrames();
      player.Act(scene);
      if (!Step(!shot.empty() || tryFlash)) break;
      flashedBefore = scene.GetField().GetFlashedFrames() > flashed;
      if (tryFlash && flashedBefore) {
        flashCaptured = true;
        shot = "mouse_dialog/zone_flash";
      }
      if (!shot.empty()) goldens.Check(shot, harness->BackBuffer());
    }
    EXPECT_EQ(harness->Duel().rec.fault.kind, engine::EngineFault::None) << "seed " << seed;
    const testing::CScriptedMousePlayer::Counts& counts = player.GetCounts();
    for (std::size_t kind = 0; kind < total.dialogKinds.size(); ++kind) total.dialogKinds[kind] += counts.dialogKinds[kind];
    total.responseWaits += counts.responseWaits;
    AddPicks(total, counts);
    std::printf("seed %u: %d frames, turn %d; dialog kinds:", seed, frames, harness->Duel().rec.state.turn_count);
    for (const int n : counts.dialogKinds) std::printf(" %d", n);
    std::printf("\n");
  }
  // Every kind of request dialog was answered by the pointer at least once.
  for (std::size_t kind = 0; kind < total.dialogKinds.size(); ++kind)
    EXPECT_GT(total.dialogKinds[kind], 0) << "kind " << kind;
  EXPECT_TRUE(listCaptured) << "a pick from a zone's list";
  EXPECT_TRUE(pickCaptured[testing::kPickDiscard]) << "a wait for the discards of the hand limit";
  EXPECT_TRUE(exclusionCaptured) << "a card going out of play";
  EXPECT_TRUE(flashCaptured) << "a zone flashing under the pointer";
  ExpectPicksShown(total);
  const std::vector<std::string> failures = goldens.Finish();
  EXPECT_TRUE(failures.empty()) << failures.front();
}


// Setting a monster face down. In his own main phase 1 the player rests the
// pointer on a monster in his hand that a click would summon: a hint over it
// says that a right click sets it face down. He right-clicks: the pointer
// now shows the set, and the phase goes on. A click then puts the monster
// face down in a monster zone.
TEST_F(MouseDuelTest, AHandMonsterSaysHowToSetItAndARightClickThenAClickSetsItFaceDown) {
  constexpr int kMostFrames = 3000;
  bool tried = false;
  for (const std::uint32_t seed : {12u, 3u, 5u, 8u, 21u, 34u}) {
    CDuelScene& scene = StartDuel(seed, duel_sim::random_deck(duel_sim::cards(), seed, 0));
    const engine::Duel& duel = harness->Duel();
    ASSERT_TRUE(ReachOwnMainPhase1(scene, kMostFrames)) << "the player's main phase 1 within " << kMostFrames << " frames";
    // The first hand card a click would summon.
    int monster = -1;
    ScreenPoint at{};
    for (int i = 0; i < duel.rec.player(0).hand_count && monster < 0; ++i) {
      const CCardSprite* card = scene.GetSprites().GetSprite(0, kHand, i);
      if (card == nullptr) continue;
      at = testing::VisibleCentre(*card);
      MoveTo(at.x, at.y);
      for (int k = 0; k < 8; ++k) ASSERT_TRUE(Step());
      if (scene.GetScreenPort().action_icon - 1 == engine::ACT_SUMMON) monster = i;
    }
    if (monster < 0) continue;  // nothing to summon in this duel
    tried = true;
    EXPECT_EQ(scene.GetHelpHint().GetStanding(CHelpHint::kStandCard), CHelpHint::kRightClickSets)
        << "the hint says how to set it";
    const int hand = duel.rec.player(0).hand_count;
    const int monsters = engine::zone_count_monsters_filtered(duel, 0, false, false);
    const int faceUp = engine::zone_count_monsters_filtered(duel, 0, true, false);
    Right(true);
    ASSERT_TRUE(Step());
    Right(false);
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(Step());
    EXPECT_EQ(scene.GetScreenPort().action_icon - 1, engine::ACT_SET) << "the right click turned the click to a set";
    EXPECT_NE(scene.GetHelpHint().GetStanding(CHelpHint::kStandCard), CHelpHint::kRightClickSets);
    EXPECT_EQ(engine::turn_word_phase(duel.rec.state.turn_word), engine::PHASE_MAIN1) << "the phase goes on";
    EXPECT_EQ(scene.GetCurrentDialog(), nullptr) << "no question whether the phase ends";
    Left(true);
    ASSERT_TRUE(Step());
    Left(false);
    for (int k = 0; k < 260; ++k) ASSERT_TRUE(Step());
    EXPECT_EQ(duel.rec.player(0).hand_count, hand - 1) << "the monster left the hand";
    EXPECT_EQ(engine::zone_count_monsters_filtered(duel, 0, false, false), monsters + 1);
    EXPECT_EQ(engine::zone_count_monsters_filtered(duel, 0, true, false), faceUp) << "it stands face down";
    break;
  }
  EXPECT_TRUE(tried) << "no duel offered a summon from the hand";
}

// At the keys the hints name the keys. In his own main phase 1 the player
// goes with the arrow keys to a monster in his hand that Enter would
// summon: the hint over it says that Tab sets it face down. Tab turns the
// action to the set. On his own deck (F1 goes there) the hint says how to
// surrender with Enter.
TEST_F(MouseDuelTest, AtTheKeysTheHintsNameTheKeys) {
  constexpr int kMostFrames = 3000;
  const auto press = [this](std::uint8_t key) {
    Key(key, true);
    ASSERT_TRUE(Step());
    Key(key, false);
    for (int k = 0; k < 6; ++k) ASSERT_TRUE(Step());
  };
  bool tried = false;
  for (const std::uint32_t seed : {12u, 3u, 5u, 8u, 21u, 34u}) {
    CDuelScene& scene = StartDuel(seed, duel_sim::random_deck(duel_sim::cards(), seed, 0));
    // The pointer follows the keys, as the game's cursor layer glides it.
    harness->Shell().glide = [this](int x, int y) { layer_->GlideIfKeyInput(x, y); };
    const engine::Duel& duel = harness->Duel();
    ASSERT_TRUE(ReachOwnMainPhase1(scene, kMostFrames)) << "the player's main phase 1 within " << kMostFrames << " frames";
    // From the monster zones down past the spell zones into the hand.
    press(testing::kKeyDown);
    press(testing::kKeyDown);
    // The hand card under the cursor that Enter would summon.
    bool summons = false;
    for (int i = 0; i < duel.rec.player(0).hand_count && !summons; ++i) {
      summons = scene.GetScreenPort().action_icon - 1 == engine::ACT_SUMMON &&
                engine::pointer_place(duel).location == engine::LOC_HAND;
      if (!summons) press(testing::kKeyRight);
    }
    if (!summons) continue;  // nothing to summon in this duel
    tried = true;
    EXPECT_EQ(scene.GetHelpHint().GetStanding(CHelpHint::kStandCard), CHelpHint::kTabSets) << "the hint names Tab";
    press(testing::kKeyTab);
    EXPECT_EQ(scene.GetScreenPort().action_icon - 1, engine::ACT_SET) << "Tab turned Enter's action to the set";
    press(testing::kKeyF1);
    EXPECT_EQ(engine::pointer_place(duel).location, engine::LOC_DECK);
    EXPECT_EQ(scene.GetHelpHint().GetStanding(CHelpHint::kStandCard), CHelpHint::kSurrenderTwiceKeys);
    // The pointer back on the deck: the mouse's words.
    const ScreenPoint deck = scene.GetGeometry().GetCardScreenPos(0, engine::LOC_DECK, 0);
    MoveTo(deck.x + 1, deck.y);
    for (int k = 0; k < 6; ++k) ASSERT_TRUE(Step());
    EXPECT_EQ(scene.GetHelpHint().GetStanding(CHelpHint::kStandCard), CHelpHint::kSurrenderTwice);
    break;
  }
  EXPECT_TRUE(tried) << "no duel offered a summon from the hand";
}

// Each hint that names a mouse button has a twin that names the keys, and
// each picture is there in every language.
TEST(HelpHintTwins, EveryHintOfTheMouseHasItsKeys) {
  const struct {
    int mouse;
    int keys;
  } twins[] = {{CHelpHint::kRightClickSets, CHelpHint::kTabSets},
               {CHelpHint::kRespondWords, CHelpHint::kRespondWordsKeys},
               {CHelpHint::kSurrenderTwice, CHelpHint::kSurrenderTwiceKeys}};
  for (const auto& twin : twins) {
    EXPECT_EQ(CHelpHint::ForDevice(twin.mouse, true), twin.keys);
    EXPECT_EQ(CHelpHint::ForDevice(twin.keys, false), twin.mouse);
    EXPECT_EQ(CHelpHint::ForDevice(twin.mouse, false), twin.mouse);
  }
  EXPECT_EQ(CHelpHint::ForDevice(CHelpHint::kNotActivatable, true), CHelpHint::kNotActivatable);
}

// The way to give up, and a spell that cannot be activated. In his own main
// phase the player rests the pointer on a spell in his hand whose effect
// cannot be used now (it calls a monster back from a graveyard while both
// are empty): a click would set it, and a hint over it says it cannot be
// activated now. Then he rests the pointer on his deck, where a hint says how
// to surrender (click twice); the first click offers the surrender, the
// second chooses it, the question rests on No and a click on Yes ends the
// duel, lost: the board tells the surrender (its own result picture) and
// his life points stay as they stood.
TEST_F(MouseDuelTest, ASpellThatCannotBeActivatedSaysSoAndSurrenderFromTheOwnDeckEndsTheDuel) {
  constexpr int kMostFrames = 3000;
  constexpr engine::CardNumber kCallBack = engine::card::kReviveFromEitherGrave;  // special summons a monster from either graveyard
  const std::array<engine::CardNumber, 1> cards = {kCallBack};
  bool tried = false;
  for (const std::uint32_t seed : {12u, 3u, 5u, 8u, 21u, 34u}) {
    CDuelScene& scene = StartDuel(seed, WithCards(duel_sim::random_deck(duel_sim::cards(), seed, 0), cards));
    const engine::Duel& duel = harness->Duel();
    ASSERT_TRUE(ReachOwnMainPhase1(scene, kMostFrames)) << "the player's main phase 1 within " << kMostFrames << " frames";
    int spell = -1;
    for (int i = 0; i < duel.rec.player(0).hand_count && spell < 0; ++i)
      if (engine::loc_get_card_index(duel, 0, engine::LOC_HAND, i) == duel.cards().number_to_index(kCallBack)) spell = i;
    if (spell < 0) continue;  // not drawn in this duel
    tried = true;
    const CCardSprite* card = scene.GetSprites().GetSprite(0, kHand, spell);
    ASSERT_NE(card, nullptr);
    const ScreenPoint at = testing::VisibleCentre(*card);
    MoveTo(at.x, at.y);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(Step());
    EXPECT_EQ(scene.GetScreenPort().action_icon - 1, engine::ACT_SET) << "a click sets the spell";
    EXPECT_EQ(scene.GetHelpHint().GetStanding(CHelpHint::kStandCard), CHelpHint::kNotActivatable);

    const ScreenPoint deck = scene.GetGeometry().GetCardScreenPos(0, engine::LOC_DECK, 0);
    MoveTo(deck.x, deck.y);
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(Step());
    EXPECT_EQ(scene.GetHelpHint().GetStanding(CHelpHint::kStandCard), CHelpHint::kSurrenderTwice);
    // The first click offers the surrender, the second chooses it.
    for (int click = 0; click < 2; ++click) {
      Left(true);
      ASSERT_TRUE(Step());
      Left(false);
      for (int i = 0; i < 4; ++i) ASSERT_TRUE(Step());
    }
    CYesNoDialog* question = nullptr;
    for (int i = 0; i < 60 && question == nullptr; ++i) {
      question = dynamic_cast<CYesNoDialog*>(scene.GetCurrentDialog());
      if (question == nullptr || !question->IsShown()) {
        question = nullptr;
        ASSERT_TRUE(Step());
      }
    }
    ASSERT_NE(question, nullptr) << "the question whether he surrenders";
    const int lifePoints = duel.rec.player(0).life_points;
    ASSERT_GT(lifePoints, 0);
    Click(question->GetYes().PointX(), question->GetYes().PointY());
    const CDuelEndEffect* end = nullptr;
    for (int i = 0; i < 600 && !scene.IsDuelOver(); ++i) {
      if (!Step()) break;  // the scene has left for the match's end
      if (end == nullptr) end = testing::RunningEffect<CDuelEndEffect>(scene);
    }
    EXPECT_TRUE(scene.IsDuelOver());
    EXPECT_EQ(engine::duel_get_result(duel), engine::DUEL_RESULT_LOSS);
    EXPECT_EQ(engine::duel_get_ending(duel), engine::DuelEnding::Surrender);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->GetPicture(), kResultGaveUp);
    EXPECT_EQ(duel.rec.player(0).life_points, lifePoints);
    EXPECT_EQ(scene.GetStatus().Counter(0).GetShown(), lifePoints);
    break;
  }
  EXPECT_TRUE(tried) << "a duel whose first hand holds the spell";
}

// A click while an attack plays acts once the duel reads the player again.
// The mouse player plays duels until the local player's attack flies; then
// the pointer goes to the place of the case and clicks while the attack and
// its damage still play; once the battle has played, what the click does
// there shows: on the own deck the pointer offers the surrender (its flag),
// on the main phase 2 button the battle phase ends.
TEST_F(MouseDuelTest, AClickWhileAnAttackPlaysActsAfterIt) {
  struct Case {
    const char* name;
    bool deck;  // else the main phase 2 button
  };
  constexpr Case kCases[] = {{"own deck", true}, {"main phase 2 button", false}};
  constexpr int kMostFrames = 40000;
  constexpr int kMain2Button = 4;
  for (const Case& c : kCases) {
    bool clicked = false;
    for (const std::uint32_t seed : {7u, 12u, 31u, 44u, 58u, 3u, 5u}) {
      CDuelScene& scene = StartDuel(seed, duel_sim::random_deck(duel_sim::cards(), seed, 0));
      testing::CScriptedMousePlayer player(seed * 131ull + 17, 0, Hands(), true);
      const engine::Duel& duel = harness->Duel();
      const auto phase = [&] { return engine::turn_word_phase(duel.rec.state.turn_word); };
      int frames = 0;
      bool running = true;
      // The player's attack flies (no window open).
      while (running && !scene.IsDuelOver() && frames++ < kMostFrames) {
        if (duel.rec.turn_player() == 0 && phase() == engine::PHASE_BATTLE && scene.GetAttackEffect().IsBusy() &&
            scene.GetCurrentDialog() == nullptr)
          break;
        player.Act(scene);
        running = Step();
      }
      if (!running || scene.IsDuelOver() || frames >= kMostFrames) continue;
      Left(false);
      const ScreenPoint at = c.deck ? scene.GetGeometry().GetCardScreenPos(0, engine::LOC_DECK, 0)
                                    : scene.GetStatus().Indicator().ButtonCentre(kMain2Button);
      MoveTo(at.x, at.y);
      ASSERT_TRUE(Step());
      Left(true);
      ASSERT_TRUE(Step());
      Left(false);
      ASSERT_TRUE(Step());
      // The battle still played: the duel read no click.
      if (!scene.GetAttackEffect().IsBusy() && !scene.AnyDuelEffectAlive()) continue;
      // The battle plays on; then the click acts.
      bool acted = false;
      for (int i = 0; i < 600 && running && !acted && !scene.IsDuelOver(); ++i) {
        running = Step();
        if (scene.GetCurrentDialog() != nullptr) break;  // a question came first: the click is not for it
        acted = c.deck ? scene.GetScreenPort().action_icon - 1 == engine::ACT_SURRENDER
                       : phase() == engine::PHASE_MAIN2;
      }
      // The battle ended the duel, or a question came first: another duel.
      if (!running || scene.GetCurrentDialog() != nullptr || scene.IsDuelOver()) continue;
      clicked = true;
      EXPECT_TRUE(acted) << c.name << ", seed " << seed;
      break;
    }
    EXPECT_TRUE(clicked) << c.name << ": a duel in which the player's attack played";
  }
}

// What a click on a card says, Enter says too. In his own main phase 1 the
// player rests the pointer on each card of his hand and each of his monsters
// that offers nothing (no action icon) and has a word why (a help hint the
// duel names): Enter unfolds it, as a click does.
TEST_F(MouseDuelTest, EnterOnACardShowsTheHintAClickShows) {
  constexpr int kMostFrames = 6000;
  int compared = 0;
  for (const std::uint32_t seed : {12u, 3u, 5u, 8u, 21u, 34u, 7u}) {
    CDuelScene& scene = StartDuel(seed, duel_sim::random_deck(duel_sim::cards(), seed, 0));
    if (!ReachOwnMainPhase1(scene, kMostFrames)) continue;
    const engine::Duel& duel = harness->Duel();
    for (int i = 0; i < duel.rec.player(0).hand_count; ++i) {
      const CCardSprite* card = scene.GetSprites().GetSprite(0, kHand, i);
      if (card == nullptr) continue;
      const ScreenPoint at = testing::VisibleCentre(*card);
      MoveTo(5, 5);
      for (int k = 0; k < 4; ++k) ASSERT_TRUE(Step());
      MoveTo(at.x, at.y);
      for (int k = 0; k < 6; ++k) ASSERT_TRUE(Step());
      if (scene.GetScreenPort().action_icon != 0 || scene.GetHelpHint().GetShown() >= 0) continue;
      PressKey(testing::kKeyEnter);
      const int byKey = scene.GetHelpHint().GetShown();
      // Away and back, then the click.
      MoveTo(5, 5);
      for (int k = 0; k < 4; ++k) ASSERT_TRUE(Step());
      MoveTo(at.x, at.y);
      for (int k = 0; k < 6; ++k) ASSERT_TRUE(Step());
      Left(true);
      ASSERT_TRUE(Step());
      Left(false);
      ASSERT_TRUE(Step());
      const int byClick = scene.GetHelpHint().GetShown();
      if (byClick < 0) continue;  // nothing to say about this card
      EXPECT_EQ(byKey, byClick) << "seed " << seed << ", hand card " << i;
      ++compared;
    }
    if (compared >= 3) break;
  }
  EXPECT_GT(compared, 0) << "a hand card that offers nothing and says why";
}

// Keys in a wait for a pick go only to what may be picked, and the words say
// how to pick with the keys while they are in use. In every wait for a pick
// met in the mouse-played duels the player presses each cursor key once: the
// cursor lands on a marked place or stays; the how-to words name the keys.
TEST_F(MouseDuelTest, KeysInAWaitForAPickGoOnlyToWhatMayBePicked) {
  constexpr int kMostFrames = 40000;
  const std::string keysWords = card_get_dlg_text(332);
  const std::string handKeysWords = card_get_dlg_text(333);
  const std::string zoneKeysWords = card_get_dlg_text(334);
  std::array<int, testing::kPickKinds> tried{};
  int moves = 0;
  for (const std::uint32_t seed : {7u, 12u, 31u}) {
    CDuelScene& scene = StartDuel(seed, WithCards(duel_sim::random_deck(duel_sim::cards(), seed, 0), kScriptedCards));
    testing::CScriptedMousePlayer player(seed * 131ull + 17, 0, Hands(), true);
    const engine::Duel& duel = harness->Duel();
    bool waited = false;
    int frames = 0;
    for (; !scene.IsDuelOver() && frames < kMostFrames; ++frames) {
      const bool waiting = scene.IsPickWaiting() && !scene.GetPickWait().places.empty() &&
                           scene.GetCurrentDialog() == nullptr && !scene.GetSprites().IsBusy();
      if (waiting && !waited) {
        const std::vector<engine::BoardPlace> places = scene.GetPickWait().places;
        ++tried[static_cast<std::size_t>(testing::PickKindOf(scene))];
        for (const std::uint8_t key : {testing::kKeyUp, testing::kKeyRight, testing::kKeyDown, testing::kKeyLeft}) {
          const engine::ScreenLink before = duel.rec.screen_link;
          PressKey(key);
          if (!scene.IsPickWaiting()) break;
          const engine::ScreenLink& link = duel.rec.screen_link;
          const engine::BoardPlace at = engine::board_place(static_cast<int>(link.cursor_player), static_cast<int>(link.cursor_location),
                                                            static_cast<int>(link.cursor_index));
          const bool moved = link.cursor_player != before.cursor_player || link.cursor_location != before.cursor_location ||
                             link.cursor_index != before.cursor_index;
          const bool candidate = std::any_of(places.begin(), places.end(), [&](const engine::BoardPlace& p) {
            return p.player == at.player && p.location == at.location && p.index == at.index;
          });
          if (moved) {
            ++moves;
            EXPECT_TRUE(candidate) << "seed " << seed << ": key " << int{key} << " to " << at.player << "/" << at.location
                                   << "/" << at.index;
          }
          const std::string& how = scene.GetPickWords().GetHow();
          EXPECT_TRUE(how.starts_with(keysWords) || how.starts_with(handKeysWords) || how.starts_with(zoneKeysWords))
              << "seed " << seed << ": \"" << how << "\"";
        }
      }
      waited = waiting;
      player.Act(scene);
      if (!Step()) break;
    }
    std::printf("seed %u: %d frames, turn %d\n", seed, frames, duel.rec.state.turn_count);
  }
  for (int kind = 0; kind < testing::kPickKinds; ++kind)
    std::printf("pick %-22s tried with keys %d times\n", testing::PickKindName(kind), tried[static_cast<std::size_t>(kind)]);
  EXPECT_GT(tried[testing::kPickAttackTarget], 0);
  EXPECT_GT(moves, 0);
}

}  // namespace
}  // namespace duel_screen

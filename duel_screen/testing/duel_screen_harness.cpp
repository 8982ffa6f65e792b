/*
 * Runs a duel scene without a window for tests: Start wires a CDuelScene to state the harness owns
 * and to callbacks that read its public input fields, and Step advances it by one frame.
 * StageBoard, MeasureEffect and RunUntilLeft are loops over Step; StageBoard starts its own scene,
 * the other two need one running. Sound requests arrive through a hook and pile up in one log,
 * whose size tells the first two loops what a frame has added. The free functions compare the
 * sprites with the engine's records and build decks, setups and rules for a test duel.
 */
#include "duel_screen/testing/duel_screen_harness.h"

#include <ostream>
#include <sstream>

#include "engine/cards/card_db.h"
#include "engine/flow/card_requests.h"
#include "engine/flow/event_queue.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/flags.h"
#include "platform/app/random.h"
#include "shell/sound/sound_requests.h"
#include "sim/duel_sim.h"

namespace duel_screen::testing {

bool ScreenSettled(CDuelScene& scene) {
  const engine::Duel& duel = scene.GetDuel();
  return !engine::play_step_running(duel) && duel.rec.events.count == 0 && !engine::card_request_pending(duel) &&
         !scene.GetSprites().IsBusy();
}

// Gathers each difference instead of stopping at the first, so one failed test shows them
// together. A zone gives at most one message: the empty-zone and missing-sprite cases move on
// before the sprite is read.
std::string SpriteMismatch(const CCardSpriteManager& sprites, const engine::Duel& duel) {
  std::ostringstream out;
  for (int player = 0; player < 2; ++player) {
    for (int zone = 0; zone <= engine::kFieldZone; ++zone) {
      const engine::ZoneRecord& record = engine::zone_record(duel, player, zone);
      const int card = engine::card_word_index(record.card);
      const CCardSprite* sprite = sprites.GetSprite(player, zone, 0);
      if (card == 0) {
        if (sprite != nullptr) out << "p" << player << " zone " << zone << ": a sprite over an empty zone; ";
        continue;
      }
      if (sprite == nullptr) {
        out << "p" << player << " zone " << zone << ": no sprite for card " << card << "; ";
        continue;
      }
      const engine::LocationWord word = sprite->GetPosition();
      const bool defence = record.state & engine::zone_state::kDefence;
      const bool faceUp = record.state & engine::zone_state::kFaceUp;
      if (sprite->GetCard() != card || WordDefence(word) != defence || WordFaceUp(word) != faceUp)
        out << "p" << player << " zone " << zone << ": sprite card " << sprite->GetCard() << " def "
            << WordDefence(word) << " up " << WordFaceUp(word) << ", record card " << card << " def " << defence
            << " up " << faceUp << "; ";
    }
    const int hand = engine::loc_count(duel, player, engine::LOC_HAND);
    if (sprites.GetHandCount(player) != hand)
      out << "p" << player << " hand: " << sprites.GetHandCount(player) << " sprites, " << hand << " cards; ";
    // Only the places that both counts cover are compared, because the sprite is used without a
    // null test: with 5 cards and 3 sprites, places 0 to 2 are read and the count message above
    // stands for the rest.
    for (int i = 0; i < std::min(hand, sprites.GetHandCount(player)); ++i) {
      const int card = engine::loc_get_card_index(duel, player, engine::LOC_HAND, i);
      const CCardSprite* sprite = sprites.GetSprite(player, engine::LOC_HAND, i);
      if (sprite->GetCard() != card || WordIndex(sprite->GetPosition()) != i)
        out << "p" << player << " hand " << i << ": sprite card " << sprite->GetCard() << ", record " << card << "; ";
    }
    for (int location : {kExtraDeck, kDeck, kGraveyard, kRemovedPile}) {
      const int count = engine::loc_count(duel, player, location);
      // The deck's top card is at index 0, that of the other piles at the end: with 3 cards the
      // deck is asked for index 0 and the graveyard for index 2. An empty pile skips the lookup,
      // whose index would be -1, and counts as card 0.
      const int top = count == 0 ? 0 : engine::loc_get_card_index(duel, player, location, location == kDeck ? 0 : count - 1);
      const CPileSprite& pile = *sprites.GetPileSprite(player, location);
      if (pile.GetCount() != count || pile.GetCard() != top)
        out << "p" << player << " pile " << location << ": " << pile.GetCount() << " shown with card " << pile.GetCard()
            << " on top, " << count << " held with card " << top << "; ";
    }
  }
  return out.str();
}

ScreenCopy::ScreenCopy(CImage* from) : image(MakeStageLayer()) {
  // With a null source the layer stays as MakeStageLayer gave it, for a frame built from nothing.
  if (image && from != nullptr) image->Blt(from, 0, 0);
}

std::array<engine::DeckSlot, 2> StagedDecks() {
  const engine::DeckSlot deck = duel_sim::test_deck(duel_sim::cards());
  return {deck, deck};
}

duel_sim::SimOptions SimOptionsFor(std::uint32_t seed) {
  duel_sim::SimOptions options;
  options.seed = seed;
  // Both decks come from the one seed; the last argument tells the sides apart.
  options.decks[0] = duel_sim::random_deck(duel_sim::cards(), seed, 0);
  options.decks[1] = duel_sim::random_deck(duel_sim::cards(), seed, 1);
  return options;
}

engine::DuelSetupRecord SimSetup(int mode, std::uint32_t seed) {
  engine::DuelSetupRecord setup;
  setup.mode = mode;
  setup.version = 1100;
  setup.local_side = 0;
  // The lowest bit decides: seed 4 lets player 0 begin, seed 5 player 1.
  setup.first_player = static_cast<int>(seed & 1);
  setup.seed = seed;
  return setup;
}

DuelRulesFactory SimRules(const duel_sim::SimOptions& options) {
  // The factory carries its own copy of the options, so it can be called after the caller's object
  // is gone.
  return [options](const engine::DuelSetupRecord&) { return duel_sim::make_sim_rules(options); };
}

DuelScreenHarness::DuelScreenHarness() : m_duel(std::make_unique<engine::Duel>()) {
  // The checks stop at the first failure, so the card tables are loaded only once the display mode
  // is set and the data folder is found.
  m_ready = m_display.SetMode(800, 600, PF_XRGB8888) == 0 && !picturetest::GeneratedDataFolder().empty() &&
            ::card_db_load_language(1);
  // The hook keeps this harness's address, so it must not outlast the harness; the destructor
  // clears it.
  SetSoundRequestHook([this](std::uint32_t id, std::int32_t parameter) { sounds.emplace_back(id, parameter); });
}

DuelScreenHarness::~DuelScreenHarness() {
  // The scene goes while the duel, stage and shell it points to still exist, and while the hook
  // still records whatever its teardown requests.
  m_scene.reset();
  SetSoundRequestHook({});
}

CDuelScene& DuelScreenHarness::StartSimDuel(std::uint32_t seed) {
  duel_sim::SimOptions options;
  options.seed = seed;
  options.decks[0] = duel_sim::random_deck(duel_sim::cards(), seed, 0);
  options.decks[1] = duel_sim::random_deck(duel_sim::cards(), seed, 1);
  engine::DuelSetupRecord setup;
  setup.mode = engine::SETUP_TWO_CPU;
  setup.version = 1100;
  // The shift binds tighter than the &, so this is the second lowest bit. Seeds 0, 1, 2 and 3 give
  // first player and local side 0/0, 1/0, 0/1 and 1/1.
  setup.local_side = static_cast<int>(seed >> 1 & 1);
  setup.first_player = static_cast<int>(seed & 1);
  setup.seed = seed;
  return Start(setup, {options.decks[0], options.decks[1]},
               [options](const engine::DuelSetupRecord&) { return duel_sim::make_sim_rules(options); });
}

CDuelScene& DuelScreenHarness::Start(const engine::DuelSetupRecord& setup, const std::array<engine::DeckSlot, 2>& decks,
                                     DuelRulesFactory rules, std::vector<engine::DuelEvent> replay) {
  // The old scene holds pointers to the setup, decks, shell and stage replaced below, so it has to
  // be gone before the first of them changes. The duel object is kept and handed on; the sound log
  // and the counters also run on across scenes.
  m_scene.reset();
  m_setup = setup;
  m_decks = decks;
  m_shell = engine::MemoryShell{};
  m_shell.replay = std::move(replay);
  DuelSceneParts parts;
  parts.duel = m_duel.get();
  parts.setup = &m_setup;
  parts.shell = &m_shell;
  parts.cards = &m_cards;
  parts.decks = &m_decks;
  m_stage = std::make_unique<CStage>();
  parts.stage = m_stage.get();
  parts.rules = std::move(rules);
  // The callbacks read the harness's fields at the moment the scene calls them, so a field set
  // between two Steps counts from the next frame on.
  parts.escapePressed = [this] { return escapePressed; };
  parts.anyInputHeld = [this] { return inputHeld; };
  parts.replayCutShort = [this] { ++replaysCutShort; };
  parts.pointer = [this] { return pointer; };
  parts.leftPressed = [this] { return leftPressed; };
  parts.humanInput = [this](engine::PlayerInput& input) {
    if (humanInput) humanInput(input);
  };
  // The scene gets the peer as it is now, while closeLan reads the field again when it runs.
  parts.lan = lan;
  parts.closeLan = [this] {
    ++lanCloses;
    if (lan != nullptr) lan->close();
  };
  m_scene = std::make_unique<CDuelScene>(std::move(parts));
  m_scene->Enter();
  return *m_scene;
}

// The frame in which the scene leaves still runs in full and answers false; later calls return at
// once and leave the frame counter alone.
bool DuelScreenHarness::Step(bool draw) {
  if (!m_scene || m_scene->GetNextScene() >= 0) return false;
  ++g_FrameCounter;
  m_scene->Frame(draw ? &BackBuffer() : nullptr);
  if (cursorLayer) {
    // The cursor layer's part of the main loop: the pointer group over all.
    UpdateTasks(TASK_GROUP_POINTER);
    if (draw) DrawTasks(&BackBuffer(), TASK_GROUP_POINTER);
  }
  // The main loop's sweep after the frame: dead tasks go.
  SweepDeadTasks();
  return m_scene->GetNextScene() < 0;
}

bool DuelScreenHarness::StageBoard(const std::array<engine::DeckSlot, 2>& decks, std::uint32_t seed) {
  engine::DuelSetupRecord setup;
  setup.mode = engine::SETUP_SINGLE;
  setup.version = 1100;
  setup.local_side = 0;
  setup.first_player = 0;
  setup.seed = seed;
  CDuelScene& scene = Start(setup, decks);
  constexpr int kMostFrames = 3000;
  // The opening hands are dealt a card every few frames, with pauses.
  constexpr int kQuietFrames = 60;
  int quiet = 0;
  std::size_t logged = 0, heard = sounds.size();
  for (int frame = 0; frame < kMostFrames && quiet < kQuietFrames; ++frame) {
    if (!Step()) return false;
    const bool resting = scene.GetCurtain().IsOpen() && !scene.AnyDuelEffectAlive();
    // A live effect, a curtain not open, a new log entry or a new sound sets the run back to 0: a
    // sound after 59 quiet frames means 60 more. The sizes are compared with those of the frame
    // before, so they are stored after this test.
    quiet = resting && m_shell.log.size() == logged && sounds.size() == heard ? quiet + 1 : 0;
    logged = m_shell.log.size();
    heard = sounds.size();
  }
  // Presentation randomness repeats from here on.
  g_Random.Seed(1);
  ShellSrand(1);
  // When the loop stops at its frame limit, quiet is still below 60 and the answer is false.
  return quiet >= kQuietFrames;
}

EffectLifetime DuelScreenHarness::MeasureEffect(const std::function<CTask*(CDuelScene&)>& make, int maxFrames) {
  EffectLifetime row;
  if (!m_scene) return row;
  CDuelScene& scene = *m_scene;
  // Taken before make runs, so that what the constructor and AddDuelEffect request falls to frame
  // 1.
  const std::size_t heard = sounds.size();
  // The task is still asked for its state after its death, while the loop waits for the curtain,
  // so it is held here across the sweep in Step.
  const CLinkedPtr<CTask> task(make(scene));
  if (!task) return row;
  scene.AddDuelEffect(task);
  row.group = task->GetGroupMask();
  row.sortKey = task->GetSortKey();
  std::size_t logged = sounds.size();
  for (std::size_t i = heard; i < logged; ++i) row.sounds.emplace_back(1, sounds[i].first);
  row.framesAlive = -1;
  for (int frame = 1; frame <= maxFrames; ++frame) {
    Step();
    for (; logged < sounds.size(); ++logged) row.sounds.emplace_back(frame, sounds[logged].first);
    // Overwritten in each busy frame, so it ends as the last one, even if the task was idle in
    // between.
    if (task->IsBusy()) row.framesBusy = frame;
    const CDuelCurtain& curtain = scene.GetCurtain();
    if (row.curtainClosed == 0 && curtain.IsClosed()) row.curtainClosed = frame;
    // Open counts only after closed, since a staged board begins with the curtain open.
    if (row.curtainClosed != 0 && row.curtainOpen == 0 && curtain.IsOpen()) row.curtainOpen = frame;
    // The frame that ends with the task dead no longer counts: dead at the end of frame 31 gives
    // 30.
    if (row.framesAlive < 0 && !task->IsAlive()) row.framesAlive = frame - 1;
    // Leaving at the task's death alone would lose curtainOpen for an effect that dies behind a
    // closed curtain.
    if (row.framesAlive >= 0 && curtain.IsOpen()) break;
  }
  return row;
}

// The frame in which the scene leaves is counted too, so a result equal to maxFrames does not tell
// whether it left; ask the scene for that.
int DuelScreenHarness::RunUntilLeft(int maxFrames, bool draw) {
  int frames = 0;
  while (frames < maxFrames && m_scene && m_scene->GetNextScene() < 0) {
    Step(draw);
    ++frames;
  }
  return frames;
}

std::ostream& operator<<(std::ostream& out, const EffectLifetime& lifetime) {
  out << "group " << lifetime.group << ", sort key " << lifetime.sortKey << ", busy " << lifetime.framesBusy
      << ", alive " << lifetime.framesAlive << ", curtain closed " << lifetime.curtainClosed << ", open "
      << lifetime.curtainOpen << ", sounds {";
  // Requests print in hex and frames in decimal, so the stream is set back after each pair:
  // request 42 in frame 12 reads 12:2a.
  for (const auto& [frame, request] : lifetime.sounds) out << " " << frame << ":" << std::hex << request << std::dec;
  return out << " }";
}

}  // namespace duel_screen::testing

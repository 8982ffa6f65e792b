// The duel screen on the headless display (800x600, XRGB8888) over the built
// data tree: one duel, its setup record and an in-memory replay log, fake
// viewer input, a log of the sound requests, frame stepping and the FNV-1a
// hash of the back buffer (golden files: ZANTRI_UPDATE_GOLDENS=1 rewrites
// them, a mismatch writes the frame as a BMP).
//
// For the effect tasks: StageBoard gives a board at rest, and MeasureEffect
// runs one effect through the scene's running-effect list and answers its
// lifetime row. A golden frame is FrameHash (through GoldenHashes) after a
// number of frames of a staged board.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "display/headless_display.h"
#include "display/image_factory.h"
#include "display/testing/generated_data.h"
#include "display/testing/golden_image.h"
#include "duel_screen/duel_scene.h"
#include "engine/flow/headless.h"
#include "engine/state/card_db_lookup.h"
#include "platform/app/application.h"
#include "shell/core/scene_manager.h"
#include "shell/core/stage.h"
#include "sim/duel_sim.h"

namespace duel_screen::testing {

// The screen has settled: no event waiting or half played (a card shown face
// up for a moment stays so until the event that turns it back), no card-move
// request pending, no card on its way.
bool ScreenSettled(CDuelScene& scene);
// What the card and pile sprites show that differs from the records: every
// zone's card, position and face, the hands in order, each pile's count and
// top card; "" when nothing.
std::string SpriteMismatch(const CCardSpriteManager& sprites, const engine::Duel& duel);

// An 800 x 600 copy of a screen-sized picture, to build an expected frame by
// hand.
struct ScreenCopy {
  explicit ScreenCopy(CImage* from);
  CSurface& Surface() { return dynamic_cast<CSurface&>(*image); }
  std::uint64_t Hash() { return HashSurfaceColours(Surface()); }
  ImageHandle image;
};

// How an effect task lives, counted in frames from the one in which it was
// built (frame 1: built during that frame's engine tick, first updated in it
// when its group runs).
struct EffectLifetime {
  std::uint32_t group = 0;
  std::int32_t sortKey = 0;
  // Frames that ended with the task busy, and alive (-1: still alive when
  // the run stopped).
  int framesBusy = 0;
  int framesAlive = 0;
  // The frames at whose end the curtain was first closed, and then open
  // again (0: never).
  int curtainClosed = 0;
  int curtainOpen = 0;
  // Every sound request, by frame (what the task's constructor asks for
  // counts in frame 1).
  std::vector<std::pair<int, std::uint32_t>> sounds;

  bool operator==(const EffectLifetime&) const = default;
};
// One line per lifetime, so a failed comparison shows both rows readably.
std::ostream& operator<<(std::ostream& out, const EffectLifetime& lifetime);

// Both sides on duel_sim's test deck, the board effect tests stage.
std::array<engine::DeckSlot, 2> StagedDecks();

// What duel_sim plays for a seed: random decks, random-legal sides.
duel_sim::SimOptions SimOptionsFor(std::uint32_t seed);
// duel_sim's duel-start values: local side 0, the first player by the seed.
engine::DuelSetupRecord SimSetup(int mode, std::uint32_t seed);
// duel_sim's rules of the options, for the scene's sides.
DuelRulesFactory SimRules(const duel_sim::SimOptions& options);

// The first live task of a kind in the scene's running-effect list (null:
// none).
template <class Effect>
Effect* RunningEffect(const CDuelScene& scene) {
  const CTaskList& running = scene.GetRunningEffects();
  for (std::size_t i = 0; i < running.Size(); ++i)
    if (auto* effect = dynamic_cast<Effect*>(running[i]); effect != nullptr && effect->IsAlive()) return effect;
  return nullptr;
}

class DuelScreenHarness {
 public:
  // The display, the data folder as base directory, the card tables loaded.
  DuelScreenHarness();
  ~DuelScreenHarness();
  DuelScreenHarness(const DuelScreenHarness&) = delete;
  DuelScreenHarness& operator=(const DuelScreenHarness&) = delete;

  // False when the card tables or the built pictures are missing.
  bool Ready() const { return m_ready; }

  // A new scene over the harness's duel (the previous scene goes first);
  // `replay` is the log a replay mode plays back.
  CDuelScene& Start(const engine::DuelSetupRecord& setup, const std::array<engine::DeckSlot, 2>& decks,
                    DuelRulesFactory rules = {}, std::vector<engine::DuelEvent> replay = {});
  // An automatic duel (mode 7) of duel_sim's random decks and rules for the
  // seed; its low bits choose the first player and the local side.
  CDuelScene& StartSimDuel(std::uint32_t seed);
  CDuelScene* Scene() { return m_scene.get(); }
  void EndScene() { m_scene.reset(); }

  // A single duel on the given decks, the local side human and first,
  // run until its start presentation is over, the curtain open and the
  // engine waiting for the player's first move (nothing changes any more);
  // then seeds the presentation generators (g_Random and the shell's), so
  // that golden frames repeat. False when it does not come to rest.
  bool StageBoard(const std::array<engine::DeckSlot, 2>& decks, std::uint32_t seed = 1);

  // Builds a task with `make` (as the engine's tick of the next frame
  // would), hands it to the scene's running-effect list and runs frames until
  // it has died and the curtain is open again, or `maxFrames` ran.
  EffectLifetime MeasureEffect(const std::function<CTask*(CDuelScene&)>& make, int maxFrames);

  // One frame of the scene into the back buffer (or, without drawing, into
  // no target), counted on the shell's frame counter; false once the scene
  // left.
  bool Step(bool draw = true);
  // Frames until the scene leaves or `maxFrames` ran; the frames run.
  int RunUntilLeft(int maxFrames, bool draw = true);

  CHeadlessDisplay& Display() { return m_display; }
  CSurface& BackBuffer() { return m_display.GetBackBuffer(); }
  std::uint64_t FrameHash() { return HashSurfaceColours(BackBuffer()); }

  engine::Duel& Duel() { return *m_duel; }
  engine::MemoryShell& Shell() { return m_shell; }
  engine::DuelSetupRecord& Setup() { return m_setup; }
  // The stage of the current scene (each Start makes a new one).
  CStage& Stage() { return *m_stage; }

  // The viewer's input of the next frames; the pointer (-1, -1: off the
  // screen).
  ScreenPoint pointer{-1, -1};
  // The left button went down in the next frames.
  bool leftPressed = false;
  // The human's buttons and actions of a frame (empty: none).
  std::function<void(engine::PlayerInput&)> humanInput;
  bool escapePressed = false;
  bool inputHeld = false;
  // Replays the scene reported as ended before their duel did.
  int replaysCutShort = 0;
  // The peer of a LAN duel (mode 3) the next Start gives the scene, and how
  // often the scene closed the LAN connection.
  engine::LanPort* lan = nullptr;
  int lanCloses = 0;
  // Each Step also updates and draws the pointer group's tasks (the
  // captions), as the game's cursor layer does over every screen.
  bool cursorLayer = false;
  // Every sound request (id, parameter) since the harness was made.
  std::vector<std::pair<std::uint32_t, std::int32_t>> sounds;

 private:
  ScopedThreadContext m_context;
  CHeadlessDisplay m_display;
  picturetest::ScopedDataBaseDirectory m_base;
  engine::DatabaseCardLookup m_cards;
  std::unique_ptr<engine::Duel> m_duel;
  engine::DuelSetupRecord m_setup;
  engine::MemoryShell m_shell;
  std::array<engine::DeckSlot, 2> m_decks{};
  std::unique_ptr<CStage> m_stage = std::make_unique<CStage>();
  std::unique_ptr<CDuelScene> m_scene;
  bool m_ready = false;
};

}  // namespace duel_screen::testing

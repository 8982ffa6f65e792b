#include "duel_screen/testing/duel_screen_harness.h"

#include "engine/cards/card_db.h"
#include "shell/sound/sound_requests.h"

namespace duel_screen::testing {

DuelScreenHarness::DuelScreenHarness() : m_duel(std::make_unique<engine::Duel>()) {
  m_ready = m_display.SetMode(800, 600, PF_XRGB8888) == 0 && !picturetest::GeneratedDataFolder().empty() &&
            ::card_db_load_language(1);
  SetSoundRequestHook([this](std::uint32_t id, std::int32_t parameter) { sounds.emplace_back(id, parameter); });
}

DuelScreenHarness::~DuelScreenHarness() {
  m_scene.reset();
  SetSoundRequestHook({});
}

CDuelScene& DuelScreenHarness::Start(const engine::DuelSetupRecord& setup, const std::array<engine::DeckSlot, 2>& decks,
                                     DuelRulesFactory rules, std::vector<engine::DuelEvent> replay) {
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
  parts.escapePressed = [this] { return escapePressed; };
  parts.anyInputHeld = [this] { return inputHeld; };
  parts.pointer = [this] { return pointer; };
  m_scene = std::make_unique<CDuelScene>(std::move(parts));
  m_scene->Enter();
  return *m_scene;
}

bool DuelScreenHarness::Step(bool draw) {
  if (!m_scene || m_scene->GetNextScene() >= 0) return false;
  ++g_FrameCounter;
  m_scene->Frame(draw ? &BackBuffer() : nullptr);
  return m_scene->GetNextScene() < 0;
}

int DuelScreenHarness::RunUntilLeft(int maxFrames, bool draw) {
  int frames = 0;
  while (frames < maxFrames && m_scene && m_scene->GetNextScene() < 0) {
    Step(draw);
    ++frames;
  }
  return frames;
}

}  // namespace duel_screen::testing

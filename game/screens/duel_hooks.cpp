/*
 * Passes what a duel presents to the character's reactions first and to the lesson overlay second.
 * Attach decides which helpers exist for a scene, so the queries read a null overlay as neither
 * busy nor waiting.
 */
#include "game/screens/duel_hooks.h"

#include "duel_screen/duel_scene.h"
#include "duel_screen/duel_setup.h"
#include "game/screens/tutorial/lan_balloons.h"
#include "game/screens/tutorial/tutorial_guide.h"

// Defined here, where the overlay and balloon types are complete: the header only forward-declares
// them, and unique_ptr needs the whole type to delete it.
CShellDuelHooks::CShellDuelHooks() = default;
CShellDuelHooks::~CShellDuelHooks() = default;

bool CShellDuelHooks::Present(const engine::Presentation& what) {
  if (m_reactions.Present(what)) return true;
  return m_overlay != nullptr && m_overlay->Present(what);
}

bool CShellDuelHooks::IsOverlayBusy() const { return m_overlay != nullptr && m_overlay->IsBusy(); }

bool CShellDuelHooks::IsTutorialWaitPending() const { return m_overlay != nullptr && m_overlay->GetWaitMask() != 0; }

void CShellDuelHooks::Attach(CDuelScene* scene) {
  m_reactions.Attach(scene);
  // Reset before the null check, so attaching null removes both as well.
  m_overlay.reset();
  m_balloons.reset();
  if (scene == nullptr) return;
  const int mode = scene->GetSetup().mode;
  if (mode == engine::SETUP_TUTORIAL) m_overlay = std::make_unique<CTutorialOverlay>(*scene);
  if (engine::is_lan_duel(mode)) {
    using duel_screen::g_LanPlayerNames;
    m_balloons = std::make_unique<CLanMessageBalloons>(
        std::array<std::string, 2>{duel_screen::GetLanPlayerName(g_LanPlayerNames, 0),
                                   duel_screen::GetLanPlayerName(g_LanPlayerNames, 1)});
  }
}

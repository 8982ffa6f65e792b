// zantri_effect_preview: the game started on a duel (as with -duel: the
// player against the CPU) whose board, once it rests, is handed the engine's
// presentations of the fusion, negate, shuffle, card-rise and special-win
// effects one after another through the duel screen's own bridge, for
// looking at them in the real window. The duel itself goes on as usual.
//
//   zantri_effect_preview [-win ...] [--from N]
//
// The items, in order: a negated card in attack position, one in defence
// position on the other side, the local and the other deck shuffled, a
// fusion of two materials by the opponent, one of three by the player, and
// the special win (the five leftmost hand cards rise, then the animation;
// the curtain stays closed after it, as before a duel's end). --from N
// starts with item N. Each item waits until the board is at rest again.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "duel_screen/duel_scene.h"
#include "duel_screen/sprites/card_sprite.h"
#include "engine/cards/card_db.h"
#include "engine/flow/screen_port.h"
#include "engine/state/card_word.h"
#include "platform/app/application.h"
#include "shell/core/scene_ids.h"
#include "game/command_line.h"
#include "game/game_app.h"
#include "game/scene_factory.h"

namespace {

using duel_screen::kHand;
using engine::Presentation;
using engine::Show;

int g_firstItem = 0;

// Frames the board must rest before the next item.
constexpr int kRestFrames = 45;
constexpr int kItemCount = 7;

// The first fusion monster of the card set, and the first cards that are
// monsters, as materials.
int FirstCardOfKind(int kind, int skip) {
  for (unsigned index = 1; index < card_index_count(); ++index) {
    if (card_is_monster(index) == 0 || card_get_kind(index) != kind) continue;
    if (skip-- == 0) return static_cast<int>(index);
  }
  return 0;
}

class CEffectPreviewScene : public CScene {
 public:
  explicit CEffectPreviewScene(std::unique_ptr<CScene> duel)
      : m_inner(std::move(duel)), m_duel(dynamic_cast<CDuelScene*>(m_inner.get())), m_item(g_firstItem) {}

  void Enter() override {
    m_inner->SetManager(GetManager(), GetSharedParams());
    m_inner->SetGame(GetGame());
    m_inner->Enter();
  }
  void Reactivate(int leftId) override { m_inner->Reactivate(leftId); }
  bool IsDirect() const override { return m_inner->IsDirect(); }

  int Frame(CImage* target) override {
    if (m_duel != nullptr) Drive(*m_duel);
    return m_inner->Frame(target);
  }

 private:
  void Drive(CDuelScene& scene) {
    const bool resting = scene.GetCurtain().IsOpen() && !scene.AnyTaskAlive() && !scene.GetSprites().IsBusy() &&
                         !scene.GetScreenPort().is_phase_banner_busy();
    m_rest = resting ? m_rest + 1 : 0;
    if (m_rising > 0) {
      // The special win: one hand card rises every 16 frames; once the last
      // has risen, the animation.
      if (m_rising > 1 || !scene.AnyTaskAlive()) --m_rising;
      if (m_rising % 16 == 0) RiseOrWin(scene);
      return;
    }
    if (m_rest < kRestFrames || m_item >= kItemCount) return;
    m_rest = 0;
    Present(scene, m_item++);
  }

  void Present(CDuelScene& scene, int item) {
    engine::ScreenPort& port = scene.GetScreenPort();
    const int local = scene.GetDuel().rec.local_player();
    const int other = 1 - local;
    const int fusion = FirstCardOfKind(2, 0);
    const int normal0 = FirstCardOfKind(0, 0), normal1 = FirstCardOfKind(0, 1), normal2 = FirstCardOfKind(0, 2);
    std::fprintf(stderr, "effect preview: item %d\n", item);
    switch (item) {
      case 0:
        port.present({.kind = Show::NegateEffect, .at = engine::make_location_word(local, 2, 0, false, true)});
        break;
      case 1:
        port.present({.kind = Show::NegateEffect, .at = engine::make_location_word(other, 1, 0, true, true)});
        break;
      case 2: port.present({.kind = Show::ShuffleEffect, .player = local}); break;
      case 3: port.present({.kind = Show::ShuffleEffect, .player = other}); break;
      case 4:
        port.present({.kind = Show::FusionEffect,
                      .player = other,
                      .card_index = static_cast<engine::u16>(fusion),
                      .a = normal0,
                      .b = normal1});
        break;
      case 5:
        port.present({.kind = Show::FusionEffect,
                      .player = local,
                      .card_index = static_cast<engine::u16>(fusion),
                      .a = normal0,
                      .b = normal1,
                      .c = normal2});
        break;
      case 6:
        m_rising = 5 * 16 + 1;
        m_risen = 0;
        break;
      default: break;
    }
  }

  void RiseOrWin(CDuelScene& scene) {
    engine::ScreenPort& port = scene.GetScreenPort();
    const int local = scene.GetDuel().rec.local_player();
    if (m_risen < 5) {
      // The hand's cards from the left, as the engine would name the pieces.
      const duel_screen::CCardSprite* sprite = scene.GetSprites().GetSprite(local, kHand, m_risen++);
      if (sprite != nullptr)
        port.present(
            {.kind = Show::CardRiseEffect, .player = local, .card_index = static_cast<engine::u16>(sprite->GetCard())});
      return;
    }
    if (m_rising == 0) port.present({.kind = Show::OrmathEffect});
  }

  std::unique_ptr<CScene> m_inner;
  CDuelScene* m_duel;
  int m_item;
  int m_rest = 0;
  int m_rising = 0;
  int m_risen = 0;
};

std::unique_ptr<CScene> MakePreviewScene(int id) {
  std::unique_ptr<CScene> duel = duel_screen::MakeDuelScene(id);
  if (!duel) return duel;
  return std::make_unique<CEffectPreviewScene>(std::move(duel));
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--from") == 0) g_firstItem = std::atoi(argv[i + 1]);
  StoreWinMainArgs(argc, argv);
  ReadCommandLineSwitches();
  ReplaceGameSceneMaker(SCENE_DUEL, MakePreviewScene);
  CGameApp app;
  app.Execute();
  return 0;
}

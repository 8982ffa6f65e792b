// The affected-zone highlight: while the pointer rests on a card of the board,
// every zone whose card a rule ties to it pulses: the card it is equipped
// with or linked to, the cards linked to it, the field card that changes its
// strength, the monsters whose attribute a card acts on. One task for the
// whole duel, built with the scene and never in the running-effect list; it
// reads the focused sprite and the engine's records every frame.
//
// While the duel waits for the local player to point at the card he responds
// with, the cards that may respond pulse too, whatever the pointer rests on.
//
// "duel/effect/affect.txt": 0 a texture, 1-5 the masks of the five kinds,
// all of one size. A kind's highlight is the texture, scrolled one row a
// frame, seen through the mask's brightness; it is composed again only when
// the kind to draw changes.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "duel_screen/effects/effect_task.h"
#include "engine/flow/field_cursor.h"

class CImage;

namespace engine {
struct Duel;
}

namespace duel_screen {

struct SpriteView;

class CAffectEffect : public CDuelEffectTask {
 public:
  static constexpr std::int32_t kSortKey = 257;
  static constexpr int kKinds = 5;

  // One mark of a frame: the zone's point and the kind drawn there.
  struct Mark {
    ScreenPoint point;
    int kind = 0;
  };

  CAffectEffect(const DuelEffectContext& context, const SpriteView& view, const engine::Duel& duel);
  ~CAffectEffect() override;

  // The pulse; it restarts on a newly focused card.
  void Update() override;
  // The marking rules over the focused card's zone.
  void Draw(CImage* target) override;

  // The places whose cards may respond (empty: none), marked every frame
  // in the kind `kResponderKind`.
  static constexpr int kResponderKind = 4;
  void SetResponders(std::vector<engine::BoardPlace> places) { m_responders = std::move(places); }
  const std::vector<engine::BoardPlace>& GetResponders() const { return m_responders; }

  // The pulse's opacity at the counter: 0 at 0, 224 at 128.
  static int PulseAlpha(std::int32_t t);
  // The marks of the last drawn frame, in order, and how many times the
  // highlight was composed since the task was built.
  const std::vector<Mark>& LastMarks() const { return m_marks; }
  int Compositions() const { return m_compositions; }

 private:
  void MarkZone(CImage* target, int player, int zone, int kind);
  void Highlight(CImage* target, ScreenPoint point, int kind);
  // The highlight of the kind: false when a picture is missing.
  bool Compose(int kind);
  // Marks the rules give for the focused card at (p, c), its location z.
  void MarkLinksOf(CImage* target, int p, int c, int z);
  void MarkLinksTo(CImage* target, int p, int c, int z);

  const SpriteView& m_view;
  const engine::Duel& m_duel;
  std::unique_ptr<CImage> m_highlight;
  // The serial of the sprite focused last frame (0 none): a new sprite
  // made where a freed one stood is a new card to the pulse.
  std::uint64_t m_lastSprite = 0;
  int m_lastKind = 0;
  bool m_composed = false;
  int m_compositions = 0;
  std::vector<Mark> m_marks;
  std::vector<engine::BoardPlace> m_responders;
};

}  // namespace duel_screen

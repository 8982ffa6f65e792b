/*
 * Draws the help plaques of the duel screen: standing hints at places set by the caller, and one
 * hint over the focused card. The card hint must be requested anew before each Update, which
 * decides whether it appears, stays or goes and then clears the request. Update also moves the
 * unfolding counters on. Draw works out the places afresh from the stored centres and position
 * word, so plaques follow their card and stay inside the screen's margins; Placements reports the
 * same places without drawing.
 */
#include "duel_screen/effects/help_hint.h"

#include <algorithm>

#include "display/image.h"
#include "display/table_picture.h"
#include "card_view/card_pictures.h"
#include "duel_screen/effects/effect_task.h"
#include "duel_screen/sprites/card_sprite.h"

namespace duel_screen {

namespace {

constexpr const char* kHelpLayout = "duel/help/help.txt";
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
// Player, location and index of a position word.
constexpr std::uint16_t kPlaceBits = 0x3FFF;

}  // namespace

CHelpHint::CHelpHint(const SpriteView& view, const CBoardGeometry& geometry, std::function<bool()> confirm)
    : CTask(TASK_GROUP_SCREEN), m_view(view), m_geometry(geometry), m_confirm(std::move(confirm)) {
  SetSortKey(kSortKey);
  m_pictures.LoadFromDataFolder(kHelpLayout);
}

// Either id of a pair gives the one for the device in use, so an id that was already converted can
// be passed again. Ids outside the pairs come back unchanged.
int CHelpHint::ForDevice(int hintId, bool keys) {
  struct Twins {
    int mouse;
    int keys;
  };
  static constexpr Twins kTwins[] = {
      {kRightClickSets, kTabSets}, {kRespondWords, kRespondWordsKeys}, {kSurrenderTwice, kSurrenderTwiceKeys}};
  for (const Twins& twins : kTwins) {
    if (hintId == twins.mouse || hintId == twins.keys) return keys ? twins.keys : twins.mouse;
  }
  return hintId;
}

void CHelpHint::SetStanding(Stand stand, int hintId, ScreenPoint centre) {
  Standing& standing = m_stands[stand];
  // The plaque unfolds again just when its hint changes, so a caller may set the same hint each
  // frame, even at a new centre, without folding it up.
  if (standing.hint != hintId) standing.grow = 0;
  standing.hint = hintId;
  standing.centre = centre;
}

Size CHelpHint::HintSize(int hintId) { return hintId < 0 ? Size{} : PictureSize(TablePicture(m_pictures, hintId)); }

void CHelpHint::Update() {
  if (m_grow < kGrown) m_grow += kGrowStep;
  for (Standing& standing : m_stands) {
    if (standing.grow < kGrown) standing.grow += kGrowStep;
  }
  const CCardSprite* focused = m_view.focused;
  if (focused == nullptr || m_view.focusFrozen) {
    m_shown = -1;
  } else {
    const std::uint16_t word = focused->GetPosition();
    if (m_shown < 0) {
      const bool allowed =
          m_request >= 0 && (m_request == kAnyCardHint || WordPlayer(word) == m_view.LocalSide());
      // The confirm callback is asked last, when nothing is shown and the hint is otherwise
      // allowed, so it is not called while a hint stays up.
      if (allowed && m_confirm && m_confirm()) {
        m_word = word;
        m_shown = m_request;
        m_grow = 0;
      }
    } else if (m_request != m_shown || (word & kPlaceBits) != (m_word & kPlaceBits)) {
      // A changed request first takes the old hint away; the new one can appear in the next
      // Update, if it is requested again.
      m_shown = -1;
    }
  }
  m_request = -1;
}

int CHelpHint::UnfoldedHeight(int h, int counter) {
  if (counter >= 16) return h;
  // The cosine rises quickly and then levels out: at counter 8 a plaque 100 high is about 70 high,
  // and at 16 it is whole.
  const std::int32_t f = (256 * Cos(8 * counter - 128)) >> 16;
  return h * f / 256;
}

Rect CHelpHint::KeptOnScreen(ScreenPoint centre, Size size) {
  // The plaque must fit between the margins, since clamp needs its lower bound not to exceed the
  // upper.
  const int left = std::clamp(centre.x - size.width / 2, kEdgeMargin, kScreenWidth - kEdgeMargin - size.width);
  const int top = std::clamp(centre.y - size.height / 2, kEdgeMargin, kScreenHeight - kEdgeMargin - size.height);
  return {left, top, left + size.width, top + size.height};
}

int CHelpHint::TailX(const Rect& plaque, int pointedX) {
  // On a plaque narrower than two insets the max keeps the bounds in order, and the tail stands at
  // the left inset.
  return std::clamp(pointedX, plaque.left + kTailInset, std::max(plaque.right - kTailInset, plaque.left + kTailInset));
}

ScreenPoint CHelpHint::HintCentre(ScreenPoint card, int cardHeight, int w, int h) {
  // Standing on the card's top edge, unless the window's edge is nearer.
  const Rect at = KeptOnScreen({card.x, card.y - cardHeight / 2 - h / 2}, {w, h});
  // The centre is taken from the clamped rectangle, so clamping it again in Place changes nothing.
  return {at.left + w / 2, at.top + h / 2};
}

void CHelpHint::DrawUnfolded(CImage* target, const Placed& placed, int grow) {
  CImage* picture = TablePicture(m_pictures, placed.hint);
  if (picture == nullptr) return;
  const Size size = PictureSize(picture);
  const int height = UnfoldedHeight(size.height, grow);
  // Past this line the picture's height is above 0, so the divisions by it below hold.
  if (height <= 0) return;
  const Size drawn{size.width, height};
  // It unfolds from its middle line, and its tail with it.
  const int top = placed.plaque.top + size.height / 2 - height / 2;
  target->DrawOpaque(picture, placed.plaque.left, top, nullptr, &drawn);
  CImage* tail = placed.tailX >= 0 ? TablePicture(m_pictures, kTailSlot) : nullptr;
  if (tail == nullptr) return;
  const Size tailSize = PictureSize(tail);
  const Size tailDrawn{tailSize.width, tailSize.height * height / size.height};
  if (tailDrawn.height <= 0) return;
  const int joins = m_pictures.GetValue(placed.hint);
  // The joint moves with the unfolding: 90 down a plaque 100 high becomes 45 when it is drawn 50
  // high.
  target->DrawOpaque(tail, placed.tailX - tailSize.width / 2, top + joins * height / size.height, nullptr, &tailDrawn);
}

CHelpHint::Placed CHelpHint::Place(int hintId, ScreenPoint centre, int pointedX) {
  Placed placed{hintId, KeptOnScreen(centre, HintSize(hintId)), -1};
  const bool tailed = m_pictures.GetValue(hintId) > 0 && TablePicture(m_pictures, kTailSlot) != nullptr;
  if (tailed) placed.tailX = TailX(placed.plaque, pointedX);
  return placed;
}

CHelpHint::Placed CHelpHint::ShownPlacement() {
  const Size size = HintSize(m_shown);
  const int location = WordLocation(m_word);
  const ScreenPoint card = m_geometry.GetCardScreenPos(WordPlayer(m_word), location, WordIndex(m_word));
  // A hand card is drawn at half the large picture's size.
  const int cardHeight = location == kHand ? CCardPictures::LargeSize().height / 2 : CCardPictures::SmallSize().height;
  // The tail points at the card's own x, even where the screen's edge has pushed the plaque aside.
  return Place(m_shown, HintCentre(card, cardHeight, size.width, size.height), card.x);
}

std::vector<CHelpHint::Placed> CHelpHint::Placements() {
  std::vector<Placed> placed;
  // A standing hint points at the x it is centred on.
  for (const Standing& standing : m_stands) {
    if (standing.hint >= 0 && HintSize(standing.hint).width > 0)
      placed.push_back(Place(standing.hint, standing.centre, standing.centre.x));
  }
  if (m_shown >= 0 && HintSize(m_shown).width > 0) placed.push_back(ShownPlacement());
  return placed;
}

void CHelpHint::Draw(CImage* target) {
  if (target == nullptr) return;
  for (const Standing& standing : m_stands) {
    if (standing.hint < 0) continue;
    DrawUnfolded(target, Place(standing.hint, standing.centre, standing.centre.x), standing.grow);
  }
  // Drawn last, the card hint lies over the standing ones.
  if (m_shown >= 0) DrawUnfolded(target, ShownPlacement(), m_grow);
}

}  // namespace duel_screen

/*
 * Draws and animates the piles of the board: a stack whose thickness follows its count with the
 * top card on it, or, for the removed cards, a flat icon with a number. Once SetPile has given a
 * pile its place, each change of count goes through Settle, which also reads from the duel records
 * whether the top lies face up. Update moves the animation timers on and Draw reads them. Within
 * Draw the stack must come first, because it moves the sprite to the top of the stack, where the
 * pictures drawn after it are placed.
 */
#include "duel_screen/sprites/pile_sprite.h"

#include <algorithm>
#include <memory>

#include "display/image.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "duel_screen/board_geometry.h"
#include "duel_screen/effects/exclusion_effect.h"
#include "engine/state/board_queries.h"

namespace duel_screen {

namespace {

constexpr const char* kPileList = "duel/card/deck.txt";
constexpr int kScreenMiddle = 400;
constexpr int kSideEdgeAlpha = 128;
// The shuffle timer counts down by this each frame, so 320 lasts 40 frames.
constexpr int kShuffleStep = 8;
// Arrivals and turn-overs count up from 0 by this to kSlideEnd, which takes eight frames.
constexpr int kSlideStep = 32;
constexpr int kSlideEnd = 256;
constexpr int kSlideTurn = 128;
// The shuffle's timer starts at 320: the stack sinks while it is below 64,
// is gone from 64 to 255 and rebuilds from 256 on.
constexpr int kShuffleSunk = 64;
constexpr int kShuffleRebuilt = 256;
constexpr int kCountSpacing = 7;
// Between the top of a far pile and its count.
constexpr int kCountGap = 1;
constexpr int kBlinkStep = 8;
constexpr int kBlinkLitBelow = 128;
constexpr int kFlashBrightening = 96;
constexpr std::uint16_t kFaceBit = 1u << 15;

// The table is looked up at each use and may be absent; callers get null then and must skip that
// part of the picture.
CImage* PileImage(int entry) {
  CLocalizedImageTable* table = CSharedLayoutHold::Find(kPileList);
  return table != nullptr ? TablePicture(*table, entry) : nullptr;
}

void SizeOf(CImage* image, int* w, int* h) {
  *w = *h = 0;
  if (image != nullptr) image->GetSize(w, h);
}

}  // namespace

CPileSprite::CPileSprite(SpriteView& view, CBoardGeometry* geometry)
    : CCardSprite(view, 0), m_pictures(kPileList, {.magentaKey = true}), m_geometry(geometry) {
  // Not alive until SetPile gives the sprite a player and a location.
  SetAlive(false);
}

CPileSprite::~CPileSprite() = default;

CLocalizedImageTable* CPileSprite::PictureTable() { return CSharedLayoutHold::Find(kPileList); }

// Without the snap the pile would travel to its place. The graveyard and the removed cards start
// face up, the two decks face down.
void CPileSprite::SetPile(int player, int location) {
  SetAlive(true);
  const bool faceUp = location == kGraveyard || location == kRemovedPile;
  SetPosition(engine::make_location_word(player, location, 0, false, faceUp));
  SnapToPosition();
  m_count = 0;
  SetCard(0);
}

// The deck's top is entry 0, that of the other piles the last entry: a graveyard of 5 gets index
// 4. The index follows this sprite's count, but the face is read at the top the records hold, as
// the two counts can differ while a card is under way. The snap at the end is needed because
// setting a word, even an unchanged one, makes a sprite busy.
void CPileSprite::Settle(int count) {
  m_count = std::max(count, 0);
  const int player = GetPlayer(), location = GetLocation();
  const int top = location == kDeck ? 0 : std::max(m_count - 1, 0);
  engine::LocationWord word = WithIndex(GetPosition(), top);
  if (const engine::Duel* duel = View().duel) {
    const int recordTop = location == kDeck ? 0 : engine::loc_count(*duel, player, location) - 1;
    const bool faceUp = recordTop >= 0 && engine::loc_is_visible(*duel, player, location, recordTop);
    word = static_cast<engine::LocationWord>(faceUp ? word | kFaceBit : word & ~kFaceBit);
  }
  SetPosition(word);
  SnapToPosition();
}

void CPileSprite::SetCount(int count) { Settle(count); }

// Without setCard only the count grows and the old top card stays in view.
void CPileSprite::Push(int card, bool setCard) {
  if (setCard) SetCard(card);
  Settle(m_count + 1);
}

// Leaves the picture alone, so the caller has to set the new top card; on an empty pile the count
// stays 0.
void CPileSprite::Pop() { Settle(m_count - 1); }

// Only the picture that swings in gets the card now. The top card changes when the timer runs out,
// and the count is not touched here.
void CPileSprite::StartArrive(int card) {
  m_arriving = card;
  m_under.SetCard(card);
  SetAnimation(kAnimPileArrive, 0);
}

// The bit is toggled, so a second call turns the pile back. Unlike in Settle no snap follows, or
// the turn would not be seen.
void CPileSprite::StartTurnOver() {
  m_under.SetCard(0);
  SetAnimation(kAnimPileTurnOver, 0);
  // The card sprite's own turn plays the flip over the frames of the timer.
  SetPosition(static_cast<engine::LocationWord>(GetPosition() ^ kFaceBit));
}

// The shuffle timer runs down, so the stack sinks first and rebuilds last. With 40 cards it is 40
// high at 320, 20 at 288, 0 from 256 to 64, 20 again at 32 and full at 0.
int CPileSprite::GetDrawnHeight() const {
  if (GetAnimation() != kAnimPileShuffle) return m_count;
  const int t = GetAnimationTimer();
  int left = 0;
  if (t < kShuffleSunk) {
    left = kShuffleSunk - t;
  } else if (t >= kShuffleRebuilt) {
    left = t - kShuffleRebuilt;
  }
  return m_count * left / kShuffleSunk;
}

// The foot of the pile on the table, not the raised top card, which GetX and GetY give once the
// stack has been drawn.
ScreenPoint CPileSprite::PilePoint() const {
  if (View().geometry == nullptr) return {};
  return View().geometry->GetZoneScreenPos(GetPlayer(), GetLocation(), 0);
}

void CPileSprite::Update() {
  CCardSprite::Update();
  // The geometry gets the thickness of the real count, so the sinking stack of a shuffle does not
  // change it.
  if (m_geometry != nullptr) m_geometry->SetPileHeight(GetPlayer(), GetLocation(), Thickness(m_count));
  const int timer = GetAnimationTimer();
  switch (GetAnimation()) {
    case kAnimPileShuffle:
      CountDown(kShuffleStep);
      break;
    case kAnimPileArrive:
      SetSortKey(kArrivingSortKey);
      // Runs through 32, 64 and so on to 224; the eighth update would reach 256 and ends the
      // arrival instead.
      if (timer + kSlideStep < kSlideEnd) {
        SetAnimation(kAnimPileArrive, timer + kSlideStep);
        break;
      }
      SetAnimation(kAnimNone, 0);
      // Only now does the pile show the new card: until here the old top has to stay visible under
      // the swinging one.
      SetCard(m_arriving);
      SetSortKey(kRestingSortKey);
      break;
    case kAnimPileTurnOver:
      // Takes the same eight updates as the base sprite's turn, so the back drawn beneath goes
      // away just as the turn ends.
      SetAnimation(timer + kSlideStep < kSlideEnd ? int{kAnimPileTurnOver} : int{kAnimNone},
                   timer + kSlideStep < kSlideEnd ? timer + kSlideStep : 0);
      break;
    case kAnimPileFlash:
      CountDown(1);
      break;
    default:
      break;
  }
}

// A timer that reaches or passes 0 ends the animation: 4 less a step of 8 is stored as 0, and a
// negative timer is never kept.
void CPileSprite::CountDown(int step) {
  const int timer = GetAnimationTimer() - step;
  SetAnimation(timer <= 0 ? kAnimNone : GetAnimation(), std::max(timer, 0));
}

void CPileSprite::DrawStack(CImage* target, int height) {
  const ScreenPoint p = PilePoint();
  const CardPictureSize card = CCardPictures::SmallSize();
  const int t = Thickness(height);
  // The pictures are made for the greatest thickness; m is what this stack lacks of it and is cut
  // from them. The rectangles give left, top, right and bottom.
  const int m = kMaxThickness - t;
  const int x0 = p.x - card.width / 2, y0 = p.y - card.height / 2;
  CImage* edge = PileImage(kPileSideEdge);
  CImage* plate = PileImage(GetLocation() == kGraveyard ? kPileGravePlate : kPileDeckPlate);
  int w1 = 0, h1 = 0, wp = 0, hp = 0;
  SizeOf(edge, &w1, &h1);
  SizeOf(plate, &wp, &hp);
  // The stack rises toward the screen's edge: up and left on the left half,
  // up and right on the right half; each plate half holds that view.
  if (x0 <= kScreenMiddle) {
    const Rect edgePart{0, 0, w1 - m, h1 - m};
    const Rect platePart{wp / 2, 0, wp - m, hp - m};
    if (edge != nullptr) target->BltAlphaKeyed(edge, x0, y0, kSideEdgeAlpha, &edgePart);
    if (plate != nullptr) target->BltKeyed(plate, x0 - t, y0 - t, &platePart);
  } else {
    const Rect edgePart{0, h1 - m - 2 * t, w1 - m, h1 - m};
    const Rect platePart{m, 0, wp / 2, hp - m};
    if (edge != nullptr) target->BltAlphaKeyed(edge, x0, y0 + h1 - m - 2 * t, kSideEdgeAlpha, &edgePart);
    if (plate != nullptr) target->BltKeyed(plate, x0, y0 - t, &platePart);
  }
  // Moves the sprite itself onto the stack, so the top card, the swinging card and the flash are
  // drawn at the right height. It follows the drawn height and therefore sinks with a shuffle.
  StandAt(p.x < kScreenMiddle ? p.x - t : p.x + t, p.y - t);
}

void CPileSprite::DrawSwingingCard(CImage* target) {
  const int timer = GetAnimationTimer();
  const CardPictureSize card = CCardPictures::SmallSize();
  const bool far = GetPlayer() != View().LocalSide();
  CSurface* picture = m_under.GetSmall(far ? 180 : 0);
  if (picture == nullptr) return;
  const ScreenPoint p = PilePoint();
  const bool left = p.x <= kScreenMiddle;
  // Out and back in a straight line: half the card's width at timer 64, the full width at 128,
  // half again at 192.
  const int a = card.width * (timer < kSlideTurn ? timer : kSlideEnd - timer) / kSlideTurn;
  // Toward the screen's centre: right and down from a pile on the left half,
  // left and up from one on the right.
  const int x = GetX() + (left ? a : -a), y = GetY() + (left ? a / 4 : -a / 4);
  target->Blt(picture, x - card.width / 2, y - card.height / 2);
}

void CPileSprite::Draw(CImage* target) {
  if (target == nullptr || !IsVisible()) return;
  const int height = GetDrawnHeight();
  // Covers the middle of a shuffle as well as an empty pile; the number disappears along with the
  // stack.
  if (height <= 0) return;
  DrawStack(target, height);
  const int animation = GetAnimation();
  const CardPictureSize card = CCardPictures::SmallSize();
  const bool far = GetPlayer() != View().LocalSide();
  // In the first half of the swing the card is drawn before the top card and so lies beneath it.
  // In the second half, below, it comes back over it. The change falls where it is a full width
  // away, so no jump is seen.
  if (animation == kAnimPileArrive && GetAnimationTimer() < kSlideTurn) DrawSwingingCard(target);
  // While the top card turns it is narrower than the pile, and a back shows beneath it; with a
  // single card there is nothing below to show.
  if (animation == kAnimPileTurnOver && m_count > 1) {
    if (CSurface* back = m_under.GetSmall(far ? 180 : 0))
      target->Blt(back, GetX() - card.width / 2, GetY() - card.height / 2);
  }
  if (animation == kAnimPileShuffle) {
    // Shuffled cards are shown face down.
    m_under.SetCard(0);
    if (CSurface* back = m_under.GetSmall(far ? 180 : 0))
      target->Blt(back, GetX() - card.width / 2, GetY() - card.height / 2);
  } else {
    CCardSprite::Draw(target);
  }
  if (animation == kAnimPileArrive && GetAnimationTimer() >= kSlideTurn) DrawSwingingCard(target);
  // Bit 1 of a timer that falls by one lights the flash for two frames in every four. A turning or
  // travelling top card is left out, as the picture added is the one at rest.
  if (animation == kAnimPileFlash && (GetAnimationTimer() & 2) != 0 && GetProgress() == kAtRest) {
    CSurface* picture = RestPicture();
    // Brightening is only done on a surface; on another kind of image the flash is skipped and the
    // rest of the pile is still drawn.
    auto* surface = dynamic_cast<CSurface*>(target);
    if (picture != nullptr && surface != nullptr)
      surface->AddAlpha(picture, GetX() - card.width / 2, GetY() - card.height / 2, kFlashBrightening);
  }
  if (GetLocation() == kDeck || GetLocation() == kGraveyard) {
    CNumberFontTable* fonts = NumberFonts();
    if (fonts == nullptr) return;
    CDigitFont font;
    font.SetFromTable(fonts->Table(), kFontPile);
    const ScreenPoint p = PilePoint();
    // The number is the drawn height, not the count, so it falls and climbs with the stack in a
    // shuffle.
    font.DrawRight(target, p.x + kCountSpacing, CountTop(far, height, font.GetHeight()), height, false, kCountSpacing);
  }
}

// With a thickness of 4 and digits 10 high, the number of a far pile starts 4 + 10 + 1 = 15 pixels
// above the card's top edge, clear of the raised stack.
int CPileSprite::CountTop(bool far, int height, int digitHeight) const {
  const ScreenPoint p = PilePoint();
  const CardPictureSize card = CCardPictures::SmallSize();
  // Below the near side's piles; above the far side's, whose cards are seen
  // from across the table (below them stand the field's round markers).
  if (!far) return p.y + card.height / 2;
  return p.y - card.height / 2 - Thickness(height) - digitHeight - kCountGap;
}

// The box joins the foot of the pile and its raised top: it grows by the thickness upward and to
// the side the stack leans to. It uses the real count, so a pile can still be hit while a shuffle
// hides it.
bool CPileSprite::HitTest(int x, int y) const {
  if (m_count <= 0) return false;
  const ScreenPoint p = PilePoint();
  const CardPictureSize card = CCardPictures::SmallSize();
  const int t = Thickness(m_count);
  const int left = p.x - card.width / 2 - (p.x <= kScreenMiddle ? t : 0);
  const int right = p.x + card.width / 2 + (p.x <= kScreenMiddle ? 0 : t);
  return x >= left && x < right && y >= p.y - card.height / 2 - t && y < p.y + card.height / 2;
}

// ---- the removed cards
// -------------------------------------------------------

CRemovedPileSprite::CRemovedPileSprite(SpriteView& view, CBoardGeometry* geometry) : CPileSprite(view, geometry) {
  SetSortKey(kSortKey);
}

// The base call comes first so that the effect gets a word that already names the new top entry.
// The effect is created only when there is a sink, which has to take ownership because no pointer
// to it is kept here.
void CRemovedPileSprite::Push(int card, bool setCard) {
  CPileSprite::Push(card, setCard);
  if (m_sink) {
    DuelEffectContext context;
    context.geometry = View().geometry;
    m_sink(new CExclusionEffect(context, card, GetPosition()));
  }
  SetAnimation(kAnimBlink, CCardSprite::kAtRest);
}

void CRemovedPileSprite::Update() {
  // The icon never moves: a turn of its word takes no frames.
  if (GetProgress() != kAtRest) SnapToPosition();
  switch (GetAnimation()) {
    case kAnimBlink:
      CountDown(kBlinkStep);
      break;
    case kAnimPileFlash:
      CountDown(1);
      break;
    // This update does not call the pile's own, so arrivals, shuffles and turn-overs would never
    // advance here; they are dropped at once, or the sprite would stay busy for good.
    default:
      SetAnimation(kAnimNone, 0);
      break;
  }
}

// The table value of an entry packs the anchor point as x * 1000 + y: 24018 puts pixel (24, 18) of
// the icon on the pile's point. A value of 0 means the centre. When null is returned, left and top
// are not written.
CImage* CRemovedPileSprite::Icon(int entry, int* left, int* top) const {
  CLocalizedImageTable* table = PictureTable();
  CImage* icon = PileImage(entry);
  if (icon == nullptr || table == nullptr) return nullptr;
  const int value = table->GetValue(entry);
  int w = 0, h = 0;
  SizeOf(icon, &w, &h);
  const int ax = value != 0 ? value / 1000 : w / 2;
  const int ay = value != 0 ? value % 1000 : h / 2;
  const ScreenPoint p = PilePoint();
  *left = p.x - ax;
  *top = p.y - ay;
  return icon;
}

void CRemovedPileSprite::Draw(CImage* target) {
  if (target == nullptr || !IsVisible() || GetCount() <= 0) return;
  const bool near = GetPlayer() == View().LocalSide();
  const int timer = GetAnimationTimer();
  // The blink stays dark until the timer is below 128, then is lit in the odd sixteens: 112 to
  // 127, 80 to 95, 48 to 63 and 16 to 31, two frames each at a step of 8.
  const bool blinkLit = GetAnimation() == kAnimBlink && timer < kBlinkLitBelow && ((timer / 16) & 1) != 0;
  const bool flashLit = GetAnimation() == kAnimPileFlash && (timer & 2) != 0;
  const bool frozen = View().focused == this && View().focusFrozen;
  // The lit icon is the entry right after the plain one, so the order in the picture list matters.
  const int entry = (near ? kPileRemovedNear : kPileRemovedFar) + (blinkLit || flashLit || frozen ? 1 : 0);
  int left = 0, top = 0;
  if (CImage* icon = Icon(entry, &left, &top)) target->BltKeyed(icon, left, top);
  if (CNumberFontTable* fonts = NumberFonts()) {
    CDigitFont font;
    font.SetFromTable(fonts->Table(), kFontPile);
    const ScreenPoint p = PilePoint();
    font.DrawCentered(target, p.x, p.y - 1, GetCount(), false, 7);
  }
}

bool CRemovedPileSprite::HitTest(int x, int y) const {
  if (GetCount() <= 0) return false;
  // The other side's pile is tested on its lit icon.
  const bool near = GetPlayer() == View().LocalSide();
  int left = 0, top = 0;
  CImage* icon = Icon(near ? kPileRemovedNear : kPileRemovedFar + 1, &left, &top);
  if (icon == nullptr) return false;
  int w = 0, h = 0;
  SizeOf(icon, &w, &h);
  const int ix = x - left, iy = y - top;
  // The bounds are tested before the alpha is read, so no pixel outside the icon is asked for; its
  // transparent parts do not count as hits.
  return ix >= 0 && iy >= 0 && ix < w && iy < h && icon->GetAlpha(ix, iy) != 0;
}

}  // namespace duel_screen

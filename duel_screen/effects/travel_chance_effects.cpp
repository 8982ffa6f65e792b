/*
 * Moves a card picture, a die or coins over the board, each as a function of a counter that Update
 * advances by 8. The constructors turn location words into screen places and fix what must not
 * change later, such as the die's side. Positions, scales and strip cells are then worked out from
 * the counter, and Draw only puts them on the screen. The exceptions are the die, whose place
 * Update moves step by step, and the travelling card, which plays its sound and ends in Draw.
 * Sounds and phase changes rely on the counter meeting exact multiples of 8.
 */
#include "duel_screen/effects/travel_chance_effects.h"

#include <algorithm>
#include <array>

#include "display/table_picture.h"
#include "display/transform/sprite_transform.h"
#include "duel_screen/effects/arrival_effects.h"
#include "engine/state/card_word.h"
#include "shell/sound/sound_requests.h"

namespace duel_screen {

namespace {

constexpr int kOpaque = 256;
constexpr int kHalfTurn = 256;

CSurface* SurfaceOf(CImage* image) { return dynamic_cast<CSurface*>(image); }

}  // namespace

// --- card travel -------------------------------------------------------------------

CCardTravelEffect::CCardTravelEffect(const DuelEffectContext& context, int cardIndex, std::uint16_t from,
                                     std::uint16_t to)
    : CDuelEffectTask(context, TASK_GROUP_SCREEN, kBoardEffectSortKey, {}, false) {
  PlaceAt(from);
  m_rotation = m_turn >= 2 ? kHalfTurn : 0;
  // Without geometry the destination is the start itself, so the picture swells and shrinks on the
  // spot.
  m_to = context.geometry != nullptr ? PlaceOfWord(*context.geometry, to).centre : m_centre;
  m_pictures.SetCard(cardIndex);
  m_card = m_pictures.GetCard();
}

ScreenPoint CCardTravelEffect::PictureCentre() const {
  // p runs from 0 at t 128 to 256 at t 192; at t 160 it is 128 and the picture is halfway.
  const int p = m_t > 127 ? 4 * (m_t - 128) : 0;
  return {m_centre.x + p * (m_to.x - m_centre.x) / 256, m_centre.y + p * (m_to.y - m_centre.y) / 256};
}

std::int32_t CCardTravelEffect::PictureScale() const {
  const int v = m_t - 128;
  // Both branches take Cos(0) at t 128, so the size does not jump there. The flight runs through
  // the cosine twice as fast, and Cos(128) at arrival equals Cos(-128) at the start, so the
  // picture lands at the size it began with.
  const int q = (m_t < 128 ? Cos(v) : Cos(2 * v)) / 256 + 256;
  return q * 64;
}

void CCardTravelEffect::Draw(CImage* target) {
  CSurface* surface = SurfaceOf(target);
  CLocalizedImageTable* large = CCardPictures::LargeTable();
  if (surface != nullptr && large != nullptr) {
    const ScreenPoint at = PictureCentre();
    const std::int32_t scale = PictureScale();
    BltRotoZoomAlpha(surface, SurfaceOf(TablePicture(*large, m_card)), at.x, at.y, m_rotation, scale, scale, kOpacity);
  }
  // Tested after the drawing, so the arrival frame is still shown, and outside the picture check,
  // so a missing picture or surface cannot keep the task alive. IsAlive keeps the sound from
  // playing twice.
  if (m_t >= kArrival && IsAlive()) {
    PlaySound(EffectRequest(kSound), 0);
    Kill();
  }
}

// --- dice --------------------------------------------------------------------------

namespace {

// By result 1-6: the strip of the final roll and the cell it starts from, so
// that the roll ends on the result's face.
constexpr std::array<int, 6> kFinalStrip = {4, 4, 2, 2, 2, 4};
constexpr std::array<int, 6> kFinalStartCell = {8, 4, 8, 0, 4, 0};

}  // namespace

CDiceEffect::CDiceEffect(const DuelEffectContext& context, std::uint16_t word, int result)
    : CDuelEffectTask(context, TASK_GROUP_SCREEN, kBoardEffectSortKey, "duel/effect/dice.txt", true),
      m_result(result) {
  PlaceAt(word);
  // Decided once from the thrower's place, because Update overwrites m_centre; the side later sets
  // the direction of both the approach and the roll.
  m_upper = m_centre.y < kRest.y;
  m_t = kStart;
}

void CDiceEffect::Update() {
  m_t += kStep;
  if (m_t >= kEnd) Kill();
  // Equality is enough: from -256 in steps of 8 the counter meets 256 and 384 exactly.
  if (m_t == kFirstLanding || m_t == kSecondLanding) PlaySound(EffectRequest(kSound), 0);
  // The die closes in on the board's middle, a part of the way left each
  // frame, then rolls on to its centre.
  if (m_t > 0 && m_t <= kSecondLanding) {
    // n is the number of frames left after this one, so dividing by n + 1 gives an even pace and
    // makes up for rounding. At t 8, n is 47 and a distance of 96 gives 2 pixels; at t 384, n is 0
    // and the die stands exactly on its target.
    const int n = (kSecondLanding - m_t) / 8;
    const int toY = m_upper ? 236 : 364;
    m_centre.x += (kRest.x - m_centre.x) / (n + 1);
    m_centre.y += (toY - m_centre.y) / (n + 1);
  } else if (m_t > kSecondLanding && m_t <= kShown) {
    // Continues without a jump from 236 or 364 at t 384 to 300 at t 448, 8 pixels a frame.
    m_centre = {kRest.x, m_upper ? m_t - 148 : 748 - m_t};
  }
}

// A result outside 1-6 stays on strip 0 for the whole roll. The shadow is the strip after the one
// returned.
int CDiceEffect::RollStrip() const {
  if (m_t <= kFirstLanding) return 0;
  return m_result >= 1 && m_result <= 6 ? kFinalStrip[static_cast<std::size_t>(m_result - 1)] : 0;
}

int CDiceEffect::RollCell(int strip) const {
  const int cells = LayoutNumber(strip);
  if (cells < 1) return -1;
  const int start = m_t > kFirstLanding && m_result >= 1 && m_result <= 6
                        ? kFinalStartCell[static_cast<std::size_t>(m_result - 1)]
                        : 0;
  // The two sides roll in opposite directions. 256 and 255 keep the sum positive before the
  // remainder, since t / 8 runs from -32 to 55 while the die is drawn.
  return (start + (m_upper ? m_t / 8 + 256 : 255 - m_t / 8)) % cells;
}

void CDiceEffect::Draw(CImage* target) {
  if (target == nullptr) return;
  const int t = m_t;
  int b = 0;
  if (t >= 0 && t < 256) {
    b = Cos((t & 255) - 128) >> 7;
  } else if (t >= 256 && t < 384) {
    // The second hop takes half the time, through the doubled counter, and reaches a quarter of
    // the height, through two more bits of shift.
    b = Cos(((2 * t) & 255) - 128) >> 9;
  }
  // The die grows from 0 to 256 in the first 64 counts; after that its scale swells with its
  // height.
  const int s = t < -192 ? 4 * t + 1024 : b / 2 + 256;
  const ScreenPoint at = m_centre;
  if (t < kShown) {
    const int g = RollStrip();
    Rect cell;
    CImage* shadow = Picture(g + 1);
    const int shadowCell = RollCell(g + 1);
    if (shadowCell >= 0 && StripCellRect(shadow, LayoutNumber(g + 1), shadowCell, &cell)) {
      // Height pushes the shadow down and to the right while the die goes up: with b 256 and s 384
      // the shadow lies at +35, +38 and the die 50 pixels higher than its place.
      const ScreenPoint centre{at.x + 25 * b / 256 + 7 * s / 256, at.y + 25 * b / 256 + 9 * s / 256};
      DrawCentred(target, shadow, &cell, centre, std::min(s, 256), kOpaque);
    }
    CImage* die = Picture(g);
    const int dieCell = RollCell(g);
    if (dieCell >= 0 && StripCellRect(die, LayoutNumber(g), dieCell, &cell))
      DrawCentred(target, die, &cell, {at.x, at.y - 50 * b / 256}, s, kOpaque);
    return;
  }
  // Starts from the full 256 at t 704 and loses 32 a frame, so t 760 draws at 32.
  const int a = t > 704 ? 4 * (kEnd - t) : kOpaque;
  CImage* pips = PipsImage() >= 0 ? Picture(PipsImage()) : nullptr;
  if (pips == nullptr) return;
  // Plate and pips as squares of the pips' width.
  const int w = PictureSize(pips).width;
  const Size square{w, w};
  if (CImage* plate = Picture(6)) target->Draw(plate, at.x - w / 2, at.y - w / 2, a, nullptr, &square);
  target->Draw(pips, at.x - w / 2, at.y - w / 2, a, nullptr, &square);
}

// --- coins -------------------------------------------------------------------------

namespace {

constexpr int kCoinStrip = 0;
constexpr int kCoinShadow = 1;
constexpr int kCoinFlash = 2;
constexpr int kCoinMask = 3;
constexpr int kCoinBand = 4;
constexpr int kCoinSparkle = 5;
// The two faces lying flat: heads (a set result bit) and tails.
constexpr int kHeadsCell = 6;
constexpr int kTailsCell = 13;
// Indexed by the coin's cell: the flat faces 6 and 13 both take shadow cell 0, the one the resting
// coin uses too.
constexpr std::array<int, 14> kShadowCells = {1, 2, 3, 3, 2, 1, 0, 1, 2, 3, 3, 2, 1, 0};
constexpr std::array<int, 8> kSparkleCells = {3, 2, 1, 0, 0, 1, 2, 3};
constexpr int kSparkles = 5;

}  // namespace

// The called side is reduced to 0 or 1 because Glints compares it with a single result bit.
CCoinEffect::CCoinEffect(const DuelEffectContext& context, std::uint16_t word, int results, int called, int coins)
    : CDuelEffectTask(context, TASK_GROUP_SCREEN, kBoardEffectSortKey, "duel/effect/coin.txt", true),
      m_results(results),
      m_called(called != 0 ? 1 : 0),
      m_coins(coins == 3 ? 3 : 1) {
  PlaceAt(word);
  m_t = kStart;
  // The glint is composed in a surface of the mask's size.
  const Size mask = PictureSize(Picture(kCoinMask));
  m_hasGlint = mask.width > 0 && mask.height > 0 && m_glint.Create(mask.width, mask.height, true) == 0;
}

void CCoinEffect::Update() {
  m_t += kStep;
  // One coin ends at t 640, three at t 896.
  if (m_t >= kPerCoin * (m_coins + 4)) Kill();
  for (int coin = 0; coin < m_coins; ++coin)
    if (m_t == kPerCoin * coin) PlaySound(EffectRequest(kSound), 0);
}

ScreenPoint CCoinEffect::RestingPoint(int coin) const {
  // Centres the row on x 525: three coins rest at 425, 525 and 625, one at 525.
  return {525 + 100 * coin + (100 - 100 * m_coins) / 2, 300};
}

ScreenPoint CCoinEffect::CoinPlace(int coin) const {
  // u is the coin's own clock, 0 at its toss. A flight lasts 256 counts and the tosses are 128
  // apart, so two coins can be in the air together.
  const int u = m_t - kPerCoin * coin;
  const ScreenPoint r = RestingPoint(coin);
  if (u < 0) return m_centre;
  if (u > 256) return r;
  return {m_centre.x + u * (r.x - m_centre.x) / 256, m_centre.y + u * (r.y - m_centre.y) / 256};
}

bool CCoinEffect::IsGlinting(int coin) const {
  // e counts up to 0 at the end of the task. The last coin lands at e -384, so the glint waits
  // until that coin's flash is over as well.
  const int e = m_t - kPerCoin * m_coins - 512;
  return Glints(coin) && e >= -320 && e < -192;
}

void CCoinEffect::Draw(CImage* target) {
  CSurface* surface = SurfaceOf(target);
  if (surface == nullptr) return;
  for (int coin = 0; coin < m_coins; ++coin) DrawCoin(*surface, coin);
}

void CCoinEffect::DrawCoin(CSurface& target, int coin) {
  const int u = m_t - kPerCoin * coin;
  const int e = m_t - kPerCoin * m_coins - 512;
  const bool heads = ((m_results >> coin) & 1) != 0;
  const ScreenPoint place = CoinPlace(coin);
  CImage* strip = Picture(kCoinStrip);
  CImage* shadow = Picture(kCoinShadow);
  const int cells = LayoutNumber(kCoinStrip);
  const int shadowCells = LayoutNumber(kCoinShadow);
  Rect cell, shadowCell;
  if (u > 0 && u < 256) {
    // In the air: it hops and turns.
    const int h = Cos((u & 255) - 128) >> 7;
    const int s = h / 2 + 256;
    if (cells >= 1) {
      // Cells passed in one flight. With 14 cells, heads passes 70 and tails 63; from cell 6 that
      // leads to cell 6 or 13, the same face that the resting branch shows.
      const int turns = heads ? 5 * cells : 4 * cells + cells / 2;
      const int p = (u * turns / 256 + kHeadsCell) % cells;
      if (StripCellRect(shadow, shadowCells, kShadowCells[static_cast<std::size_t>(p % 14)], &shadowCell))
        DrawCentred(&target, shadow, &shadowCell, {place.x + 25 * h / 256, place.y + 25 * h / 256}, 256, kOpaque);
      if (StripCellRect(strip, cells, p, &cell)) DrawCentred(&target, strip, &cell, {place.x, place.y - 50 * h / 256}, s, kOpaque);
    }
  } else if ((u <= 0 && u >= -127) || u >= 256) {
    // A waiting coin fades in at the thrower's place from u -120 to -64, heads up whatever its
    // result. All coins fade out together over the last 64 counts, as e is shared.
    int a = kOpaque;
    if (u < -64) a = 4 * u + 512;
    if (e >= -63) a = -4 * e;
    if (StripCellRect(shadow, shadowCells, 0, &shadowCell)) DrawCentred(&target, shadow, &shadowCell, place, 256, a);
    const int face = u <= 0 || heads ? kHeadsCell : kTailsCell;
    if (cells >= 1 && StripCellRect(strip, cells, std::min(face, cells - 1), &cell))
      DrawCentred(&target, strip, &cell, place, 256, a);
  }
  if (u > 256 && u < 320) DrawCentred(&target, Picture(kCoinFlash), nullptr, place, 2 * u - 256, 4 * (320 - u));
  if (Glints(coin)) DrawGlint(target, coin, place, e);
}

void CCoinEffect::DrawGlint(CSurface& target, int coin, ScreenPoint place, int e) {
  CImage* mask = Picture(kCoinMask);
  CImage* band = Picture(kCoinBand);
  if (e >= -320 && e < -192 && m_hasGlint && mask != nullptr && band != nullptr) {
    const Size w3 = PictureSize(mask);
    const Size w4 = PictureSize(band);
    m_glint.Clear();
    // Sweeps the band from just left of the mask at e -320 to just right of it at e -192. With a
    // mask 80 wide and a band 20 wide, e -256 puts it at 30.
    m_glint.Blt(band, (w4.width + w3.width) * (2 * e + 640) / 256 - w4.width, 0);
    m_glint.AlphaRampRect(mask, 0, 255, 0, 255, nullptr);
    target.Add(&m_glint, place.x - w3.width / 2, place.y - w3.height / 2);
  }
  // Five sparkles over the coin, one after another.
  CImage* sparkle = Picture(kCoinSparkle);
  Rect coinCell;
  if (!StripCellRect(Picture(kCoinStrip), LayoutNumber(kCoinStrip), 0, &coinCell)) return;
  const int cw = coinCell.right - coinCell.left;
  const int ch = coinCell.bottom - coinCell.top;
  for (int j = 0; j < kSparkles; ++j) {
    // Each sparkle starts 2 frames after the one before and lasts 8, so several overlap. The range
    // check also keeps v / 8 inside the table's 8 entries.
    const int v = e + 256 - 16 * j;
    if (v < 0 || v >= 64) continue;
    Rect cell;
    if (!StripCellRect(sparkle, LayoutNumber(kCoinSparkle), kSparkleCells[static_cast<std::size_t>(v / 8)], &cell)) continue;
    // Spreads the sparkles from the coin's left edge to its right; the remainder scatters their
    // heights, in eighths 0, 3, 6, 1, 4 for coin 0 and 2, 5, 0, 3, 6 for coin 1.
    const ScreenPoint at{place.x + j * cw / 4 - cw / 2, place.y + ((3 * j + 2 * coin) % 8) * ch / 8 - ch / 2};
    DrawCentred(&target, sparkle, &cell, at, 256, kOpaque);
  }
}

}  // namespace duel_screen

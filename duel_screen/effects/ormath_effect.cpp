/*
 * Plays a full-screen animation as a function of one count, m_t. Update moves the count on by 4;
 * Draw turns it into a phase and an offset u and hands both to that phase's drawing method.
 * Drawing also has side effects: sounds, unloading and composing the figure happen at exact
 * counts, so each Update needs one Draw after it and the phase starts must stay multiples of 4.
 * Phases 6 to 8 work from the old-screen layer: the blink composes it, the zoom rebuilds it and
 * grows the head in it, and the fold shows what the zoom left.
 */
#include "duel_screen/effects/ormath_effect.h"

#include <algorithm>

#include "display/image.h"
#include "display/table_picture.h"
#include "display/transform/screen_effects.h"
#include "duel_screen/effects/duel_curtain.h"
#include "duel_screen/effects/fusion_effects.h"
#include "engine/cards/card_db.h"
#include "platform/app/random.h"
#include "shell/core/stage.h"
#include "shell/sound/sound_requests.h"

namespace duel_screen {

namespace {

constexpr ScreenPoint kScreenCentre{400, 300};
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kCircleRadius = 200;
constexpr int kSeal = 0;
constexpr int kHead = 2;
constexpr int kChest = 3;
constexpr int kArmLeft = 4;
constexpr int kArmRight = 5;
constexpr int kChestLit = 6;
constexpr int kArmLeftLit = 7;
constexpr int kArmRightLit = 8;
constexpr int kRisen = 9;
constexpr int kWingLeft = 10;
constexpr int kWingRight = 11;
constexpr int kOpaque = 256;
constexpr int kSparksPerPiece = 2;
constexpr int kWipeSound = 24;
constexpr int kFadeSound = 25;
constexpr int kAssembleSound = 26;
constexpr int kZoomSound = 27;
// Frames the task stays after the engine went on: while t - 1060 < 5.
constexpr std::int32_t kLinger = 5;

int Clamp255(int v) { return std::clamp(v, 0, 255); }

// The first of a mirrored pair, or 0 for a single part.
int PairFirst(int part) {
  switch (part) {
    case kArmRight: return kArmLeft;
    case kArmRightLit: return kArmLeftLit;
    case kWingRight: return kWingLeft;
    default: return 0;
  }
}
bool IsPairFirst(int part) { return part == kArmLeft || part == kArmLeftLit || part == kWingLeft; }

}  // namespace

COrmathEffect::COrmathEffect(const DuelEffectContext& context)
    : CDuelEffectTask(context, TASK_GROUP_OVERLAY, 0, "duel/ormath/ormath.txt", true) {
  // Starts one step short of zero, so the first Update brings the count to 0, where the first
  // seal's sound is due.
  m_t = kStart;
  m_centre = kScreenCentre;
  for (int k = 0; k < 5; ++k) m_pieces[k].SetCard(card_number_to_index(kPieceNumbers[k]));
  if (context.curtain != nullptr) context.curtain->Close(CURTAIN_BAND_DARK);
}

// Angles run 512 to the turn and Cos is scaled by 65536. The pieces start at the top and go round
// by the left: piece 0 at (400, 100), piece 1 (angle 102) at about (210, 238).
ScreenPoint COrmathEffect::PiecePlace(int k) {
  const std::int32_t angle = k * 512 / 5;
  return {kScreenCentre.x + (Cos(angle + 128) * kCircleRadius >> 16),
          kScreenCentre.y - (Cos(angle) * kCircleRadius >> 16)};
}

int COrmathEffect::PhaseOf(std::int32_t t) {
  if (t < 0) return 0;
  // The index of the first start later than t equals the number of starts already reached: 315
  // gives 1, 316 gives 2.
  return static_cast<int>(std::upper_bound(kPhaseStart.begin(), kPhaseStart.end(), t) - kPhaseStart.begin());
}

ScreenPoint COrmathEffect::PlaceByNumber(std::int32_t number, bool pairFirst) {
  const int x = number / 1000;
  const int y = number % 1000;
  return {pairFirst ? kScreenCentre.x - x : kScreenCentre.x + x, y};
}

// The second of a pair never uses its own number: with 150300 on part 4, part 4 centres on (250,
// 300) and part 5 on (550, 300).
ScreenPoint COrmathEffect::PartPlace(int part) const {
  const int first = PairFirst(part);
  return PlaceByNumber(m_layout.GetValue(first != 0 ? first : part), IsPairFirst(part));
}

// Seal k begins to show just after 64k and is full at 64k + 16: for k = 1, t = 68 gives 64 and t =
// 80 gives 256, clamped to 255.
int COrmathEffect::SealAlpha(int k, std::int32_t t) { return Clamp255(16 * t - 1024 * k); }

int COrmathEffect::GetSparkMargin() const { return m_layout.GetValue(kSeal) % 1000; }

CImage* COrmathEffect::Layer(int index) {
  return m_context.stage != nullptr ? m_context.stage->GetLayer(index) : nullptr;
}

CImage* COrmathEffect::PieceLarge(int k) {
  CLocalizedImageTable* large = CCardPictures::LargeTable();
  if (large == nullptr) return nullptr;
  CImage* picture = TablePicture(*large, m_pieces[k].GetCard());
  // A card with no large picture falls back to entry 0; if that is null too, DrawPieces skips the
  // piece.
  return picture != nullptr ? picture : TablePicture(*large, 0);
}

void COrmathEffect::Draw(CImage* target) {
  const std::int32_t t = m_t;
  const int phase = PhaseOf(t);
  if (phase == 0) return;
  // Both layers exist from the first draw on.
  CImage* figure = Layer(kStageOldScreenLayer);
  Layer(kStageNewScreenLayer);
  // Phases 6 and 7 copy a figure layer that already holds the closed picture, and phase 8 draws
  // from both layers, so they need no background here.
  if (phase < 6 || phase > 8) DrawClosedPicture(target);
  const int u = t - kPhaseStart[phase - 1];
  switch (phase) {
    case 1: DrawSeals(target); break;
    case 2: DrawWipe(target, u); break;
    case 3: DrawPieces(target, u, false); break;
    case 4:
      if (u == 0) PlaySound(EffectRequest(kFadeSound), 0);
      DrawPieces(target, u, true);
      break;
    case 5: DrawAssembly(target, u); break;
    case 6: DrawBlink(target, u); break;
    case 7: DrawZoom(target, u); break;
    case 8:
      if (target != nullptr) BltBandReveal(target, figure, Layer(kStageNewScreenLayer), 0, 0, (32 - u) * 8);
      break;
    default:
      m_busy = false;
      // u comes in fours, so the task outlives its busy time at 1060 and 1064 and is killed at
      // 1068, where u = 8 first passes kLinger.
      if (u >= kLinger) Kill();
      break;
  }
}

void COrmathEffect::DrawSeals(CImage* target) {
  CImage* seal = Picture(kSeal);
  for (int k = 0; k < 5; ++k) {
    // The count must hit 64k exactly, which it does by moving in fours; a step that jumps over it
    // would lose the sound. Alpha is still 0 here, so the sound leads the picture by one frame.
    if (16 * m_t == 1024 * k) PlaySound(EffectRequest(kFirstSealSound + k), 0);
    const int alpha = SealAlpha(k, m_t);
    if (target == nullptr || seal == nullptr || alpha == 0) continue;
    const ScreenPoint at = PiecePlace(k);
    // The seal moves up into place as it fades in: 48 pixels low at alpha 64, exactly in place at
    // 255.
    DrawCentred(target, seal, nullptr, {at.x, at.y + (256 - alpha) / 4}, 256, alpha);
  }
}

void COrmathEffect::DrawWipe(CImage* target, int u) {
  if (u == 0) PlaySound(EffectRequest(kWipeSound), 0);
  // The cards go down first so that the seal's remaining rows cover them.
  DrawPieces(target, 0, false);
  CImage* seal = Picture(kSeal);
  if (seal == nullptr) return;
  const Size size = PictureSize(seal);
  // The wipe line is half way down at u = 64 and at 248/256 of the height on the last draw, u =
  // 124.
  const int row = 2 * u * size.height / 256;
  const int margin = GetSparkMargin();
  const int spread = CCardPictures::LargeSize().width / 2;
  for (int k = 0; k < 5; ++k) {
    const ScreenPoint at = PiecePlace(k);
    const int top = at.y - size.height / 2;
    if (target != nullptr && row < size.height) {
      const Rect rest{0, row, size.width, size.height};
      target->DrawOpaque(seal, at.x - size.width / 2, top + row, &rest);
    }
    // Sparks leap off the wipe line, away from the seal's edges.
    if (SparksAtRow(row, margin, size.height) && spread > 0) {
      for (int n = 0; n < kSparksPerPiece; ++n) {
        // spread is the width of a card as drawn here, so sparks start within it; the test for
        // spread > 0 also keeps the modulo from dividing by zero.
        const int x = at.x - spread / 2 + static_cast<int>(g_Random.Next() % static_cast<std::uint32_t>(spread));
        m_sparks.Add(new CStripAnimEffect(m_layout, x, top + row));
      }
    }
  }
}

void COrmathEffect::DrawPieces(CImage* target, int u, bool fading) {
  if (target == nullptr) return;
  const CardPictureSize big = CCardPictures::LargeSize();
  const Size size = fading ? Size{big.width / 2 + big.width * u / 256, big.height / 2 + big.height * u / 256}
                           : Size{big.width / 2, big.height / 2};
  if (size.width <= 0 || size.height <= 0) return;
  for (int k = 0; k < 5; ++k) {
    CImage* picture = PieceLarge(k);
    if (picture == nullptr) continue;
    const ScreenPoint at = PiecePlace(k);
    const int x = at.x - size.width / 2, y = at.y - size.height / 2;
    if (fading) {
      // Falls from 255 to 15 at u = 60, the phase's last draw; a phase longer than 64 counts would
      // make it negative.
      target->BltAlpha(picture, x, y, 255 - 4 * u, nullptr, &size);
    } else {
      target->Blt(picture, x, y, nullptr, &size);
    }
  }
}

void COrmathEffect::DrawPart(CImage* target, int part, int alpha, int drop, int scale) {
  CImage* picture = Picture(part);
  const ScreenPoint at = PartPlace(part);
  DrawCentred(target, picture, nullptr, {at.x, at.y + drop}, scale, std::min(alpha, 255));
}

void COrmathEffect::DrawAssembly(CImage* target, int u) {
  if (u == 0) PlaySound(EffectRequest(kAssembleSound), 0);
  // The arms and head trail the breastplate by 8 counts. Each part starts 63 pixels low and rises
  // as its alpha grows.
  const int a = Clamp255(4 * u - 32);
  const int b = Clamp255(4 * u);
  DrawPart(target, kArmLeft, a, (255 - a) / 4);
  DrawPart(target, kArmRight, a, (255 - a) / 4);
  DrawPart(target, kChest, b, (255 - b) / 4);
  // The head pulses as it grows.
  const int scale = (u / 8) % 2 == 0 ? 2 * (u - 16) + 112 : 2 * u + 112;
  // The scale swaps between 2u + 80 and 2u + 112 every 8 counts: 128 at u = 8, 112 at u = 16, 160
  // at u = 24.
  DrawPart(target, kHead, a, (255 - a) / 4, scale);
}

void COrmathEffect::DrawBlink(CImage* target, int u) {
  CImage* figure = Layer(kStageOldScreenLayer);
  if (u == 0) {
    if (figure != nullptr) {
      if (CImage* closed = Layer(kStageNewScreenLayer)) figure->Blt(closed, 0, 0);
      for (int part : {kArmLeft, kArmRight, kChest}) DrawPart(figure, part, kOpaque);
    }
    // These parts are now in the layer and are not drawn again, so their pictures can go;
    // unloading before the loop above would leave the figure without them.
    for (int part : {kChest, kArmLeft, kArmRight}) m_layout.Unload(part);
  }
  if (target == nullptr) return;
  if (figure != nullptr) target->Blt(figure, 0, 0);
  if ((u / 8) % 2 == 1) {
    for (int part : {kArmLeftLit, kArmRightLit, kChestLit}) DrawPart(target, part, kOpaque);
  }
  // Drawn last on each frame and kept out of the layer, so the lit parts never cover it.
  DrawPart(target, kHead, kOpaque);
}

void COrmathEffect::DrawZoom(CImage* target, int u) {
  CImage* figure = Layer(kStageOldScreenLayer);
  if (u == 0) {
    PlaySound(EffectRequest(kZoomSound), 0);
    for (int part : {kChestLit, kArmLeftLit, kArmRightLit}) m_layout.Unload(part);
    if (figure != nullptr) {
      if (CImage* closed = Layer(kStageNewScreenLayer)) figure->Blt(closed, 0, 0);
      // Back to front: the wings lie behind the body, and the head on top.
      for (int part : {kWingLeft, kWingRight, kRisen, kHead}) DrawPart(figure, part, kOpaque);
    }
  }
  if (figure == nullptr) return;
  // The head grows by an eighth of its size a frame, centred on its place
  // across, its top rising from where it stands to the screen's top.
  if (CImage* head = Picture(kHead)) {
    const Size whole = PictureSize(head);
    // 256 is full size. u moves in fours, so each frame adds 128: full size at u = 0, one and a
    // half times at u = 4, 24.5 times at u = 188.
    const int s = (u + 8) * 32;
    const Size size{whole.width * s / 256, whole.height * s / 256};
    const ScreenPoint at = PartPlace(kHead);
    const int top = std::max(0, at.y - whole.height / 2 - 30 * (s - 256) / 256);
    const Rect screen{0, 0, kScreenWidth, kScreenHeight};
    // Drawn into the layer itself, each larger head over the last, so the final one is still there
    // for phase 8 to fold. The head's picture must therefore stay loaded through this phase.
    figure->DrawOpaque(head, at.x - size.width / 2, top, nullptr, &size, &screen);
  }
  if (target != nullptr) target->Blt(figure, 0, 0);
}

}  // namespace duel_screen

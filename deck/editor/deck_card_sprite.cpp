/*
 * Moves and draws one card of the deck screens. A motion starts with a target and a progress of 0;
 * Update then dispatches on the motion and carries the progress to 256, where the sprite rests and
 * takes its place from its target. Overshoot and spiral end by falling back to the glide motion at
 * rest. Draw turns the resulting position, face value, scale and rotation into a picture, and also
 * takes the grab offset of a dragged card. The globals below are shared by the sprites and the
 * code that drives them.
 */
#include "deck/editor/deck_card_sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "blit/polygon/cos_table.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "display/transform/rotate_scale_blit.h"
#include "platform/app/random.h"
#include "platform/files/image_table.h"
#include "shell/input/game_mouse.h"

CDeckCardSprite* g_HoveredSprite = nullptr;
CDeckCardSprite* g_HeldSprite = nullptr;
bool g_DeckSpritesBusy = false;
bool g_DeckDragArmed = false;
bool g_DeckHoverHighlight = false;
int g_TrunkSlide = 0;
DeckHeldFrame g_DeckHeldFrame;

namespace {

// Glides take 8 frames, spirals 32.
constexpr int kGlideStep = 32;
constexpr int kSpiralStep = 8;
// Trunk slots show their pictures at 70 per cent.
constexpr int kTrunkScaleNum = 7;
constexpr int kTrunkScaleDen = 10;
constexpr int kDimAlpha = 110;
constexpr int kHighlightAlpha = 80;
// The frame images: the still frame, and the first of the pulsing deck and
// trunk frames (2 + frame set + 4).
constexpr int kStillFrame = 4;
constexpr int kDeckFrameSet = 0;
constexpr int kTrunkFrameSet = 8;
constexpr int kPulseStep = 25;
// The frame's transparent colour is its pixel here.
constexpr int kFrameKeyX = 20;
constexpr int kFrameKeyY = 20;
// The rotate-and-scale blit turns about the scaled picture's centre.
constexpr int kPivotCentre = 4;

// 0 at progress 0, 1 (16.16) at 256: fast first, settling softly.
std::int32_t GlideFactor(int progress) { return CosOfAngle(progress / 2 - 128); }
// The product is formed in 64 bits before it is shifted back from 16.16. From 100 to 300 at
// progress 32 the factor is about 0.195, which gives about 139.
int Ease(int from, int to, int progress) {
  return from + static_cast<int>((static_cast<std::int64_t>(to - from) * GlideFactor(progress)) >> 16);
}

// A marked sprite counts as well, so marked cards are raised and dragged together with the hovered
// one.
bool IsPointerOver(const CDeckCardSprite* sprite) { return sprite == g_HoveredSprite || sprite->GetMark() != 0; }

}  // namespace

CDeckCardSprite::CDeckCardSprite(int card, int row) : CTask(TASK_GROUP_SCREEN), m_pictures(card), m_row(row), m_card(card) {}

CDeckCardSprite::~CDeckCardSprite() {
  // The globals are plain pointers without ownership, so a sprite that goes away must not stay in
  // them.
  if (g_HoveredSprite == this) g_HoveredSprite = nullptr;
  if (g_HeldSprite == this) g_HeldSprite = nullptr;
}

void CDeckCardSprite::SetCard(int card) {
  m_card = card;
  m_pictures.SetCard(card);
}

CSurface* CDeckCardSprite::Picture() {
  // The pictures change over around 128, where Draw makes a flipping card 0 pixels wide, so the
  // change is not seen.
  return m_faceValue >= 128 ? m_pictures.GetSmall(0) : CardBack();
}

CSurface* CDeckCardSprite::CardBack() {
  CLocalizedImageTable* table = duel_screen::CCardPictures::SmallTable();
  return table != nullptr ? dynamic_cast<CSurface*>(TablePicture(*table, 0)) : nullptr;
}

duel_screen::CardPictureSize CDeckCardSprite::PictureSize() {
  duel_screen::CardPictureSize size;
  if (CSurface* picture = Picture()) picture->GetSize(&size.width, &size.height);
  // The shared small size stands in for a missing picture, so that hit tests do not work on an
  // empty rectangle.
  if (size.width <= 0 || size.height <= 0) size = duel_screen::CCardPictures::SmallSize();
  return size;
}

// Starting from the present position lets a new glide take over from a running one without a jump.
// The face target is left alone, so one set beforehand flips during the same glide.
void CDeckCardSprite::GlideTo(int x, int y) {
  m_targetX = x;
  m_targetY = y;
  m_startX = m_x;
  m_startY = m_y;
  m_motion = kGlide;
  m_moving = true;
  m_progress = 0;
}

void CDeckCardSprite::PlaceAt(int x, int y) {
  // The target has to move too: Update copies it back at rest and would undo a position set alone.
  m_x = m_startX = m_targetX = x;
  m_y = m_startY = m_targetY = y;
  m_progress = kRest;
  m_motion = kGlide;
  m_moving = true;
}

void CDeckCardSprite::Update() {
  // The resting place is rebuilt from the target, so the trunk slide does not pile up: target 716
  // and slide -40 give 676 on each update. A face target changed at rest is taken over without a
  // flip.
  if (m_progress == kRest) {
    m_x = m_targetX;
    m_y = m_targetY;
    m_justMoved = false;
    m_face = m_faceTarget;
    if (IsTrunkSlot()) m_x += g_TrunkSlide;
  } else if (m_motion == kGlide) {
    StepGlide();
  } else if (m_motion == kOvershoot) {
    StepOvershoot();
  } else if (m_motion == kSpiral) {
    StepSpiral();
  }
  // Motion kHalfFlipReached waits, edge-on, for whoever asked for it.

  if (IsPointerOver(this) && g_DeckDragArmed) {
    // The check keeps the key from growing on each update: 7 becomes 3007 and stays there.
    if (GetSortKey() < kFlyAwayKey) SetSortKey(GetSortKey() + kFlyAwayKey);
  } else if (IsPointerOver(this) && !IsTrunkSlot() && g_HeldSprite != nullptr) {
    // This stays below the dragged cards and the fly-aways, whose keys start at 3000.
    SetSortKey(1999);
  }
  // A sprite waiting at its half flip still has progress 128, so it counts as busy too.
  if (IsBusy()) g_DeckSpritesBusy = true;
}

void CDeckCardSprite::StepGlide() {
  m_progress = std::min(m_progress + kGlideStep, kRest);
  // A sprite already on its target has nothing to glide, so it rests after one update unless a
  // flip is running.
  bool glideOver = m_x == m_targetX && m_y == m_targetY;
  if (!glideOver) {
    m_x = Ease(m_startX, m_targetX, m_progress);
    m_y = Ease(m_startY, m_targetY, m_progress);
    if (m_progress == kRest) {
      m_x = m_startX = m_targetX;
      m_y = m_startY = m_targetY;
      glideOver = true;
    }
  }
  bool flipOver = true;
  if (((m_face ^ m_faceTarget) & kFaceUp) != 0) {
    flipOver = false;
    // The value runs down from 256 when the card turns face down and up from 0 when it turns face
    // up; either way it is 128 on the fourth frame.
    m_faceValue = (m_face & kFaceUp) != 0 ? kRest - m_progress : m_progress;
    // The card is edge-on here, so the pending card replaces it unseen. The equality is met
    // because the progress starts at 0 and grows in steps of 32.
    if (m_progress == 128 && m_pendingCard != 0 && m_pendingCard != m_card) SetCard(m_pendingCard);
    if (m_progress == kRest) {
      m_face = static_cast<std::uint16_t>((m_face & ~kFaceUp) | (m_faceTarget & kFaceUp));
      flipOver = true;
    }
    // Leaving the glide motion freezes the progress until a caller sets a motion again. The signal
    // goes back to -1, which the face value does not take, so the resumed flip runs through.
    if (m_faceValue == m_flipSignal) {
      m_motion = kHalfFlipReached;
      m_flipSignal = -1;
    }
  }
  if (glideOver && flipOver) m_progress = kRest;
}

// Each swing is aimed from the present place at 12/10 of the remaining distance. From 400 to 100
// the swings end at 40, 112 and 98; the last is within 4 pixels and StepOvershoot puts it on 100.
void CDeckCardSprite::AimOvershoot() {
  m_progress = 0;
  m_startX = m_x;
  m_startY = m_y;
  m_overshootX = m_x + (m_targetX - m_x) * 12 / 10;
  m_overshootY = m_y + (m_targetY - m_y) * 12 / 10;
}

// The target must be set before this call, which takes no coordinates of its own.
void CDeckCardSprite::StartOvershoot() {
  m_motion = kOvershoot;
  m_moving = true;
  m_startX = m_x;
  m_startY = m_y;
  AimOvershoot();
}

void CDeckCardSprite::StepOvershoot() {
  m_progress = std::min(m_progress + kGlideStep, kRest);
  m_x = Ease(m_startX, m_overshootX, m_progress);
  m_y = Ease(m_startY, m_overshootY, m_progress);
  if (m_progress < kRest) return;
  // Both axes must be close. Otherwise the next swing starts here with progress 0, so the sprite
  // stays busy between swings.
  if (std::abs(m_targetX - m_x) <= 4 && std::abs(m_targetY - m_y) <= 4) {
    m_x = m_startX = m_targetX;
    m_y = m_startY = m_targetY;
    m_motion = kGlide;
  } else {
    AimOvershoot();
  }
}

void CDeckCardSprite::Spiral(int x, int y, std::int32_t scaleTarget) {
  m_targetX = x;
  m_targetY = y;
  m_motion = kSpiral;
  m_moving = true;
  m_startX = m_x;
  m_startY = m_y;
  const bool odd = (g_Random.Next() & 1) != 0;
  m_spin = (odd ? 1 : -1) * static_cast<int>(g_Random.Next() & 127);
  m_scaleStart = m_scale;
  m_scaleTarget = scaleTarget;
  const double dx = m_targetX - m_x;
  const double dy = m_targetY - m_y;
  // The path is kept as a distance and a direction around the target; the distance borrows the
  // overshoot field, which a spiral does not otherwise need.
  m_overshootY = static_cast<int>(std::sqrt(dx * dx + dy * dy));
  m_spiralAngle = std::atan2(dy, dx);
  m_progress = 0;
}

void CDeckCardSprite::StepSpiral() {
  m_progress = std::min(m_progress + kSpiralStep, kRest);
  if (m_progress == kRest) {
    m_x = m_startX = m_targetX;
    m_y = m_startY = m_targetY;
    m_rotation = m_spin;
    m_motion = kGlide;
    return;
  }
  const int half = m_progress / 2;
  std::int32_t& radius = m_overshootY;
  // The radius left from the last frame is multiplied again, so the shrinking compounds and the
  // card closes in quickly.
  radius = static_cast<std::int32_t>((static_cast<std::int64_t>(radius) * CosOfAngle(half)) >> 16);
  // A full turn is 512 units, hence 256 / pi per radian. Twice the progress adds one turn around
  // the target over the whole motion, and the cosine of angle - 128 serves as the sine.
  const int angle = 2 * m_progress + static_cast<int>(m_spiralAngle * 256.0 / std::numbers::pi);
  m_x = m_targetX - static_cast<int>((static_cast<std::int64_t>(radius) * CosOfAngle(angle)) >> 16);
  m_y = m_targetY - static_cast<int>((static_cast<std::int64_t>(radius) * CosOfAngle(angle - 128)) >> 16);
  const std::int64_t turn = 0x10000 - CosOfAngle(half - 128);
  m_rotation = static_cast<int>((turn * m_spin) >> 16);
  m_scale = m_scaleStart + static_cast<std::int32_t>((static_cast<std::int64_t>((m_scaleTarget - m_scaleStart) >> 8) *
                                                      CosOfAngle(half - 128)) >>
                                                     8);
}

bool CDeckCardSprite::HitTest(int x, int y) {
  if (IsBusy()) return false;
  const duel_screen::CardPictureSize size = PictureSize();
  // The corner comes from the full picture size for trunk slots too, as in Draw; only the extent
  // is reduced. A picture 50 wide at x 716 is hit from 691 to 725.
  const int left = m_x - size.width / 2;
  const int top = m_y - size.height / 2;
  if (IsTrunkSlot()) {
    return x >= left && x < left + size.width * kTrunkScaleNum / kTrunkScaleDen && y >= top &&
           y < top + size.height * kTrunkScaleNum / kTrunkScaleDen;
  }
  return x >= left && x < m_x + size.width / 2 && y >= top && y < m_y + size.height / 2;
}

void CDeckCardSprite::Draw(CImage* target) {
  auto* surface = dynamic_cast<CSurface*>(target);
  CSurface* picture = Picture();
  if (surface == nullptr || picture == nullptr) return;
  int w = 0, h = 0;
  picture->GetSize(&w, &h);
  int x = m_x;
  int y = m_y;
  const bool atRest = m_progress == kRest;
  const bool hovered = this == g_HoveredSprite;

  // The press stores the distance from pointer to centre, so the card does not jump under the
  // pointer. Only the drawn place follows the pointer; m_x and m_y keep the slot.
  if (atRest && IsPointerOver(this) && g_DeckDragArmed && g_Mouse != nullptr) {
    int px = 0, py = 0;
    g_Mouse->GetPosition(&px, &py);
    if (g_Mouse->LeftPressed()) SetGrab(m_x - px, m_y - py);
    if (g_Mouse->LeftReleased()) SetGrab(0, 0);
    x = px + m_grabDx;
    y = py + m_grabDy;
  }

  if (IsTrunkSlot()) {
    const Size size{w * kTrunkScaleNum / kTrunkScaleDen, h * kTrunkScaleNum / kTrunkScaleDen};
    const int left = x - w / 2;
    const int top = y - h / 2;
    // A slot that is out of copies or shows the last one is dimmed and does not light up when
    // hovered.
    if (m_copies == 0 || m_lastCopy) {
      surface->Blend(picture, left, top, kDimAlpha, nullptr, &size);
    } else {
      surface->Blt(picture, left, top, nullptr, &size);
      if (atRest && hovered && g_DeckHoverHighlight) surface->AddAlpha(picture, left, top, kHighlightAlpha, nullptr, &size);
    }
    if (atRest && this == g_HeldSprite) DrawHeldFrame(*surface, x, y, kTrunkFrameSet);
    return;
  }

  // This comes before the resting case because a finished spiral keeps its turn and scale. The
  // corner is that of the scaled picture, which leaves its centre on (x, y).
  if (m_rotation != 0 || m_scale != kUnitScale) {
    const int left = x - static_cast<int>((static_cast<std::int64_t>(m_scale) * w / 2) >> 16);
    const int top = y - static_cast<int>((static_cast<std::int64_t>(m_scale) * h / 2) >> 16);
    BltRotateScale(*surface, picture, left, top, m_rotation, m_scale, kPivotCentre);
    return;
  }
  if (!atRest) {
    // The width is full at face values 0 and 256 and shrinks to 0 at 128: a picture 50 wide at
    // value 64 is drawn 25 wide, centred on x.
    const int dw = std::abs(m_faceValue - 128) * w / 128;
    const Size size{dw, h};
    surface->Blt(picture, (w - dw) / 2 + x - w / 2, y - h / 2, nullptr, &size);
    return;
  }
  surface->Blt(picture, x - w / 2, y - h / 2);
  if (m_mark != 0) {
    surface->AddAlpha(picture, x - w / 2, y - h / 2, kHighlightAlpha);
    DrawHeldFrame(*surface, x, y, -1);
    return;
  }
  if (hovered && g_DeckHoverHighlight) surface->AddAlpha(picture, x - w / 2, y - h / 2, kHighlightAlpha);
  if (this == g_HeldSprite) DrawHeldFrame(*surface, x, y, kDeckFrameSet);
}

int CDeckCardSprite::HeldFrameImage(int frameSet) {
  if (frameSet < 0 || g_DeckHeldFrame.images == nullptr || this != g_HeldSprite) return kStillFrame;
  // The pulse must be lent together with the images, since only the images are checked for null.
  // The still frame returned above leaves it unchanged.
  int& phase = *g_DeckHeldFrame.pulse;
  phase += kPulseStep;
  const int p = phase % 256;
  // The cosine swells from 0 to 1 and back in about ten draws. Phase 25 gives step 1, image 7 of
  // the deck set; the peak gives 4 and is held to 3, image 9.
  const int i = std::min(3, static_cast<int>((4 * static_cast<std::int64_t>(CosOfAngle(p - 128))) >> 16));
  return 2 + frameSet + 4 + std::max(0, i);
}

void CDeckCardSprite::DrawHeldFrame(CSurface& target, int x, int y, int frameSet) {
  if (g_DeckHeldFrame.images == nullptr) return;
  const int image = HeldFrameImage(frameSet);
  CImage* frame = TablePicture(*g_DeckHeldFrame.images, image);
  if (frame == nullptr) return;
  frame->SetColorKeyAt(kFrameKeyX, kFrameKeyY);
  const duel_screen::CardPictureSize size = duel_screen::CCardPictures::SmallSize();
  // The frame stands 3 pixels outside the common small size, whatever size this card's own picture
  // has.
  target.BltKeyed(frame, x - size.width / 2 - 3, y - size.height / 2 - 3);
}

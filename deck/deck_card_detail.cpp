/*
 * Paints the card column and animates the change from one large card picture to the next. SetCard
 * only records the request; Update, run before drawing, sees that the shown card differs and picks
 * where the turn starts; DrawBackground then moves the turn on by one step and paints.
 * m_flipCounter carries the angle from 0 to 256, and kComposed once the still image is ready in
 * m_window, after which drawing is a single copy until Update sets a new angle.
 */
#include "deck/deck_card_detail.h"

#include <algorithm>

#include "blit/polygon/cos_table.h"
#include "deck/editor/deck_editor.h"
#include "display/image.h"
#include "display/table_picture.h"
#include "shell/core/stage.h"
#include "shell/input/game_mouse.h"

namespace {

constexpr const char* kConstructionLayout = "deck_c/kaban_detail.txt";
constexpr const char* kSwapLayout = "deck_c/kaban_swap.txt";
constexpr const char* kBarLayout = "deck_c/detail_bar.txt";

// The text area inside the frame.
constexpr int kTextLeft = 17;
constexpr int kTextTop = 390;
constexpr int kTextRight = 180;
constexpr int kTextBottom = 538;

// Dark ink on the frame's parchment (0x00BBGGRR): the name deep blue, the
// monster type dark red, the text and the ATK/DEF line near black.
constexpr ColorRef kNameColor = 0x7E3510;
constexpr ColorRef kTypeColor = 0x00007E;
constexpr ColorRef kTextColor = 0x101010;
constexpr ColorRef kStatsColor = 0x101010;

// The turn: 16 a frame, the picture edge-on at 128.
constexpr int kFlipStep = 16;
constexpr int kFlipHalf = 128;
constexpr int kFlipFull = 256;
// One step short of kFlipFull: 240 + 16 = 256, so the first card comes to rest in a single frame
// instead of turning.
constexpr int kFirstCardCounter = 240;
// The picture fades to this alpha when edge-on.
constexpr int kEdgeAlpha = 48;
constexpr int kAlphaSpan = 207;

}  // namespace

CDetailBar::CDetailBar() {
  Setup(kBarLayout, kTrackLength, kPageStep);
  SetPosition(kX, kY);
}

CDeckCardDetail::CDeckCardDetail() {
  BuildCosTable();
  SetLayout(kSwap);
  m_window.Create(kWidth, kHeight, false);
  // The composed image must outlive the frame that drew it, since DrawBackground copies it again
  // while nothing turns.
  m_window.SetKeepContents(true);
  SetTextArea(kTextLeft, kTextTop, kTextRight, kTextBottom);
  SetScrollBar(&m_bar);
}

CDeckCardDetail::~CDeckCardDetail() { m_images.UnloadByLevel(kAllLevels); }

void CDeckCardDetail::SetLayout(int layout) {
  m_layout = layout;
  // Both layouts number their pictures 0 and 1, so the old ones go before the new ones load.
  m_images.UnloadByLevel(kAllLevels);
  m_images.LoadFromDataFolder(layout == kSwap ? kSwapLayout : kConstructionLayout);
  SetColors(kNameColor, kTypeColor, kTextColor, kStatsColor);
  g_FrameCounter = 0;
}

void CDeckCardDetail::SetCard(int cardIndex) {
  m_requested = cardIndex;
  m_bar.SetScrollPos(0);
}

void CDeckCardDetail::Update() {
  // 1-2. The bar, and the wheel by a page over the column or while a card is
  // held.
  m_bar.UpdateScrollBar();
  if (m_bar.IsBarEnabled() && g_Mouse != nullptr) {
    int x = 0, y = 0;
    g_Mouse->GetPosition(&x, &y);
    const std::int32_t wheel = g_Mouse->GetWheelDelta();
    if (wheel != 0 && (x < kWheelRight || g_HeldSprite != nullptr)) {
      const std::int32_t position = m_bar.GetScrollPos() + (wheel > 0 ? -CDetailBar::kPageStep : CDetailBar::kPageStep);
      m_bar.SetScrollPos(std::clamp(position, m_bar.GetMinimum(), m_bar.GetMaximum()));
    }
  }
  // 3. A new card starts the turn.
  if (m_shown == m_requested) return;
  m_pictureCard = m_shown;
  switch (m_flipState) {
    case kNone:
      m_flipState = kTurningIn;
      m_flipCounter = kFirstCardCounter;
      break;
    case kAtRest:
      m_flipState = kTurningOut;
      m_flipCounter = kFlipFull;
      break;
    // A picture turned out, or a turn cut short, starts from 0 and turns in. Changes made at rest
    // therefore alternate: out from 256 to 0, then in from 0 to 256.
    default:
      m_flipState = kTurningIn;
      m_flipCounter = 0;
      break;
  }
}

void CDeckCardDetail::SwitchPicture() {
  // StepFlip calls this on each frame past the middle; without the early return the second call
  // would unload the picture just brought in.
  if (m_pictureCard == m_requested) return;
  CLocalizedImageTable* pictures = duel_screen::CCardPictures::LargeTable();
  if (m_pictureCard > 0 && pictures != nullptr) pictures->Unload(m_pictureCard);
  m_pictureCard = m_requested;
}

void CDeckCardDetail::StepFlip() {
  if (m_flipState == kTurningIn) {
    m_flipCounter = std::min(m_flipCounter + kFlipStep, kFlipFull);
    if (m_flipCounter > kFlipHalf) SwitchPicture();
    if (m_flipCounter == kFlipFull) m_flipState = kAtRest;
  } else if (m_flipState == kTurningOut) {
    m_flipCounter = std::max(m_flipCounter - kFlipStep, 0);
    if (m_flipCounter < kFlipHalf) SwitchPicture();
    if (m_flipCounter == 0) m_flipState = kTurnedOut;
  }
}

void CDeckCardDetail::DrawBackground(CImage* target) {
  StepFlip();
  if (target == nullptr) return;
  CLocalizedImageTable* pictures = duel_screen::CCardPictures::LargeTable();
  CImage* picture = pictures != nullptr && m_pictureCard >= 0 ? TablePicture(*pictures, m_pictureCard) : nullptr;
  int w = 0, h = 0;
  if (picture != nullptr) picture->GetSize(&w, &h);
  CImage* frame = TablePicture(m_images, kFrame);

  if (m_flipCounter == kComposed) {
    target->Blt(&m_window, 0, 0);
    return;
  }
  if (m_flipCounter == 0 || m_flipCounter == kFlipFull) {
    if (frame != nullptr) m_window.Blt(frame, 0, 0);
    if (picture != nullptr) m_window.Blt(picture, kPictureX, kPictureY);
    target->Blt(&m_window, 0, 0);
    m_flipCounter = kComposed;
    return;
  }
  // Turning: the picture narrows to its middle line and fades.
  if (frame != nullptr) target->Blt(frame, 0, 0);
  // Both halves give an angle from -128 to 0: counters 16 and 240 each give -16, so the width is
  // the same on either side of the edge-on middle. The cosine is fixed point, 65536 being one.
  const int m = m_flipCounter >= kFlipHalf ? CosOfAngle(m_flipCounter - kFlipFull) : CosOfAngle(-m_flipCounter);
  const int narrowed = static_cast<int>((static_cast<std::int64_t>(m) * w) >> 16);
  if (picture == nullptr || narrowed <= 0) return;
  // Edge-on, m = 0 gives 48; flat, m = 65536 gives 207 + 48 = 255.
  const int alpha = (((kAlphaSpan * static_cast<std::int64_t>(m)) >> 16) + kEdgeAlpha) & 0xFF;
  const Size size{narrowed, h};
  // Keeps the middle line in place: with w = 200 and narrowed = 100, x is 100 - 50 + 7 = 57.
  target->BltAlpha(picture, w / 2 - narrowed / 2 + kPictureX, kPictureY, static_cast<int>(alpha), nullptr, &size);
}

void CDeckCardDetail::DrawStatsPlate(CImage* target, int y) {
  if (CImage* plate = TablePicture(m_images, kStatsPlate); plate != nullptr && target != nullptr) {
    target->Blt(plate, kPlateX, y);
  }
}

/*
 * Animates two screen markers: a strip of frames and an outline made of creeping dashes. The strip
 * sprite needs its image table before Setup, which measures the frames there. Its Update steps the
 * frame while its Draw advances the blink, so the fade keeps the pace of drawing. The line panel
 * counts in Update, and its Draw turns that count into an offset into two dash strips.
 */
#include "deck/marker_sprites.h"

#include <algorithm>
#include <cstdlib>

#include "blit/polygon/cos_table.h"
#include "display/image.h"
#include "display/table_picture.h"

namespace {

constexpr const char* kLineLayout = "deck_c/line.txt";
constexpr int kHorizontalStrip = 0;
constexpr int kVerticalStrip = 1;

}  // namespace

// --- CStripSprite ----------------------------------------------------------

CStripSprite::CStripSprite() : CTask(TASK_GROUP_SCREEN) { BuildCosTable(); }

CImage* CStripSprite::Picture() const { return m_table != nullptr ? TablePicture(*m_table, m_image) : nullptr; }

void CStripSprite::Setup(int image, int frameCount, int frameDelay, int blinkStep, int mode, int firstFrame) {
  m_image = image;
  // A strip of no frames is a strip of one.
  m_frameCount = std::max(frameCount, 1);
  m_frameDelay = frameDelay;
  m_countdown = frameDelay;
  m_blinkStep = blinkStep;
  m_mode = mode;
  m_frame = firstFrame;
  // Cleared first, so a missing picture leaves height 0, which Draw takes as nothing to show, and
  // not the size of an earlier image.
  m_frameWidth = m_frameHeight = 0;
  if (CImage* picture = Picture()) {
    int w = 0, h = 0;
    picture->GetSize(&w, &h);
    m_frameWidth = w;
    m_frameHeight = h / m_frameCount;
  }
}

void CStripSprite::Update() {
  if (m_state != kStateRunning) return;
  if (m_countdown > 0) {
    // The countdown falls by two and stops at 0, and the frame changes on the update after that. A
    // delay of 5 goes 5, 3, 1, 0 and steps on the fourth update; a delay of 0 steps on each.
    m_countdown = m_countdown == 1 ? 0 : m_countdown - 2;
    return;
  }
  m_countdown = m_frameDelay;
  if (m_mode == kModeLoop && ++m_frame >= m_frameCount) m_frame = 0;
}

int CStripSprite::BlinkAlpha(int phase) {
  BuildCosTable();
  phase &= 255;
  // The circle has 512 steps, so -128 is a quarter turn back, where the cosine is 0. Phase 32
  // gives angle -64, halfway up the fade.
  if (phase <= 63) return CosOfAngle(2 * phase - 128) >> 8;
  if (phase < 192) return 255;
  return CosOfAngle(2 * phase - 384) >> 8;
}

void CStripSprite::Draw(CImage* target) {
  CImage* picture = Picture();
  if (target != nullptr && picture != nullptr && m_frameHeight > 0) {
    const Rect source{0, m_frame * m_frameHeight, m_frameWidth, (m_frame + 1) * m_frameHeight};
    if (picture->HasAlpha() || m_blinkStep != 0) {
      target->Draw(picture, m_x, m_y, BlinkAlpha(m_blinkPhase), &source);
    } else if (m_keyed) {
      target->BltKeyed(picture, m_x, m_y, &source);
    } else {
      target->Blt(picture, m_x, m_y, &source);
    }
  }
  m_blinkPhase = (m_blinkPhase + m_blinkStep) & 255;
}

// --- CLinePanel --------------------------------------------------------------

CLinePanel::CLinePanel() : CTask(TASK_GROUP_SCREEN) {
  m_images.LoadFromDataFolder(kLineLayout);
  SetAlive(false);
}

void CLinePanel::SetLine(int x1, int y1, int x2, int y2, int sortKey) {
  m_rect = Rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  SetSortKey(sortKey);
  m_mode = m_rect.left == m_rect.right || m_rect.top == m_rect.bottom ? kModeSegment : kModeFrame;
  SetAlive(true);
}

void CLinePanel::Update() {
  ++m_counter;
}

void CLinePanel::Draw(CImage* target) {
  if (m_mode == kModeFrame) {
    DrawFrame(target, m_rect);
  } else {
    DrawSegment(target, m_rect.left, m_rect.top, m_rect.right, m_rect.bottom, 9999);
  }
}

void CLinePanel::DrawFrame(CImage* target, const Rect& r) {
  DrawSegment(target, r.left, r.top, r.right, r.top, 9999);
  DrawSegment(target, r.right, r.top, r.right, r.bottom, 9999);
  DrawSegment(target, r.left, r.bottom, r.right, r.bottom, 9999);
  DrawSegment(target, r.left, r.top, r.left, r.bottom, 9999);
}

void CLinePanel::DrawSegment(CImage* target, int x1, int y1, int x2, int y2, int /*length*/) {
  if (target == nullptr) return;
  // The offset runs from 7 down to 0 and starts over: counter 0 gives 7, counter 8 gives 6,
  // counter 64 gives 7 again. A falling offset moves the dashes right or down. The second
  // remainder keeps a negative counter in range.
  const int o = (kDashPeriod - 1) - ((m_counter / kFramesPerStep) % kDashPeriod + kDashPeriod) % kDashPeriod;
  CImage* horizontal = TablePicture(m_images, kHorizontalStrip);
  if (horizontal == nullptr) return;
  int hw = 0, thickness = 0;
  horizontal->GetSize(&hw, &thickness);
  // An edge longer than its strip draws the part the strip has.
  if (y1 == y2) {
    const Rect source{o, 0, std::min(std::abs(x2 - x1) + o, hw), thickness};
    if (source.right > source.left) target->Blt(horizontal, x1, y1, &source);
    return;
  }
  CImage* vertical = TablePicture(m_images, kVerticalStrip);
  if (vertical == nullptr) return;
  int vw = 0, vh = 0;
  vertical->GetSize(&vw, &vh);
  // The width is the horizontal strip's thickness, so both directions draw equally thick lines.
  const Rect source{0, o, thickness, std::min(std::abs(y2 - y1) + o, vh)};
  if (source.bottom > source.top) target->Blt(vertical, x1, y1, &source);
}

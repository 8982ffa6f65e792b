// The deck editor's two marker tasks.
//
// CStripSprite plays a vertical strip of frames in a loop while it blinks:
// the "new" mark on the trunk slots of cards the player has not looked at.
// CLinePanel is the dashed frame of the rubber-band selection, its dashes
// creeping one pixel every 8 frames.
#pragma once

#include <cstdint>

#include "blit/core/geometry.h"
#include "platform/files/image_table.h"
#include "shell/core/task.h"

class CImage;

class CStripSprite : public CTask {
 public:
  static constexpr int kStateRunning = 1;
  static constexpr int kModeLoop = 0;

  // Running, looping, frame 0, no blink, drawn keyed, slot -1; Setup follows.
  CStripSprite();

  // The table the frames come from (not owned).
  void SetImageTable(CImageTableBase* table) { m_table = table; }
  // Frames come from the image's strip of `frameCount` frames, one after the
  // other, a new one when the countdown (reloaded from the delay) runs out.
  void Setup(int image, int frameCount, int frameDelay, int blinkStep, int mode, int firstFrame);

  void Update() override;
  void Draw(CImage* target) override;

  // The blink's alpha at a phase (0 .. 255): fading in up to 63, full from 64
  // to 191, fading out from 192.
  static int BlinkAlpha(int phase);

  void SetPosition(int x, int y) {
    m_x = x;
    m_y = y;
  }
  int GetFrame() const { return m_frame; }
  void SetFrame(int frame) { m_frame = frame; }
  int GetCountdown() const { return m_countdown; }
  void SetCountdown(int countdown) { m_countdown = countdown; }
  int GetBlinkPhase() const { return m_blinkPhase; }
  void SetBlinkPhase(int phase) { m_blinkPhase = phase & 255; }
  int GetFrameCount() const { return m_frameCount; }
  int GetFrameHeight() const { return m_frameHeight; }
  int GetSlotIndex() const { return m_slotIndex; }
  void SetSlotIndex(int slot) { m_slotIndex = slot; }

 private:
  CImage* Picture() const;

  CImageTableBase* m_table = nullptr;
  int m_image = 0;
  int m_frameCount = 1;
  int m_frame = 0;
  int m_frameDelay = 0;
  int m_countdown = 0;
  int m_blinkStep = 0;
  int m_blinkPhase = 0;
  int m_mode = kModeLoop;
  int m_state = kStateRunning;
  int m_frameWidth = 0;
  int m_frameHeight = 0;
  int m_x = 0;
  int m_y = 0;
  bool m_keyed = true;
  int m_slotIndex = -1;
};

class CLinePanel : public CTask {
 public:
  static constexpr int kModeSegment = 0;
  static constexpr int kModeFrame = 1;
  // How far the dashes creep before they repeat, and the frames per pixel.
  static constexpr int kDashPeriod = 8;
  static constexpr int kFramesPerStep = 8;

  // Loads "deck_c/line.txt" (0 the horizontal dash strip, 1 the vertical);
  // hidden (its task switched off) until SetLine.
  CLinePanel();

  // Shows the panel on the rectangle between the two corners, in any order:
  // a single segment when it has no width or no height, else a frame.
  void SetLine(int x1, int y1, int x2, int y2, int sortKey);

  void Update() override;
  void Draw(CImage* target) override;
  // The four edges: top, right, bottom, left.
  void DrawFrame(CImage* target, const Rect& rect);
  // A horizontal (y1 = y2) or vertical segment from the first point; the
  // length argument has no effect.
  void DrawSegment(CImage* target, int x1, int y1, int x2, int y2, int length);

  int GetCounter() const { return m_counter; }
  void SetCounter(int counter) { m_counter = counter; }
  int GetMode() const { return m_mode; }
  const Rect& GetRect() const { return m_rect; }
  CLocalizedImageTable& GetImageTable() { return m_images; }

 private:
  CLocalizedImageTable m_images;
  int m_counter = 0;
  Rect m_rect{0, 0, 0, 0};
  int m_mode = kModeSegment;
};

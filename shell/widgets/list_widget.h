// The positioned widgets that are not tasks: CLayoutButton, a widget anchored
// at a screen position that reads a pointer device (the duel's dialog buttons
// and every list derive from it), and CListWidget, a layout button with a
// scroll bar, the base of every scrolling list.
#pragma once

#include <cstdint>

#include "shell/widgets/widget_placement.h"

class CImage;

// A positioned widget that draws in two layers; not a task.
class CLayoutButton : public CWidgetPlacement {
 public:
  // Both draw layers, their results or-ed.
  virtual int Draw(CImage* target) { return DrawLayerA(target) | DrawLayerB(target); }
  virtual int DrawLayerA(CImage* /*target*/) { return 0; }
  virtual int DrawLayerB(CImage* /*target*/) { return 0; }
};

// Parts of a scroll bar, from its start to its end.
enum ScrollPart : std::int32_t {
  SCROLL_PART_NONE = 0,
  SCROLL_PART_FIRST_ARROW = -1,
  SCROLL_PART_LAST_ARROW = 1,
  SCROLL_PART_TRACK_BEFORE = -2,
  SCROLL_PART_TRACK_AFTER = 2,
  SCROLL_PART_THUMB = 3,
};

// A list with a scroll bar whose box starts at the position plus the offset:
// bar width across, two arrows and the track along. A vertical bar runs down,
// a horizontal one right (every test swaps the axes). The derived list draws
// the bar and sets the page step and the range.
class CListWidget : public CLayoutButton {
 public:
  // Repeats of a held arrow or track: it acts on the frame it is pressed,
  // then on every frame from this many frames on.
  static constexpr std::int32_t kRepeatFrames = 16;

  // The game's mouse as the pointer device; the bar disabled.
  CListWidget();

  int Draw(CImage* target) override = 0;

  // The position while the bar is enabled, else 0.
  virtual std::int32_t GetScrollPos() const { return m_enabled ? m_position : 0; }
  // The part under the pointer (stored as the hit part); the thumb's offset
  // is stored when the thumb is hit.
  virtual std::int32_t HitTestScrollBar();
  // Once per frame: arrows move by 1, the track by the page step, the thumb
  // follows a drag; a held arrow or track repeats. Locks the mouse on the
  // press it takes. Nothing while the bar is disabled.
  virtual int UpdateScrollBar();

  // Enabling needs a range whose maximum is above its minimum; false (and
  // disabled) otherwise.
  bool SetBarEnabled(bool enabled);
  bool IsBarEnabled() const { return m_enabled; }
  // A range whose maximum is not above its minimum disables the bar. The
  // position is kept inside the range.
  void SetRange(std::int32_t minimum, std::int32_t maximum);
  void SetScrollPos(std::int32_t position);
  void SetPageStep(std::int32_t step) { m_pageStep = step; }
  std::int32_t GetPageStep() const { return m_pageStep; }
  void SetHorizontal(bool horizontal) { m_horizontal = horizontal; }
  void SetBarGeometry(std::int32_t barWidth, std::int32_t arrowLength, std::int32_t thumbLength,
                      std::int32_t trackLength);

  std::int32_t GetPressedPart() const { return m_pressedPart; }
  std::int32_t GetCapturedPart() const { return m_capturedPart; }
  // Lets go of a held part (the bar was switched on or off under it).
  void ResetPressedPart() {
    m_pressedPart = m_capturedPart = SCROLL_PART_NONE;
    m_repeatCounter = 0;
  }
  // The thumb's distance from the start of the track, for drawing.
  std::int32_t GetThumbOffset() const;
  std::int32_t GetMinimum() const { return m_minimum; }
  std::int32_t GetMaximum() const { return m_maximum; }

 protected:
  // The pointer relative to the bar's box, along the bar in *along.
  void PointerInBar(std::int32_t* across, std::int32_t* along) const;
  // The thumb offset the position gives; 0 when the track is no longer than
  // the thumb.
  std::int32_t ThumbOffsetOfPosition() const;
  // Moves the position by the held part once.
  void ActOnPart(std::int32_t part);

  std::int32_t m_hitPart = SCROLL_PART_NONE;
  std::int32_t m_pressedPart = SCROLL_PART_NONE;
  // None until a press: a list made while the button is held over its first
  // arrow does not scroll.
  std::int32_t m_capturedPart = SCROLL_PART_NONE;
  std::int32_t m_thumbOffset = 0;
  std::int32_t m_grabOffset = -1;
  std::int32_t m_repeatCounter = 0;
  bool m_enabled = false;
  std::int32_t m_barWidth = 16;
  std::int32_t m_arrowLength = 16;
  std::int32_t m_thumbLength = 16;
  std::int32_t m_trackLength = 128;
  bool m_horizontal = false;
  std::int32_t m_position = 0;
  std::int32_t m_minimum = 0;
  std::int32_t m_maximum = 112;
  std::int32_t m_pageStep = 0;
};

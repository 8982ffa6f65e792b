/*
 * Runs the scroll bar of a list: finds the part under the pointer, captures it on a press, and
 * moves the position while it is held. UpdateScrollBar does this once a frame, using
 * HitTestScrollBar for the part and ActOnPart for the steps. Position and thumb offset are
 * converted both ways, and during a drag the stored offset leads and the position follows.
 */
#include "shell/widgets/list_widget.h"

#include <algorithm>
#include <utility>

CListWidget::CListWidget() { m_pointer = GameMouseHandle(); }

bool CListWidget::SetBarEnabled(bool enabled) {
  // Returns whether the asked state was reached, so disabling succeeds even with an empty range.
  m_enabled = enabled && m_maximum > m_minimum;
  return m_enabled == enabled;
}

void CListWidget::SetRange(std::int32_t minimum, std::int32_t maximum) {
  m_minimum = minimum;
  m_maximum = maximum;
  // An empty range turns the bar off, and a later valid range does not turn it on again; that
  // takes SetBarEnabled.
  if (maximum <= minimum) {
    m_enabled = false;
    m_position = minimum;
    return;
  }
  m_position = std::clamp(m_position, minimum, maximum);
}

void CListWidget::SetScrollPos(std::int32_t position) {
  // The range is checked first because std::clamp is undefined when the maximum is below the
  // minimum.
  m_position = m_maximum > m_minimum ? std::clamp(position, m_minimum, m_maximum) : m_minimum;
}

void CListWidget::SetBarGeometry(std::int32_t barWidth, std::int32_t arrowLength, std::int32_t thumbLength,
                                 std::int32_t trackLength) {
  m_barWidth = barWidth;
  m_arrowLength = arrowLength;
  m_thumbLength = thumbLength;
  m_trackLength = trackLength;
}

void CListWidget::PointerInBar(std::int32_t* across, std::int32_t* along) const {
  int px = 0, py = 0;
  if (CGameMouse* mouse = Pointer()) mouse->GetPosition(&px, &py);
  *across = px - m_x - m_offsetX;
  *along = py - m_y - m_offsetY;
  if (m_horizontal) std::swap(*across, *along);
}

std::int32_t CListWidget::ThumbOffsetOfPosition() const {
  const std::int64_t free = static_cast<std::int64_t>(m_trackLength) - m_thumbLength;
  const std::int64_t range = static_cast<std::int64_t>(m_maximum) - m_minimum;
  if (free <= 0 || range <= 0) return 0;
  // Adding half the range rounds to the nearest pixel: with 112 free pixels, a range of 0 to 10
  // and position 3, (336 + 5) / 10 gives 34. The 64-bit values keep the product from overflowing.
  const std::int64_t offset = (free * (static_cast<std::int64_t>(m_position) - m_minimum) + range / 2) / range;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(offset, 0, free));
}

std::int32_t CListWidget::GetThumbOffset() const {
  // During a drag the thumb stays at the pointer's pixel instead of jumping to the nearest whole
  // position.
  return m_capturedPart == SCROLL_PART_THUMB ? m_thumbOffset : ThumbOffsetOfPosition();
}

std::int32_t CListWidget::HitTestScrollBar() {
  std::int32_t across = 0, along = 0;
  PointerInBar(&across, &along);
  m_hitPart = SCROLL_PART_NONE;
  if (across < 0 || across >= m_barWidth || along < 0 || along >= 2 * m_arrowLength + m_trackLength) {
    return m_hitPart;
  }
  // With the default lengths and the position at the minimum, 0 to 15 is the first arrow, 16 to 31
  // the thumb, 32 to 143 the track after it and 144 to 159 the last arrow.
  const std::int32_t thumb = GetThumbOffset();
  if (along < m_arrowLength) {
    m_hitPart = SCROLL_PART_FIRST_ARROW;
  } else if (along >= m_arrowLength + m_trackLength) {
    m_hitPart = SCROLL_PART_LAST_ARROW;
  } else if (along < m_arrowLength + thumb) {
    m_hitPart = SCROLL_PART_TRACK_BEFORE;
  } else if (along < m_arrowLength + thumb + m_thumbLength) {
    m_hitPart = SCROLL_PART_THUMB;
    m_thumbOffset = thumb;
  } else {
    m_hitPart = SCROLL_PART_TRACK_AFTER;
  }
  return m_hitPart;
}

void CListWidget::ActOnPart(std::int32_t part) {
  switch (part) {
    case SCROLL_PART_LAST_ARROW:
      if (m_position < m_maximum) ++m_position;
      break;
    case SCROLL_PART_TRACK_AFTER:
      // Added in 64 bits so that a large page step cannot overflow before the limit is applied.
      m_position = static_cast<std::int32_t>(
          std::min<std::int64_t>(static_cast<std::int64_t>(m_position) + m_pageStep, m_maximum));
      break;
    case SCROLL_PART_TRACK_BEFORE:
      m_position = static_cast<std::int32_t>(
          std::max<std::int64_t>(static_cast<std::int64_t>(m_position) - m_pageStep, m_minimum));
      break;
    case SCROLL_PART_FIRST_ARROW:
      if (m_position > m_minimum) --m_position;
      break;
    default: break;
  }
}

int CListWidget::UpdateScrollBar() {
  if (!m_enabled) return 0;
  std::int32_t across = 0, along = 0;
  PointerInBar(&across, &along);
  HitTestScrollBar();
  m_pressedPart = SCROLL_PART_NONE;
  CGameMouse* mouse = Pointer();
  if (mouse == nullptr || !mouse->IsLeftDown()) {
    m_capturedPart = SCROLL_PART_NONE;
    m_thumbOffset = 0;
    m_grabOffset = -1;
    return 0;
  }
  if (m_capturedPart == SCROLL_PART_THUMB) {
    // A captured thumb stays the hit part even when the pointer leaves the bar, so the drag goes
    // on until the button is released.
    m_hitPart = SCROLL_PART_THUMB;
    const std::int64_t free = static_cast<std::int64_t>(m_trackLength) - m_thumbLength;
    const std::int64_t f = static_cast<std::int64_t>(along) - m_arrowLength - m_grabOffset;
    if (free <= 0 || f <= 0) {
      // A track no longer than the thumb leaves the thumb nowhere to go.
      m_thumbOffset = 0;
      m_position = m_minimum;
    } else if (f < free) {
      const std::int64_t range = static_cast<std::int64_t>(m_maximum) - m_minimum;
      m_thumbOffset = static_cast<std::int32_t>(f);
      // The inverse of ThumbOffsetOfPosition, also rounded: offset 34 of 112 in a range of 0 to 10
      // gives (340 + 56) / 112 = 3.
      m_position = static_cast<std::int32_t>(m_minimum + (range * f + free / 2) / free);
    } else {
      m_thumbOffset = static_cast<std::int32_t>(free);
      m_position = m_maximum;
    }
  } else if (m_hitPart != SCROLL_PART_NONE && mouse->LeftPressed()) {
    mouse->Lock();
    m_repeatCounter = 0;
    m_capturedPart = m_hitPart;
    // Keeps the grabbed point of the thumb under the pointer. HitTestScrollBar has just stored the
    // thumb offset this needs.
    if (m_hitPart == SCROLL_PART_THUMB) m_grabOffset = along - m_arrowLength - m_thumbOffset;
  }
  // Repeating pauses while the pointer is off the captured part, so paging also stops once the
  // thumb reaches the pointer.
  if (m_capturedPart != SCROLL_PART_NONE && m_hitPart == m_capturedPart) {
    // The counter acts at 0, passes 1 to 15 without effect and then stays at 16, where the
    // remainder is 0 on each frame.
    if (m_repeatCounter % kRepeatFrames == 0) ActOnPart(m_hitPart);
    m_pressedPart = m_hitPart;
    if (m_repeatCounter < kRepeatFrames) ++m_repeatCounter;
  }
  return 0;
}

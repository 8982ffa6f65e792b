// The tutorial's speech popup: a framed, marked-up text revealed one unit (a
// word, or a character in Japanese) per frame, with an arrow that points at
// its speaker and, while it waits for a click, a blinking continue marker.
// The tutorial menu, the lesson guide and the LAN message balloons show
// their texts in it.
//
// "tutorial/popup.txt": 0-2 the frames from short to tall (entries 0 and 1
// number the text heights above which the next taller frame is used), 3-6
// the side arrows (left edge pointing up or down, right edge up or down), 7
// the continue marker's six-frame strip (its number: the marker's offset
// x * 1000 + y from the frame's bottom-right corner), 8 the arrow above the
// frame, 9 the arrow below it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "blit/core/geometry.h"
#include "display/text/text_markup.h"
#include "platform/files/image_table.h"
#include "shell/core/task.h"

inline constexpr const char* kTutorialPopupLayout = "tutorial/popup.txt";

class CTutorialPopup : public CTask {
 public:
  // Arrow kinds: 0-7 a side arrow (bit 1 the right edge, bit 0 below the
  // centre line), 8 above the frame, 9 or more below it, negative none.
  static constexpr int kArrowNone = -1;
  static constexpr int kArrowAbove = 8;
  static constexpr int kArrowBelow = 9;
  static constexpr int kTextBaseSize = 24;
  static constexpr std::uint32_t kTextColour = 0x080808;
  // The text stands this far right of the frame's left edge; the frame is
  // twice that wider than the text may be.
  static constexpr int kTextInset = 32;

  explicit CTutorialPopup(std::uint32_t groupMask = TASK_GROUP_SCREEN);

  // Shows the text (copied) with the frame's left edge at x and its centre
  // line at y; revealing starts with the next Update. With `waitForClick`
  // the popup stays after the last page until a click or decide hides it.
  void ShowText(int x, int y, std::string_view text, int arrowKind, bool waitForClick);
  void Hide();

  // Shown, and not yet revealed, waiting for a click, or with pages left.
  bool IsBusy() const override;
  // One more unit revealed; on a finished page that waits, a click or decide
  // turns to the next page or hides the popup.
  void Update() override;
  void Draw(CImage* target) override;

  bool IsShown() const { return m_shown; }
  int GetX() const { return m_x; }
  int GetY() const { return m_y; }
  int GetArrowKind() const { return m_arrowKind; }
  void SetArrowKind(int kind) { m_arrowKind = kind; }
  const std::string& GetText() const { return m_text; }
  // The page is revealed and a click is awaited: the continue marker shows.
  bool IsAwaitingClick() const;
  bool IsPageComplete() const { return m_box.IsComplete(); }
  // The frame part (0-2) the text's height chooses.
  int FramePart() const;
  // The height of the frame the text chooses.
  int FrameHeight();
  // How far the popup reaches above its centre line with the arrow above
  // the frame: half the frame's height and the arrow's.
  int ReachAbove();
  // Moves the shown popup's centre line to y.
  void SetY(int y) { m_y = y; }
  // The continue marker's strip frame at a blink count.
  static int MarkerFrame(int blink);
  // Draws the continue marker of a popup's parts at a blink count, its
  // top-left corner at (x, y). Other screens that wait for a click show it
  // too, from their own copy of the parts.
  static void DrawMarker(CImage* target, CImageTableBase& parts, int blink, int x, int y);
  // The size of one frame of the continue marker (0 x 0 without the strip).
  static Size MarkerSize(CImageTableBase& parts);
  // The blink counter's period, in updates.
  static constexpr int kBlinkPeriod = 36;

 private:
  bool ClickedOrDecided() const;

  CLocalizedImageTable m_parts;
  std::string m_text;
  CLinkedPtr<CMarkupState> m_state;
  CTextBoxRef m_box;
  int m_x = 0;
  int m_y = 0;
  int m_arrowKind = kArrowNone;
  int m_blink = 0;
  bool m_shown = false;
  bool m_wait = false;
};

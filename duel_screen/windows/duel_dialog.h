// The common base of the duel's request dialogs: the engine's message as
// markup text inside a frame of two pictures, typed out one word (one
// character in Japanese) per shown frame. The dialog drops in from the top of
// the screen with a small bounce and rises out of it when it closes; its hit
// test follows the frame pictures' opaque pixels.
//
// The frame script "duel/dialog/dialog.txt": entry 0 the tall frame body, of
// which the dialog shows the upper part (number X x 1000 + Y: the side margin
// X, the dialog being the picture's width less 2X wide; the reach Y above
// the dialog's top edge), entry 1 the bottom piece (number: how far above the
// dialog's bottom edge it begins).
#pragma once

#include <string>
#include <string_view>

#include "display/text/text_markup.h"
#include "duel_screen/windows/duel_component.h"
#include "platform/files/image_table.h"

class CImage;

namespace duel_screen {

inline constexpr const char* kDialogFrameList = "duel/dialog/dialog.txt";

class CDuelDialog : public CDuelComponent {
 public:
  // Every dialog opens here, the centre of the board beside the card detail
  // window.
  static constexpr int kCentreX = 525;
  static constexpr int kCentreY = 300;
  // A row of buttons below the text adds this much height.
  static constexpr int kButtonRowHeight = 40;
  // The text's height plus this is the dialog's height.
  static constexpr int kTextPadding = 12;
  static constexpr int kTextTop = 6;
  static constexpr int kTextBaseSize = 18;
  static constexpr int kTextLineHeight = 8;

  explicit CDuelDialog(DialogAnswer answer);

  // Lays the text out (a copy; "<HR>" closes it) and sizes the dialog to
  // it, with a row of buttons below it when asked.
  void Init(std::string_view text, bool buttonRow);
  // The same with a game text id.
  void Init(unsigned textId, bool buttonRow);

  // FitToText: the width comes from the frame picture, the height is the
  // given one (plus the button row), made even.
  void SetSize(int width, int height) override;
  // The component's update; once shown, one more unit of the text.
  void Update() override;
  // The transition while fading, else the frame and the text.
  void Draw(CImage* target) override;
  // An opaque pixel of the frame pictures under the point.
  bool HitTest(int px, int py) const override;

  // The frame at (cx, cy), shifted down by offsetY.
  virtual void DrawFrame(CImage* target, int cx, int cy, int offsetY);
  // The frame at the fade's offset; no text.
  virtual void DrawTransition(CImage* target);
  void DrawText(CImage* target);

  // The frame's vertical offset at a fade value: a fall with a bounce while
  // opening (fade > 0), a rise while closing (fade < 0).
  static int TransitionOffset(int fade);

  const std::string& GetMessage() const { return m_message; }
  // The size of the laid-out text.
  int GetTextWidth() const { return m_textWidth; }
  int GetTextHeight() const { return m_textHeight; }

 protected:
  int Top() const { return m_centreY - m_height / 2; }
  // Lays out a text in the dialogs' face and size (a colour other than
  // kNoColor replaces the text's first colour); `text` must outlive the box.
  static void LayOutText(CTextBoxRef& box, CLinkedPtr<CMarkupState>& state, const char* text, int widthLimit,
                         ColorRef colour = kNoColor);

  std::string m_message;
  int m_buttonRow = 0;
  CTextBoxRef m_textBox;
  mutable CLocalizedImageTable m_frame;
  CLinkedPtr<CMarkupState> m_state;
  int m_textWidth = 0;
  int m_textHeight = 0;

 private:
  struct FramePlace {
    int left, top, bottom, reach;
  };
  FramePlace PlaceFrame(int cx, int cy, int offsetY) const;
  int FrameBodyWidth() const;
};

}  // namespace duel_screen

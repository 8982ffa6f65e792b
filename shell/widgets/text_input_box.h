// The one-line text field of the game (the player name of the LAN connect
// screen, file names in the file selector, deck names): at most 20
// characters in a 14-pixel font with a blinking one-pixel caret, edited with
// the arrow, Home, End, Delete and Backspace keys of its own controller and
// the text the keyboard typed. Characters a file name cannot hold are
// refused.
//
// The text is kept in the game's text code page; positions count characters,
// so a double-byte character is one character and the caret never stands
// inside it. A typed letter the code page cannot hold (a Cyrillic letter in
// a Western language) cannot be kept: while the box is active, a notice its
// owner words and places tells so for a few seconds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "blit/core/pixel_format.h"
#include "display/text/text_image.h"
#include "shell/input/game_input.h"

class CImage;

class CTextInputBox {
 public:
  static constexpr int kMaxCharacters = 20;
  static constexpr int kFontSize = 14;
  // The caret shows while the blink counter is below half its turn.
  static constexpr int kBlinkStep = 8;
  static constexpr int kBlinkShown = 128;
  static constexpr int kNoticeFontSize = 12;
  // The frames the notice stays after the last letter that was not kept
  // (five seconds at 30 frames a second).
  static constexpr int kNoticeFrames = 150;
  // The game text (id) owners word the notice with: a typed letter cannot be
  // kept in a name.
  static constexpr unsigned kUnkeptNoticeText = 4320;

  // Empty, the caret at 0, the whole screen as its rectangle, white, inactive.
  CTextInputBox();
  CTextInputBox(const CTextInputBox&) = delete;
  CTextInputBox& operator=(const CTextInputBox&) = delete;

  // Stores the text (cut to 20 characters), rebuilds the caret stops and
  // renders it in the box's colour. The caret stays, inside the new text.
  void SetText(std::string_view text);
  // Inserts one character (one or two bytes) at the character index (-1:
  // the end) and moves the caret on by one; nothing for an index past the
  // text, a full box or a character the box refuses.
  void InsertChar(std::string_view character, int index);
  // Removes the character at the index, when the index is inside the text.
  void DeleteChar(int index);
  // The caret to the stop nearest x - left (the first of two as near);
  // restarts the blink.
  void SetCaretFromX(int x);
  // While active: the caret keys, Delete, Backspace and the typed text,
  // each key in the order typed. Once per frame before Draw.
  void Update();
  // Polls the controller; draws the text at (left, top) and, while active,
  // the caret for 16 frames out of 32.
  void Draw(CImage* target);

  void SetBounds(int left, int top, int right, int bottom) {
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
  }
  void GetBounds(int* left, int* top, int* right, int* bottom) const {
    *left = m_left;
    *top = m_top;
    *right = m_right;
    *bottom = m_bottom;
  }
  // The text and caret colour (0x00BBGGRR); renders the text again.
  void SetColor(ColorRef color);
  // The notice shown while a typed letter could not be kept: its words (in
  // the text code page), wrapped into lines from `left` to `right` from
  // `top` down, in `color`.
  void SetUnkeptNotice(std::string_view words, int left, int top, int right, ColorRef color);
  // True for kNoticeFrames updates from one whose typed letters the text
  // could not hold all.
  bool IsTellingUnkept() const { return m_noticeLeftFrames > 0; }
  CTextSurface& GetNoticeImage() { return m_notice; }
  ColorRef GetColor() const { return m_color; }
  void SetActive(bool active) { m_active = active; }
  bool IsActive() const { return m_active; }
  const std::string& GetText() const { return m_text; }
  int GetLength() const { return static_cast<int>(m_stops.size()) - 1; }
  int GetCaret() const { return m_caret; }
  void SetCaret(int caret);
  int GetBlink() const { return m_blink; }
  const std::vector<int>& GetCaretStops() const { return m_stops; }
  CEditInput& GetEditInput() { return m_edit; }
  CTextSurface& GetTextImage() { return m_image; }

  // Characters a typed name may not hold: control characters, the space and
  // " * / : < > ? \ |.
  static bool IsRefused(std::string_view character);

 private:
  // Byte offsets of each character's start, then the text's end.
  std::vector<std::size_t> CharacterStarts() const;
  void TypeText(std::string_view typed);
  // One press of an editing key (kEditActionLeft ...).
  void Edit(int action);

  int m_left = 0;
  int m_top = 0;
  int m_right = 800;
  int m_bottom = 600;
  ColorRef m_color = 0xFFFFFF;
  bool m_active = false;
  std::string m_text;
  int m_caret = 0;
  int m_blink = 0;
  std::vector<int> m_stops{0};
  CTextSurface m_image;
  CEditInput m_edit;
  CTextSurface m_notice;
  int m_noticeLeft = 0;
  int m_noticeTop = 0;
  int m_noticeLeftFrames = 0;
};

// A piece of text with its font style, drawn into a drawing context and
// measured. The label holds no font: every draw and every measure opens its
// font from the font engine (a cache lookup once the font has been used).
//
// Texts are byte strings in the code page of the language in force
// (os::TextCodePage); a line is turned into characters just before it is
// drawn or measured. Colours are 0x00BBGGRR, -1 (kNoColor) for none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "blit/core/pixel_format.h"
#include "display/draw_context.h"

namespace os {
class Font;
struct FontRequest;
}  // namespace os

// Font qualities with their host values; only ANTIALIASED_QUALITY draws grey
// coverage, every other quality draws mono.
enum FontQuality : std::int32_t {
  DEFAULT_QUALITY = 0,
  DRAFT_QUALITY = 1,
  PROOF_QUALITY = 2,
  NONANTIALIASED_QUALITY = 3,
  ANTIALIASED_QUALITY = 4,
};

// The longest text SetTextF makes, and the longest line drawn (bytes).
inline constexpr std::size_t kTextFormatBytes = 511;
inline constexpr std::size_t kLineBytes = 255;
// What a label's measure adds to the width of its widest line.
inline constexpr int kMeasureMargin = 4;

// The face names of the face indexes 0..5 (code page 932 bytes); any other
// index is the empty name.
std::string_view FaceNameOfIndex(int index);
// The font quality of a quality index 0..4; -1 for any other index.
int QualityOfIndex(int index);

// The first bytes of the text, at most max, never ending inside a double-byte
// character of the code page in force.
std::string_view CutBytes(std::string_view text, std::size_t max);

class CTextLabel;
// The text as the label's style draws it within `width` pixels (its measure,
// one line): the whole text when it fits, else its longest beginning that
// fits with "..." after it, cut between characters ("..." alone when no
// character fits).
std::string FitToWidth(const CTextLabel& style, std::string_view text, int width);
// The text with `name` in place of each `mark`, the name cut by FitToWidth so
// that the whole text fits within `width` (one line) where a shorter name
// can make it fit: the words around the name always stay whole.
std::string FitNameIntoText(const CTextLabel& style, std::string_view text, std::string_view mark,
                            std::string_view name, int width);

class CTextLabel {
 public:
  CTextLabel() = default;
  CTextLabel(const CTextLabel&) = default;
  CTextLabel& operator=(const CTextLabel&) = default;
  virtual ~CTextLabel() = default;

  void SetText(std::string_view text) { m_text = text; }
  // printf-style formatting, cut at kTextFormatBytes.
  void SetTextF(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void SetFace(int index) { m_faceName = FaceNameOfIndex(index); }
  void SetFaceName(std::string_view name) {
    if (name != m_faceName) m_faceName = name;
  }
  // An index outside 0..4 keeps the quality.
  void SetQuality(int index);
  // The font height and the line pitch.
  void SetFontSize(int height) { m_fontHeight = m_linePitch = height; }
  void SetFontHeight(int height) { m_fontHeight = height; }
  void SetLinePitch(int pitch) { m_linePitch = pitch; }
  void SetWeight(int weight) { m_weight = weight; }
  void SetTextColor(ColorRef color) { m_textColor = color; }
  void SetShadowColor(ColorRef color) { m_shadowColor = color; }
  void SetBackColor(ColorRef color) { m_backColor = color; }
  void SetItalic(bool flag) { m_italic = flag; }
  void SetUnderline(bool flag) { m_underline = flag; }
  void SetStrikeOut(bool flag) { m_strikeOut = flag; }
  void SetShadowOffset(int dx, int dy) { m_shadowDx = dx, m_shadowDy = dy; }
  // The quality value itself (a FontQuality), as SetQuality's table gives it.
  void SetQualityValue(int quality) { m_quality = quality; }

  const std::string& Text() const { return m_text; }
  int Quality() const { return m_quality; }
  ColorRef TextColor() const { return m_textColor; }
  ColorRef ShadowColor() const { return m_shadowColor; }
  ColorRef BackColor() const { return m_backColor; }
  int FontHeight() const { return m_fontHeight; }
  const std::string& FaceName() const { return m_faceName; }
  int LinePitch() const { return m_linePitch; }
  int Weight() const { return m_weight; }
  bool Italic() const { return m_italic; }
  int ShadowDx() const { return m_shadowDx; }
  int ShadowDy() const { return m_shadowDy; }

  // The text with its shadow at (x, y): the shadow pass at the shadow offset,
  // then the text pass; an opaque background box is painted once, under the
  // shadow. An empty text, or no font, draws nothing.
  void Draw(CDrawContext* dc, int x, int y) const;
  // 0 and the size of the text's box: the widest line + 4 (an italic label
  // adds height / 4 to every line) by (lines - 1) x pitch + the last line's
  // height + 3. 1 with w = h = 0 for an empty text or no font.
  int Measure(int& w, int& h) const;
  // The lines of the text, split at each "\n", in one colour over a
  // background box (kNoColor: none), y growing by the line pitch.
  void DrawLines(CDrawContext* dc, int x, int y, std::string_view text, ColorRef color,
                 ColorRef background) const;

 private:
  os::FontRequest RequestedFont() const;
  void DrawLinesWith(os::Font& font, const CDrawContext& dc, int x, int y, std::string_view text, ColorRef color,
                     ColorRef background) const;

  std::string m_text;
  int m_quality = PROOF_QUALITY;
  ColorRef m_textColor = 0xFFFFFF;
  ColorRef m_shadowColor = 0x808080;
  ColorRef m_backColor = kNoColor;
  int m_fontHeight = 16;
  std::string m_faceName = "Courier New";
  int m_linePitch = 20;
  int m_weight = 300;
  bool m_italic = false;
  bool m_underline = false;
  bool m_strikeOut = false;
  int m_shadowDx = 2;
  int m_shadowDy = 2;
};

/*
 * Measures and draws texts of one or more lines, and shortens texts to a pixel width. A text stays
 * bytes until it is used: each line is split off, cut to its byte limit, decoded in the code page
 * in force and given its extent as a sum of advances. Measuring and drawing share these steps, so
 * both see the same lines, provided the code page does not change between them. The fitting
 * functions work on copies of a label and find their cut by measuring candidates.
 */
#include "display/text/text_label.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "display/text/text_paint.h"
#include "platform/os/codepage.h"
#include "platform/os/font_engine.h"

namespace {

// Face names by index; the two Gothic names are full-width in code page 932.
constexpr std::string_view kFaceNames[] = {
    "Courier New",
    "Arial",
    "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e",
    "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e",
    "MS Mincho",
    "MS PMincho",
};

// The order is that of the indexes, not of the values: index 3 is ANTIALIASED_QUALITY (4) and
// index 4 is NONANTIALIASED_QUALITY (3).
constexpr int kQualities[] = {DEFAULT_QUALITY, DRAFT_QUALITY, PROOF_QUALITY, ANTIALIASED_QUALITY,
                              NONANTIALIASED_QUALITY};

// Calls f(line) for each line of the text, split at each "\n" (a final "\n"
// leaves an empty last line), each cut to kLineBytes.
template <class F>
void ForEachLine(std::string_view text, F&& f) {
  for (;;) {
    // Searching the raw bytes is enough, since a newline byte cannot be the second half of a code
    // page 932 character.
    const std::size_t end = text.find('\n');
    // Bytes past the limit are dropped, not wrapped onto another line.
    f(CutBytes(text.substr(0, end), kLineBytes));
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

std::u32string Characters(std::string_view line) { return os::DecodeToUtf32(os::TextCodePage(), line); }

int ExtentOf(os::Font& font, std::u32string_view line) {
  int w = 0;
  for (char32_t c : line) w += font.Advance(c);
  return w;
}

}  // namespace

std::string_view FaceNameOfIndex(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kFaceNames))) return {};
  return kFaceNames[index];
}

int QualityOfIndex(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kQualities))) return -1;
  return kQualities[index];
}

std::string_view CutBytes(std::string_view text, std::size_t max) {
  const os::CodePage page = os::TextCodePage();
  if (page == os::CodePage::kWestern) return text.substr(0, max);
  const std::size_t limit = std::min(max, text.size());
  std::size_t end = 0;
  while (end < limit) {
    // The scan must start at the beginning: a second byte can have the same value as a lead byte,
    // so a boundary cannot be found from the cut itself.
    const std::size_t next = end + (os::IsLeadByte(page, static_cast<std::uint8_t>(text[end])) ? 2 : 1);
    // With max 4 and a one-byte character before two-byte ones, the ends are 1, 3, 5, and the cut
    // falls back to 3. When the text itself ends in a lone lead byte nothing is cut off, and that
    // byte is kept.
    if (next > limit && limit < text.size()) break;  // the character is cut off
    end = std::min(next, limit);
  }
  return text.substr(0, end);
}

std::string FitToWidth(const CTextLabel& style, std::string_view text, int width) {
  constexpr std::string_view kEllipsis = "...";
  CTextLabel label = style;
  const auto fits = [&label, width](const std::string& shown) {
    label.SetText(shown);
    int w = 0, h = 0;
    // A failed measure (empty text or no font) counts as fitting, so such a text comes back whole
    // and the search below always has at least one character.
    return label.Measure(w, h) != 0 || w <= width;
  };
  if (fits(std::string(text))) return std::string(text);
  // Where each character of the text ends: the text is cut only there.
  const os::CodePage page = os::TextCodePage();
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < text.size();) {
    const bool lead = page != os::CodePage::kWestern && os::IsLeadByte(page, static_cast<std::uint8_t>(text[i]));
    i = std::min(i + (lead ? 2 : 1), text.size());
    ends.push_back(i);
  }
  // The most characters that fit with the ellipsis after them.
  std::size_t fitting = 0, tooMany = ends.size();
  while (tooMany - fitting > 1) {
    const std::size_t middle = (fitting + tooMany) / 2;
    if (fits(std::string(text.substr(0, ends[middle - 1])) + std::string(kEllipsis))) {
      fitting = middle;
    } else {
      tooMany = middle;
    }
  }
  // With no fitting character there is no end to look up, and the ellipsis is returned even if it
  // is wider than the width.
  const std::size_t bytes = fitting == 0 ? 0 : ends[fitting - 1];
  return std::string(text.substr(0, bytes)) + std::string(kEllipsis);
}

namespace {

std::string ReplaceMarks(std::string_view text, std::string_view mark, std::string_view value) {
  std::string out;
  for (std::size_t at = 0;;) {
    // An empty mark would be found at every position without moving on, so it counts as absent.
    const std::size_t next = mark.empty() ? std::string_view::npos : text.find(mark, at);
    out += text.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at);
    if (next == std::string_view::npos) return out;
    out += value;
    // The search goes on behind the mark in the original text, so a value that contains the mark
    // is not replaced again.
    at = next + mark.size();
  }
}

}  // namespace

std::string FitNameIntoText(const CTextLabel& style, std::string_view text, std::string_view mark,
                            std::string_view name, int width) {
  const std::string whole = ReplaceMarks(text, mark, name);
  CTextLabel label = style;
  label.SetText(whole);
  int w = 0, h = 0;
  if (label.Measure(w, h) != 0 || w <= width) return whole;
  // The room the words leave for the name (each measure adds its margin once).
  const std::string words = ReplaceMarks(text, mark, "");
  label.SetText(words);
  int wordsWidth = 0;
  if (label.Measure(wordsWidth, h) != 0) wordsWidth = 0;
  std::size_t marks = 0;
  for (std::size_t at = text.find(mark); !mark.empty() && at != std::string_view::npos; at = text.find(mark, at + 1)) {
    ++marks;
  }
  // For "@ or @" in 116 pixels the words take 4 * 8 + 4 = 36, which leaves (116 - 36) / 2 = 40 for
  // each name. The result may be negative, and the name then shrinks to the ellipsis.
  const int perName = marks == 0 ? width : (width - wordsWidth) / static_cast<int>(marks);
  // The words' width already included the margin, and FitToWidth measures it again with the name,
  // so it is given back here.
  return ReplaceMarks(text, mark, FitToWidth(style, name, perName + kMeasureMargin));
}

void CTextLabel::SetTextF(const char* format, ...) {
  // One byte past the limit, so that a character cut at the limit shows.
  char buffer[kTextFormatBytes + 2];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) {
    m_text.clear();
    return;
  }
  // vsnprintf returns the length the full text would have had, which can exceed what the buffer
  // holds.
  const std::size_t length = std::min(static_cast<std::size_t>(n), kTextFormatBytes + 1);
  // CutBytes drops a split character only if it sees that more bytes follow, hence the extra byte:
  // 300 two-byte characters are cut to 510 bytes, not 511.
  m_text = CutBytes(std::string_view(buffer, length), kTextFormatBytes);
}

void CTextLabel::SetQuality(int index) {
  if (const int q = QualityOfIndex(index); q >= 0) m_quality = q;
}

// Quality is not part of the request; it is chosen glyph by glyph when drawing.
os::FontRequest CTextLabel::RequestedFont() const { return os::FontRequest{m_faceName, m_fontHeight, m_weight, m_italic}; }

void CTextLabel::Draw(CDrawContext* dc, int x, int y) const {
  if (m_text.empty() || dc == nullptr) return;
  // Both passes use this one font, and the pointer keeps it alive until they are done.
  std::shared_ptr<os::Font> font = os::CurrentFontEngine().Open(RequestedFont());
  if (font == nullptr) return;
  ColorRef background = m_backColor;
  if (m_shadowColor != kNoColor) {
    DrawLinesWith(*font, *dc, x + m_shadowDx, y + m_shadowDy, m_text, m_shadowColor, background);
    // The box is painted once, under the shadow.
    background = kNoColor;
  }
  // Without a shadow this pass paints the box; with neither colour the box is not painted at all.
  if (m_textColor != kNoColor) DrawLinesWith(*font, *dc, x, y, m_text, m_textColor, background);
}

void CTextLabel::DrawLines(CDrawContext* dc, int x, int y, std::string_view text, ColorRef color,
                           ColorRef background) const {
  if (dc == nullptr) return;
  if (std::shared_ptr<os::Font> font = os::CurrentFontEngine().Open(RequestedFont())) {
    DrawLinesWith(*font, *dc, x, y, text, color, background);
  }
}

void CTextLabel::DrawLinesWith(os::Font& font, const CDrawContext& dc, int x, int y, std::string_view text,
                               ColorRef color, ColorRef background) const {
  const bool grey = m_quality == ANTIALIASED_QUALITY;
  const os::FontMetrics m = font.Metrics();
  ForEachLine(text, [&](std::string_view bytes) {
    const std::u32string line = Characters(bytes);
    const int extent = ExtentOf(font, line);
    // The box is as high as the font, not the pitch, so a larger pitch leaves unpainted rows
    // between lines.
    if (background != kNoColor) PaintBox(dc, Rect{x, y, x + extent, y + m.height}, background);
    int pen = x;
    for (char32_t c : line) {
      const os::GlyphImage& glyph = font.Glyph(c, grey);
      PaintGlyph(dc, pen + glyph.x, y + glyph.y, glyph, color);
      pen += font.Advance(c);
    }
    if (m_underline) {
      // The line takes the colour of the current pass, so the shadow gets an underline of its own.
      PaintBox(dc, Rect{x, y + m.underlineTop, x + extent, y + m.underlineTop + m.underlineThickness}, color);
    }
    if (m_strikeOut) {
      PaintBox(dc, Rect{x, y + m.strikeOutTop, x + extent, y + m.strikeOutTop + m.strikeOutThickness}, color);
    }
    y += m_linePitch;
  });
}

int CTextLabel::Measure(int& w, int& h) const {
  w = h = 0;
  if (m_text.empty()) return 1;
  std::shared_ptr<os::Font> font = os::CurrentFontEngine().Open(RequestedFont());
  if (font == nullptr) return 1;
  const int slant = m_italic ? m_fontHeight / 4 : 0;
  int widest = 0;
  int lines = 0;
  ForEachLine(m_text, [&](std::string_view bytes) {
    widest = std::max(widest, ExtentOf(*font, Characters(bytes)) + slant);
    ++lines;
  });
  w = widest + kMeasureMargin;
  // Three lines at pitch 20 and height 16 give 2 * 20 + 16 + 3 = 59; an empty last line counts
  // like the others.
  h = (lines - 1) * m_linePitch + font->Metrics().height + 3;
  return 0;
}

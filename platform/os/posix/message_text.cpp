/*
 * Wraps UTF-8 text to a width counted in columns and, separately, swaps typographic punctuation
 * for ASCII. The wrapping splits the text at its own newlines, cuts each line into glyphs of one
 * or two columns, then repeatedly takes the longest run that fits and moves the cut back to a good
 * break. All pieces are appended to one output string.
 */
#include "platform/os/message_text.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace os {
namespace {

// Views into the caller's line, so a glyph must not outlive that text.
struct Glyph {
  std::string_view bytes;
  std::size_t width;  // 1 or 2 columns
};

std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;  // a stray byte stands alone
}

// Wide: the CJK blocks, kana, full-width forms, Hangul (by their UTF-8 lead).
bool IsWide(std::string_view bytes) {
  // Also guards the read of the second byte: a sequence cut short to one or two bytes counts as
  // narrow.
  if (bytes.size() < 3) return false;
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  const auto b1 = static_cast<unsigned char>(bytes[1]);
  if (b0 >= 0xE3 && b0 <= 0xED) return b0 != 0xED || b1 < 0xA0;  // U+3000-U+D7FF
  return b0 == 0xEF && (b1 == 0xBC || b1 == 0xBD);              // U+FF00-U+FF7F full-width forms
}

std::vector<Glyph> Glyphs(std::string_view line) {
  std::vector<Glyph> glyphs;
  for (std::size_t i = 0; i < line.size();) {
    // The clamp keeps a sequence cut off by the end of the line from running past it.
    const std::size_t length = std::min(SequenceLength(static_cast<unsigned char>(line[i])), line.size() - i);
    const std::string_view bytes = line.substr(i, length);
    glyphs.push_back({bytes, IsWide(bytes) ? 2u : 1u});
    i += length;
  }
  return glyphs;
}

bool IsSpace(const Glyph& g) { return g.bytes == " "; }

bool IsOneOf(const Glyph& g, std::initializer_list<std::string_view> set) {
  return std::find(set.begin(), set.end(), g.bytes) != set.end();
}

// Japanese lines never start with closing punctuation nor end with an
// opening bracket.
bool MayBreakBetween(const Glyph& before, const Glyph& after) {
  return !IsOneOf(after, {"\u3002", "\u3001", "\u300D", "\u300F", "\u3011", "\u3015", "\uFF09", "\uFF01",
                          "\uFF1F", "\uFF0C", "\uFF0E", "\uFF1A", "\uFF1B", "\u30FB", "\u30FC"}) &&
         !IsOneOf(before, {"\u300C", "\u300E", "\u3010", "\u3014", "\uFF08"});
}

bool IsSeparator(const Glyph& g) { return g.bytes == "/" || g.bytes == "\\"; }

void WrapLine(std::string_view line, std::size_t columns, std::string& out) {
  const std::vector<Glyph> glyphs = Glyphs(line);
  std::size_t start = 0;
  while (start < glyphs.size()) {
    // The longest run from `start` that fits, then the last good break in it.
    std::size_t width = 0;
    std::size_t end = start;
    while (end < glyphs.size() && width + glyphs[end].width <= columns) width += glyphs[end++].width;
    std::size_t cut = end;
    if (end < glyphs.size()) {
      std::size_t best = start;
      // Starts at `end` itself, so a run that stops exactly before a space is kept whole. With 4
      // columns "ab cd" first fits "ab c"; the scan stops at i = 3, giving "ab" and "cd".
      for (std::size_t i = end; i > start; --i) {
        const Glyph& before = glyphs[i - 1];
        const Glyph& after = glyphs[i];
        const bool wideBreak = (before.width == 2 || after.width == 2) && MayBreakBetween(before, after);
        if (IsSpace(after) || IsSpace(before) || wideBreak) {
          best = i;
          break;
        }
      }
      // Only a run without any such break is cut after a slash, which stays on the upper line: at
      // 6 columns "dir/file" gives "dir/" and "file".
      if (best == start) {
        for (std::size_t i = end; i > start; --i) {
          if (IsSeparator(glyphs[i - 1])) {
            best = i;
            break;
          }
        }
      }
      if (best > start) cut = best;
    }
    // Happens for a two-column glyph at a width of one; without this step `start` would never
    // advance.
    if (cut == start) cut = start + 1;  // a glyph wider than the line
    std::size_t last = cut;
    while (last > start && IsSpace(glyphs[last - 1])) --last;
    for (std::size_t i = start; i < last; ++i) out += glyphs[i].bytes;
    start = cut;
    while (start < glyphs.size() && IsSpace(glyphs[start])) ++start;
    if (start < glyphs.size()) out += '\n';
  }
}

}  // namespace

std::string WrapMessageText(std::string_view utf8, std::size_t columns) {
  if (columns == 0) columns = 1;
  std::string out;
  while (true) {
    const auto newline = utf8.find('\n');
    // An empty piece adds nothing, so blank lines survive as bare newlines.
    WrapLine(utf8.substr(0, newline), columns, out);
    if (newline == std::string_view::npos) break;
    out += '\n';
    utf8.remove_prefix(newline + 1);
  }
  return out;
}

// An ellipsis grows from one column to three, so text wrapped before this call can end up wider
// than its limit.
std::string PlainPunctuation(std::string_view utf8) {
  struct Plain {
    std::string_view from;
    std::string_view to;
  };
  static constexpr Plain kPlain[] = {
      {"\u201E", "\""}, {"\u201C", "\""}, {"\u201D", "\""}, {"\u201A", "'"},   {"\u2018", "'"},
      {"\u2019", "'"},  {"\u2013", "-"},  {"\u2014", "-"},  {"\u2026", "..."},
  };
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto* plain = std::find_if(std::begin(kPlain), std::end(kPlain),
                                     [&](const Plain& p) { return utf8.substr(i).starts_with(p.from); });
    if (plain != std::end(kPlain)) {
      out += plain->to;
      i += plain->from.size();
    } else {
      // Copying single bytes is enough: no continuation byte can begin a match.
      out += utf8[i++];
    }
  }
  return out;
}

}  // namespace os

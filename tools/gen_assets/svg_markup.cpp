/*
 * Reads SVG markup by scanning its characters, without building a tree. TagEnd finds where a tag
 * stops, and both the stack of open elements and the reader of words use it to step from tag to
 * tag. Markup that breaks off or does not follow the expected form ends a scan early, and what was
 * gathered until then is returned. The string views handed out point into the caller's text, which
 * must outlive them.
 */
#include "tools/gen_assets/svg_markup.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == ':' || c == '.';
}

// A prefix that would run past the end compares unequal, but `at` itself may not exceed the size,
// or substr throws.
bool StartsAt(std::string_view text, std::size_t at, std::string_view prefix) {
  return text.substr(at, prefix.size()) == prefix;
}

// Writes a lead byte that tells the length, then six bits per following byte. Code 0xA1 gives 0xC2
// (0xC0 | 2) and 0xA1 (0x80 | 0x21). The range is not tested here; EntityText refuses codes above
// 0x10FFFF first.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The character an entity ("amp", "#233", "#x2192") stands for; nothing for
// one this reader does not know.
std::optional<std::string> EntityText(std::string_view name) {
  constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kNamed = {
      {{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}}};
  for (const auto& [entity, text] : kNamed) {
    if (name == entity) return std::string(text);
  }
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  std::uint32_t code = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
  // The whole of the digits must be used, so "#12a" is refused, as are "#x" without digits, a
  // number too large for 32 bits, and zero.
  if (ec != std::errc() || end != digits.data() + digits.size() || code == 0 || code > 0x10FFFF) return std::nullopt;
  std::string out;
  AppendUtf8(out, code);
  return out;
}

}  // namespace

int LineAt(std::string_view text, std::size_t offset) {
  // Only line breaks before the offset count, so a line break belongs to the line it ends. The
  // offset may not exceed the text's size.
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

std::size_t TagEnd(std::string_view document, std::size_t open) {
  // Holds the quote character that opened the current value, or 0 outside one. The other kind of
  // quote is plain text within it, and so is ">": x='a>b' does not end the tag.
  char quote = 0;
  for (std::size_t at = open + 1; at < document.size(); ++at) {
    const char c = document[at];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return at + 1;
    }
  }
  return std::string_view::npos;
}

std::vector<std::pair<std::string_view, std::string_view>> TagAttributes(std::string_view startTag) {
  std::vector<std::pair<std::string_view, std::string_view>> attributes;
  // A tag with no white space gives npos, which is past the size, so the loop does not run and the
  // list stays empty.
  std::size_t at = startTag.find_first_of(" \t\r\n");  // after the element's name
  while (at < startTag.size()) {
    while (at < startTag.size() && IsSpace(startTag[at])) ++at;
    const std::size_t nameStart = at;
    while (at < startTag.size() && IsNameChar(startTag[at])) ++at;
    if (at == nameStart) break;  // "/" or ">" ends the attributes
    const std::string_view name = startTag.substr(nameStart, at - nameStart);
    while (at < startTag.size() && IsSpace(startTag[at])) ++at;
    // An attribute without "=" or without quotes ends the reading; those before it are kept.
    if (at >= startTag.size() || startTag[at] != '=') break;
    ++at;
    while (at < startTag.size() && IsSpace(startTag[at])) ++at;
    if (at >= startTag.size() || (startTag[at] != '"' && startTag[at] != '\'')) break;
    const char quote = startTag[at];
    const std::size_t valueEnd = startTag.find(quote, at + 1);
    if (valueEnd == std::string_view::npos) break;
    attributes.emplace_back(name, startTag.substr(at + 1, valueEnd - at - 1));
    at = valueEnd + 1;
  }
  return attributes;
}

std::optional<std::string_view> TagAttribute(std::string_view startTag, std::string_view name) {
  for (const auto& [attribute, value] : TagAttributes(startTag)) {
    // If a name is repeated, its first value wins.
    if (attribute == name) return value;
  }
  return std::nullopt;
}

std::vector<std::string_view> OpenElementsAt(std::string_view document, std::size_t offset) {
  std::vector<std::string_view> open;
  std::size_t at = document.find('<');
  while (at < offset) {
    std::size_t next = std::string_view::npos;
    if (StartsAt(document, at, "<!--")) {
      const std::size_t end = document.find("-->", at + 4);
      next = end == std::string_view::npos ? end : end + 3;
    } else {
      next = TagEnd(document, at);
      // An offset inside this tag means its element is not open yet; an offset right after its ">"
      // counts as inside the element.
      if (next == std::string_view::npos || next > offset) break;
      const char first = at + 1 < document.size() ? document[at + 1] : '\0';
      if (first == '/') {
        // Names are not compared: an end tag closes the innermost element, whatever it says, and a
        // stray one on an empty stack is ignored.
        if (!open.empty()) open.pop_back();
      } else if (first != '!' && first != '?' && document[next - 2] != '/') {
        // The view stops before the ">", as in `<svg a="1"`.
        open.push_back(document.substr(at, next - 1 - at));
      }
    }
    if (next == std::string_view::npos) break;
    at = document.find('<', next);
  }
  return open;
}

std::string ReadableText(std::string_view markup) {
  std::string out;
  // White space is only remembered, then written as one space before the next character if there
  // is output already. That trims both ends and joins runs, even across tags.
  bool space = false;
  auto put = [&](std::string_view text) {
    if (space && !out.empty()) out += ' ';
    space = false;
    out += text;
  };
  for (std::size_t at = 0; at < markup.size();) {
    const char c = markup[at];
    if (c == '<') {
      const std::size_t end = TagEnd(markup, at);
      if (end == std::string_view::npos) break;
      at = end;
    } else if (IsSpace(c)) {
      space = true;
      ++at;
    } else if (c == '&') {
      const std::size_t semicolon = markup.find(';', at);
      const auto text = semicolon == std::string_view::npos ? std::nullopt
                                                            : EntityText(markup.substr(at + 1, semicolon - at - 1));
      // An unknown entity puts out just its "&" and moves on by one, so the rest is read as
      // ordinary text and "&unknown;" comes out whole.
      put(text ? std::string_view(*text) : std::string_view("&"));
      at = text ? semicolon + 1 : at + 1;
    } else {
      // Going byte by byte keeps multi-byte UTF-8 characters intact, since none of their bytes
      // equals a character tested above.
      put(markup.substr(at, 1));
      ++at;
    }
  }
  return out;
}

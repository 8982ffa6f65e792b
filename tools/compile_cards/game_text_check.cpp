/*
 * Compares a language's dialog texts with the English ones and gathers the problems of all texts
 * instead of stopping at the first. check_game_texts walks the English ids, so an id found only in
 * the other language is not looked at. For each text it compares the lists from insert_marks and
 * asks markup_fault for the first markup error. markup_fault scans once from left to right with a
 * stack of open tags; the helpers it uses for FONT attributes pass positions along, with npos for
 * malformed.
 */
#include "tools/compile_cards/game_text_check.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::size_t kFontDepth = 32;

bool starts_with_tag(std::string_view text, std::size_t at, std::string_view tag) {
  // The subtraction is unsigned, so `at` must not lie past the end; the callers test that first.
  if (text.size() - at < tag.size()) return false;
  for (std::size_t i = 0; i < tag.size(); ++i) {
    // Only the text is raised to capitals, so `tag` has to be given in capitals.
    if (std::toupper(static_cast<unsigned char>(text[at + i])) != tag[i]) return false;
  }
  return true;
}

// A quoted attribute value at `at` ("n" with an optional sign, or "#hex"),
// the position behind it; npos when malformed.
std::size_t quoted_value(std::string_view text, std::size_t at, bool colour) {
  if (at >= text.size() || text[at] != '"') return std::string_view::npos;
  std::size_t p = at + 1;
  if (colour) {
    if (p >= text.size() || text[p] != '#') return std::string_view::npos;
    ++p;
  } else if (p < text.size() && (text[p] == '-' || text[p] == '+')) {
    ++p;
  }
  const std::size_t digits = p;
  while (p < text.size() && (colour ? std::isxdigit(static_cast<unsigned char>(text[p]))
                                    : std::isdigit(static_cast<unsigned char>(text[p])))) {
    ++p;
  }
  // At least one digit and a closing quote are required: "-3" in quotes at 0 has its digit at 2
  // and returns 4.
  if (p == digits || p >= text.size() || text[p] != '"') return std::string_view::npos;
  return p + 1;
}

// The attributes of a FONT tag from `at` to its ">": the position behind it,
// npos when malformed.
std::size_t font_attributes(std::string_view text, std::size_t at) {
  for (std::size_t p = at;;) {
    while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
    if (p >= text.size()) return std::string_view::npos;
    if (text[p] == '>') return p + 1;
    if (starts_with_tag(text, p, "SIZE=")) {
      p = quoted_value(text, p + 5, false);
    } else if (starts_with_tag(text, p, "COLOR=")) {
      p = quoted_value(text, p + 6, true);
    } else {
      return std::string_view::npos;
    }
    if (p == std::string_view::npos) return p;
  }
}

}  // namespace

std::vector<std::string> insert_marks(std::string_view text) {
  std::vector<std::string> marks;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    std::size_t end = i + 1;
    if (end < text.size() && text[end] == '%') {
      i = end;
      continue;
    }
    while (end < text.size() && std::string_view("-+ #0123456789.lh").find(text[end]) != std::string_view::npos) ++end;
    // The mark runs through its conversion letter, so "%3d" is kept whole. A lone percent sign
    // counts too: "50% of" yields "% o". The min keeps a mark cut off by the end of the text
    // inside it.
    marks.emplace_back(text.substr(i, std::min(end + 1, text.size()) - i));
    i = end;
  }
  return marks;
}

std::string markup_fault(std::string_view text) {
  std::vector<char> open;  // 'B' or 'F'
  for (std::size_t p = 0; p < text.size();) {
    if (text[p] != '<') {
      ++p;
      continue;
    }
    if (starts_with_tag(text, p, "<BR>") || starts_with_tag(text, p, "</P>") || starts_with_tag(text, p, "<HR>")) {
      p += 4;
    } else if (starts_with_tag(text, p, "<B>")) {
      open.push_back('B');
      p += 3;
    } else if (starts_with_tag(text, p, "</B>")) {
      if (open.empty() || open.back() != 'B') return "a </B> closes no <B>";
      open.pop_back();
      p += 4;
    } else if (starts_with_tag(text, p, "<FONT")) {
      // Only open FONT tags count towards the depth, not bold ones; the 33rd is refused.
      if (std::count(open.begin(), open.end(), 'F') >= static_cast<long>(kFontDepth)) return "FONT tags nest deeper than 32";
      p = font_attributes(text, p + 5);
      if (p == std::string_view::npos) return "a <FONT> tag is malformed (size=\"n\", color=\"#RRGGBB\")";
      open.push_back('F');
    } else if (starts_with_tag(text, p, "</FONT>")) {
      if (open.empty() || open.back() != 'F') return "a </FONT> closes no <FONT>";
      open.pop_back();
      p += 7;
    } else {
      ++p;  // a "<" of the text itself
    }
  }
  if (!open.empty()) return open.back() == 'B' ? "a <B> is not closed" : "a <FONT> is not closed";
  return {};
}

void check_game_texts(const std::map<int, std::string>& english, const std::map<int, std::string>& own,
                      std::string_view suffix, std::vector<std::string>& problems) {
  for (const auto& [id, source] : english) {
    const std::string where = std::string(suffix) + " text " + std::to_string(id) + ": ";
    const auto it = own.find(id);
    if (it == own.end() || it->second.empty()) {
      problems.push_back(where + "missing");
      continue;
    }
    // Order matters as well as content: "%s %d" against "%d %s" is reported.
    if (insert_marks(it->second) != insert_marks(source)) {
      problems.push_back(where + "its insert marks (%s, %d) differ from the English text's");
    }
    if (const std::string fault = markup_fault(it->second); !fault.empty()) problems.push_back(where + fault);
  }
}

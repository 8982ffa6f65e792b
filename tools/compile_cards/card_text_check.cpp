#include "tools/compile_cards/card_text_check.h"

#include <algorithm>

#include "tools/compile_cards/game_text_check.h"

namespace {

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

// The stand-in sentence of each language (UTF-8), as the first tables carried
// it for cards whose text was not yet written.
constexpr std::string_view kStandInTexts[] = {
    "\xE3\x81\x93\xE3\x81\xAE\xE3\x82\xAB\xE3\x83\xBC\xE3\x83\x89\xE3\x81\xAE\xE5\x8A\xB9\xE6\x9E\x9C"
    "\xE3\x81\xAF\xE3\x83\x87\xE3\x83\xA5\xE3\x82\xA8\xE3\x83\xAB\xE3\x81\xAB\xE3\x82\x88\xE3\x81\xA3"
    "\xE3\x81\xA6\xE9\x81\xA9\xE7\x94\xA8\xE3\x81\x95\xE3\x82\x8C\xE3\x82\x8B",  // このカードの効果はデュエルによって適用される
    "Its rule is applied by the duel.",
    "Seine Regel wendet das Duell an.",
    "Sa r\xC3\xA8gle est appliqu\xC3\xA9" "e par le duel.",
    "La sua regola \xC3\xA8 applicata dal duello.",
    "Su regla la aplica el duelo.",
};

std::string_view trim_spaces(std::string_view s) {
  // Repeats until a pass removes nothing, because the two kinds of space can be mixed: for a
  // no-break space, a space and then "Name", the first pass drops the no-break space and the
  // second the plain one.
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    for (std::string_view space : {std::string_view(" "), kNoBreakSpace}) {
      if (s.starts_with(space)) s.remove_prefix(space.size()), trimmed = true;
      if (s.ends_with(space)) s.remove_suffix(space.size()), trimmed = true;
    }
  }
  return s;
}

}  // namespace

bool holds_stand_in_text(std::string_view text) {
  // Matches the sentence anywhere in the text, byte for byte, whichever language it is in.
  return std::ranges::any_of(kStandInTexts, [&](std::string_view stand_in) { return text.find(stand_in) != std::string_view::npos; });
}

QuoteMarks card_quote_marks(int language) {
  switch (language) {
    case LANG_JAPANESE: return {"\xE3\x80\x8C", "\xE3\x80\x8D"};  // 「 」
    case LANG_GERMAN: return {"\xE2\x80\x9E", "\xE2\x80\x9C"};    // „ “
    case LANG_FRENCH:
    case LANG_ITALIAN:
    case LANG_SPANISH: return {"\xC2\xAB", "\xC2\xBB"};  // « »
    default: return {"\"", "\""};
  }
}

std::vector<std::string> quoted_passages(std::string_view text, QuoteMarks marks) {
  std::vector<std::string> passages;
  for (std::size_t at = 0;;) {
    const std::size_t open = text.find(marks.open, at);
    if (open == std::string_view::npos) break;
    const std::size_t start = open + marks.open.size();
    const std::size_t close = text.find(marks.close, start);
    // An opening mark with no closing mark ends the scan; the passages found before it are still
    // returned.
    if (close == std::string_view::npos) break;
    passages.emplace_back(trim_spaces(text.substr(start, close - start)));
    // Resuming after the closing mark matters where both marks are the same: in "A" and "B", the
    // mark that closes A would otherwise open a false passage.
    at = close + marks.close.size();
  }
  return passages;
}

std::string card_text_fault(std::string_view english, std::string_view own, int language, const CardNameMap& names) {
  if (insert_marks(own) != insert_marks(english)) return "its insert marks (%s, %d) differ from the English text's";
  if (std::string fault = markup_fault(own); !fault.empty()) return fault;
  const auto quoted = quoted_passages(own, card_quote_marks(language));
  for (const std::string& passage : quoted_passages(english, card_quote_marks(LANG_ENGLISH))) {
    const auto name = names.find(passage);
    if (name == names.end()) continue;  // a quote that names no card
    // The whole trimmed passage must equal the name, so a longer quote that merely contains it
    // does not count. One quote is enough even if the English text repeats the name.
    if (std::find(quoted.begin(), quoted.end(), name->second) == quoted.end()) {
      const QuoteMarks marks = card_quote_marks(language);
      return "the English text names \"" + passage + "\"; the text must quote it as " + std::string(marks.open) +
             name->second + std::string(marks.close);
    }
  }
  return {};
}

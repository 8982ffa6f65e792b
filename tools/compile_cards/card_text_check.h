// Checks of the translated card names and texts that the compiler runs on
// the sources and the validator on the compiled tables: a translated text
// keeps the English text's insert marks and well-formed markup, and every
// card the English text names in quotes is named, in the language's own
// quote marks, by that card's name in the language. No text in any language
// is the stand-in that names no rule.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cards/card_files.h"

// The languages whose card tables must be whole: every card has a name and a
// text of the language (cards_<LANG>.tsv), and a card left out fails the
// build. A language joins this list when its tables are complete.
inline constexpr auto kCompleteCardLanguages = std::to_array<int>({
    LANG_JAPANESE,
    LANG_GERMAN,
    LANG_FRENCH,
    LANG_ITALIAN,
    LANG_SPANISH,
});

// The marks that quote a card's name in a card text of the language (UTF-8).
// Spaces and no-break spaces just inside them belong to the quote, not the
// name (French: «\u00A0Name\u00A0»).
struct QuoteMarks {
  std::string_view open;
  std::string_view close;
};
QuoteMarks card_quote_marks(int language);

// The quoted passages of a text, in order, each without the spaces just
// inside its marks.
std::vector<std::string> quoted_passages(std::string_view text, QuoteMarks marks);

// Card names of English (UTF-8) and the same cards' names in the language.
using CardNameMap = std::map<std::string, std::string, std::less<>>;

// Whether a card text holds the stand-in that once took the place of a
// card's rule ("Its rule is applied by the duel.", in any of the six
// languages): a card text must say what the card does.
bool holds_stand_in_text(std::string_view text);

// Empty when `own` (a card text of the language, UTF-8) keeps what the
// English text `english` holds: its insert marks, well-formed markup, and a
// quote of the language's name for every card the English text quotes by
// name; otherwise what is wrong.
std::string card_text_fault(std::string_view english, std::string_view own, int language, const CardNameMap& names);

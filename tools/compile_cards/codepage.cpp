/*
 * Picks a language's code page and converts strict UTF-8 into it, giving nothing instead of
 * partial output when either step fails.
 */
#include "tools/compile_cards/codepage.h"

#include "engine/cards/card_files.h"

os::CodePage table_code_page(int language) {
  return language == LANG_JAPANESE ? os::CodePage::kJapanese : os::CodePage::kWestern;
}

std::optional<std::string> encode_utf8(std::string_view utf8, os::CodePage page) {
  const auto text = os::Utf8ToUtf32Exact(utf8);
  if (!text || text->find(U'\0') != std::u32string::npos) return std::nullopt;
  return os::EncodeFromUtf32Exact(page, *text);
}

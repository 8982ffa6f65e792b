/*
 * Resolves text references to characters and copies, appends or formats them into a buffer the
 * caller owns. Both format functions share one helper that fills a single mark.
 */
#include "engine/flow/duel_text.h"

namespace engine {

namespace {

// The views must not point into `buffer`, which is overwritten before the insert and the tail are
// read.
void format_with(std::string& buffer, std::string_view format, std::string_view mark, std::string_view insert) {
  const auto at = format.find(mark);
  // Without the mark the format stands alone and the insert is dropped.
  if (at == std::string_view::npos) {
    buffer.assign(format);
    return;
  }
  // "LP %d left" with 0 gives "LP ", then "0", then " left".
  buffer.assign(format.substr(0, at));
  buffer.append(insert);
  buffer.append(format.substr(at + mark.size()));
}

}  // namespace

std::string_view TextRef::resolve(const CardLookup& cards) const {
  if (const auto* id = std::get_if<TextId>(&value_)) return id->id < kTextIdLimit ? cards.dlg_text(id->id) : "";
  return std::get<std::string_view>(value_);
}

void duel_text_copy(const CardLookup& cards, std::string& buffer, TextRef text) {
  buffer.assign(text.resolve(cards));
}

void duel_text_append(const CardLookup& cards, std::string& buffer, TextRef text) {
  buffer.append(text.resolve(cards));
}

void duel_text_format_s(const CardLookup& cards, std::string& buffer, TextRef format, TextRef argument) {
  format_with(buffer, format.resolve(cards), "%s", argument.resolve(cards));
}

void duel_text_format_d(const CardLookup& cards, std::string& buffer, TextRef format, u32 number) {
  format_with(buffer, format.resolve(cards), "%d", std::to_string(number));
}

}  // namespace engine

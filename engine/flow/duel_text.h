// Texts the engine builds for messages: a text is a game text id or the
// characters themselves, never an integer that may be a pointer.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "engine/state/card_lookup.h"

namespace engine {

// Ids below this name game texts.
inline constexpr u32 kTextIdLimit = 0x20000;

struct TextId {
  u32 id;
};

class TextRef {
 public:
  TextRef() : value_(std::string_view{}) {}
  TextRef(TextId id) : value_(id) {}
  TextRef(std::string_view text) : value_(text) {}
  TextRef(const std::string& text) : value_(std::string_view(text)) {}
  TextRef(const char* text) : value_(std::string_view(text ? text : "")) {}

  // The characters: the game text of an id (empty for an id out of range).
  std::string_view resolve(const CardLookup& cards) const;

 private:
  std::variant<TextId, std::string_view> value_;
};

void duel_text_copy(const CardLookup& cards, std::string& buffer, TextRef text);
void duel_text_append(const CardLookup& cards, std::string& buffer, TextRef text);
// The format up to its first "%s", the argument, the rest of the format.
void duel_text_format_s(const CardLookup& cards, std::string& buffer, TextRef format, TextRef argument);
// The format up to its first "%d", the decimal digits of a non-negative
// number, the rest of the format.
void duel_text_format_d(const CardLookup& cards, std::string& buffer, TextRef format, u32 number);

}  // namespace engine

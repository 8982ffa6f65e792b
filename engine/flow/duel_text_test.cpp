/*
 * Checks that a text given by id or as characters resolves the same way in the copy, append and
 * format functions, and that formatting fills one mark only. Buffers often start with old content
 * to show that it is replaced.
 */
#include "engine/flow/duel_text.h"

#include <gtest/gtest.h>

#include "engine/state/fake_card_lookup.h"

namespace engine {
namespace {

TEST(DuelText, TextsAreIdsOrCharacters) {
  FakeCardLookup cards;
  cards.set_text(250, "Activate %s?");
  cards.set_text(12, "Dragon");
  std::string buffer = "old";
  duel_text_copy(cards, buffer, TextId{12});
  EXPECT_EQ(buffer, "Dragon");
  duel_text_append(cards, buffer, " and more");
  EXPECT_EQ(buffer, "Dragon and more");
  // The limit itself is already out of range, so the buffer ends up empty instead of keeping its
  // old text.
  duel_text_copy(cards, buffer, TextId{kTextIdLimit});  // not an id of a game text
  EXPECT_EQ(buffer, "");
}

TEST(DuelText, FormatInsertsAtTheFirstMark) {
  FakeCardLookup cards;
  cards.set_text(250, "Activate %s? %s");
  struct Case {
    TextRef format;
    const char* expected;
  };
  // The null format picks the const char* constructor, which turns it into an empty text.
  for (const Case& c : {Case{TextId{250}, "Activate Ember? %s"}, Case{"no mark", "no mark"},
                        Case{nullptr, ""}, Case{"%s", "Ember"}}) {
    std::string buffer = "stale";
    duel_text_format_s(cards, buffer, c.format, "Ember");
    EXPECT_EQ(buffer, c.expected);
  }
}

TEST(DuelText, FormatNumbersWithoutSignOrSeparators) {
  FakeCardLookup cards;
  std::string buffer;
  duel_text_format_d(cards, buffer, "LP %d left", 0);
  EXPECT_EQ(buffer, "LP 0 left");
  // Only the first of the two marks is filled; the second stays in the text.
  duel_text_format_d(cards, buffer, "%d%d", 12000);
  EXPECT_EQ(buffer, "12000%d");
  duel_text_format_d(cards, buffer, "none", 5);
  EXPECT_EQ(buffer, "none");
}

}  // namespace
}  // namespace engine

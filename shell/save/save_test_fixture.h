// Shared pieces of the save-file tests: a few cards, deck rules that the test
// sets up, stamps, and golden bytes written field by field.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cards/card_names.h"
#include "engine/state/card_lookup.h"
#include "engine/state/fake_card_lookup.h"
#include "platform/files/byte_archive.h"
#include "platform/files/file_stream.h"
#include "platform/os/fake/temp_folder.h"
#include "shell/save/save_archive.h"

namespace save_test {

using Bytes = std::vector<std::uint8_t>;

// Card numbers and their indexes in TestCards: a group of three printings,
// a card of the group of two, the fusion of an extra-deck group and a
// forbidden card.
inline constexpr engine::CardNumber kNumber34 = engine::card::kEffectlessComboBrute;
inline constexpr engine::CardNumber kNumber2034 = engine::card::kEffectlessComboBruteReprint;
inline constexpr engine::CardNumber kNumber57 = engine::card::kHandDamageStopper;
inline constexpr engine::CardNumber kNumber14 = engine::card::kFusionSylvan2950;
inline constexpr engine::CardNumber kNumber1210 = engine::card::kEffectlessComboBruteTwin;
inline constexpr engine::CardNumber kForbidden336 = engine::card::kDestroyAllFoeMonsters;
inline constexpr std::uint16_t kIndex34 = 1, kIndex2034 = 2, kIndex57 = 3, kIndex14 = 4, kIndex1210 = 5,
                               kIndex336 = 6;
// A number the cards do not know.
inline constexpr engine::CardNumber kUnknownNumber = engine::test_card_number(999);

// Exactly these cards, index i + 1 for the i-th number: a number and its
// index always convert into each other.
class TestCards final : public engine::CardLookup {
 public:
  TestCards() {
    for (std::size_t i = 0; i < kNumbers.size(); ++i) {
      const auto index = static_cast<std::uint16_t>(i + 1);
      facts_.set_card(index, kNumbers[i], {});
      facts_.set_index(kNumbers[i], index);
    }
  }
  const engine::CardFacts& facts() const override { return facts_; }
  std::string_view dlg_text(std::uint32_t) const override { return {}; }

 private:
  static constexpr std::array<engine::CardNumber, 6> kNumbers = {kNumber34,  kNumber2034,  kNumber57,
                                                                 kNumber14, kNumber1210, kForbidden336};
  engine::CardFacts facts_;
};

inline constexpr InstallStamp kOwnStamp = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
inline constexpr InstallStamp kForeignStamp = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x89};

// Deck rules of a test: cards listed in `not_owned` are trimmed away, those
// in `forbidden` have copy limit 0, and the starter deck is `starter`.
class FakeDeckRules : public DeckRules {
 public:
  std::set<std::uint16_t> not_owned;
  std::set<std::uint16_t> forbidden = {kIndex336};
  DeckRecord starter;
  int trims = 0;

  bool TrimDeckToCollection(DeckRecord& deck) override {
    ++trims;
    const std::uint16_t before = deck.main_count + deck.extra_count + deck.side_count;
    Trim(deck.main.data(), deck.main_count);
    Trim(deck.extra.data(), deck.extra_count);
    Trim(deck.side.data(), deck.side_count);
    return deck.main_count + deck.extra_count + deck.side_count != before;
  }
  int GetCardCopyLimit(std::uint16_t cardIndex) const override { return forbidden.contains(cardIndex) ? 0 : 3; }
  void SetupStarterDeck(DeckRecord& deck) override { deck = starter; }

 private:
  void Trim(std::uint16_t* list, std::uint16_t& count) {
    std::uint16_t kept = 0;
    for (std::uint16_t i = 0; i < count; ++i)
      if (list[i] != 0 && !not_owned.contains(list[i])) list[kept++] = list[i];
    for (std::uint16_t i = kept; i < count; ++i) list[i] = 0;
    count = kept;
  }
};

// Golden bytes, little-endian, written field by field.
class Golden {
 public:
  Golden& bytes(std::initializer_list<std::uint8_t> values) {
    out_.insert(out_.end(), values);
    return *this;
  }
  Golden& stamp(const InstallStamp& s) {
    out_.insert(out_.end(), s.begin(), s.end());
    return *this;
  }
  Golden& u16(std::uint16_t v) { return bytes({static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}); }
  Golden& u32(std::uint32_t v) { return u16(static_cast<std::uint16_t>(v)).u16(static_cast<std::uint16_t>(v >> 16)); }
  Golden& card(engine::CardNumber number) { return u16(engine::card_number_value(number)); }
  // A list: count, then card numbers.
  Golden& cards(std::initializer_list<engine::CardNumber> numbers) {
    u16(static_cast<std::uint16_t>(numbers.size()));
    for (engine::CardNumber n : numbers) u16(engine::card_number_value(n));
    return *this;
  }
  operator Bytes() const { return out_; }

 private:
  Bytes out_;
};

// Puts `bytes` into the archive as if loaded from a file: read mode at 0.
inline void LoadBytes(ByteArchive& archive, const Bytes& bytes) {
  archive.Clear();
  for (std::uint8_t b : bytes) archive.TransferByte(b);
  archive.SetReadMode(0);
}

inline DeckRecord MakeDeck(std::initializer_list<std::uint16_t> main, std::initializer_list<std::uint16_t> extra,
                           std::initializer_list<std::uint16_t> side) {
  DeckRecord deck;
  for (std::uint16_t i : main) deck.main[deck.main_count++] = i;
  for (std::uint16_t i : extra) deck.extra[deck.extra_count++] = i;
  for (std::uint16_t i : side) deck.side[deck.side_count++] = i;
  return deck;
}

// A save archive over test cards, test rules and deck slots of its own, and
// a temporary folder for its files.
class SaveFileTest : public ::testing::Test {
 protected:
  SaveFileTest() : archive(cards, rules, slots) {}

  Bytes FileBytes(const std::string& name) const {
    Bytes bytes;
    EXPECT_EQ(CFileStream().LoadToVector(tmp.Program(name), bytes), 0);
    return bytes;
  }
  void PutFile(const std::string& name, const Bytes& bytes) const {
    ASSERT_EQ(CFileStream().WriteVector(tmp.Program(name), bytes), 0);
  }

  os::ScopedTempFolder tmp;
  TestCards cards;
  FakeDeckRules rules;
  DeckSlots slots{};
  SaveArchive archive;
};

}  // namespace save_test

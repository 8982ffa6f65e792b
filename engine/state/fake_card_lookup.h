// A card lookup for tests: the test adds the card numbers it needs and gets
// their card indexes (1, 2, 3 ... in the order added). As in the real
// database, number n + 2000 is the second printing of n at the next index.
#pragma once

#include <map>
#include <string>

#include "engine/state/card_lookup.h"

namespace engine {

class FakeCardLookup final : public CardLookup {
 public:
  // Adds a card; returns its index. A monster is a level-4 normal monster of
  // type 1 and attribute 1 with 1000 ATK and DEF, any other card a spell.
  u16 add_card(CardNumber number, bool monster = true) {
    return add_card(number, monster ? PrintedCard{1, 1, 4, 0, 0, 1000, 1000} : PrintedCard{kTypeSpell, 8, 0, 7, 0, 0, 0});
  }
  u16 add_card(CardNumber number, const PrintedCard& props) {
    const u16 index = static_cast<u16>(++count_);
    facts_.set_card(index, number, props);
    facts_.set_monster(index, props.type >= 1 && props.type <= 20);
    if (card_number_value(number) < kSecondPrinting) {
      facts_.set_index(number, index);
      facts_.set_index(card_second_printing(number), static_cast<u16>(index + 1));
    }
    return index;
  }
  void set_text(u32 text_id, std::string text) { texts_[text_id] = std::move(text); }
  void set_name(u16 index, std::string name) { names_[index] = std::move(name); }

  const CardFacts& facts() const override { return facts_; }
  std::string_view card_name(u16 index) const override {
    const auto it = names_.find(index);
    return it == names_.end() ? std::string_view{} : std::string_view{it->second};
  }
  std::string_view dlg_text(u32 text_id) const override {
    const auto it = texts_.find(text_id);
    return it == texts_.end() ? std::string_view{} : std::string_view{it->second};
  }

 private:
  CardFacts facts_;
  unsigned count_ = 0;
  std::map<u32, std::string> texts_;
  std::map<u16, std::string> names_;
};

}  // namespace engine

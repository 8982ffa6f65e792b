// The forms in which a card number could stand bare, each compiled on its own
// by cmake/CardNumberFormsTest.cmake: with PLANTED the form writes the number
// and must not compile (the compiler's error stands on a line marked
// "planted"); without it the same form names the card and compiles. The file
// is no part of any build.
#include <array>
#include <initializer_list>
#include <vector>

#include "engine/cards/card_names.h"

namespace engine::card_number_forms {

// What the forms call: a lookup by card, a resolve machine's fixture, a
// board's graveyard and a table row.
int index_of(CardNumber number);
int resolve(CardNumber number, int link);
void grave(int player, std::initializer_list<CardNumber> cards);
struct Case {
  CardNumber card;
  int copies;
};

#if defined(FORM_array_braces)
#if defined(PLANTED)
std::array<CardNumber, 2> pair{1091, 1420};  // planted
#else
std::array<CardNumber, 2> pair{card::kSpellFromFoeGrave, card::kAtkUpDefDown1000};
#endif
#endif

#if defined(FORM_vector_braces)
#if defined(PLANTED)
std::vector<CardNumber> pair{1091, 1420};  // planted
#else
std::vector<CardNumber> pair{card::kSpellFromFoeGrave, card::kAtkUpDefDown1000};
#endif
#endif

#if defined(FORM_range)
bool in_range(CardNumber n) {
#if defined(PLANTED)
  return n >= 1091 && n <= 1095;  // planted
#else
  return n >= card::kSpellFromFoeGrave && n <= card::kBoundRevivalTrap;
#endif
}
#endif

#if defined(FORM_fixture_call)
int resolved(int link) {
#if defined(PLANTED)
  return resolve(1420, link);  // planted
#else
  return resolve(card::kAtkUpDefDown1000, link);
#endif
}
#endif

#if defined(FORM_conditional)
void fill(int i) {
#if defined(PLANTED)
  grave(0, {i < 39 ? 1 : 2});  // planted
#else
  grave(0, {i < 39 ? card::kNormalSorcerer650 : card::kNormalPyre1350});
#endif
}
#endif

#if defined(FORM_equality)
bool is_spell_from_foe_grave(CardNumber n) {
#if defined(PLANTED)
  return n == 1091;  // planted
#else
  return n == card::kSpellFromFoeGrave;
#endif
}
#endif

#if defined(FORM_u16_braces)
int looked_up() {
#if defined(PLANTED)
  return index_of(u16{1031});  // planted
#else
  return index_of(card::kTributeNegateSummon);
#endif
}
#endif

#if defined(FORM_row)
#if defined(PLANTED)
const Case row = Case{1420, 1};  // planted
#else
const Case row = Case{card::kAtkUpDefDown1000, 1};
#endif
#endif

#if defined(FORM_case_label)
int rule_of(CardNumber n) {
  switch (n) {
#if defined(PLANTED)
    case 1091:  // planted
#else
    case card::kSpellFromFoeGrave:
#endif
      return 1;
    default:
      return 0;
  }
}
#endif

#if defined(FORM_array)
#if defined(PLANTED)
const CardNumber kRevivals[] = {1095, 1091};  // planted
#else
const CardNumber kRevivals[] = {card::kBoundRevivalTrap, card::kSpellFromFoeGrave};
#endif
#endif

#if defined(FORM_assignment)
#if defined(PLANTED)
const CardNumber kToll = 1091;  // planted
#else
const CardNumber kToll = card::kSpellFromFoeGrave;
#endif
#endif

#if defined(FORM_initializer_list)
#if defined(PLANTED)
const std::initializer_list<CardNumber> kHand = {1, 2};  // planted
#else
const std::initializer_list<CardNumber> kHand = {card::kNormalSorcerer650, card::kNormalPyre1350};
#endif
#endif

#if defined(FORM_arithmetic)
CardNumber reprint(CardNumber n) {
#if defined(PLANTED)
  return n + 2000;  // planted
#else
  return card_second_printing(n);
#endif
}
#endif

#if defined(FORM_to_integer)
int number_of(CardNumber n) {
#if defined(PLANTED)
  return n;  // planted
#else
  return card_number_value(n);
#endif
}
#endif

#if defined(FORM_cast_to_integer)
bool is_toll(CardNumber n) {
#if defined(PLANTED)
  return static_cast<u16>(n) == 1091;  // planted
#else
  return n == card::kSpellFromFoeGrave;
#endif
}
#endif

#if defined(FORM_c_cast_to_integer)
bool is_toll(CardNumber n) {
#if defined(PLANTED)
  return (int)n == 1091;  // planted
#else
  return n == card::kSpellFromFoeGrave;
#endif
}
#endif

#if defined(FORM_functional_cast_to_integer)
bool is_toll(CardNumber n) {
#if defined(PLANTED)
  return int(n) == 1091;  // planted
#else
  return n == card::kSpellFromFoeGrave;
#endif
}
#endif

#if defined(FORM_integer_braces)
int number_of(CardNumber n) {
#if defined(PLANTED)
  return u16{n};  // planted
#else
  return card_number_value(n);
#endif
}
#endif

}  // namespace engine::card_number_forms

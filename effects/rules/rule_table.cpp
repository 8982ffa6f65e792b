/*
 * Halves the sorted record span until the number is found, for numbers too large for find_number's
 * direct table; -1 means that no record has it.
 */
#include "effects/rules/rule_table.h"

#include "engine/state/card_lookup.h"

namespace effects {

int RuleTable::search_number(CardNumber number) const {
  int low = 0;
  int high = static_cast<int>(records_.size()) - 1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    const CardNumber probe = records_[static_cast<std::size_t>(mid)].card_id;
    if (probe == number) return mid;
    if (probe < number) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return -1;
}

}  // namespace effects

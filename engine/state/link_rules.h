// The links weighed against the board: the links from a card number that
// are in force (the source not negated nor sealed, a protected monster
// taking no spell's), the monsters linked by a card, whether an equip link
// applies, and who controls a zone's monster.
#pragma once

#include "engine/state/duel.h"

namespace engine {

int zone_count_active_links_from_number(const Duel& duel, int player, int zone, CardNumber card_number);
int zone_count_effective_links_from_number(const Duel& duel, int player, int zone, CardNumber card_number);
int zone_count_side_links_from_number(const Duel& duel, int player, int zone, CardNumber card_number, int side);
int zone_count_monsters_linked_by(const Duel& duel, int player, CardNumber card_number);
int zone_controller(const Duel& duel, int player, int zone);

// Whether a kind-1 equip link of the monster in (player, zone) applies now:
// the equip card's zone holds a card (face up when asked) with zone flag 5
// clear, equip links are not frozen (duel flags 4 and 16), and a protected
// monster only takes a trap's link.
bool equip_link_applies(const Duel& duel, int player, int zone, u16 value, bool need_face_up);

}  // namespace engine

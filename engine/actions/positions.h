// Monsters changed in place (battle position and face, a look at the other
// face, the shuffle of set monsters), equip cards attached and checked, and
// monsters moved between the players (control). Results are 1 when the
// operation acted, 0 when it was refused; refusals post nothing.
#pragma once

#include "engine/actions/board_words.h"
#include "engine/state/duel.h"
#include "engine/state/flags.h"

namespace engine {

// Position and face.
int zone_change_position(Duel& duel, int player, int zone, bool flip, bool run_effects, bool set_flag);
int zone_change_position_checked(Duel& duel, int player, int zone, bool flip, bool run_effects, u16 source_card);
int zone_change_position_by(Duel& duel, const ChainLink& link, int player, int zone, bool flip, bool run_effects);
int zone_flip(Duel& duel, int player, int zone, bool run_flip_effect, u16 source_card);
int zone_flip_by(Duel& duel, const ChainLink& link, int player, int zone, bool run_flip_effect);
// A look at the other face: changes nothing, triggers nothing.
void zone_show_flip(Duel& duel, int player, int zone, int face);
void zone_turn_face_down(Duel& duel, int player, int zone, u16 source_card);
// `mask` has bit z for monster zone z. Always draws one value of the duel's
// generator; posts nothing with fewer than two set monsters to shuffle.
void zone_shuffle_set_monsters(Duel& duel, int player, u32 mask);

// Equips.
void zone_equip(Duel& duel, int player, ZoneRef equip, ZoneRef target);
void zone_link_equip(Duel& duel, int player, ZoneRef equip, ZoneRef target, int kind);
void zone_move_equip(Duel& duel, ZoneRef equip, ZoneRef new_target);
void zone_check_attachments(Duel& duel, int player, int zone);
void zone_release_face_down(Duel& duel, int player, int zone, int flag);
void zone_destroy_kind5_partners(Duel& duel, int player, int zone);

// Control.
int zone_move_card(Duel& duel, int ignored, ZoneRef from, ZoneRef to);
int zone_swap_cards(Duel& duel, int player, ZoneRef a, ZoneRef b);
void zone_apply_control_change(Duel& duel, ZoneRef from, ZoneRef to);
// Moves a monster to the side that controls it now (destroys it when that
// side has no free monster zone); 1 when it acted.
int zone_settle_control(Duel& duel, int player, int zone);
// The side controlling the monster of a zone by its owner and zone flag 0,
// which is the side it stands on unless links say otherwise: a monster that
// holds no link and stands there has no control to settle.
inline int zone_controller_without_links(const ZoneRecord& z) {
  return card_word_owner(z.card) ^ static_cast<int>(z.zone_flags & zone_flag::kControlledByOpponentOfOwner);
}
inline bool zone_control_settled(const ZoneRecord& z, int player) {
  return z.link_count == 0 && zone_controller_without_links(z) == (player & 1);
}
// Turns the equip link of a controlling equip card into a lingering control
// link; 1 when it did.
int zone_fix_control_links(Duel& duel, int player, int zone);

}  // namespace engine

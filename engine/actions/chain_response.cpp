// A local human's answer to a chain link: the question whether he responds,
// then the pointer menu over the cards that may answer the link.
#include <string>
#include <utility>
#include <vector>

#include "engine/actions/action_menu.h"
#include "engine/actions/chain.h"
#include "engine/actions/pointer_actions.h"
#include "engine/flow/card_choice.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/field_cursor.h"
#include "engine/flow/flow_steps.h"
#include "engine/flow/screen_commands.h"
#include "engine/flow/screen_port.h"
#include "engine/state/board_lists.h"

namespace engine {

namespace {

constexpr u32 kRespondToMonsterText = 7;
constexpr u32 kRespondToSpellTrapText = 8;

// The steps of a human's answer.
enum HumanResponseStep : int {
  kAsk = 0,
  kAnswer = 1,
  kPoint = 2,
};

void close_menu(Duel& duel) {
  duel.rec.state.action_mask &=
      static_cast<u16>(~(action_bits::kMenuShown | action_bits::kChosen | action_bits::kExecute));
  set_menu_step(duel, 0);
  duel_hide_action_menu(duel);
}

void end_response_wait(Duel& duel) {
  if (duel.io.screen) duel.io.screen->show_response_wait(false, {});
}

}  // namespace

std::vector<BoardPlace> responding_places(Duel& duel, const PlaceOffer& offer) {
  // The offers name the hint of a card as if the pointer were on it: none
  // is shown while the whole board is asked.
  HelpHintSink* const hints = std::exchange(duel.io.hints, nullptr);
  std::vector<BoardPlace> places;
  const auto ask = [&](int player, int location, int index) {
    if (offer(duel, player, location, index) & action_bit(ACT_ACTIVATE)) places.push_back({player, location, index});
  };
  for (int player = 0; player < 2; ++player) {
    for (int zone = 0; zone <= kFieldZone; ++zone) {
      if (zone_is_empty(duel, player, zone)) continue;
      const int location = zone < LOC_SPELL_ZONE ? LOC_MONSTER_ZONE : zone < kFieldZone ? LOC_SPELL_ZONE : LOC_FIELD_ZONE;
      ask(player, location, zone - location);
    }
    for (int i = 0; i < duel.rec.player(player).hand_count; ++i) ask(player, LOC_HAND, i);
    for (int pile = LOC_EXTRA_DECK; pile <= LOC_REMOVED; ++pile) ask(player, pile, 0);
  }
  duel.io.hints = hints;
  return places;
}

void chain_ask_about_link(Duel& duel, const ChainLink& below) {
  const u16 card = below.card & card_word_bits::kIndexMask;
  const u32 text = duel.facts().is_monster(card) ? kRespondToMonsterText : kRespondToSpellTrapText;
  std::string message;
  duel_text_format_s(duel.cards(), message, TextId{text}, duel.cards().card_name(card));
  duel_ask(duel, message, DLG_YES_NO);
}

u16 chain_response_candidate(Duel& duel, ChainLink& below, int player, int location, int index) {
  const int responder = duel.rec.local_player();
  switch (location) {
    case LOC_MONSTER_ZONE: case LOC_SPELL_ZONE:
      return act_can_respond_with_zone_card(duel, below, responder, player, location + index) ? action_bit(ACT_ACTIVATE)
                                                                                              : 0;
    case LOC_HAND:
      // Only the responder's own hand cards answer for him.
      if ((player & 1) != responder) return 0;
      return act_can_respond_with_hand_card(duel, below, player, index) ? action_bit(ACT_ACTIVATE) : 0;
    case LOC_EXTRA_DECK: case LOC_DECK: case LOC_GRAVEYARD: case LOC_REMOVED:
      return act_pile_view_bit(duel, player, location);
    default:
      return 0;
  }
}

HumanAnswer human_response_frame(Duel& duel, int& step, const std::function<void(Duel&)>& ask,
                                 const PlaceOffer& offer) {
  switch (step) {
    case kAsk:
      ask(duel);
      step = kAnswer;
      return HumanAnswer::Deciding;
    case kAnswer: {
      if (duel.rec.ui_answer == 0) {
        step = kAsk;
        return HumanAnswer::Declined;
      }
      close_menu(duel);
      duel.rec.state.action_choice[0] = 0;
      step = kPoint;
      const std::vector<BoardPlace> places = responding_places(duel, offer);
      if (duel.io.screen) duel.io.screen->show_response_wait(true, places);
      return HumanAnswer::Deciding;
    }
    default: {
      const PointerOffer at_pointer = [&offer](Duel& d, u16) {
        const BoardPlace place = pointer_place(d);
        return offer(d, place.player, place.location, place.index);
      };
      if (act_pointer_menu_frame(duel, at_pointer) > 0) {
        // The menu cleared the running action's step with the choice.
        const ChosenAction card = chosen_action(duel);
        if (action_code(duel) == ACT_VIEW_PILE) {
          duel.rec.state.action_mask &= static_cast<u16>(~action_bits::kChosen);
          duel.io.screen->flash_pile_sprite(card.player, card.location);
          open_card_choice(duel, card.player, card.location - LOC_HAND, kNoCardNumber, card.location);
          step = kPoint;
          return HumanAnswer::Deciding;
        }
        close_menu(duel);
        end_response_wait(duel);
        step = kAsk;
        return HumanAnswer::Chosen;
      }
      if (duel_end_pressed(duel)) {
        close_menu(duel);
        end_response_wait(duel);
        step = kAsk;
      }
      return HumanAnswer::Deciding;
    }
  }
}

// The responding human is the local player, whom the question and the menu
// are for. The steps are kept as the running action's step: no action runs
// while the chain asks for responses.
int chain_ask_response(Duel& duel, int /*player*/, const ChainLink& below) {
  int step = action_step(duel);
  const HumanAnswer answer = human_response_frame(
      duel, step, [&below](Duel& d) { chain_ask_about_link(d, below); },
      [&below](Duel& d, int player, int location, int index) {
        ChainLink top = below;
        return chain_response_candidate(d, top, player, location, index);
      });
  set_action_step(duel, step);
  return answer == HumanAnswer::Chosen ? 1 : answer == HumanAnswer::Declined ? -1 : 0;
}

void fill_pointer_steps(FlowSteps& steps) {
  steps.read_input = duel_read_input;
  steps.screen_commands = duel_screen_commands;
  steps.run_action_menu = duel_run_action_menu;
  steps.pointer_menu = act_run_pointer_menu;
  steps.chain_ask_response = chain_ask_response;
}

}  // namespace engine

#include "engine/flow/win_check.h"

#include <algorithm>
#include <cassert>

#include "engine/cards/card_names.h"
#include "engine/flow/event_codes.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_rules.h"
#include "engine/state/flags.h"

namespace engine {

namespace {



// The result bits 6-7 from the two sides' claims to a win.
u16 decide(bool local_wins, bool opponent_wins) {
  return static_cast<u16>((local_wins ? turn_word::kLocalWins : 0) | (opponent_wins ? turn_word::kOpponentWins : 0));
}

// Rewrites a loss-flag bit of both players from a test; the result when
// either side has it.
template <typename Test>
bool special_win(Duel& duel, u8 flag, Test test, u16& result) {
  const int local = duel.rec.local_player();
  bool has[2];
  for (int p : {local, opponent_of(local)}) {
    PlayerBlock& pb = duel.rec.player(p);
    has[p] = test(duel, p) != 0;
    pb.loss_flags = static_cast<u8>(has[p] ? (pb.loss_flags | flag) : (pb.loss_flags & ~flag));
  }
  if (!has[0] && !has[1]) return false;
  result = decide(has[local], has[opponent_of(local)]);
  return true;
}

// The win check's decision on the board as it stands: rewrites the loss
// flags of the special wins and gives the result bits; false while the duel
// goes on.
bool decide_on_board(Duel& duel, u16& result) {
  auto& rec = duel.rec;
  const int local = rec.local_player();
  const int opponent = opponent_of(local);
  result = 0;
  const bool local_gave_up = rec.player(local).loss_flags & loss_flag::kSurrendered;
  const bool opponent_gave_up = rec.player(opponent).loss_flags & loss_flag::kSurrendered;
  if (local_gave_up || opponent_gave_up) {
    result = decide(opponent_gave_up, local_gave_up);
    return true;
  }
  const bool local_out = rec.player(local).loss_flags & loss_flag::kDeckedOut;
  const bool opponent_out = rec.player(opponent).loss_flags & loss_flag::kDeckedOut;
  if (local_out || opponent_out) {
    result = decide(opponent_out, local_out);
  } else if (!special_win(duel, loss_flag::kFivePieces, duel_has_ormath_pieces, result) &&
             !special_win(duel, loss_flag::kLetterWin, duel_has_letter_win, result)) {
    const int local_lp = rec.player(local).life_points;
    const int opponent_lp = rec.player(opponent).life_points;
    if (local_lp > 0 && opponent_lp > 0) return false;
    result = decide(local_lp >= opponent_lp, local_lp <= opponent_lp);
  }
  return true;
}

void set_decided(Duel& duel, u16 result) {
  auto& rec = duel.rec;
  rec.state.turn_word = static_cast<u16>((rec.state.turn_word & ~turn_word::kResultMask) | result);
  rec.state.field_state |= field_state::kDecided;
}

// Whether the check lets the duel go on and leaves the loss flags as they
// are (the debug build checks each check passed over).
[[maybe_unused]] bool decides_nothing_new(Duel& duel) {
  const u8 flags[2] = {duel.rec.player(0).loss_flags, duel.rec.player(1).loss_flags};
  u16 result = 0;
  return !decide_on_board(duel, result) && duel.rec.player(0).loss_flags == flags[0] &&
         duel.rec.player(1).loss_flags == flags[1];
}

// Whether the progress watch, asked now, would leave its figures as they
// are and let the duel go on (the debug build checks each look passed over).
[[maybe_unused]] bool looks_at_nothing_new(const Duel& duel) {
  const auto& rec = duel.rec;
  if (!rec.is_cpu(0) || !rec.is_cpu(1) || rec.is_replay() || rec.is_lan()) return true;
  const ProgressWatch& watch = rec.progress;
  for (int p = 0; p < 2; ++p) {
    const PlayerBlock& pb = rec.player(p);
    if (pb.life_points < watch.lowest_life[static_cast<std::size_t>(p)] ||
        pb.deck_count < watch.lowest_deck[static_cast<std::size_t>(p)])
      return false;
  }
  return rec.state.turn_count - watch.turn_of_progress < kTurnsWithoutProgress;
}

}  // namespace

int duel_check_win(Duel& duel) {
  auto& rec = duel.rec;
  if (rec.is_lan() && rec.turn_player() != rec.local_player()) return 0;
  // Asked on every step, mostly of a board that has not changed since it let
  // the duel go on: the loss flags it wrote then are the ones it would write.
  if (duel.win_settled.facts && duel.win_settled.board_serial == duel.board_serial &&
      duel.win_settled == win_inputs_of(duel)) {
    assert(decides_nothing_new(duel));
    return 0;
  }
  u16 result = 0;
  if (!decide_on_board(duel, result)) {
    duel.win_settled = win_inputs_of(duel);
    return 0;
  }
  duel.win_settled.facts = nullptr;
  set_decided(duel, result);
  return 1;
}

int duel_check_progress(Duel& duel) {
  auto& rec = duel.rec;
  // Asked on every rule step: the lowest figures can only fall when a life
  // point or deck count was written, and the draw comes with a turn.
  Duel::ProgressLook& looked = duel.progress_looked;
  if (looked.turn == rec.state.turn_count && looked.figures_serial == duel.figures_serial) {
    assert(looks_at_nothing_new(duel));
    return 0;
  }
  if (!rec.is_cpu(0) || !rec.is_cpu(1) || rec.is_replay() || rec.is_lan()) return 0;
  looked = {duel.figures_serial, rec.state.turn_count};
  ProgressWatch& watch = rec.progress;
  for (int p = 0; p < 2; ++p) {
    const PlayerBlock& pb = rec.player(p);
    u16& life = watch.lowest_life[static_cast<std::size_t>(p)];
    u16& deck = watch.lowest_deck[static_cast<std::size_t>(p)];
    if (pb.life_points < life || pb.deck_count < deck) watch.turn_of_progress = rec.state.turn_count;
    life = std::min(life, pb.life_points);
    deck = std::min<u16>(deck, static_cast<u16>(pb.deck_count));
  }
  if (rec.state.turn_count - watch.turn_of_progress < kTurnsWithoutProgress) return 0;
  // A draw decided is decided again when asked again: the next look is not
  // passed over.
  looked = {};
  set_decided(duel, decide(true, true));
  return 1;
}

void duel_replay_decision(Duel& duel, const DuelEvent& ending) {
  u16 result = 0;
  if (decide_on_board(duel, result)) {
    set_decided(duel, result);
  } else if (event_code(ending) == EVT_DUEL_END && ending.param1 == DUEL_RESULT_DRAW - 1) {
    set_decided(duel, decide(true, true));
  }
}

void duel_follow_decision(Duel& duel) {
  u16 result = 0;
  decide_on_board(duel, result);
}

int duel_has_ormath_pieces(const Duel& duel, int player) {
  // One walk of the hand for the five pieces, kPieceCards (the win check
  // runs on every step), ended once too few cards are left to hold the five.
  constexpr int kPieces = static_cast<int>(kPieceCards.size());
  const PlayerBlock& pb = duel.rec.player(player);
  int others_allowed = pb.hand_count - kPieces;
  unsigned held = 0;
  for (int i = 0; i < pb.hand_count && others_allowed >= 0; ++i) {
    const u16 index = card_word_index(pb.hand[i]);
    const CardNumber number = index != 0 ? card_number_of(duel, index) : kNoCard;
    const auto* piece = std::ranges::find(kPieceCards, number);
    if (piece != kPieceCards.end()) {
      held |= 1u << (piece - kPieceCards.begin());
    } else {
      --others_allowed;
    }
  }
  return held == (1u << kPieces) - 1 ? 1 : 0;
}

int duel_has_letter_win(const Duel& duel, int player) {
  if (zone_count_active_number(duel, player, card::kFourLettersWin) == 0) return 0;
  for (const CardNumber number : kLetterCards)
    if (zone_find_face_up_number(duel, player, number) < 0) return 0;
  return 1;
}

}  // namespace engine

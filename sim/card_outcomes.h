// What a card's effect does on the board, as a player sees it: the board
// before the effect against the board once its events were played. An
// effect is a chain link's resolution (from its first step to its last, and
// the events it posted played), or an effect a card shows outside the chain
// (a watcher's payment, a lasting rule striking). An activation shown while
// its link is being built is no outcome: its cost and targets may still be
// refused and the link withdrawn.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/state/duel.h"

namespace duel_sim {

// Where a dealt card stands.
struct CardSpot {
  std::int8_t side = -1;      // whose zone or pile holds it; -1 nowhere
  std::int8_t location = -1;  // a zone 0-10, LOC_HAND ... LOC_REMOVED, or kInBattleCopy
  std::uint8_t index = 0;     // its place in a pile (deck entry 0 is the top)
  std::uint8_t count = 0;     // the pile's count
  bool face_up = false;       // in a zone
  bool defence = false;       // in a monster zone
  // In a zone: when it was put there (the zone's placement serial). A card
  // that left its zone and came back to it was placed again.
  engine::u16 placed = 0;
  // On the field: the cards it is linked with (attached to it, holding it,
  // held by it), 0 for none.
  std::array<engine::CardHandle, 4> linked{};
  bool in_deck_bottom() const { return count > 0 && index + 1 == count; }
};
// A monster destroyed in battle, between its zone and its pile.
inline constexpr int kInBattleCopy = 16;

// What a card's text may count for an amount per card, on one side of the
// board.
struct SideCounts {
  int monsters = 0;                 // in the monster zones
  int spell_zone_cards = 0;         // in the spell and trap zones and the field zone
  int hand = 0;
  int face_up_effect_monsters = 0;
  int removed_monsters = 0;         // monsters in the removed pile, as the rules count them
  int grave_copies = 0;             // copies of the effect's card in the graveyard
  int copies_in_force = 0;          // copies of the effect's card in force on the field
};

// The dealt cards' spots by handle, both players' life points and the board's digest.
struct BoardSpots {
  std::array<CardSpot, 256> spots{};
  std::array<engine::u16, 256> index{};  // card index by handle, 0 for none
  std::array<int, 2> life{};
  std::uint64_t digest = 0;
  std::uint64_t chain = 0;  // the chain's links: their cards, places, states and targets
  // By handle: the card of a link of the chain, or of one that resolved and
  // waits in its zone for the chain to end.
  std::array<bool, 256> on_chain{};
};
// The board's digest (duel_sim's board_digest, without the decided loss flags).
using BoardDigest = std::function<std::uint64_t(const engine::DuelRecords&)>;
BoardSpots board_spots(const engine::DuelRecords& rec, const BoardDigest& digest);

// A card whose side, place, face or position changed (a card moved inside
// its pile, as by a shuffle, did not move).
struct CardMove {
  engine::u16 index = 0;   // card index
  engine::CardNumber number{};  // its card number
  engine::CardHandle handle = 0;
  int owner = 0;
  bool extra_deck_card = false;  // a fusion monster: its hand and deck are the extra deck
  bool link_left = false;        // a card it was linked with on the field is no longer there
  bool orphaned = false;         // an equip card that stood without the monster it equipped
  bool chain_card = false;       // the card of a link of the chain the effect resolved in
  // It went to a deck that held no card before the effect: the cards put
  // there stand on top of the deck and under it alike.
  bool into_empty_deck = false;
  CardSpot from, to;
};

struct CardOutcome {
  engine::CardNumber number{};
  int player = 0;         // whose effect it is: the link's activating player, or the player the effect was shown for
  int side = 0;           // the side the card stood on (the link's location player)
  bool resolved = false;  // a chain link's resolution; else an effect shown outside the chain
  bool negated = false;   // the link was negated (or its card destroyed instead)
  bool changed = false;   // anything on the board changed (cards, life points, counters, links, flags), or a
                          // link of the chain (negated, its targets turned aside)
  bool looked = false;    // cards were shown to a player (a look at set cards, a hand, a deck's cards)
  // A card that acts on one player's hand, deck or life points, which a
  // reflecting card may turn on the other player, and whether one did: a
  // card that turns it resolved on its link (an odd number of times).
  bool one_player_card = false;
  bool turned = false;
  bool face_up_sets = false;  // monsters set or put face down came face up (card::kFaceUpSets in force)
  // A continuous, field or equip spell or trap that stands face up in its
  // zone once it resolved: its rule is in force.
  bool in_force = false;
  std::array<int, 2> life{};        // the change of each player's life points
  std::array<int, 2> life_after{};  // each player's life points afterwards
  std::vector<CardMove> moves;
  // The card whose effect it is, by handle: the link's card, or each copy
  // that showed the effect outside the chain.
  std::vector<engine::CardHandle> acting;
  // Other cards shown while the effect resolved: their rules acted in its
  // steps (a lasting rule that sends the cards drawn to the graveyard).
  std::vector<engine::CardNumber> shown_inside;
  // What the text may count, by side, as the effect began and once it ended.
  std::array<SideCounts, 2> counts_before{}, counts_after{};
  bool acted_by(engine::CardHandle handle) const {
    return std::find(acting.begin(), acting.end(), handle) != acting.end();
  }
};

// Whether the card acted: its link resolved, not negated, and changed the
// board or left the card in force; or its effect was shown outside the
// chain (a rule of it applied by the duel).
inline bool outcome_acts(const CardOutcome& outcome) {
  return !outcome.resolved || (!outcome.negated && (outcome.changed || outcome.in_force || outcome.looked));
}

// A move in words, seen from the player: whose card ("own" or "foe": its
// owner on the field, the player who held it in a hand or a pile), from and
// to ("foe-" marks the opponent's places): "own:hand>deck-bottom",
// "foe:foe-monster-down-def>foe-grave". Places: hand, deck-top, deck,
// deck-bottom, deck-alone (the only card), deck-new (in a deck that held no
// card before: on top and under alike), extra, grave, removed, monster-{up,down}-{atk,def},
// spell-{up,down}, field-{up,down}, battle (a battle's copy), nowhere.
std::string move_name(const CardMove& move, int player);

// The outcome in one line: the card, whose effect, the life points, and
// each move seen from the effect's player (as move_name names it):
// "card=496 player=1 side=1 resolved life=+0/+0 own:hand>deck-bottom".
std::string describe_outcome(const CardOutcome& outcome);

// Follows a duel and hands each outcome to the sink once its events have
// been played.
class OutcomeWatch {
 public:
  OutcomeWatch(std::function<void(const CardOutcome&)> sink, BoardDigest digest)
      : sink_(std::move(sink)), digest_(std::move(digest)) {}
  // A link of a card of the card rule table is at the first step of its
  // resolve machine (the board is settled), `below` the link beneath it or
  // null; a resolution not yet finished goes on.
  void resolution_begins(const engine::Duel& duel, const engine::ChainLink& link, const engine::ChainLink* below);
  // Its resolve machine finished.
  void resolution_ends() { finished_ = true; }
  // An event was posted (before it is played), the log's entry `index`.
  void posted(const engine::Duel& duel, const engine::DuelEvent& event, std::size_t index);
  // The first `played` events of the log have been played (called after
  // every frame, which plays one event at most): an effect shown by an
  // event not played yet begins, and the one shown before it, whose events
  // have all been played, is handed over. Two effects shown back to back
  // are two outcomes.
  void reached(const engine::Duel& duel, std::size_t played);
  // A card choice only to look at was filled with cards.
  void cards_shown() {
    if (open_) open_->looked = true;
  }
  // Called whenever no event waits: an outcome whose effect has ended (no
  // request, summon or card choice of it still running) is handed over.
  void settled(const engine::Duel& duel);

 private:
  void open(const engine::Duel& duel, CardOutcome outcome, bool finished);
  // Hands over the open outcome, against the board as it stands or, for an
  // outcome ended by the duel's next step, as it stood before that step.
  void hand_over(const engine::Duel& duel, const BoardSpots* after = nullptr);
  // Whether the event posted now, the log's entry `index`, still belongs
  // to the open effect shown outside the chain: nothing changed yet, no
  // action begun since the show, and either its show played in this frame
  // (the upkeep that shows its card and takes the payment in the rule step
  // that follows) or it is the first event after a show that asked its
  // player (the upkeep whose payment or destruction waits for his answer).
  bool still_its_own_step(const engine::Duel& duel, std::size_t index) const;
  bool at_rest_but_a_request(const engine::Duel& duel) const;
  bool at_rest(const engine::Duel& duel) const;

  // An effect shown outside the chain, waiting for its event to be played.
  struct Shown {
    engine::CardNumber number;
    int player;
    std::size_t index;
    bool asks;  // shown with a question to its player
    std::vector<engine::CardHandle> acting;  // the cards that show it
  };
  // Another card's effect shown inside a resolution that changes life
  // points by its own rule (a toll, a gain of each summon): the show and the
  // life-point events posted right after it in the same step. It is that
  // card's outcome, not the resolving card's.
  struct Inside {
    Shown shown;
    std::size_t last;  // its last life-point event so far
    bool show_played = false;
    std::array<int, 2> life_at_show{};  // both players' life points once its show was played
    std::array<SideCounts, 2> counts{};
  };
  // Whether the event posted now, the log's entry `index`, belongs to an
  // effect shown inside the open resolution; notes such a show.
  bool inside_the_resolution(const engine::Duel& duel, const engine::DuelEvent& event, std::size_t index);
  // Hands over the effects shown inside the resolution whose last event the
  // frame played.
  void inside_effects_played(const engine::Duel& duel, std::size_t played);
  std::deque<Inside> inside_;
  std::array<int, 2> inside_life_{};  // the life-point changes of those effects, since the open one began
  std::deque<Shown> shown_;
  std::size_t played_ = 0;    // the events played by the end of the last frame
  std::size_t posted_ = 0;    // the events posted
  // The board once every event of the open effect was played, before the
  // duel's next step changed it (a step changes the board, then posts its
  // events: the hand's discard at the end of the turn after a card's show),
  // the events played then, and whether nothing of the effect still ran.
  std::optional<BoardSpots> played_board_;
  std::size_t played_board_at_ = 0;
  bool played_board_at_rest_ = false;
  bool request_before_ = false;  // a request was pending at the end of the last frame
  std::size_t shown_at_ = 0;  // the event that showed the open effect outside the chain
  bool asked_at_show_ = false;   // its show came with a question to its player
  bool chosen_at_show_ = false;  // an action was chosen and running as it was shown

  std::function<void(const CardOutcome&)> sink_;
  BoardDigest digest_;
  std::optional<CardOutcome> open_;
  BoardSpots before_;
  std::uint32_t summon_at_open_ = 0;  // the summon running as the open effect began, while it runs (pending_summon)
  bool finished_ = false;
  // A resolving link's card that stays on the field when it resolves: its
  // zone (-1 for none) and handle.
  int lasting_zone_ = -1;
  std::uint32_t resolving_ = 0;  // the resolving link: its card, and its card's handle
  // The links of the chain a card that turns the link beneath it resolved
  // on (each by its card and its card's handle), as often as it did.
  std::vector<std::uint32_t> turned_;
  engine::CardHandle lasting_handle_ = 0;
};

}  // namespace duel_sim

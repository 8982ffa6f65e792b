// Answers about the monster zones that the CPU's battle plans ask again and
// again while the board stands still: each monster's stats and whether it
// may attack. While a ZoneMemoScope lasts the duel keeps them; nothing may
// change the board then (unless the scope is told of the change), and the
// hints are quiet (a refusal's hint is not given again). A ZoneMemoPause
// lets a judgement look at a board changed for a moment, or an act change
// the board, without reading or keeping anything.
#pragma once

#include <array>

#include "engine/state/duel.h"

namespace engine {

struct ZoneMemo {
  static constexpr int kZones = 2 * kMonsterZoneCount;
  // A monster's stats as zone_stats gives them (CardStats, card_stats.h).
  struct Stats {
    i16 card_index = 0;
    u8 type = 0;
    u8 attribute = 0;
    int atk = 0;
    int def = 0;
  };
  static constexpr int at(int player, int zone) { return (player & 1) * kMonsterZoneCount + zone; }

  // Kept for the card and place the zone held when they were worked out.
  struct Kept {
    CardWord card = 0;
    u16 state = 0;
    bool matches(const ZoneRecord& z) const { return card == z.card && state == z.state; }
  };
  std::array<Stats, kZones> stats{};
  std::array<Kept, kZones> stats_of{};
  unsigned stats_known = 0;
  // Per full check (0 the quick one, 1 the full one).
  std::array<std::array<Kept, kZones>, 2> attack_of{};
  std::array<unsigned, 2> attack_known{}, attack_allowed{};
};

class ZoneMemoScope {
 public:
  explicit ZoneMemoScope(Duel& duel) : duel_(duel), outer_(duel.zone_memo) {
    if (!outer_) duel.zone_memo = &memo_;
  }
  ~ZoneMemoScope() { duel_.zone_memo = outer_; }
  // For code that changes the board itself while the scope lasts: after a
  // change nothing kept before is read.
  void board_changed() {
    if (ZoneMemo* const memo = duel_.zone_memo) {
      memo->stats_known = 0;
      memo->attack_known = {};
    }
  }
  ZoneMemoScope(const ZoneMemoScope&) = delete;
  ZoneMemoScope& operator=(const ZoneMemoScope&) = delete;

 private:
  Duel& duel_;
  ZoneMemo* const outer_;
  ZoneMemo memo_;
};

class ZoneMemoPause {
 public:
  explicit ZoneMemoPause(Duel& duel) : duel_(duel), memo_(duel.zone_memo) { duel.zone_memo = nullptr; }
  ~ZoneMemoPause() { duel_.zone_memo = memo_; }
  ZoneMemoPause(const ZoneMemoPause&) = delete;
  ZoneMemoPause& operator=(const ZoneMemoPause&) = delete;

 private:
  Duel& duel_;
  ZoneMemo* const memo_;
};

}  // namespace engine

/*
 * Books a finished duel into the save block and moves the CPU opponent's level. RecordDuelResult
 * turns LAN duels away, then runs ApplyDuelResult inside a reload-modify-save. ApplyDuelResult
 * counts the result, extends or restarts the streak and, once the match is decided, compares that
 * streak with the threshold tables at the effective level.
 */
#include "shell/save/duel_record.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "shell/save/collection.h"
#include "shell/save/save_block.h"
#include "shell/save/system_file.h"

namespace duel_record {

namespace {

// By effective level 1-9.
constexpr std::array<int, 9> kRise = {3, 4, 5, 5, 5, 6, 6, 7, 0};
constexpr std::array<int, 9> kFall = {0, 3, 4, 4, 4, 4, 3, 2, 2};

// Any int gives an index from 0 to 8: -4 becomes level 1 and row 0, 40 becomes level 9 and row 8.
int Row(int level) { return std::clamp(level, kLowestLevel, kHighestLevel) - kLowestLevel; }

}  // namespace

int RiseThreshold(int level) { return kRise[static_cast<std::size_t>(Row(level))]; }
int FallThreshold(int level) { return kFall[static_cast<std::size_t>(Row(level))]; }

}  // namespace duel_record

namespace {

constexpr std::uint8_t kLastWon = 1;
constexpr std::uint8_t kLastNotWon = 2;
constexpr int kDuelWon = 1, kDuelLost = 2, kDuelDrawn = 3;

int FullModeBonus(const SaveBlock& block) { return block.full_mode() != 0 ? 2 : 0; }

// cpu_level (a signed byte) plus the full-mode bonus; a stored level may
// lie outside, so the level the table reads is clamped to it.
int EffectiveLevel(const SaveBlock& block) {
  // The byte is read as signed before clamping: a stored 0xFD counts as -3 and becomes level 1,
  // not 253 and level 9.
  return std::clamp(static_cast<std::int8_t>(block.cpu_level()) + FullModeBonus(block), duel_record::kLowestLevel,
                    duel_record::kHighestLevel);
}

int TopLevel(const SaveBlock& block) {
  return block.full_mode() != 0 ? duel_record::kTopLevelFullMode : duel_record::kTopLevel;
}

}  // namespace

void ApplyDuelResult(const DuelResultRecord& record) {
  SaveBlock& block = g_SaveBlock;
  if (record.surrendered) {
    if (block.last_result() == kLastWon) block.result_streak() = 0;
    return;
  }
  switch (record.result) {
    case kDuelWon: CountWin(record.character); break;
    case kDuelLost: CountLoss(record.character); break;
    case kDuelDrawn: CountDraw(record.character); break;
    default: break;
  }
  const bool won = record.result == kDuelWon;
  // Whatever is not a win, even result 0, extends a run without wins.
  if (won == (block.last_result() == kLastWon)) {
    block.result_streak() = static_cast<std::uint8_t>(std::min(block.result_streak() + 1, 255));
  } else {
    block.result_streak() = 1;
  }
  block.last_result() = won ? kLastWon : kLastNotWon;
  if (!record.matchDecided) return;

  const int bonus = FullModeBonus(block);
  const int level = EffectiveLevel(block);
  const int streak = block.result_streak();
  if (won) {
    const int rise = duel_record::RiseThreshold(level);
    if (level < TopLevel(block) && rise > 0 && streak >= rise) {
      // The level is stored without the bonus: effective 7 in full mode becomes 7 - 2 + 1 = 6.
      block.cpu_level() = static_cast<std::uint8_t>(level - bonus + 1);
      block.result_streak() = 0;
    }
  } else {
    const int fall = duel_record::FallThreshold(level);
    // Keeps the stored level from falling below 1: in full mode effective 3 is stored 1 and stays.
    if (level > bonus + 1 && fall > 0 && streak >= fall) {
      block.cpu_level() = static_cast<std::uint8_t>(level - bonus - 1);
      block.result_streak() = 0;
    }
  }
}

DuelRecordOutcome RecordDuelResult(const DuelResultRecord& record) {
  DuelRecordOutcome outcome;
  if (record.lanDuel) return outcome;
  ReloadModifySave([&](SaveBlock& block) {
    // Must come before ApplyDuelResult, which may move the level.
    outcome.levelWasAtTop = EffectiveLevel(block) >= TopLevel(block);
    ApplyDuelResult(record);
  });
  outcome.recorded = true;
  return outcome;
}

// What a finished duel leaves in the save data: the opponent character's
// win, loss and draw counts, the streak of results, and the CPU opponent's
// level, which rises after enough wins in a row and falls after enough
// results without a win, by the effective level (cpu_level, two more in
// full mode).
#pragma once

namespace duel_record {

// The effective levels the thresholds know.
inline constexpr int kLowestLevel = 1;
inline constexpr int kHighestLevel = 9;
// The top of the effective level: 7, or 9 in full mode.
inline constexpr int kTopLevel = 7;
inline constexpr int kTopLevelFullMode = 9;

// Wins in a row that raise level L (0: L never rises), and results without
// a win in a row that lower it (0: never falls).
int RiseThreshold(int level);
int FallThreshold(int level);

}  // namespace duel_record

// One finished duel as the record reads it.
struct DuelResultRecord {
  int result = 0;  // 1 won, 2 lost, 3 draw, 0 undecided (the local side's view)
  bool surrendered = false;
  bool lanDuel = false;
  // The match (or single duel) has its result: only then the level moves.
  bool matchDecided = false;
  int character = 0;  // the opponent character whose counts take the result
};

struct DuelRecordOutcome {
  bool recorded = false;
  // The effective CPU level already stood at its top before this record.
  bool levelWasAtTop = false;
};

// The change of the save block in memory, without the system file.
void ApplyDuelResult(const DuelResultRecord& record);
// Nothing in a LAN duel; otherwise a reload-modify-save of ApplyDuelResult
// under the shared save mutex.
DuelRecordOutcome RecordDuelResult(const DuelResultRecord& record);

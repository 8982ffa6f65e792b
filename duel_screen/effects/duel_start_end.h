// The full-screen presentations of the duel's start and end, both of task
// group 2: they close the curtain when built (band, darkened), so the board
// gives way to its darkened picture, and draw that picture under their own.
#pragma once

#include <cstdint>

#include "duel_screen/effects/effect_task.h"

namespace duel_screen {

// The duel-start picture ("duel/effect/duelstart.txt", picture 0) zooms from
// 150 % to 100 % while it fades in (8 frames), stands 24 frames and fades out
// in 8; then the task opens the curtain and ends, 40 frames after the curtain
// closed. Plays effect 4 with its first update.
class CDuelStartEffect : public CDuelEffectTask {
 public:
  explicit CDuelStartEffect(const DuelEffectContext& context);
  void Update() override;
  void Draw(CImage* target) override;

  static constexpr std::int32_t kStep = 8;
  static constexpr std::int32_t kEnd = 320;
};

// The pictures of "duel/effect/duelend.txt": the duel's result seen from the
// local side, the broken link of a LAN duel, and a duel decided by a
// surrender, which tells who gave up rather than a defeat on the board.
enum ResultPicture : int {
  kResultWon = 0,
  kResultLost = 1,
  kResultDraw = 2,
  kResultLinkBroken = 3,
  kResultGaveUp = 4,       // the local player surrendered
  kResultRivalGaveUp = 5,  // the other player surrendered
};
// The picture of a result (0 won, 1 lost, 2 draw from the local side),
// decided by a surrender or not.
int ResultPictureOf(int result, bool surrendered);

// The result picture fades in over 32 frames over the closed curtain. The
// engine waits 128 frames; the picture stays until the scene leaves. Stream 9
// (won) or 10 (lost, draw) starts when it is built.
class CDuelEndEffect : public CDuelEffectTask {
 public:
  // `result` 0 won, 1 lost, 2 draw, from the local side.
  CDuelEndEffect(const DuelEffectContext& context, int result, bool surrendered = false,
                 std::int32_t startCounter = 0);
  bool IsBusy() const override { return m_busy; }
  void Update() override;
  void Draw(CImage* target) override;

  int GetResult() const { return m_result; }
  int GetPicture() const { return m_picture; }

  static constexpr std::int32_t kStep = 4;
  static constexpr std::int32_t kEnd = 512;

 private:
  bool m_busy = true;
  int m_result;
  int m_picture;
};

}  // namespace duel_screen

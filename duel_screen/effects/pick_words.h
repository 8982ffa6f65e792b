// The words of a wait for the local player's pick: two lines on the help
// hints' plaque (what to pick; how: click a glowing card, and what a right
// click does where it goes back), standing in the strip between the other
// side's hand and its spell and trap row, where they hide no card. The
// cards that may be picked pulse through the affected-zone highlight.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "duel_screen/board_geometry.h"
#include "platform/files/image_table.h"
#include "shell/core/task.h"
#include "shell/widgets/words_plaque.h"

namespace duel_screen {

class CPickWords : public CTask {
 public:
  static constexpr std::int32_t kSortKey = 3839;
  // The strip between the other side's hand (its cards reach 65 pixels down)
  // and its spell and trap row (from 99 down): the words' middle.
  static constexpr ScreenPoint kCentre{525, 82};
  static constexpr int kWidth = CWordsPlaque::kPictureWidth;
  // The widest plaque: it keeps clear of the other side's deck and its
  // count (left of x 326) and of its extra deck (from x 731).
  static constexpr int kWidest = 400;
  static constexpr int kHeight = CWordsPlaque::kHeight;
  static constexpr int kPlateSlot = CWordsPlaque::kPlateSlot;

  CPickWords();

  // The two lines (markup); both empty: nothing stands.
  void SetWords(const std::string& what, const std::string& how) { m_plaque.SetWords(what, how); }
  bool IsShown() const { return m_plaque.IsShown(); }
  const std::string& GetWhat() const { return m_plaque.GetWhat(); }
  const std::string& GetHow() const { return m_plaque.GetHow(); }
  // The rectangle the plaque covers (empty while nothing stands).
  Rect Covered() const { return m_plaque.Covered({kCentre.x, kCentre.y}); }
  // The hand cards that may be picked (or respond), as the parts of them the
  // screen shows: the board's marks lie under the hand, so these get a
  // pulsing frame of their own, drawn over the cards.
  void SetHandMarks(std::vector<Rect> marks) { m_handMarks = std::move(marks); }

  void Update() override { m_pulse = (m_pulse + 8) & 255; }
  void Draw(CImage* target) override;

 private:
  void DrawHandMarks(CImage* target);

  CWordsPlaque m_plaque{kWidth, kWidest};
  std::vector<Rect> m_handMarks;
  int m_pulse = 0;
};

}  // namespace duel_screen

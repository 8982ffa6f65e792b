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

#include "display/text/text_markup.h"
#include "duel_screen/board_geometry.h"
#include "platform/files/image_table.h"
#include "shell/core/task.h"

namespace duel_screen {

// Two lines of words on the help hints' plaque: what (light gold) over how
// (pale parchment), each centred right of the plaque's badge. The plaque is
// at least `minWidth` wide and widens for long words up to `widest`; words
// longer still wrap, and each line more makes the plaque taller upward (its
// bottom edge stays where one line's would be).
class CWordsPlaque {
 public:
  static constexpr int kHeight = 32;
  // The help table's slot of the plaque without words, and the picture's own
  // width: stretched wider, its badge widens with it.
  static constexpr int kPlateSlot = 28;
  static constexpr int kPictureWidth = 300;

  CWordsPlaque(int minWidth, int widest);

  // The two lines (markup); both empty: nothing stands.
  void SetWords(const std::string& what, const std::string& how);
  bool IsShown() const { return !m_what.empty() || !m_how.empty(); }
  const std::string& GetWhat() const { return m_what; }
  const std::string& GetHow() const { return m_how; }
  // The rectangle the plaque covers centred on `centre` (empty while
  // nothing stands).
  Rect Covered(ScreenPoint centre) const;
  void Draw(CImage* target, ScreenPoint centre);

 private:
  int PlateWidth() const;

  int m_minWidth;
  int m_widest;
  CLocalizedImageTable m_pictures;
  std::string m_what;
  std::string m_how;
  CTextBoxRef m_whatBox;
  CTextBoxRef m_howBox;
  CLinkedPtr<CMarkupState> m_whatState;
  CLinkedPtr<CMarkupState> m_howState;
  // The wider text's width, and the height of each text's lines beyond one.
  int m_wordsWidth = 0;
  int m_whatExtra = 0;
  int m_howExtra = 0;
};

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
  Rect Covered() const { return m_plaque.Covered(kCentre); }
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

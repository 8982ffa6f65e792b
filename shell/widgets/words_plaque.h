// The words of a screen's wait: what it waits for and how to go on, on the
// plate of the duel's help hints ("duel/help/help.txt", slot 28, without
// words). The duel screen's picks and lists, the match's panel, the replays
// and demonstrations, the credits and the rewards stand on it.
#pragma once

#include <string>

#include "blit/core/geometry.h"
#include "display/text/text_markup.h"
#include "platform/files/image_table.h"

class CImage;

// Two lines of words on the help hints' plaque: what (light gold) over how
// (pale parchment), each centred right of the plaque's badge. The plaque is
// at least `minWidth` wide and widens for long words up to `widest`; words
// longer still wrap, and each line more makes the plaque taller upward (its
// bottom edge stays where one line's would be).
//
// A screen with a frame of its own for them takes the words bare: no plaque,
// both wrapped to `widest` and centred on it, what above how, the two
// together centred on the point they are drawn at.
class CWordsPlaque {
 public:
  static constexpr int kHeight = 32;
  // The help table's slot of the plaque without words, and the picture's own
  // width: stretched wider, its badge widens with it.
  static constexpr int kPlateSlot = 28;
  static constexpr int kPictureWidth = 300;
  // The room between what and how when they stand bare.
  static constexpr int kBareGap = 10;
  enum class Look { kPlaque, kBare };

  CWordsPlaque(int minWidth, int widest, Look look = Look::kPlaque);

  // The two lines (markup); both empty: nothing stands.
  void SetWords(const std::string& what, const std::string& how);
  bool IsShown() const { return !m_what.empty() || !m_how.empty(); }
  const std::string& GetWhat() const { return m_what; }
  const std::string& GetHow() const { return m_how; }
  // The rectangle the plaque (or the bare words) covers centred on `centre`
  // (empty while nothing stands).
  Rect Covered(Point centre) const;
  void Draw(CImage* target, Point centre);

 private:
  int PlateWidth() const;
  Rect BareCovered(Point centre) const;
  void DrawBare(CImage* target, Point centre);

  int m_minWidth;
  int m_widest;
  Look m_look;
  CLocalizedImageTable m_pictures;
  std::string m_what;
  std::string m_how;
  CTextBoxRef m_whatBox;
  CTextBoxRef m_howBox;
  CLinkedPtr<CMarkupState> m_whatState;
  CLinkedPtr<CMarkupState> m_howState;
  // The wider text's width, each text's height, and the height of each
  // text's lines beyond one.
  int m_wordsWidth = 0;
  int m_whatHeight = 0;
  int m_howHeight = 0;
  int m_whatExtra = 0;
  int m_howExtra = 0;
};

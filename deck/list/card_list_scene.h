// The card list: the player's catalogue of the current edition (or of it and
// the earlier ones), 50 cards a page as small pictures in 10 columns and 5
// rows, in name order. Owned cards show their picture, the others the card
// back. An owned card the player has not looked at yet blinks a new mark
// until it is clicked; a click (or the pointer resting four frames) shows the
// card large with its text in the detail window on the left. The page
// buttons turn the page with a card-flip wave, a counter shows owned / total
// alternating with the completion percentage, and two set buttons switch
// between this edition and all editions up to it when the player owns cards
// of an earlier one. Leaving saves the seen marks and returns to the main
// menu.
//
// The pictures are "list/list_scene.txt": 0 the background (19, 20 its two
// flicker states), 1-2 the back button, 3 the page digits (4 the page
// count's place), 5-6 and 7-8 the previous and next buttons hovered and
// pressed, 9 the cursor frame (its number the grid's origin), 10 the new
// mark's strip (its number the frame count), 11 the counter digits, 12 the
// slash, point and percent glyphs (widths packed a x 10000 + b x 100 + c),
// 13-15 and 16-18 the two set buttons idle, hovered, active.
#pragma once

#include <cstdint>
#include <vector>

#include "deck/list/list_detail_window.h"
#include "card_view/card_pictures.h"
#include "card_view/digit_font.h"
#include "platform/files/image_table.h"
#include "shell/core/scene.h"

class CImage;
class CStage;

namespace card_list {

inline constexpr int kColumns = 10;
inline constexpr int kRows = 5;
inline constexpr int kCardsPerPage = kColumns * kRows;
inline constexpr int kCellStepX = 55;
inline constexpr int kCellStepY = 87;
inline constexpr int kSlideStart = 256;
inline constexpr int kSlideStep = 8;

// The cursor: a grid cell 0-49 (row x 10 + column) or one of these.
enum Cursor : int {
  kCursorNone = -9,
  kCursorBack = -1,
  kCursorSetAll = -2,   // set button B: this and the earlier editions
  kCursorSetThis = -3,  // set button A: this edition
  kCursorPrevPage = 50,
  kCursorNextPage = 51,
};

enum Slot : int {
  kBackground = 0,
  kBackIdle = 1,
  kBackHovered = 2,
  kPageDigits = 3,
  kPageCount = 4,
  kPrevHovered = 5,
  kPrevPressed = 6,
  kNextHovered = 7,
  kNextPressed = 8,
  kCursorFrame = 9,
  kNewMark = 10,
  kCounterDigits = 11,
  kGlyphs = 12,
  kSetThisIdle = 13,
  kSetAllIdle = 16,
  kFlicker1 = 19,
  kFlicker2 = 20,
};

// The keys pressed in one frame.
struct KeyPresses {
  bool up = false;
  bool down = false;
  bool left = false;
  bool right = false;
};

// Where the keys send the pointer from the cursor (the cursor itself when
// nowhere). On the grid the presses of one frame are summed; below 0 gives
// the back button, 50 or more the previous (columns 0-4) or next page button.
int KeyTarget(int cursor, const KeyPresses& keys);

// The flip phase of a cell (0-64) with the page shown in it: the current
// page from phase 32 on, the old one below.
struct FlipPhase {
  int phase = 0;
  bool current = false;
};
FlipPhase CellFlipPhase(int row, int column, int slide);

// The new mark's blink alpha at a frame counter: 256 (drawn keyed) for most
// of every 64 frames, fading in and out at the ends.
int NewMarkAlpha(std::uint32_t frameCounter);
// The same at a blink phase 0-255 (the frame counter x 4, mod 256).
int NewMarkAlphaAtPhase(int phase);

// The glyph widths packed in the glyph strip's number.
struct GlyphWidths {
  int slash = 0;
  int point = 0;
  int percent = 0;
};
GlyphWidths UnpackGlyphWidths(std::int32_t packed);

// One piece of the counter: a number drawn leftward from x (its right end),
// or a glyph with its left edge at x.
struct CountPiece {
  enum Kind : int { kNumber, kSlash, kPoint, kPercent };
  Kind kind = kNumber;
  int x = 0;
  int y = 0;
  int value = 0;
};
// The counter right-aligned at x0, top y0: "owned/count" when the ratio is
// shown, else the percentage "45.3%" (0.0% for an empty list). Digit cells
// are `cellWidth` wide; glyphs sit dy lower than the digits.
std::vector<CountPiece> CountsLayout(bool showRatio, int owned, int count, int x0, int y0, int cellWidth, int dy,
                                     const GlyphWidths& glyphs);

// Pages of a list of `count` cards.
constexpr int PageCount(int count) { return (count + kCardsPerPage - 1) / kCardsPerPage; }

// The listed card indexes of an edition mask in name order (a stable sort
// on the name key), and how many of them the player owns.
struct EditionList {
  std::vector<int> cards;
  int owned = 0;
};
EditionList BuildEditionList(std::uint16_t mask);

}  // namespace card_list

// Merges the seen marks in memory into the system file: under the shared save
// mutex, reloads the file and adds the seen bit of every card that has it now
// (bits are only added), then saves. The save's result.
int SaveSeenMarks();
// This edition's cards: how many are listed and how many of them are owned.
void CountEditionCards(int* owned, int* total);

class CCardListScene : public CScene {
 public:
  CCardListScene();
  ~CCardListScene() override;

  // The stage whose transition the scene leaves with (the game's); without
  // one it leaves at once.
  void SetStage(CStage* stage) { m_stage = stage; }
  void Enter() override;
  int Frame(CImage* target) override;

  // What the scene shows, for the tests.
  int GetCursor() const { return m_cursor; }
  int GetPage() const { return m_page; }
  int GetOldPage() const { return m_oldPage; }
  int GetPages() const { return m_pages; }
  int GetSet() const { return m_set; }
  int GetSlide() const { return m_slide; }
  int GetOwned() const { return m_owned; }
  int GetCount() const { return m_count; }
  bool SetButtonsShown() const { return m_setButtonsShown; }
  const std::vector<int>& List() const { return m_list; }
  CListDetailWindow& Detail() { return m_detail; }
  CLocalizedImageTable& Images() { return m_images; }
  // The centre of a cursor's target on the screen.
  void CursorCentre(int cursor, int* x, int* y);
  // The card shown in a cell of a page (0 for an unowned card), -1 for a
  // cell past the end of the list or a page outside it.
  int CardAt(int page, int cell) const;

  void BuildList();
  // Shows this list from now on (BuildList's last step).
  void UseList(card_list::EditionList list);
  void SetPage(int page, bool forward);
  void TrackPointer();
  void HandleKeys();
  void GlideToCursor(int cursor);
  // A click or decide: true when the scene is to be left.
  bool Click();
  void DrawGrid(CImage* target);
  void DrawNewMark(CImage* target, int cell);
  void DrawSetButtons(CImage* target);
  void DrawDecor(CImage* target);
  void DrawCounts(CImage* target);

 private:
  // The cursor under a screen point.
  int HitCursor(int x, int y);
  bool HitImage(int slot, int x, int y);
  void EntryPosition(int slot, int* x, int* y) const;
  void ImageCentre(int slot, int* x, int* y);
  int ListIndex(int page, int cell) const;
  void ShowCard(int listIndex);
  void DrawImage(CImage* target, int slot, bool keyed);

  CStage* m_stage = nullptr;
  duel_screen::CCardPictures m_pictures;
  CListDetailWindow m_detail;
  duel_screen::CDigitFont m_digits;
  CLocalizedImageTable m_images;
  int m_rest = 0;
  int m_flicker = 0;
  int m_firstFrame = 0;
  int m_lastX = -1;
  int m_lastY = -1;
  int m_originX = 0;
  int m_originY = 0;
  int m_page = -1;
  int m_oldPage = -1;
  int m_cursor = card_list::kCursorNone;
  int m_owned = 0;
  int m_count = 0;
  int m_pages = 0;
  int m_set = 0;
  bool m_setButtonsShown = false;
  int m_slide = 0;
  std::vector<int> m_list;
};

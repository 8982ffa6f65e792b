/*
 * Runs a paged card grid around one cursor value. After a first frame that only draws, Frame
 * derives the cursor from the pointer, turns key presses into pointer glides, handles a click and
 * draws the result. A page turn is a signed slide counter: SetPage starts it, each cell computes
 * its flip phase from it, and DrawGrid counts it down to 0, so DrawGrid changes state and has to
 * run once a frame. Switching the card set flips to the empty page -1 and back the same way.
 */
#include "deck/list/card_list_scene.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "blit/polygon/cos_table.h"
#include "display/image.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "engine/cards/card_db.h"
#include "platform/app/random.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/core/stage.h"
#include "shell/core/task.h"
#include "shell/cursor/cursor_layer.h"
#include "shell/input/game_input.h"
#include "shell/input/game_mouse.h"
#include "shell/save/collection.h"
#include "shell/save/system_file.h"
#include "shell/sound/sound_requests.h"

using namespace card_list;

namespace {

constexpr const char* kSceneLayout = "list/list_scene.txt";

constexpr std::uint32_t kDecideSound = 0x10000001;
constexpr std::uint32_t kMusic = 0x20000003;
constexpr std::int32_t kMusicParameter = 15;
constexpr std::int32_t kLeaveEffect = 19;

// The frames of the background's flicker: per pattern, the state of each
// pair of frames (0 the resting background, 1 and 2 the flicker states).
constexpr std::array<std::array<int, 8>, 4> kFlickerPatterns = {{
    {0, 0, 0, 0, 0, 0, 0, 0},
    {2, 2, 0, 1, 0, 1, 0, 1},
    {1, 0, 1, 0, 1, 0, 1, 0},
    {2, 2, 2, 2, 0, 2, 1, 2},
}};

constexpr int kCursorAlpha = 64;
constexpr int kCursorFrameMargin = 4;
constexpr int kFlipLift = 32;

bool Owned(int card) { return collection_word::owned(g_SaveBlock.card_count(static_cast<std::size_t>(card))) > 0; }

bool Seen(int card) {
  return (g_SaveBlock.card_count(static_cast<std::size_t>(card)) & collection_word::kSeen) != 0;
}

void MarkSeen(int card) {
  const auto index = static_cast<std::size_t>(card);
  g_SaveBlock.set_card_count(index, static_cast<std::uint16_t>(g_SaveBlock.card_count(index) | collection_word::kSeen));
}

// Angles count 512 to a turn, and the mask wraps negative ones, so -128 reads entry 384. Callers
// treat the result as 16.16 fixed point, where 65536 is 1.
int Cos(int angle) { return g_CosTable[angle & 511]; }

}  // namespace

// --- Pure rules ----------------------------------------------------------------

namespace card_list {

// On the grid, 9 plus right is 10, the start of the next row. 42 plus down is 52, whose column 2
// leads to the previous-page button; 47 plus down has column 7 and leads to the next-page one.
int KeyTarget(int cursor, const KeyPresses& keys) {
  if (cursor >= 0 && cursor < kCardsPerPage) {
    int target = cursor;
    if (keys.left) target -= 1;
    if (keys.right) target += 1;
    if (keys.up) target -= kColumns;
    if (keys.down) target += kColumns;
    if (target < 0) return kCursorBack;
    if (target >= kCardsPerPage) return target % kColumns < kColumns / 2 ? kCursorPrevPage : kCursorNextPage;
    return target;
  }
  // One move from a button: the first pressed key in the order left, right,
  // up, down that leads somewhere.
  struct Moves {
    int left, right, up, down;
  };
  Moves moves{cursor, cursor, cursor, cursor};
  switch (cursor) {
    case kCursorSetThis:
      moves = {kCursorNextPage, cursor, 49, cursor};
      break;
    case kCursorSetAll:
      moves = {cursor, kCursorPrevPage, 40, cursor};
      break;
    case kCursorBack:
    case kCursorNone:
      moves = {cursor, kCursorBack, kCursorBack, 9};
      break;
    case kCursorPrevPage:
      moves = {kCursorSetAll, kCursorNextPage, 40, cursor};
      break;
    case kCursorNextPage:
      moves = {kCursorPrevPage, kCursorSetThis, 49, cursor};
      break;
    default:
      break;
  }
  // A move equal to the cursor is no exit and is passed over, not the end of the search: on the
  // back button right alone does nothing, but right and down together go to cell 9.
  if (keys.left && moves.left != cursor) return moves.left;
  if (keys.right && moves.right != cursor) return moves.right;
  if (keys.up && moves.up != cursor) return moves.up;
  if (keys.down && moves.down != cursor) return moves.down;
  return cursor;
}

// Places a cell in the flip wave from the slide alone. Turning forward, the top right cell starts
// first: row 0, column 9 has phase 0 at slide 256 and 64 at slide 192, and each column to its left
// runs 16.2 phases later, each row down 6. Turning back, the top left cell leads. At slide 0 even
// the slowest cell, row 4, column 0, computes to 87, so the whole grid has settled on the current
// page.
FlipPhase CellFlipPhase(int row, int column, int slide) {
  int e = slide >= 0 ? (5184 * column - 1920 * row - 46656) / 320 - slide + 256
                     : slide - (5184 * column + 1920 * row) / 320 + 256;
  if (e > 64) return FlipPhase{64, true};
  if (e < 0) return FlipPhase{0, false};
  return FlipPhase{e, e >= 32};
}

// Phases 0-63 climb the last quarter turn before the cosine's peak and 193-255 descend from it, so
// both ends meet the solid stretch without a jump. Phase 32 gives Cos(-64) >> 8, about 181.
int NewMarkAlphaAtPhase(int p) {
  BuildCosTable();
  if (p >= 64 && p <= 192) return 256;
  if (p < 64) return Cos(2 * p - 128) >> 8;
  return Cos(2 * p + 128) >> 8;
}

int NewMarkAlpha(std::uint32_t frameCounter) { return NewMarkAlphaAtPhase(static_cast<int>((frameCounter * 4) % 256)); }

// 120608 unpacks to slash 12, point 6 and percent 8, so point and percent can be at most 99 wide.
GlyphWidths UnpackGlyphWidths(std::int32_t packed) {
  return GlyphWidths{packed / 10000, (packed / 100) % 100, packed % 100};
}

// Places the pieces from right to left, since each number's width decides where the next piece
// goes. For 12 of 722 with x0 300, cells 10 wide and a slash of 8, the 722 ends at 300, the slash
// starts at 262 and the 12 ends there.
std::vector<CountPiece> CountsLayout(bool showRatio, int owned, int count, int x0, int y0, int cellWidth,
                                     int dy, const GlyphWidths& g) {
  auto width = [cellWidth](int value) {
    int digits = 1;
    for (int v = std::abs(value); v >= 10; v /= 10) ++digits;
    return digits * cellWidth;
  };
  std::vector<CountPiece> pieces;
  if (showRatio) {
    pieces.push_back({CountPiece::kNumber, x0, y0, count});
    const int x = x0 - width(count) - g.slash;
    pieces.push_back({CountPiece::kSlash, x, y0 + dy, 0});
    pieces.push_back({CountPiece::kNumber, x, y0, owned});
    return pieces;
  }
  // Tenths of a percent; an empty list is 0.0%.
  const int q = count > 0 ? static_cast<int>(static_cast<std::int64_t>(owned) * 1000 / count) : 0;
  // The division drops the remainder: 2 of 3 gives q 666, drawn as 66.6%. q % 10 is the digit
  // after the point and q / 10 the part before it.
  pieces.push_back({CountPiece::kPercent, x0 - g.percent, y0 + dy, 0});
  pieces.push_back({CountPiece::kNumber, x0 - g.percent, y0, q % 10});
  const int x = x0 - g.percent - width(q % 10) - g.point;
  pieces.push_back({CountPiece::kPoint, x, y0 + dy, 0});
  pieces.push_back({CountPiece::kNumber, x, y0, q / 10});
  return pieces;
}

EditionList BuildEditionList(std::uint16_t mask) {
  EditionList list;
  for (int card = 1; card <= LastCardIndex(); ++card) {
    if ((card_get_pack_bits(static_cast<unsigned>(card)) & mask) == 0) continue;
    list.cards.push_back(card);
    if (Owned(card)) ++list.owned;
  }
  // Cards with equal keys stay in index order, so the same mask and keys give the same list.
  std::stable_sort(list.cards.begin(), list.cards.end(), [](int a, int b) {
    return card_get_sort_key(static_cast<unsigned>(a)) < card_get_sort_key(static_cast<unsigned>(b));
  });
  return list;
}

}  // namespace card_list

int SaveSeenMarks() {
  std::vector<std::uint16_t> words(LastCardIndex() + 1u);
  // Copied out before the reload, so the marks merged are those held in memory at the call.
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = g_SaveBlock.card_count(i);
  return ReloadModifySave([&words](SaveBlock& block) {
    for (std::size_t i = 0; i < words.size(); ++i) {
      // Only the seen bit crosses over; the owned count and other bits stay as the reloaded block
      // has them.
      if ((words[i] & collection_word::kSeen) != 0) {
        block.set_card_count(i, static_cast<std::uint16_t>(block.card_count(i) | collection_word::kSeen));
      }
    }
  });
}

void CountEditionCards(int* owned, int* total) {
  *owned = 0;
  *total = 0;
  const std::uint16_t mask = GetOpponentBit();
  for (int card = 1; card <= LastCardIndex(); ++card) {
    if ((card_get_pack_bits(static_cast<unsigned>(card)) & mask) == 0) continue;
    ++*total;
    if (Owned(card)) ++*owned;
  }
}

// --- CCardListScene --------------------------------------------------------------

CCardListScene::CCardListScene() = default;
CCardListScene::~CCardListScene() = default;

void CCardListScene::Enter() {
  if (g_Input != nullptr) g_Input->Lock();
  if (g_Mouse != nullptr) g_Mouse->Lock();
  m_images.LoadFromDataFolder(kSceneLayout);
  for (int slot = 0; slot < m_images.GetCount(); ++slot) m_images.Acquire(slot, -1);
  m_rest = 0;
  m_flicker = 0;
  m_cursor = kCursorNone;
  m_firstFrame = 0;
  // With the page at -1 first, SetPage records an empty old page, and the scene opens with the
  // cards flipping in from nothing.
  m_page = -1;
  SetPage(0, true);
  EntryPosition(kCursorFrame, &m_originX, &m_originY);
  ReloadSystemFile();
  // Unowned cells show card 0 and test its mark: it never blinks.
  MarkSeen(0);
  m_setButtonsShown = HasEarlierEditionCard();
  m_set = 0;
  BuildList();
  PlaySound(kMusic, kMusicParameter);
}

void CCardListScene::BuildList() { UseList(BuildEditionList(m_set != 0 ? GetOpponentMaskUpTo() : GetOpponentBit())); }

// The counts change together with the list because ListIndex and the page limits in Click rely on
// them matching it. 120 cards give 3 pages.
void CCardListScene::UseList(EditionList list) {
  m_list = std::move(list.cards);
  m_owned = list.owned;
  m_count = static_cast<int>(m_list.size());
  m_pages = PageCount(m_count);
}

// The page is not range checked: one outside the list just shows empty cells, which the set change
// uses with -1. The slide's sign records the direction, its size how much of the flip is left.
void CCardListScene::SetPage(int page, bool forward) {
  m_oldPage = m_page;
  m_page = page;
  m_slide = forward ? kSlideStart : -kSlideStart;
}

// Guards the cell lookups into m_list. With 120 cards, page 2 cell 19 is index 119 and cell 20
// gives -1.
int CCardListScene::ListIndex(int page, int cell) const {
  if (page < 0 || cell < 0 || cell >= kCardsPerPage) return -1;
  const int i = page * kCardsPerPage + cell;
  return i < m_count ? i : -1;
}

int CCardListScene::CardAt(int page, int cell) const {
  const int i = ListIndex(page, cell);
  if (i < 0) return -1;
  const int card = m_list[static_cast<std::size_t>(i)];
  return Owned(card) ? card : 0;
}

// Needs a valid index, as m_list is read without a check; callers test ListIndex's result first.
void CCardListScene::ShowCard(int listIndex) {
  const int card = m_list[static_cast<std::size_t>(listIndex)];
  m_detail.SetCard(Owned(card) ? card : 0);
}

// A slot's number packs its position as x * 1000 + y: 209061 gives x 209 and y 61.
void CCardListScene::EntryPosition(int slot, int* x, int* y) const {
  const std::int32_t v = m_images.GetValue(slot);
  *x = v / 1000;
  *y = v % 1000;
}

bool CCardListScene::HitImage(int slot, int x, int y) {
  CImage* image = TablePicture(m_images, slot);
  if (image == nullptr) return false;
  int left = 0, top = 0, w = 0, h = 0;
  EntryPosition(slot, &left, &top);
  image->GetSize(&w, &h);
  return x >= left && y >= top && x < left + w && y < top + h;
}

void CCardListScene::ImageCentre(int slot, int* x, int* y) {
  int w = 0, h = 0;
  if (CImage* image = TablePicture(m_images, slot)) image->GetSize(&w, &h);
  EntryPosition(slot, x, y);
  *x += w / 2;
  *y += h / 2;
}

// Cell 23 is column 3 of row 2, so its picture starts 165 right of the grid's origin and 174 below
// it.
void CCardListScene::CursorCentre(int cursor, int* x, int* y) {
  if (cursor >= 0 && cursor < kCardsPerPage) {
    const duel_screen::CardPictureSize cell = duel_screen::CCardPictures::SmallSize();
    *x = m_originX + (cursor % kColumns) * kCellStepX + cell.width / 2;
    *y = m_originY + (cursor / kColumns) * kCellStepY + cell.height / 2;
    return;
  }
  // The back button is the fallback, both for kCursorNone and for a set button that is not shown.
  int slot = kBackIdle;
  switch (cursor) {
    case kCursorSetThis:
      slot = m_setButtonsShown ? kSetThisIdle : kBackIdle;
      break;
    case kCursorSetAll:
      slot = m_setButtonsShown ? kSetAllIdle : kBackIdle;
      break;
    case kCursorPrevPage:
      slot = kPrevHovered;
      break;
    case kCursorNextPage:
      slot = kNextHovered;
      break;
    default:
      break;
  }
  ImageCentre(slot, x, y);
}

void CCardListScene::GlideToCursor(int cursor) {
  if (cursor == kCursorNone || g_CursorLayer == nullptr) return;
  int x = 0, y = 0;
  CursorCentre(cursor, &x, &y);
  g_CursorLayer->GlideIfKeyInput(x, y);
}

// Buttons are tested before the grid, so they win where the two overlap.
int CCardListScene::HitCursor(int x, int y) {
  if (m_setButtonsShown) {
    if (HitImage(kSetThisIdle, x, y)) return kCursorSetThis;
    if (HitImage(kSetAllIdle, x, y)) return kCursorSetAll;
  }
  if (HitImage(kBackIdle, x, y)) return kCursorBack;
  if (HitImage(kPrevHovered, x, y)) return kCursorPrevPage;
  if (HitImage(kNextHovered, x, y)) return kCursorNextPage;
  const int dx = x - m_originX, dy = y - m_originY;
  // Has to precede the division, which rounds toward 0: a dx of -10 would otherwise count as
  // column 0.
  if (dx < 0 || dy < 0) return kCursorNone;
  const int column = dx / kCellStepX, row = dy / kCellStepY;
  if (column >= kColumns || row >= kRows) return kCursorNone;
  const duel_screen::CardPictureSize cell = duel_screen::CCardPictures::SmallSize();
  // The step runs from card to card, so a remainder past the picture's size is the gap between
  // cards and hits nothing.
  if (dx % kCellStepX >= cell.width || dy % kCellStepY >= cell.height) return kCursorNone;
  return row * kColumns + column;
}

void CCardListScene::TrackPointer() {
  int x = 0, y = 0;
  // During a glide the destination counts as the pointer, so a further key press moves on from the
  // target, not from a point on the way.
  if (g_CursorLayer != nullptr && g_CursorLayer->IsGliding()) {
    g_CursorLayer->GetGlideDestination(&x, &y);
  } else if (g_Mouse != nullptr) {
    g_Mouse->GetPosition(&x, &y);
  }
  if (x == m_lastX && y == m_lastY) {
    ++m_rest;
    // Testing for exactly 4 shows the card once per rest. m_cursor is still the last frame's here,
    // which fits because the pointer has not moved.
    if (m_rest == 4) {
      const int i = ListIndex(m_page, m_cursor);
      if (i >= 0) ShowCard(i);
    }
  } else {
    m_rest = 0;
  }
  m_lastX = x;
  m_lastY = y;
  m_cursor = HitCursor(x, y);
}

void CCardListScene::HandleKeys() {
  if (g_Input == nullptr) return;
  KeyPresses keys;
  keys.up = g_Input->IsPressed(kActionUp);
  keys.down = g_Input->IsPressed(kActionDown);
  keys.left = g_Input->IsPressed(kActionLeft);
  keys.right = g_Input->IsPressed(kActionRight);
  if (!keys.up && !keys.down && !keys.left && !keys.right) return;
  const int target = KeyTarget(m_cursor, keys);
  // Only the pointer is sent; TrackPointer works out the cursor from it in the next frame.
  if (target != m_cursor) GlideToCursor(target);
}

bool CCardListScene::Click() {
  // A running flip swallows clicks, the back button's included, so no second SetPage replaces the
  // old page while cells still show it.
  if (m_slide != 0) return false;
  // Only the set button that is not active reacts: m_set 0 is this edition, 1 adds the earlier
  // ones.
  if ((m_cursor == kCursorSetThis && m_set == 1) || (m_cursor == kCursorSetAll && m_set == 0)) {
    // The page flips away to the empty page -1; the set changes when it ends.
    SetPage(-1, true);
    PlaySound(kDecideSound);
    return false;
  }
  if (m_cursor == kCursorBack) {
    PlaySound(kDecideSound);
    return true;
  }
  if (m_cursor >= 0 && m_cursor < kCardsPerPage) {
    const int i = ListIndex(m_page, m_cursor);
    // Empty cells and unowned cards ignore the click, so it leaves no seen mark for them.
    if (i >= 0 && Owned(m_list[static_cast<std::size_t>(i)])) {
      ShowCard(i);
      MarkSeen(m_list[static_cast<std::size_t>(i)]);
    }
    return false;
  }
  if (m_cursor == kCursorPrevPage && m_page > 0) {
    SetPage(m_page - 1, false);
    PlaySound(kDecideSound);
  } else if (m_cursor == kCursorNextPage && m_page < m_pages - 1) {
    SetPage(m_page + 1, true);
    PlaySound(kDecideSound);
  }
  return false;
}

int CCardListScene::Frame(CImage* target) {
  // Input is first read in the second frame. The 256 serves here only as a done flag, which Enter
  // clears.
  if (m_firstFrame < 256) {
    m_firstFrame = 256;
    GlideToCursor(kCursorNextPage);
    UpdateTasks(TASK_GROUP_SCREEN);
    DrawTasks(target, TASK_GROUP_SCREEN);
    DrawDecor(target);
    DrawSetButtons(target);
    DrawGrid(target);
    DrawCounts(target);
    return 0;
  }
  TrackPointer();
  HandleKeys();
  UpdateTasks(TASK_GROUP_SCREEN);
  bool leave = false;
  if ((g_Input != nullptr && g_Input->IsPressed(kActionDecide)) || (g_Mouse != nullptr && g_Mouse->LeftReleased())) {
    leave = Click();
  }
  DrawTasks(target, TASK_GROUP_SCREEN);
  DrawDecor(target);
  DrawSetButtons(target);
  DrawGrid(target);
  DrawCounts(target);
  // Leaving comes after drawing, as the transition is handed the target with this frame in it.
  // Cancel bypasses Click and so works during a flip too.
  if (leave || (g_Input != nullptr && g_Input->IsPressed(kActionCancel))) {
    SaveSeenMarks();
    if (m_stage != nullptr) {
      ReplaceWithTransition(*this, *m_stage, target, kLeaveEffect, SCENE_MAIN_MENU);
    } else if (GetManager() != nullptr) {
      GetManager()->Replace(SCENE_MAIN_MENU);
    }
  }
  return 0;
}

void CCardListScene::DrawImage(CImage* target, int slot, bool keyed) {
  CImage* image = TablePicture(m_images, slot);
  if (image == nullptr || target == nullptr) return;
  int x = 0, y = 0;
  EntryPosition(slot, &x, &y);
  if (keyed) {
    target->DrawOpaque(image, x, y);
  } else {
    target->Blt(image, x, y);
  }
}

void CCardListScene::DrawGrid(CImage* target) {
  BuildCosTable();
  CLocalizedImageTable* small = duel_screen::CCardPictures::SmallTable();
  const duel_screen::CardPictureSize cell = duel_screen::CCardPictures::SmallSize();
  auto* surface = dynamic_cast<CSurface*>(target);
  for (int r = 0; r < kRows && small != nullptr && target != nullptr; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const int index = r * kColumns + c;
      const FlipPhase flip = CellFlipPhase(r, c, m_slide);
      const int e = flip.phase;
      // Past half way the old page's card is gone from this cell.
      if (e > 32) {
        const int old = CardAt(m_oldPage, index);
        // Card 0 is not unloaded, since unowned cells of the new page draw that same picture.
        if (old > 0) small->Unload(old);
      }
      const int card = CardAt(flip.current ? m_page : m_oldPage, index);
      if (card < 0) continue;
      CImage* picture = TablePicture(*small, card);
      if (picture == nullptr) continue;
      const int left = m_originX + c * kCellStepX, top = m_originY + r * kCellStepY;
      if (e % 64 != 0) {
        // The width follows the cosine over half a turn: full at phase 0, about 71% at 16, nothing
        // at 32 and full again at 64. Past 32 the cosine is negative, hence the abs.
        const int w = std::abs(static_cast<int>((static_cast<std::int64_t>(Cos(4 * e)) * cell.width) >> 16));
        // The lift is 0 at both ends and peaks at phase 32 with 32 pixels; phase 16 gives 22.
        const int lift = static_cast<int>((static_cast<std::int64_t>(Cos(4 * e - 128)) * kFlipLift) >> 16);
        if (w <= 0) continue;
        const Size size{w, cell.height};
        target->Blt(picture, left + cell.width / 2 - w / 2, top + cell.height / 2 - lift - cell.height / 2, nullptr,
                    &size);
        continue;
      }
      target->Blt(picture, left, top);
      if (index == m_cursor) {
        if (surface != nullptr) surface->AddAlpha(picture, left, top, kCursorAlpha);
        if (CImage* frame = TablePicture(m_images, kCursorFrame)) {
          target->DrawOpaque(frame, left - kCursorFrameMargin, top - kCursorFrameMargin);
        }
      }
      if (!Seen(card)) DrawNewMark(target, index);
    }
  }
  // The slide moves after drawing, so a flip takes 32 draws. Stopping at 0 keeps a step from
  // crossing into the other direction.
  if (m_slide > 0) m_slide = std::max(m_slide - kSlideStep, 0);
  if (m_slide < 0) m_slide = std::min(m_slide + kSlideStep, 0);
  // Page -1 at rest means the set change's first flip is over and no old card is on screen, so the
  // list can be swapped; a second flip then brings in page 0.
  if (m_slide == 0 && m_page < 0) {
    m_set = m_set == 0 ? 1 : 0;
    BuildList();
    SetPage(0, true);
  }
}

void CCardListScene::DrawNewMark(CImage* target, int cell) {
  CImage* strip = TablePicture(m_images, kNewMark);
  if (strip == nullptr || target == nullptr) return;
  // At least 1, because the count divides both the strip's height and the frame number below.
  const int frames = std::max<int>(m_images.GetValue(kNewMark), 1);
  int w = 0, h = 0;
  strip->GetSize(&w, &h);
  const int fh = h / frames;
  // Each strip frame stays for 4 game frames: with 8 in the strip, counter 40 shows frame 2.
  const int frame = static_cast<int>((g_FrameCounter / 4) % static_cast<std::uint32_t>(frames));
  const Rect source{0, frame * fh, w, (frame + 1) * fh};
  int cx = 0, cy = 0;
  CursorCentre(cell, &cx, &cy);
  const int alpha = NewMarkAlpha(g_FrameCounter);
  if (alpha >= 256) {
    target->BltKeyed(strip, cx - w / 2, cy - fh / 2, &source);
  } else {
    target->BltAlphaKeyed(strip, cx - w / 2, cy - fh / 2, alpha, &source);
  }
}

void CCardListScene::DrawSetButtons(CImage* target) {
  if (!m_setButtonsShown) return;
  // The offset picks the slot: 2 active, 1 hovered, 0 idle, with active winning over hovered.
  const int a = m_set == 0 ? 2 : (m_cursor == kCursorSetThis ? 1 : 0);
  const int b = m_set == 1 ? 2 : (m_cursor == kCursorSetAll ? 1 : 0);
  DrawImage(target, kSetThisIdle + a, true);
  DrawImage(target, kSetAllIdle + b, true);
}

void CCardListScene::DrawDecor(CImage* target) {
  ++m_flicker;
  // The low byte of m_flicker is the place in a cycle, and the two bits above it choose the
  // pattern. After a flicker's 16 frames a random jump varies the next pattern and shortens the
  // wait; 16 + 127 stays below 256, so the jump itself never starts a flicker. Counter 16 with
  // pattern 2 and pause 100 becomes 628, and 140 frames later 768 starts pattern 3.
  if ((m_flicker & 0xFF) == 16) {
    const int pattern = static_cast<int>(g_Random.Next() & 3);
    const int pause = static_cast<int>(g_Random.Next() & 127);
    m_flicker += pattern * 256 + pause;
  }
  int v = 0;
  if ((m_flicker & 0xFF) < 16) {
    v = kFlickerPatterns[static_cast<std::size_t>((m_flicker / 256) & 3)][static_cast<std::size_t>((m_flicker & 0xFF) / 2)];
  }
  if (v == 0) {
    DrawImage(target, kBackground, false);
    CImage* glow = TablePicture(m_images, kFlicker1);
    if (glow != nullptr && target != nullptr) {
      BuildCosTable();
      int x = 0, y = 0;
      EntryPosition(kBackground, &x, &y);
      // The glow swings between 0 and 255 once every 64 frames; 128 + 128 at the peak would be
      // 256, which min cuts to 255.
      const int alpha = std::min(255, (Cos(static_cast<int>(g_FrameCounter * 8) - 128) >> 9) + 128);
      if (alpha > 0) target->BltAlpha(glow, x, y, alpha);
    }
  } else {
    DrawImage(target, kFlicker1 - 1 + v, false);
  }
  DrawImage(target, m_cursor == kCursorBack ? kBackHovered : kBackIdle, true);
  const bool held = g_Mouse != nullptr && g_Mouse->IsLeftDown();
  // The page buttons are drawn only under the cursor, and only when there is a page to turn to.
  if (m_cursor == kCursorPrevPage && m_page > 0) DrawImage(target, held ? kPrevPressed : kPrevHovered, true);
  if (m_cursor == kCursorNextPage && m_page < m_pages - 1) DrawImage(target, held ? kNextPressed : kNextHovered, true);

  CImage* digits = TablePicture(m_images, kPageDigits);
  if (digits == nullptr) return;
  // m_digits is shared with DrawCounts, so each sets its own strip before drawing numbers.
  m_digits.Set(digits, 10);
  int x = 0, y = 0;
  EntryPosition(kPageDigits, &x, &y);
  // Without pages (no card of the edition) both numbers read 0.
  const int shown = m_pages == 0 ? 0 : (m_page < 0 ? m_oldPage : m_page) + 1;
  // While a set change flips to page -1, the old page's number stays up.
  m_digits.DrawCentered(target, x, y, std::max(shown, 0), false, 0);
  EntryPosition(kPageCount, &x, &y);
  m_digits.DrawCentered(target, x, y, m_pages, false, 0);
}

void CCardListScene::DrawCounts(CImage* target) {
  CImage* digits = TablePicture(m_images, kCounterDigits);
  CImage* glyphs = TablePicture(m_images, kGlyphs);
  if (digits == nullptr || glyphs == nullptr || target == nullptr) return;
  m_digits.Set(digits, 10);
  int gw = 0, gh = 0;
  glyphs->GetSize(&gw, &gh);
  const GlyphWidths g = UnpackGlyphWidths(m_images.GetValue(kGlyphs));
  int x0 = 0, y0 = 0;
  EntryPosition(kCounterDigits, &x0, &y0);
  const int dy = (m_digits.GetHeight() - gh) / 2;
  // Bit 6 of the counter changes every 64 frames, which alternates ratio and percentage.
  for (const CountPiece& piece : CountsLayout((g_FrameCounter & 64) != 0, m_owned, m_count, x0, y0,
                                              m_digits.GetCellWidth(), dy, g)) {
    // The strip holds slash, point and percent side by side: with widths 12, 6 and 8 the point
    // spans 12 to 18 and the percent 18 to 26.
    Rect source{0, 0, 0, gh};
    switch (piece.kind) {
      case CountPiece::kNumber:
        m_digits.DrawRight(target, piece.x, piece.y, piece.value, false, 0);
        continue;
      case CountPiece::kSlash:
        source.right = g.slash;
        break;
      case CountPiece::kPoint:
        source.left = g.slash;
        source.right = g.slash + g.point;
        break;
      case CountPiece::kPercent:
        source.left = g.slash + g.point;
        source.right = g.slash + g.point + g.percent;
        break;
    }
    target->BltKeyed(glyphs, piece.x, piece.y, &source);
  }
}

// The deck editor's input: the pointer's presses, drags and drops, the
// modifier clicks and the rubber band that mark cards, the undo keys, the
// keyboard and pad navigation between the screen's areas, and what moves on
// each frame with it: the counters, the new-card markers of the trunk slots
// and the deck replacement animations.
#include <algorithm>

#include "deck/editor/deck_editor.h"
#include "deck/filter_popup.h"
#include "deck/popup_stack.h"
#include "deck/swap_count_panel.h"
#include "platform/input/key_text_input.h"
#include "shell/cursor/cursor_layer.h"
#include "shell/input/game_input.h"
#include "shell/input/game_mouse.h"
#include "shell/save/collection.h"
#include "shell/save/save_block.h"

namespace {

// Keyboard scan codes read straight from the keyboard device.
constexpr int kScanA = 0x1E;
constexpr int kScanZ = 0x2C;
constexpr int kScanY = 0x15;

// Actions of the game input.
constexpr int kActionNextArea = 19;  // Tab, numeric 7
constexpr int kActionPageUp = 23;
constexpr int kActionPageDown = 24;
constexpr int kActionToggleTrunk = 25;  // numeric minus, pad button 7
constexpr int kActionFilter = 26;       // numeric plus, pad button 6
constexpr int kActionPadPrevArea = 27;  // pad button 8
constexpr int kActionPadNextArea = 29;  // pad button 10

// Held directions repeat after 13 frames, then about every fourth frame.
constexpr int kRepeatAfter = 12;
// After a repeat the counter goes back to 9, so it passes 10, 11 and 12 and exceeds kRepeatAfter
// at 13: four frames for a step.
constexpr int kRepeatAgain = 9;

constexpr int kFilterX = 400;
constexpr int kFilterY = 300;
constexpr int kBandKey = 9999;
constexpr int kMarkerKey = 2101;
constexpr int kMarkerImage = 19;
constexpr int kMarkerX = 688;
constexpr int kTrunkPageSize = 5;
// The rows' left edge and the trunk's: the rubber band stays between them.
constexpr int kRowsLeft = 217;
constexpr int kRowsRight = 679;
// Where the keys put the pointer on a trunk slot.
constexpr int kTrunkPointerX = 711;
constexpr int kTrunkPointerY = 68;

// Where the gather animation sends each deck row.
int RowCentreX() { return (g_TrunkSlide + 408) / 2 + 262; }
int RowCentreY(int row) { return row == DECK_ROW_MAIN ? 201 : row == DECK_ROW_SIDE ? 462 : 565; }
constexpr std::int32_t kGatherScale = 2048;

// Without an input object an action reads as not held, so callers need no null check of their own.
bool Held(int action) { return g_Input != nullptr && g_Input->IsHeld(action); }
bool Pressed(int action) { return g_Input != nullptr && g_Input->IsPressed(action); }
bool KeyPressed(int scanCode) {
  CInputDevice* keyboard = g_Input != nullptr ? g_Input->GetDevice(0) : nullptr;
  return keyboard != nullptr && keyboard->IsPressed(scanCode);
}

// Sets the seen bit and leaves the other bits of the card's collection word as they were. An index
// outside the card list is ignored.
void MarkSeen(int card) {
  if (card < 0 || card > LastCardIndex()) return;
  const auto index = static_cast<std::size_t>(card);
  g_SaveBlock.set_card_count(index, static_cast<std::uint16_t>(g_SaveBlock.card_count(index) | collection_word::kSeen));
}

// An index outside the card list reads as not seen.
bool Seen(int card) {
  return card >= 0 && card <= LastCardIndex() &&
         (g_SaveBlock.card_count(static_cast<std::size_t>(card)) & collection_word::kSeen) != 0;
}

void GlidePointer(int x, int y) {
  if (g_CursorLayer != nullptr) g_CursorLayer->GlideTo(x, y);
}

void HoldDetail() {
  if (g_DeckScreen != nullptr) g_DeckScreen->HoldDetailUpdate();
}

// Compares addresses, so two copies of the same card are told apart. Returns -1 when the sprite is
// not in this list.
int IndexIn(const DeckSpriteList& sprites, const CDeckCardSprite* sprite) {
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    if (sprites[i].Get() == sprite) return static_cast<int>(i);
  }
  return -1;
}

// The flip animations' wave: the k-th card of every line of the main row
// and of the side and extra rows, counted from the start of each or, with
// `fromLast`, from its end. False when no row has a k-th card.
bool ForWaveCards(CDeckEditor& editor, int k, bool fromLast, void (*each)(CDeckCardSprite&)) {
  bool any = false;
  const auto visit = [&](const DeckSpriteList& sprites, std::size_t first, std::size_t length) {
    if (static_cast<std::size_t>(k) >= length) return;
    // In a line of 10 cards k = 3 picks offset 3 from the start, or 10 - 1 - 3 = 6 from the end.
    // Lines with k or fewer cards were left out above, so the subtraction cannot wrap.
    const std::size_t offset = fromLast ? length - 1 - static_cast<std::size_t>(k) : static_cast<std::size_t>(k);
    each(*sprites[first + offset]);
    any = true;
  };
  // At least one column, because the loop below advances by this number and would not end with a
  // step of 0.
  const auto columns = static_cast<std::size_t>(std::max(1, editor.GetColumns()));
  const DeckSpriteList& main = editor.GetRow(DECK_ROW_MAIN).sprites;
  for (std::size_t start = 0; start < main.size(); start += columns) {
    // The last line may be shorter: 34 cards in 10 columns give lines of 10, 10, 10 and 4.
    visit(main, start, std::min(columns, main.size() - start));
  }
  for (int row : {DECK_ROW_SIDE, DECK_ROW_EXTRA}) {
    const DeckSpriteList& sprites = editor.GetRow(row).sprites;
    visit(sprites, 0, sprites.size());
  }
  // False tells StepReplaceAnimation that the wave has passed the longest line.
  return any;
}

bool IsRow(int row) { return row >= DECK_ROW_MAIN && row <= DECK_ROW_TRUNK; }

// The hovered card counts as selected without a mark, so a single card can be dragged without
// marking it first.
bool IsSelected(const CDeckCardSprite& sprite) { return sprite.GetMark() != 0 || &sprite == g_HoveredSprite; }

}  // namespace

// Looks through the trunk slots as well as the deck rows.
bool CDeckEditor::AnyMarked() const {
  for (const Row& row : m_rows) {
    for (const CLinkedPtr<CDeckCardSprite>& sprite : row.sprites) {
      if (sprite->GetMark() != 0) return true;
    }
  }
  return false;
}

bool CDeckEditor::DeckRowsEmpty() const {
  for (int row = DECK_ROW_MAIN; row <= DECK_ROW_EXTRA; ++row) {
    if (!GetRow(row).sprites.empty()) return false;
  }
  return true;
}

// Removes the marks alone; the held card, the hovered card and the anchor stay as they are.
void CDeckEditor::ClearSelection() {
  for (Row& row : m_rows) {
    for (CLinkedPtr<CDeckCardSprite>& sprite : row.sprites) sprite->SetMark(0);
  }
}

// Sets the anchor from which a shift click marks a range. The card is stored with its index so
// that PressSprite can notice when another card has come to stand there. An index outside the row
// leaves the old anchor in place.
void CDeckEditor::SetCursor(int index, int row) {
  const DeckSpriteList& sprites = GetRow(row).sprites;
  if (index < 0 || index >= static_cast<int>(sprites.size())) return;
  m_anchorIndex = index;
  m_anchorRow = row;
  m_anchorCard = sprites[static_cast<std::size_t>(index)]->GetCard();
}

// The steps run in a fixed order within one frame: the hit test comes before the press that uses
// it, the press before the release, and the band last, so that it sees the state the press or
// release has just set.
int CDeckEditor::HandleInput() {
  // 1. The sort popup has the input.
  if (m_filterPopup != nullptr) return 0;

  // 2. This frame's mouse and modifiers.
  const bool leftPressed = g_Mouse != nullptr && g_Mouse->LeftPressed();
  const bool rightPressed = g_Mouse != nullptr && g_Mouse->RightPressed();
  const bool leftReleased = g_Mouse != nullptr && g_Mouse->LeftReleased();
  const bool rightReleased = g_Mouse != nullptr && g_Mouse->RightReleased();
  int px = 0, py = 0;
  if (g_Mouse != nullptr) g_Mouse->GetPosition(&px, &py);
  const bool shift = Held(kActionShift);
  const bool control = Held(kActionControl);
  const bool cancel = Held(kActionCancel);
  const int row = RowAt(px, py);
  // Presses, undo keys and moves wait while cards move; hovering and
  // releases do not.
  const bool idle = !g_DeckSpritesBusy && m_replaceState == 0;

  // 3. The card the name search found keeps the highlight until the
  // pointer has glided to it (or the player moved the mouse).
  m_foundGlide = m_foundGlide && g_HoveredSprite != nullptr && g_CursorLayer != nullptr && g_CursorLayer->IsGliding();
  // The hover is found anew each frame from the hit test below. While a card is held it stays, so
  // the pointer passing over other cards does not change it.
  if (g_HeldSprite == nullptr && !m_foundGlide) g_HoveredSprite = nullptr;

  // 4. Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo.
  if (idle && control) {
    // With shift the same key passes true to UndoRedo, which is the redo direction that Y uses
    // too.
    if (KeyPressed(kScanZ)) {
      UndoRedo(shift);
    } else if (KeyPressed(kScanY)) {
      UndoRedo(true);
    }
  }

  // 5-6. The sprite under the pointer, hovered unless a drag is armed or a
  // card is held.
  const PointerHit hit = SpriteUnderPointer(px, py);
  if (hit.sprite != nullptr && !hit.armed && g_HeldSprite == nullptr && !m_foundGlide) {
    g_HoveredSprite = hit.sprite;
    g_DeckHoverHighlight = true;
  }

  // 7. A press; left of the rows it does nothing.
  if (leftPressed && idle && row >= 0) {
    // The hit may be a sprite or bare row area; the latter is where a rubber band can start.
    if (hit.sprite != nullptr) {
      PressSprite(hit.sprite, hit.row, hit.index, shift, control);
    } else {
      PressEmpty(row, control);
    }
  }

  // 8.
  if (cancel) {
    // Cancel is tested as held, so this runs again on each frame while the key is down.
    g_HeldSprite = nullptr;
    m_stickyHold = false;
    ClearSelection();
  }

  // 9. Decide and a direction send the card under the pointer to a row;
  // without decide the keys navigate.
  if (idle) {
    if (Held(kActionDecide)) {
      // With decide held the direction keys choose a target row, so key navigation is left out
      // even when no card is under the pointer.
      if (hit.sprite != nullptr) MoveByDecide(hit.sprite, hit.row, shift);
    } else {
      NavigateByKeys();
    }
  }

  // 10. What the drop below needs is taken before the release lets go.
  const bool armedAtRelease = g_DeckDragArmed;
  CDeckCardSprite* const heldAtRelease = g_HeldSprite;
  if (leftReleased) Release(hit.sprite);

  // 11. The right button (or numeric plus) opens the sort popup, or lets go
  // of what is held.
  if ((rightPressed || Pressed(kActionFilter)) && g_DeckPopupStack != nullptr && g_DeckPopupStack->IsEmpty() &&
      !g_DeckSpritesBusy) {
    OpenSortPopupOrLetGo();
  }

  // 12-13. Typed letters find a card by name.
  const bool mouseEvent = leftPressed || rightPressed || leftReleased || rightReleased;
  if (g_KeyTextInput != nullptr && !mouseEvent) {
    for (const std::string& key : g_KeyTextInput->keyTexts()) SearchNext(key);
  }
  for (CardNameSearch& search : m_searches) search.StepFrame();

  // 14.
  ShowDragFeedback(RowAt(px, py));

  // 15. Ctrl+A while holding a card marks its row.
  if (!mouseEvent && idle && g_HeldSprite != nullptr && control && KeyPressed(kScanA) && IsRow(m_anchorRow)) {
    MarkHeldRow();
  }

  // 16. The drop on another row.
  if (leftReleased && idle && IsRow(m_sourceRow) && row >= 0 && row != m_sourceRow) {
    // The row and the shift state are the ones read at the top of the frame; the two release
    // values stand in for globals that Release has cleared by now.
    DropOnRow(row, armedAtRelease, heldAtRelease, shift);
  }

  // 17-19.
  StepReplaceAnimation();
  // Cleared after this frame's tests have used it. For input to stay blocked the flag has to be
  // raised again before the next call.
  g_DeckSpritesBusy = false;
  UpdateCounterLabels();

  // 20-21.
  UpdateNewMarkers();
  // The band needs the current column count to know which main row cards end a line.
  m_band.columns = m_columns;
  UpdateBand(px, py, control);
  SweepFlyAways();
  return 0;
}

CDeckEditor::PointerHit CDeckEditor::SpriteUnderPointer(int x, int y) {
  // The topmost sprite under the pointer, up to the held one, in the rows'
  // drawing order; every sprite takes its drawing key on the way.
  PointerHit hit;
  // Once the held sprite is hit, later sprites no longer replace it, but the loop goes on because
  // the remaining ones still need their sort keys.
  bool heldHit = false;
  for (int r = 0; r < kDeckRowCount; ++r) {
    // Keys start again at 1 in each deck row, while the trunk slots count from kTrunkSlotKey.
    int key = r == DECK_ROW_TRUNK ? kTrunkSlotKey : 1;
    const DeckSpriteList& sprites = GetRow(r).sprites;
    for (std::size_t i = 0; i < sprites.size(); ++i) {
      CDeckCardSprite& sprite = *sprites[i];
      if (!heldHit && sprite.IsAlive() && sprite.HitTest(x, y)) {
        // A later hit overwrites an earlier one: where cards 4 and 5 overlap under the pointer,
        // card 5 is the result.
        hit = {&sprite, r, static_cast<int>(i), g_DeckDragArmed};
        heldHit = &sprite == g_HeldSprite;
      }
      sprite.SetSortKey(key++);
    }
  }
  return hit;
}

void CDeckEditor::Release(const CDeckCardSprite* hit) {
  // A release on the held card keeps holding it (a click picks up, the next
  // click puts down).
  if (hit != nullptr && hit == g_HeldSprite) m_stickyHold = !m_stickyHold;
  // The first click on a card ends with the flag true and the card stays held. Pressing it again
  // keeps the flag, the release turns it false, and the card is let go here.
  if (!m_stickyHold) g_HeldSprite = nullptr;
  g_DeckDragArmed = false;
  HideTrunkPick();
  // UpdateBand runs later in the same frame and closes the band from state 3.
  if (m_band.state != 0) m_band.state = 3;
}

void CDeckEditor::OpenSortPopupOrLetGo() {
  // State 4 means a finished band left marks. The first right click then clears them and sets
  // state 3, UpdateBand turns that into 0, and the next right click can open the popup.
  if (g_HeldSprite == nullptr && !g_DeckDragArmed && m_filterPopup == nullptr && m_band.state == 0) {
    // The cast gives null when the opened popup is of another type, and that null is passed on to
    // AttachFilterPopup.
    AttachFilterPopup(dynamic_cast<CFilterPopup*>(g_DeckPopupStack->Open(DECK_POPUP_FILTER, kFilterX, kFilterY)));
    return;
  }
  g_HeldSprite = nullptr;
  g_DeckDragArmed = false;
  ClearSelection();
  if (m_band.state != 0) m_band.state = 3;
  m_stickyHold = false;
}

// Needs a held sprite and a valid anchor row, both tested by HandleInput. The hold is turned into
// marks, so the selection outlives it.
void CDeckEditor::MarkHeldRow() {
  for (CLinkedPtr<CDeckCardSprite>& sprite : GetRow(m_anchorRow).sprites) {
    if (sprite->IsAlive()) sprite->SetMark(1);
  }
  // Marked separately, because the loop covers the anchor's row and skips sprites that are not
  // alive.
  g_HeldSprite->SetMark(1);
  if (m_band.state != 0) m_band.state = 3;
  m_stickyHold = false;
  g_HeldSprite = nullptr;
}

// Takes the armed flag and held sprite as they were before Release, which has reset both by the
// time this runs.
void CDeckEditor::DropOnRow(int row, bool armedAtRelease, const CDeckCardSprite* heldAtRelease, bool shift) {
  const bool trunkPick = heldAtRelease != nullptr && heldAtRelease->IsTrunkSlot() && heldAtRelease->GetCopies() > 0;
  // A shift press on a trunk slot holds it but does not arm a drag, so that case is recognised by
  // the held slot and its copies instead.
  if (armedAtRelease || (shift && trunkPick)) {
    // Copied first, so the test after the move uses the row the drag began in whatever
    // MoveSelection does to the member.
    const int from = m_sourceRow;
    MoveSelection(row, armedAtRelease, &m_warned, shift);
    if (from == DECK_ROW_TRUNK) g_HoveredSprite = nullptr;
  }
  m_stickyHold = false;
}

void CDeckEditor::PressSprite(CDeckCardSprite* hit, int hitRow, int hitIndex, bool shift, bool control) {
  // Also takes away the slot's new-card marker, since UpdateNewMarkers checks the seen bit later
  // in this frame.
  MarkSeen(hit->GetCard());
  // Marks belong to one row at a time; a press in another row drops them.
  if (hitRow != m_lastRow) ClearSelection();
  // A control click in another row starts marking there (the marks of the
  // old row were just cleared); in the same row it leaves the row as it is.
  if (!control || IsDeckRow(hitRow)) m_lastRow = hitRow;
  // Kept because the next lines may arm the drag for this very press, while the branches below
  // must know whether one was armed before it.
  const bool wasArmed = g_DeckDragArmed;
  const bool trunk = hitRow == DECK_ROW_TRUNK;
  // In the deck rows a modifier means marking, so it does not arm a drag. In the trunk control
  // still arms one, but shift or a slot without copies does not.
  if ((IsDeckRow(hitRow) && !shift && !control) || (trunk && hit->GetCopies() > 0 && !shift)) g_DeckDragArmed = true;
  if (trunk) ShowTrunkPick(DECK_ROW_TRUNK, hit->GetCard(), hitIndex, hit->GetCopies() < 2);
  m_sourceRow = hitRow;

  bool grabbed = false;
  // A plain press picks the card up when nothing is marked or held. With marks present it does
  // not, so pressing a marked card can drag the whole group.
  if (!shift && !control && hit == g_HoveredSprite && !AnyMarked() && g_HeldSprite == nullptr) {
    g_HeldSprite = hit;
    grabbed = true;
    SetCursor(hitIndex, hitRow);
  }
  // Pressing something other than the held card ends the click-and-carry hold, so the coming
  // release lets go.
  if (hit != g_HeldSprite) m_stickyHold = false;

  // A card held from an earlier press becomes a marked one, so it stays in the selection after the
  // hold ends.
  const auto markHeldAndLetGo = [grabbed] {
    if (g_HeldSprite != nullptr && !grabbed) {
      g_HeldSprite->SetMark(1);
      g_HeldSprite = nullptr;
    }
  };
  if (shift && IsDeckRow(hitRow)) {
    if (!wasArmed) {
      DeckSpriteList& sprites = GetRow(hitRow).sprites;
      // The range can start from a card held in this row or, with nothing held, from the anchor.
      // In both cases the anchor must lie in the clicked row.
      const bool heldInRow = g_HeldSprite != nullptr && g_HeldSprite != hit && IndexIn(sprites, g_HeldSprite) >= 0;
      const bool anchored = m_anchorIndex >= 0 && g_HeldSprite == nullptr;
      if ((heldInRow || anchored) && !hit->IsTrunkSlot() && m_anchorRow == hitRow) {
        for (CLinkedPtr<CDeckCardSprite>& sprite : sprites) sprite->SetMark(0);
        // From the anchor to the clicked card, whichever way it lies.
        int anchor = m_anchorIndex;
        if (anchor >= static_cast<int>(sprites.size()) || sprites[static_cast<std::size_t>(anchor)]->GetCard() != m_anchorCard) {
          // The row may have changed since the anchor was set. Anchor 12 in a row that now has 10
          // cards becomes 9; an anchor still inside the row keeps its position even if another
          // card stands there.
          anchor = std::clamp(anchor, 0, static_cast<int>(sprites.size()) - 1);
        }
        // Anchor 7 and a click on 3 mark cards 3 to 7, both ends included.
        const int first = std::min(anchor, hitIndex);
        const int last = std::max(anchor, hitIndex);
        for (int i = first; i <= last; ++i) sprites[static_cast<std::size_t>(i)]->SetMark(1);
      }
      markHeldAndLetGo();
    }
  } else if (control && IsDeckRow(hitRow)) {
    if (!wasArmed) {
      // Goes before the toggle: when the clicked card is the held one it is marked here and
      // unmarked by the next line, so it ends up unselected.
      markHeldAndLetGo();
      hit->SetMark(hit->GetMark() != 0 ? 0 : 1);
      g_DeckDragArmed = false;
    }
  } else if (!wasArmed && hit != g_HeldSprite && hit->GetMark() == 0) {
    // An unmarked card replaces the old selection. A marked card does not get here, which keeps
    // the group together for a drag.
    ClearSelection();
    g_HeldSprite = hit;
    g_HoveredSprite = hit;
    g_DeckHoverHighlight = true;
    m_sourceRow = hitRow;
    SetCursor(hitIndex, hitRow);
  }
  // With shift the detail view keeps showing the card it had.
  if (!shift && g_DeckScreen != nullptr) g_DeckScreen->ShowCardDetail(hit->GetCard());

  // The keyboard cursor follows.
  if (IsDeckRow(m_anchorRow)) {
    // The cursor is taken from the anchor and not from the clicked card, so a shift or control
    // click leaves it where the last pick or key move set it.
    m_focusArea = 1;
    m_areaCursors[1] = m_anchorIndex;
    m_cursorRow = m_anchorRow;
  } else if (m_anchorRow == DECK_ROW_TRUNK) {
    m_focusArea = 2;
    m_areaCursors[2] = m_anchorIndex;
  }
}

void CDeckEditor::PressEmpty(int row, bool control) {
  if (row != DECK_ROW_TRUNK) {
    // State 1 only requests a band; UpdateBand checks the pointer's position and starts it or
    // drops the request.
    m_band.state = 1;
    // This is the row whose cards the band marks. With control it stays, so a new band adds to the
    // marks of the row already in use.
    if (!control) m_lastRow = row;
  }
  m_stickyHold = false;
  // The trunk ends here: a press beside its slots leaves marks and held card alone.
  if (!IsDeckRow(row)) return;
  if (!control) {
    ClearSelection();
    g_HeldSprite = nullptr;
  } else if (g_HeldSprite != nullptr) {
    // Control keeps the existing marks and adds the held card to them.
    g_HeldSprite->SetMark(1);
    g_HeldSprite = nullptr;
  }
}

// The card is marked as seen even if no direction is pressed. Left, up, right and down are tested
// in this order, so the first one pressed wins when several are.
void CDeckEditor::MoveByDecide(CDeckCardSprite* hit, int hitRow, bool shift) {
  MarkSeen(hit->GetCard());
  int to = -1;
  if (Pressed(kActionLeft)) {
    to = DECK_ROW_MAIN;
  } else if (Pressed(kActionUp)) {
    to = DECK_ROW_SIDE;
  } else if (Pressed(kActionRight)) {
    to = DECK_ROW_EXTRA;
  } else if (Pressed(kActionDown)) {
    to = DECK_ROW_TRUNK;
  }
  if (to < 0) return;
  m_sourceRow = hitRow;
  // The card under the pointer goes with the marked ones, also while
  // another card is held (which keeps the hovered one from following the
  // pointer).
  g_HoveredSprite = hit;
  // A trunk slot without copies has nothing to give, so no move is tried; the marks are cleared
  // all the same.
  if (!(hitRow == DECK_ROW_TRUNK && hit->GetCopies() == 0)) MoveSelection(to, g_DeckDragArmed, &m_warned, shift);
  ClearSelection();
}

void CDeckEditor::ShowDragFeedback(int row) {
  if (!g_DeckDragArmed) {
    // Forgetting the row makes the next drag check its first target again.
    m_dragRow = -1;
    // Takes back the refusal shape alone, so an override of another kind stays.
    if (g_CursorLayer != nullptr && g_CursorLayer->GetShapeOverride() == kCursorOverrideRefusal) {
      g_CursorLayer->SetShapeOverride(0);
    }
    return;
  }
  // The check runs once for each row entered, not on each frame of the drag.
  if (row == m_dragRow) return;
  // Hovering over the row the drag came from is not refused.
  bool refused = false;
  if (row != m_sourceRow && IsRow(m_sourceRow)) {
    // The copies that would go: the marked ones and the one taken.
    const DeckSpriteList& sprites = GetRow(m_sourceRow).sprites;
    const CDeckCardSprite* first = nullptr;
    int count = 0;
    for (const CLinkedPtr<CDeckCardSprite>& sprite : sprites) {
      if (!IsSelected(*sprite) || (m_sourceRow == DECK_ROW_TRUNK && !sprite->IsAlive())) continue;
      if (first == nullptr) first = sprite.Get();
      ++count;
    }
    // Room is checked for the full count, while the first selected card stands for the group in
    // CanMoveCard.
    refused = first == nullptr || !HasRoom(row, count) || !CanMoveCard(first->GetCard(), m_sourceRow, row);
    if (!refused && m_mode == EDIT_MODE_SWAP) {
      // Cards going to the main row lower the swap count and others raise it: at a count of 2,
      // dragging three cards to the main row gives -1. A result beyond the limit in either
      // direction is refused.
      const int balance = m_swapPanel ? m_swapPanel->GetCount() + (row == DECK_ROW_MAIN ? -count : count) : 0;
      refused = row == DECK_ROW_TRUNK || balance > CSwapCountPanel::kLimit || balance < -CSwapCountPanel::kLimit;
    }
  }
  m_dragRow = row;
  if (g_CursorLayer != nullptr) g_CursorLayer->SetShapeOverride(refused ? kCursorOverrideRefusal : 0);
}

// ---- New-card markers --------------------------------------------------------

void CDeckEditor::ShowNewMarker(int slot) {
  CLinkedPtr<CStripSprite>& marker = m_newMarkers[static_cast<std::size_t>(slot)];
  // An existing marker is kept, so its animation does not start over each frame.
  if (marker) return;
  marker.Attach(new CStripSprite());
  marker->SetImageTable(&m_images);
  marker->Setup(kMarkerImage, 5, 5, 4, 0, 0);
  marker->SetSortKey(kMarkerKey);
  marker->SetPosition(kMarkerX, kTrunkSlotPitch * (slot + 1));
  marker->SetSlotIndex(slot);
  // A new marker takes over the timing saved from one already shown, so they blink in step. A
  // saved countdown of -1 leaves it with its own starting values.
  if (g_NewMarkerCountdown != -1) {
    marker->SetCountdown(g_NewMarkerCountdown);
    marker->SetFrame(g_NewMarkerFrame);
    marker->SetBlinkPhase(g_NewMarkerPhase);
  }
}

void CDeckEditor::HideNewMarker(int slot) { m_newMarkers[static_cast<std::size_t>(slot)].Reset(); }

void CDeckEditor::PlaceNewMarkers() {
  for (CLinkedPtr<CStripSprite>& marker : m_newMarkers) {
    // Follows the sliding trunk panel sideways; the height depends on the slot number alone.
    if (marker) marker->SetPosition(kMarkerX + g_TrunkSlide, kTrunkSlotPitch * (marker->GetSlotIndex() + 1));
  }
}

void CDeckEditor::UpdateNewMarkers() {
  const Row& trunk = GetRow(DECK_ROW_TRUNK);
  for (int slot = 0; slot < kTrunkSlots; ++slot) {
    const auto i = static_cast<std::size_t>(slot);
    // The shown list and the sprites can differ in length, so both bounds are tested before the
    // slot is read.
    const bool shown = i < trunk.shown.size() && i < trunk.sprites.size() && trunk.sprites[i]->IsAlive();
    if (shown && !Seen(trunk.sprites[i]->GetCard())) {
      ShowNewMarker(slot);
    } else {
      HideNewMarker(slot);
    }
    // The last marker present leaves its timing here for markers created later.
    if (const CStripSprite* marker = NewMarker(slot)) {
      g_NewMarkerCountdown = marker->GetCountdown();
      g_NewMarkerFrame = marker->GetFrame();
      g_NewMarkerPhase = marker->GetBlinkPhase();
    }
  }
}

// ---- Rubber band -----------------------------------------------------------------

void CDeckEditor::UpdateBand(int x, int y, bool control) {
  RubberBand& band = m_band;
  // States: 0 no band, 1 requested, 2 being drawn, 3 closing, 4 closed with marks left. This test
  // stands before the one for state 1, so a band that starts now is first drawn on the next frame;
  // state 3 is tested last.
  if (band.state == 2) {
    const int cx = std::clamp(x, kRowsLeft, g_TrunkSlide + kRowsRight);
    const int cy = std::clamp(y, 0, 599);
    band.panel.SetLine(band.startX, band.startY, cx, cy, kBandKey);
    // The added 1 makes the right and bottom edges exclusive, so a band that has not moved still
    // covers one pixel.
    const Rect frame{std::min(band.startX, cx), std::min(band.startY, cy), std::max(band.startX, cx) + 1,
                     std::max(band.startY, cy) + 1};
    if (IsDeckRow(m_lastRow)) {
      const duel_screen::CardPictureSize size = duel_screen::CCardPictures::SmallSize();
      DeckSpriteList& sprites = GetRow(m_lastRow).sprites;
      const auto n = sprites.size();
      for (std::size_t i = 0; i < n; ++i) {
        CDeckCardSprite& sprite = *sprites[i];
        // Marks are worked out anew on each frame, so a card the band draws back from loses its
        // mark. With control, earlier marks stay.
        if (!control) sprite.SetMark(0);
        // The strip of a card that the next one overlaps.
        const int left = sprite.X() - size.width / 2;
        // A card at the end of a line shows its full width. With 10 columns, index 9 ends the
        // first main line because (9 + 1) % 10 is 0; without this its neighbour would be the first
        // card of the next line.
        const bool lineEnd = i + 1 == n || (m_lastRow == DECK_ROW_MAIN && band.columns > 0 &&
                                            (i + 1) % static_cast<std::size_t>(band.columns) == 0);
        const int right = lineEnd ? left + size.width : sprites[i + 1]->X() - size.width / 2;
        // At least one pixel wide: if the next card starts at the same x, say 300, the strip runs
        // from 300 to 301 and can still be crossed.
        const Rect strip{left, sprite.Y() - size.height / 2, std::max(right, left + 1), sprite.Y() + size.height / 2};
        const bool crosses = strip.left < frame.right && frame.left < strip.right && strip.top < frame.bottom &&
                             frame.top < strip.bottom;
        if (crosses) sprite.SetMark(1);
      }
    }
  }
  if (band.state == 1) {
    // The press must lie strictly between the rows' edges, and the right edge moves with the trunk
    // slide.
    if (x > kRowsLeft && x < g_TrunkSlide + kRowsRight) {
      band.state = 2;
      band.startX = x;
      band.startY = y;
    } else {
      band.state = 0;
    }
  }
  if (band.state == 3) {
    band.panel.SetAlive(false);
    bool marked = false;
    for (int r = DECK_ROW_MAIN; r <= DECK_ROW_EXTRA && !marked; ++r) {
      for (const CLinkedPtr<CDeckCardSprite>& sprite : GetRow(r).sprites) marked = marked || sprite->GetMark() != 0;
    }
    // State 4 keeps the marks known to the right button, which then clears them before it opens
    // the popup.
    band.state = marked ? 4 : 0;
  }
}

// ---- Keyboard and pad navigation --------------------------------------------------

void CDeckEditor::SkipEmptyDeckArea(int step) {
  // The two methods call each other, but no deeper than once: from area 1 the step leads to 2 or
  // 0, and neither is skipped here.
  if (m_focusArea == 1 && DeckRowsEmpty()) {
    if (step > 0) {
      NextFocusArea();
    } else {
      PrevFocusArea();
    }
  }
}

void CDeckEditor::NextFocusArea() {
  if (m_mode == EDIT_MODE_SWAP) {
    // Swap mode uses areas 0 and 1; from anywhere else the focus returns to 0.
    m_focusArea = m_focusArea == 0 ? 1 : 0;
    if (m_focusArea == 1 && DeckRowsEmpty()) m_focusArea = 0;
    return;
  }
  m_focusArea = (m_focusArea + 1) % kFocusAreas;
  // Area 4 holds the kind tabs and is passed over while the trunk slide is 0, so 3 is followed by
  // 0.
  if (m_focusArea == 4 && g_TrunkSlide == 0) m_focusArea = 0;
  SkipEmptyDeckArea(+1);
}

void CDeckEditor::PrevFocusArea() {
  if (m_mode == EDIT_MODE_SWAP) {
    m_focusArea = m_focusArea == 0 ? 1 : 0;
    if (m_focusArea == 1 && DeckRowsEmpty()) m_focusArea = 0;
    return;
  }
  m_focusArea = m_focusArea == 0 ? kFocusAreas - 1 : m_focusArea - 1;
  // Going backward, the same closed tabs area is replaced by 3.
  if (m_focusArea == 4 && g_TrunkSlide == 0) m_focusArea = 3;
  SkipEmptyDeckArea(-1);
}

void CDeckEditor::NavigateByKeys() {
  const bool shift = Held(kActionShift);
  const int areaBefore = m_focusArea;
  if (Pressed(kActionNextArea)) {
    if (shift) {
      PrevFocusArea();
    } else {
      NextFocusArea();
    }
  } else if (Pressed(kActionPadNextArea)) {
    NextFocusArea();
  } else if (Pressed(kActionPadPrevArea)) {
    PrevFocusArea();
  } else if (Pressed(kActionToggleTrunk) && m_mode == EDIT_MODE_BUILD) {
    // The slide decides whether the tabs area can be entered, so the focus leaves it before the
    // panel is toggled.
    if (m_focusArea == 4) m_focusArea = DeckRowsEmpty() ? 0 : 1;
    if (g_TrunkPanel != nullptr) g_TrunkPanel->ToggleSlide();
  }
  // Entering an area moves the pointer there even if no direction was pressed.
  const bool entered = m_focusArea != areaBefore;

  // Held directions repeat.
  if (g_Input != nullptr && g_Input->GetIdleCounter() == 0) {
    // Counts frames while the input's idle counter is 0; any other value starts the delay over.
    m_repeatCount = (m_repeatCount + 1) % 256;
  } else {
    m_repeatCount = 0;
  }
  bool repeat = false;
  if (m_repeatCount > kRepeatAfter) {
    repeat = true;
    m_repeatCount = kRepeatAgain;
  }
  // A fresh press acts at once, a held key on the frames where the counter allows a repeat.
  const auto direction = [repeat](int action) { return Pressed(action) || (repeat && Held(action)); };
  const bool up = direction(kActionUp);
  const bool down = direction(kActionDown);
  const bool left = direction(kActionLeft);
  const bool right = direction(kActionRight);

  switch (m_focusArea) {
    case 0: {
      int& index = m_areaCursors[0];
      const int before = index;
      if (down || right) index = (index + 1) % DeckScreen::kKeyButtons;
      // Adding the count less one steps back without a negative remainder: from 0 it gives the
      // last button.
      if (up || left) index = (index + DeckScreen::kKeyButtons - 1) % DeckScreen::kKeyButtons;
      int x = 0, y = 0;
      // The pointer glides on a change and not on each frame, otherwise the mouse could not leave
      // the button.
      if ((entered || index != before) && g_DeckScreen != nullptr && g_DeckScreen->KeyButtonCentre(index, &x, &y)) {
        GlidePointer(x, y);
      }
      break;
    }
    case 1:
      NavigateDeckCards(up, down, left, right, shift, entered);
      break;
    case 2:
      NavigateTrunk(up, down, left, right, direction(kActionPageUp), direction(kActionPageDown), entered);
      break;
    case 3: {
      // There is one target here, so a direction just brings the pointer back to it, and holding
      // the key does not repeat.
      const bool any = Pressed(kActionUp) || Pressed(kActionDown) || Pressed(kActionLeft) || Pressed(kActionRight);
      int x = 0, y = 0;
      if ((entered || any) && g_TrunkPanel != nullptr && g_TrunkPanel->WindowButtonCentre(&x, &y)) {
        GlidePointer(x, y);
        HoldDetail();
      }
      break;
    }
    case 4: {
      int& tab = m_areaCursors[4];
      const int before = tab;
      constexpr int kTabs = TrunkPanelScroll::kKindTabs;
      if (Pressed(kActionDown) || Pressed(kActionRight)) tab = (tab + 1) % kTabs;
      if (Pressed(kActionUp) || Pressed(kActionLeft)) tab = (tab + kTabs - 1) % kTabs;
      int x = 0, y = 0;
      if ((entered || tab != before) && g_TrunkPanel != nullptr && g_TrunkPanel->KindTabCentre(tab, &x, &y)) {
        GlidePointer(x, y);
        HoldDetail();
      }
      break;
    }
    default:
      break;
  }
}

void CDeckEditor::NavigateDeckCards(bool up, bool down, bool left, bool right, bool shift, bool entered) {
  // The cursor stands in a row with cards.
  if (!IsDeckRow(m_cursorRow) || GetRow(m_cursorRow).sprites.empty()) {
    // Cards may have left the row since the last key, so the cursor falls back to the first row
    // that has some.
    m_cursorRow = -1;
    for (int r = DECK_ROW_MAIN; r <= DECK_ROW_EXTRA && m_cursorRow < 0; ++r) {
      if (!GetRow(r).sprites.empty()) m_cursorRow = r;
    }
    if (m_cursorRow < 0) return;
    m_areaCursors[1] = 0;
  }
  int& index = m_areaCursors[1];
  const auto count = [this](int r) { return static_cast<int>(GetRow(r).sprites.size()); };
  // The row may have become shorter; index 9 in a row of 6 cards becomes 5.
  index = std::clamp(index, 0, count(m_cursorRow) - 1);
  const int rowBefore = m_cursorRow;
  const int indexBefore = index;
  const int columns = std::max(1, m_columns);
  // The next row with cards, forward or backward, wrapping.
  const auto nextRow = [&](int step) {
    int r = m_cursorRow;
    for (int tries = 0; tries < 3; ++tries) {
      // The added 3 keeps the remainder from going negative: row 0 with step -1 gives 2. The third
      // try comes back to the starting row.
      r = (r + step + 3) % 3;
      if (count(r) > 0) return r;
    }
    return m_cursorRow;
  };
  const int n = count(m_cursorRow);
  if (right) {
    // Wraps around the whole row, not the line, so the last card is followed by the first.
    index = (index + 1) % n;
  } else if (left) {
    index = (index + n - 1) % n;
  } else if (up) {
    // With 10 columns, index 14 moves up to 4. From 4 there is no line above, so the cursor goes
    // to the first card of the previous row that has cards.
    if (index - columns >= 0) {
      index -= columns;
    } else {
      m_cursorRow = nextRow(-1);
      index = 0;
    }
  } else if (down) {
    // In a row of 38 cards with 10 columns, index 27 goes to 37, but 28 would reach 38 and so
    // leaves for the next row.
    if (index + columns < n) {
      index += columns;
    } else {
      m_cursorRow = nextRow(+1);
      index = 0;
    }
  }
  // With shift, moving within a row marks or unmarks the card left.
  if (shift && (left || right) && m_cursorRow == rowBefore && index != indexBefore) {
    CDeckCardSprite& leftCard = *GetRow(rowBefore).sprites[static_cast<std::size_t>(indexBefore)];
    leftCard.SetMark(leftCard.GetMark() != 0 ? 0 : 1);
  }
  if (!entered && index == indexBefore && m_cursorRow == rowBefore) return;
  // Key moves set the anchor too, so a later shift click marks from the card the keys reached.
  SetCursor(index, m_cursorRow);
  CDeckCardSprite& card = *GetRow(m_cursorRow).sprites[static_cast<std::size_t>(index)];
  const duel_screen::CardPictureSize size = card.PictureSize();
  // Aims 2 pixels inside the lower left corner, the part the next card in line leaves uncovered.
  // The target position is used so that the pointer meets a card that is still moving where it
  // will land.
  GlidePointer(card.TargetX() + 2 - size.width / 2, card.TargetY() + size.height / 2 - 2);
}

void CDeckEditor::NavigateTrunk(bool up, bool down, bool left, bool right, bool pageUp, bool pageDown,
                                bool entered) {
  int& slot = m_areaCursors[2];
  const int slotBefore = slot;
  const int positionBefore = g_TrunkScrollPos;
  const bool canScroll = g_TrunkPanel != nullptr && g_TrunkPanel->CanScroll();
  const int position = std::max(0, g_TrunkScrollPos);
  // A maximum of 0 keeps the single-step scrolling off when the list cannot scroll; the keys then
  // move between the slots alone.
  const int maximum = canScroll ? g_TrunkPanel->MaxScroll() : 0;
  const auto scrollTo = [&](int first) {
    // Near the ends a page step is cut short: from position 3 with a maximum of 6, a step of 5
    // ends at 6.
    if (canScroll) g_TrunkPanel->ScrollTo(std::clamp(first, 0, maximum));
  };
  if (right || pageDown) {
    scrollTo(position + kTrunkPageSize);
  } else if (left || pageUp) {
    scrollTo(position - kTrunkPageSize);
  } else if (down) {
    // The pointer moves through the slots first; at the last one the list scrolls by one beneath
    // it instead.
    if (slot < kTrunkSlots - 1) {
      ++slot;
    } else if (position < maximum) {
      scrollTo(position + 1);
    }
  } else if (up) {
    if (slot > 0) {
      --slot;
    } else if (position > 0) {
      scrollTo(position - 1);
    }
  }
  // At either end of the list nothing changes, and the pointer is left where it is.
  if (!entered && slot == slotBefore && g_TrunkScrollPos == positionBefore) return;
  GlidePointer(kTrunkPointerX + g_TrunkSlide, kTrunkPointerY + kTrunkSlotPitch * slot);
  HoldDetail();
}

// ---- Replacement animations -------------------------------------------------------

void CDeckEditor::RebuildForReplace() {
  InitLists(EDIT_MODE_BUILD, true);
  if (g_TrunkPanel != nullptr) g_TrunkPanel->ReapplyFilter();
  const Row& trunk = GetRow(DECK_ROW_TRUNK);
  for (std::size_t i = 0; i < trunk.sprites.size(); ++i) {
    // Slots past the end of the shown list have no entry, so they are switched off.
    if (i >= trunk.shown.size()) trunk.sprites[i]->SetAlive(false);
  }
  g_TrunkListChanged = true;
  g_TrunkFindSelection = -1;
  // No hover is carried over from before the rebuild.
  g_HoveredSprite = nullptr;
  g_DeckHoverHighlight = false;
}

// Runs at most one state a frame. States 1 to 3 gather the cards and spread the new deck, 10 to 15
// turn the cards over line by line, and 0 is rest. HandleInput blocks presses and moves until the
// state is 0 again.
void CDeckEditor::StepReplaceAnimation() {
  const auto deckSprites = [this](auto&& each) {
    for (int r = DECK_ROW_MAIN; r <= DECK_ROW_EXTRA; ++r) {
      for (CLinkedPtr<CDeckCardSprite>& sprite : GetRow(r).sprites) each(*sprite, r);
    }
  };
  const auto anyBusy = [&] {
    bool busy = false;
    deckSprites([&busy](CDeckCardSprite& sprite, int) { busy = busy || sprite.IsBusy(); });
    return busy;
  };
  switch (m_replaceState) {
    case 1:
      // With the trunk slide at 0 the gathering point is x = 408 / 2 + 262 = 466, at the height of
      // the sprite's own row.
      deckSprites([](CDeckCardSprite& sprite, int r) { sprite.Spiral(RowCentreX(), RowCentreY(r), kGatherScale); });
      m_replaceState = 2;
      break;
    case 2:
      // With no cards in the deck nothing is busy, so the animation goes straight on.
      if (!anyBusy()) m_replaceState = 3;
      break;
    case 3:
      RebuildForReplace();
      deckSprites([](CDeckCardSprite& sprite, int r) {
        // The new cards start from the point where the old ones were gathered, so the exchange
        // happens there.
        sprite.SetPosition(RowCentreX(), RowCentreY(r));
        sprite.StartOvershoot();
      });
      m_replaceState = 0;
      break;
    case 10:
      // The first increment gives 0, which is even, so the wave starts on its first frame.
      m_replaceCounter = -1;
      m_replaceState = 11;
      break;
    case 11:
      // Every second frame the next card of each line turns edge-on.
      if (++m_replaceCounter % 2 != 0) break;
      // Counter values 0, 2 and 4 turn cards 0, 1 and 2. If the longest line has 10 cards, card 10
      // is asked for at 20, none is found, and the wave ends.
      if (!ForWaveCards(*this, m_replaceCounter / 2, false, [](CDeckCardSprite& sprite) {
            // Start and target are both the present position, so the card turns in place.
            sprite.SetTarget(sprite.X(), sprite.Y());
            sprite.SetStart(sprite.X(), sprite.Y());
            sprite.SetFaceTarget(static_cast<std::uint16_t>(sprite.GetFaceTarget() & ~CDeckCardSprite::kFaceUp));
            sprite.SetMotion(CDeckCardSprite::kGlide);
            sprite.SetProgress(0);
            sprite.SetFlipSignal(128);
          })) {
        m_replaceState = 12;
      }
      break;
    case 12: {
      bool waiting = true;
      deckSprites([&waiting](CDeckCardSprite& sprite, int) {
        // The lists may be rebuilt only when no card shows its face any more, so one card still
        // turning holds this state. An empty deck passes at once.
        waiting = waiting && sprite.GetMotion() == CDeckCardSprite::kHalfFlipReached;
      });
      if (waiting) m_replaceState = 13;
      break;
    }
    case 13:
      RebuildForReplace();
      deckSprites([](CDeckCardSprite& sprite, int) {
        // The new cards begin turned away with face up as their goal; state 14 then sets them
        // going in their turn.
        sprite.SetFace(0);
        sprite.SetFaceTarget(CDeckCardSprite::kFaceUp);
        sprite.SetMotion(CDeckCardSprite::kGlide);
        sprite.SetProgress(96);
        sprite.SetFaceValue(96);
        sprite.SetFlipSignal(128);
      });
      // Reset for the second wave, which counts in the same way as the first.
      m_replaceCounter = -1;
      m_replaceState = 14;
      break;
    case 14:
      // Every second frame the next column turns face up, the last first.
      if (++m_replaceCounter % 2 != 0) break;
      // Counted from the end of each line: a line of 10 turns card 9 first, then 8, while a line
      // of 4 begins with its card 3 on the same frame.
      if (!ForWaveCards(*this, m_replaceCounter / 2, true, [](CDeckCardSprite& sprite) {
            sprite.SetMotion(CDeckCardSprite::kGlide);
            sprite.SetProgress(128);
          })) {
        m_replaceState = 15;
      }
      break;
    case 15:
      // Input opens again once the last card has finished its turn.
      if (!anyBusy()) m_replaceState = 0;
      break;
    default:
      break;
  }
}

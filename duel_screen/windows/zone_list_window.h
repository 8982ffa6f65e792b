// The zone card-list window: a row of five card slots with a scroll bar that
// shows the cards of a pile (extra deck, deck, graveyard, removed cards) to
// look through, or the candidates of an engine request from which the player
// picks one card, an exact number of cards or up to a number of cards; the
// collection kinds list the player's cards of one card kind instead. It zooms
// out of its pile when it opens and back into it when it closes.
//
// The candidates are the engine's: the window reads the entries, their
// display flags and pick tags through the choice-list calls, writes the picks
// back as tags in pick order (gapless), and answers only through Close.
//
// List scripts "duel/list/<kind name><side digit>.txt": 0 the window without
// a scroll bar, 1 with one (numbers: the card row's y from the top edge), 2
// the bar's own script in the same folder (number: the bar's y). Bar scripts:
// 0 the bar (number WWAATTLLL: bar width, arrow length, thumb length, track
// length), 1 the thumb (number x * 1000 + y it is drawn up and left of its
// place), 2-7 the first and last arrow, normal, under the pointer, pressed.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "duel_screen/board_geometry.h"
#include "duel_screen/effects/pick_words.h"
#include "duel_screen/sprites/card_sprite.h"
#include "duel_screen/windows/duel_component.h"
#include "platform/files/image_table.h"
#include "shell/widgets/list_widget.h"

namespace engine {
struct Duel;
}

namespace duel_screen {

inline constexpr const char* kListFolder = "duel/list/";
inline constexpr const char* kListIconList = "duel/list_icon/list_icon.txt";

// The horizontal scroll bar of a list window, over the list widget's scroll
// logic. Kind 1 (the fusion list) shows its thumb as a wheel rolling below
// the bar, with a hit test of its own.
class CListScrollBar : public CListWidget {
 public:
  // Loads "duel/list/" + name and takes the packed geometry of its entry 0;
  // horizontal, page step 5.
  void Init(const std::string& name, int kind);
  // (dx, dy) is the bar's centre relative to the position.
  void SetOffset(int dx, int dy) override;
  std::int32_t HitTestScrollBar() override;
  int Draw(CImage* target) override;

  // The bar box's left end and top edge on the screen.
  int Left() const { return m_x + m_offsetX; }
  int Top() const { return m_y + m_offsetY; }
  int TrackLength() const { return m_trackLength; }
  // The centre of the first (-1) or last (1) arrow, of the thumb (3).
  ScreenPoint PartCentre(int part) const;
  // Kind 1: the point lies on the wheel thumb.
  bool OnWheel(int px, int py) const;
  // The wheel's wobble below the bar for a thumb offset (kind 1).
  int WheelWobble(int thumb) const;
  // The wheel's turn for a thumb offset (kind 1).
  int WheelAngle(int thumb) const;

 private:
  mutable CLocalizedImageTable m_images;
  int m_kind = 0;
};

class CZoneListWindow : public CDuelComponent {
 public:
  static constexpr int kSlots = 5;
  static constexpr int kSlotPitch = 64;
  static constexpr std::int32_t kSlotSortKey = kSortKey + 1;
  static constexpr int kCentreX = 525;
  static constexpr int kCentreY = 300;
  // The collection kinds (42 normal monsters ... 46 traps).
  static constexpr int kFirstCollectionKind = 42;
  static constexpr int kLastCollectionKind = 46;

  // `duel` holds the filled choice list (it may be null for the collection
  // kinds); `view` is the scene's sprite view (its focus and geometry).
  // `resetPointerHold` restarts the scene's pointer-hold counter (the card
  // detail window shows the focused card once the pointer rests on it); it
  // may be empty.
  CZoneListWindow(engine::Duel* duel, SpriteView& view, int side, int kind, DialogAnswer answer,
                  std::function<void()> resetPointerHold = {});
  ~CZoneListWindow() override;

  void Update() override;
  void Draw(CImage* target) override;
  bool Drag() override;
  bool HitTest(int px, int py) const override;
  bool IsDone() const override;
  void OnPointer(CGameMouse& mouse) override;
  void OnShown() override;
  void OnClose() override;
  // The answer: the entry index, or for the collection kinds the card index
  // at that place of the collection.
  void SetResult(int index);

  int GetSide() const { return m_side; }
  int GetKind() const { return m_kind; }
  // Entries of the list: the choice list's count or the collection's size.
  int GetCount() const;
  int GetCursor() const { return m_cursor; }
  int GetPicks() const { return m_picks; }
  int GetFrameCount() const { return m_frames; }
  int GetScrollPos() const { return m_bar.GetScrollPos(); }
  const CListScrollBar& GetScrollBar() const { return m_bar; }
  CListScrollBar& GetScrollBar() { return m_bar; }
  // The frame image in use: 1 with the scroll bar, 0 without.
  int GetFrameImage() const { return m_bar.IsBarEnabled() ? 1 : 0; }
  // Where slot 0-4 stands.
  ScreenPoint GetSlotPoint(int slot) const;
  // The sprite of a slot; null past the list's end.
  CCardSprite* GetSlotSprite(int slot) const;
  // The card an entry shows (0 the back), and whether it shows face down.
  int EntryCard(int index) const;
  bool FaceDownList() const { return m_kind == 41; }
  // The pick number of an entry (0 not picked).
  int EntryTag(int index) const;
  int GetTag(int index) const { return EntryTag(index); }
  // Whether the slot's entry shows its ATK and DEF (a face-up monster).
  bool ShowsStats(int slot) const;
  // Where the window zooms from and to.
  ScreenPoint PilePoint() const;
  // The pile location code of the kind (12-15), or -1.
  static int PileOfKind(int kind);
  // "duel/list/" + kind name + side digit + ".txt".
  static std::string ListScript(int kind, bool otherSide);
  // Picks a kind asks for: 1 for the single picks, n for the exact and up-to
  // kinds (at most the count of entries), 0 for looking only.
  static int PickLimitOf(int kind, int count);
  int PickLimit() const { return PickLimitOf(m_kind, GetCount()); }
  static bool IsMultiPickKind(int kind) { return kind >= 7 && kind <= 39; }
  static bool IsSinglePickKind(int kind) { return kind == 6 || kind >= 40; }
  bool IsMultiPick() const { return IsMultiPickKind(m_kind); }
  bool IsSinglePick() const { return IsSinglePickKind(m_kind); }
  // What a list of a pick kind with `count` entries asks for, for which card
  // ("" none): "Pick 2 cards for ..."; "" for a list only looked through.
  static std::string PickWords(int kind, int count, const std::string& cardName);
  // The words over the window: what is picked (or looked through: the
  // pile's title) and for which card (its name, "" none), and how, with the
  // keys or with the mouse.
  void SayWhatIsPicked(const std::string& cardName, bool keys);
  const std::string& GetCaptionWhat() const { return m_caption.GetWhat(); }
  const std::string& GetCaptionHow() const { return m_caption.GetHow(); }
  // Where the words stand: centred over the frame's top edge.
  ScreenPoint CaptionCentre() const;

 private:
  void Scroll(int delta);
  void PickEntry(CCardSprite& sprite, int index);
  void UnpickEntry(int index);
  void PlaceSlots();
  void DrawSlot(CImage* target, int slot, class CDigitFont& stats, class CDigitFont& picks);
  int FrameRowY() const;
  int EntryFlags(int index) const;

  engine::Duel* m_duel;
  SpriteView& m_view;
  std::function<void()> m_resetPointerHold;
  int m_side;
  int m_kind;
  int m_frames = 0;
  mutable CLocalizedImageTable m_frameImages;
  mutable CLocalizedImageTable m_iconImages;
  std::array<std::unique_ptr<CCardSprite>, kSlots> m_slots;
  std::vector<int> m_collection;
  int m_cursor = 0;
  int m_picks = 0;
  CListScrollBar m_bar;
  static constexpr int kCaptionWidth = 320;
  static constexpr int kCaptionWidest = 540;  // the board's width
  static constexpr int kCaptionGap = 2;
  CWordsPlaque m_caption{kCaptionWidth, kCaptionWidest};
};

}  // namespace duel_screen

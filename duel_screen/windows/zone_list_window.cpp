/*
 * Runs a window that shows up to five neighbouring entries of a longer list, scrolls through them
 * and reports what the player picked. The entries come either from the engine's choice list or,
 * for the collection kinds, from a vector built once in the constructor, and the Entry methods
 * hide that difference from the rest. The kind number decides nearly everything: the frame script,
 * the pile, the pick limit and the words. Five sprites are reused for the whole list, so an entry
 * index is the slot plus the scroll position. Each frame, input changes the cursor, the scroll
 * position and the tags, PlaceSlots moves the sprites to match, and Draw reads the same state
 * back.
 */
#include "duel_screen/windows/zone_list_window.h"

#include <algorithm>
#include <bit>

#include "blit/polygon/cos_table.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "display/transform/sprite_transform.h"
#include "card_view/card_pictures.h"
#include "card_view/digit_font.h"
#include "duel_screen/windows/dialog_input.h"
#include "engine/cards/card_db.h"
#include "engine/flow/card_choice.h"
#include "shell/input/game_mouse.h"
#include "shell/save/collection.h"

namespace duel_screen {

namespace {

constexpr int kOpaque = 256;
constexpr std::int32_t kScaleOne = 65536;

// The list script's entries.
constexpr int kFrameWithoutBar = 0;
constexpr int kFrameWithBar = 1;
constexpr int kBarScript = 2;

// The bar script's entries.
constexpr int kBarPicture = 0;
constexpr int kThumbPicture = 1;
constexpr int kFirstArrow = 2;

// The icon table's entries.
constexpr int kPlateOwn = 0;
constexpr int kPlateOther = 1;
constexpr int kFirstMark = 2;
constexpr int kMarkBits = 11;

// The number table's fonts: ATK and DEF of listed cards, pick numbers.
constexpr int kFontListStats = 4;
constexpr int kFontPickNumbers = kFontGain;

// A card that stands in no board place (a list with no pile).
constexpr int kNoBoardPlace = 31;
// The wheel thumb hangs this far below the bar's top edge; the pointer takes
// it within this band below the top edge.
constexpr int kWheelDrop = 61;
constexpr int kWheelBandTop = 52;
constexpr int kWheelBandBottom = 85;
constexpr int kWheelWobble = 8;
constexpr int kWheelTurnDivisor = 14;

// The card kinds of the collection lists 42-46 (44 takes fusion and ritual).
constexpr std::array<int, 5> kCollectionCardKind = {0, 1, 2, 7, 8};
constexpr int kRitualCardKind = 3;

// The remainder of a negative number is negative in C++, so the second step brings it into 0-511:
// -128 becomes 384. Callers may therefore pass negative angles, with 512 entries to the full turn.
int CosAt(int index) { return g_CosTable[((index % 512) + 512) % 512]; }

ScreenPoint PointerOf(CGameMouse& mouse) {
  ScreenPoint p;
  mouse.GetPosition(&p.x, &p.y);
  return p;
}

bool IsCollectionKind(int kind) {
  return kind >= CZoneListWindow::kFirstCollectionKind && kind <= CZoneListWindow::kLastCollectionKind;
}

// `kind` must be 42-46, because it indexes the kind table directly. Kind 44, for example, looks up
// 2 and then also takes cards of kind 3.
std::vector<int> BuildCollection(int kind) {
  std::vector<int> cards;
  const int wanted = kCollectionCardKind[static_cast<std::size_t>(kind - CZoneListWindow::kFirstCollectionKind)];
  const std::uint16_t mask = GetOpponentMaskUpTo();
  for (int card = 1; card <= LastCardIndex(); ++card) {
    // Only cards whose pack bits share at least one bit with the opponent mask are listed.
    if ((card_get_pack_bits(static_cast<unsigned>(card)) & mask) == 0) continue;
    const int cardKind = card_get_kind(static_cast<unsigned>(card));
    if (cardKind == wanted || (wanted == 2 && cardKind == kRitualCardKind)) cards.push_back(card);
  }
  // The stable sort leaves cards with equal sort keys in ascending card index, so the list order
  // does not vary.
  std::stable_sort(cards.begin(), cards.end(), [](int a, int b) {
    return card_get_sort_key(static_cast<unsigned>(a)) < card_get_sort_key(static_cast<unsigned>(b));
  });
  return cards;
}

void DrawCentred(CImage* target, CImage* picture, int x, int y) {
  if (target == nullptr || picture == nullptr) return;
  const Size size = PictureSize(picture);
  target->Draw(picture, x - size.width / 2, y - size.height / 2, kOpaque);
}

}  // namespace

// ---- the scroll bar ------------------------------------------------------------------------------

void CListScrollBar::Init(const std::string& name, int kind) {
  m_kind = kind;
  m_images.LoadFromDataFolder(kListFolder + name);
  // Decimal digits hold four sizes. 123456789 gives a bar width of 12, an arrow length of 34, a
  // thumb length of 56 and a track length of 789.
  const std::int32_t v = m_images.GetValue(kBarPicture);
  SetBarGeometry(v / 10000000, (v / 100000) % 100, (v / 1000) % 100, v % 1000);
  SetHorizontal(true);
  SetPageStep(5);
}

// Turns the wanted centre into the offset of the box's first corner, which Left and Top add to the
// position. It uses the track, arrow and width values, so Init has to come first.
void CListScrollBar::SetOffset(int dx, int dy) {
  CListWidget::SetOffset(dx - (m_trackLength + 2 * m_arrowLength) / 2, dy - m_barWidth / 2);
}

int CListScrollBar::WheelWobble(int thumb) const {
  // Half of the thumb's travel, used as the zero point of the curve. With a track of 200 and a
  // thumb of 40 it is 80: offsets 0 and 160 give table indexes -128 and 128, a quarter turn each
  // way and no drop, while offset 80 gives index 0 and the full 8 pixels.
  const int half = (m_trackLength - m_thumbLength) / 2;
  if (half <= 0) return 0;  // a thumb not shorter than the track stays at the start
  return static_cast<int>((static_cast<std::int64_t>(CosAt((thumb - half) * 128 / half)) * kWheelWobble) >> 16);
}

int CListScrollBar::WheelAngle(int thumb) const {
  const int half = (m_trackLength - m_thumbLength) / 2;
  if (half <= 0) return 0;
  // The turn is zero in mid-travel and has opposite signs at the two ends. With half = 80, offset
  // 0 gives 80 / 14 = 5 and offset 160 gives -5.
  return -(thumb - half) / kWheelTurnDivisor;
}

// Only kind 1 needs its own test, because its thumb hangs off the bar. There the bare track hits
// nothing, and the wheel is tested last so that it wins over an arrow.
std::int32_t CListScrollBar::HitTestScrollBar() {
  if (m_kind != 1) return CListWidget::HitTestScrollBar();
  std::int32_t across = 0, along = 0;
  PointerInBar(&across, &along);
  m_hitPart = SCROLL_PART_NONE;
  if (across >= 0 && across < m_barWidth) {
    if (along >= 0 && along < m_arrowLength) m_hitPart = SCROLL_PART_FIRST_ARROW;
    if (along >= m_arrowLength + m_trackLength && along < 2 * m_arrowLength + m_trackLength)
      m_hitPart = SCROLL_PART_LAST_ARROW;
  }
  // The pointer is relative to the bar box here, while OnWheel expects screen coordinates, so the
  // box's corner is added back.
  if (OnWheel(Left() + along, Top() + across)) {
    m_hitPart = SCROLL_PART_THUMB;
    m_thumbOffset = GetThumbOffset();
  }
  return m_hitPart;
}

bool CListScrollBar::OnWheel(int px, int py) const {
  const int across = py - Top(), along = px - Left();
  const std::int32_t thumb = GetThumbOffset();
  // Both band edges are excluded, so the wheel takes the rows 53-84 below the top edge. Along the
  // bar the range is half open and follows the thumb.
  return across > kWheelBandTop && across < kWheelBandBottom && along >= m_arrowLength + thumb &&
         along < m_arrowLength + thumb + m_thumbLength;
}

ScreenPoint CListScrollBar::PartCentre(int part) const {
  const int a = Left(), top = Top();
  switch (part) {
    case SCROLL_PART_FIRST_ARROW: return {a + m_arrowLength / 2, top + m_barWidth / 2};
    case SCROLL_PART_LAST_ARROW: return {a + m_arrowLength + m_trackLength + m_arrowLength / 2, top + m_barWidth / 2};
    default: {
      const int x = a + m_arrowLength + GetThumbOffset() + m_thumbLength / 2;
      // The wheel's centre is the middle of its pointer band, (52 + 85) / 2 = 68 below the top
      // edge, so the point returned also passes OnWheel.
      return {x, m_kind == 1 ? top + (kWheelBandTop + kWheelBandBottom) / 2 : top + m_barWidth / 2};
    }
  }
}

int CListScrollBar::Draw(CImage* target) {
  if (!m_enabled || target == nullptr) return 0;
  const int a = Left(), top = Top();
  if (CImage* bar = TablePicture(m_images, kBarPicture)) target->Draw(bar, m_x - PictureSize(bar).width / 2, top, kOpaque);
  const int t = GetThumbOffset();
  if (m_kind == 1) {
    // The rotating blit works on surfaces only. If either image is not a CSurface, the wheel is
    // left out and the rest of the bar is still drawn.
    auto* surface = dynamic_cast<CSurface*>(target);
    auto* wheel = dynamic_cast<CSurface*>(TablePicture(m_images, kThumbPicture));
    if (surface != nullptr && wheel != nullptr)
      BltRotoZoomKeyed(surface, wheel, a + m_arrowLength + t + m_thumbLength / 2, top + kWheelDrop + WheelWobble(t),
                       WheelAngle(t), kScaleOne, kScaleOne);
  } else if (CImage* thumb = TablePicture(m_images, kThumbPicture)) {
    // The number packs the picture's anchor: 12034 draws it 12 pixels left of and 34 above the
    // thumb's place. For kind 6 the picture is also cut off at the far end of the track.
    const std::int32_t q = m_images.GetValue(kThumbPicture);
    const Rect clip{0, 0, a + m_arrowLength + m_trackLength, kScreenHeight};
    target->Draw(thumb, a + m_arrowLength + t - q / 1000, top - q % 1000, kOpaque, nullptr, nullptr,
                 m_kind == 6 ? &clip : nullptr);
  }
  // Each arrow: normal, under the pointer, or under the pointer and pressed.
  for (const int part : {SCROLL_PART_FIRST_ARROW, SCROLL_PART_LAST_ARROW}) {
    // Counts the two states instead of telling them apart, so a pressed arrow that the pointer has
    // left looks the same as one merely pointed at. The last arrow, pointed at and pressed, gives
    // n = 2 and entry 2 + 4 + 1 = 7.
    const int n = (m_hitPart == part ? 1 : 0) + (m_pressedPart == part ? 1 : 0);
    const int entry = kFirstArrow + 2 * n + (part == SCROLL_PART_LAST_ARROW ? 1 : 0);
    const int anchor = part == SCROLL_PART_FIRST_ARROW ? a : a + m_arrowLength + m_trackLength;
    const std::int32_t v = m_images.GetValue(entry);
    if (CImage* arrow = TablePicture(m_images, entry)) target->Draw(arrow, anchor - v / 1000, top - v % 1000, kOpaque);
  }
  return 0;
}

// ---- the window ----------------------------------------------------------------------------------

int CZoneListWindow::PileOfKind(int kind) { return kind >= 1 && kind <= 4 ? engine::LOC_HAND + kind : -1; }

// Kinds without a name of their own, the deck (2) among them, share "selectlist". Kind 3 for the
// other side gives "duel/list/gravelist2.txt".
std::string CZoneListWindow::ListScript(int kind, bool otherSide) {
  const char* name = "selectlist";
  switch (kind) {
    case 1: name = "fusionlist"; break;
    case 3: name = "gravelist"; break;
    case 4: name = "excludelist"; break;
    default: break;
  }
  return std::string(kListFolder) + name + (otherSide ? "2" : "1") + ".txt";
}

namespace {

// The words over the window (game texts): what is picked, for which card
// ("%d" the count, "%s" the card's name), and how, with the mouse or the
// keys.
constexpr unsigned kPickOneForText = 310;
constexpr unsigned kPickExactlyForText = 311;
constexpr unsigned kPickUpToForText = 312;
constexpr unsigned kPickOneText = 313;
constexpr unsigned kPickExactlyText = 314;
constexpr unsigned kPickUpToText = 315;
constexpr unsigned kLookThroughForText = 316;
constexpr unsigned kClickCardText = 317;
constexpr unsigned kClickCardsText = 318;
constexpr unsigned kRightClickDoneText = 319;
constexpr unsigned kRightClickCloseText = 320;
constexpr unsigned kKeysListText = 321;
constexpr unsigned kEscapeDoneText = 322;
constexpr unsigned kEscapeCloseText = 323;
// The piles' titles: this plus the list kind (1 the extra deck, 2 the deck,
// 3 the graveyard, 4 the removed cards), the player's own, then the other
// side's.
constexpr unsigned kOwnPileText = 323;
// Both bases are one below their first title, since pile kinds start at 1: the player's own titles
// are 324-327 and the other side's 328-331. The base 323 by itself is the Escape text.
constexpr unsigned kOtherPileText = 327;

std::string ListText(unsigned id, int count = 0, const std::string& name = {}) {
  const char* found = card_get_dlg_text(id);
  std::string text = found != nullptr ? found : "";
  // Only the first "%d" and the first "%s" are filled. The count goes in before the name, so a
  // "%d" inside a card's name stays as it is.
  if (const auto at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(count));
  if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
  return text;
}

}  // namespace

// Kinds 7-22 ask for exactly 1-16 cards and kinds 24-39 for up to 1-16. Kind 9 asks for 3, but
// with two entries the limit becomes 2. An empty list brings a multi-pick kind down to 0.
int CZoneListWindow::PickLimitOf(int kind, int count) {
  if (IsSinglePickKind(kind)) return 1;
  if (!IsMultiPickKind(kind)) return 0;
  // A limit above the entries takes them all, so that the window can finish.
  return std::min(kind <= 22 ? kind - 6 : kind - 23, count);
}

std::string CZoneListWindow::PickWords(int kind, int count, const std::string& cardName) {
  const int limit = PickLimitOf(kind, count);
  if (limit == 0) return {};
  const bool named = !cardName.empty();
  // The up-to lists finish early once a card is picked.
  const bool upTo = kind >= 24 && kind <= 39;
  const unsigned text = !IsMultiPickKind(kind) ? (named ? kPickOneForText : kPickOneText)
                        : upTo                 ? (named ? kPickUpToForText : kPickUpToText)
                                               : (named ? kPickExactlyForText : kPickExactlyText);
  return ListText(text, limit, cardName);
}

void CZoneListWindow::SayWhatIsPicked(const std::string& cardName, bool keys) {
  const int limit = PickLimit();
  const bool named = !cardName.empty();
  std::string what, how;
  if (limit == 0) {
    // Looked through: the pile's title, or for which card.
    const int pile = PileOfKind(m_kind);
    // A looking-only kind with neither a pile nor a card name leaves `what` empty, so the caption
    // then tells only how to close.
    if (pile >= 0) {
      what = ListText((m_side == m_view.LocalSide() ? kOwnPileText : kOtherPileText) + static_cast<unsigned>(m_kind));
    } else if (named) {
      what = ListText(kLookThroughForText, 0, cardName);
    }
    how = ListText(keys ? kEscapeCloseText : kRightClickCloseText);
  } else {
    // The same range as in PickWords and in OnPointer's early finish. The three must change
    // together, or the words will promise a key that does nothing.
    const bool upTo = m_kind >= 24 && m_kind <= 39;
    what = PickWords(m_kind, GetCount(), cardName);
    how = ListText(keys ? kKeysListText : IsMultiPick() ? kClickCardsText : kClickCardText);
    if (upTo) {
      how += ' ';
      how += ListText(keys ? kEscapeDoneText : kRightClickDoneText);
    }
  }
  m_caption.SetWords(what, how);
}

// The steps build on each other: the collection must exist before GetCount, the count chooses the
// frame, the frame gives the height, and the height places the bar and the slots. `view` is kept
// by reference and `duel` as a plain pointer, so both must outlive the window.
CZoneListWindow::CZoneListWindow(engine::Duel* duel, SpriteView& view, int side, int kind, DialogAnswer answer,
                                 std::function<void()> resetPointerHold)
    : CDuelComponent(std::move(answer)),
      m_duel(duel),
      m_view(view),
      m_resetPointerHold(std::move(resetPointerHold)),
      m_side(side & 1),
      m_kind(kind) {
  // CosAt reads this table for the zoom and for the wheel, so it is filled before anything can be
  // drawn.
  BuildCosTable();
  SetCentre(kCentreX, kCentreY);
  m_frameImages.LoadFromDataFolder(ListScript(kind, m_side != m_view.LocalSide()));
  m_iconImages.LoadFromDataFolder(kListIconList);
  if (IsCollectionKind(kind)) m_collection = BuildCollection(kind);
  const int n = GetCount();
  const bool bar = n > kSlots;
  const Size size = PictureSize(TablePicture(m_frameImages, bar ? kFrameWithBar : kFrameWithoutBar));
  SetSize(size.width, size.height);
  // A std::string must not be built from a null pointer, so a script without a bar entry passes an
  // empty name.
  m_bar.Init(m_frameImages.GetName(kBarScript) != nullptr ? m_frameImages.GetName(kBarScript) : "", kind);
  m_bar.SetPosition(m_centreX, m_centreY);
  // The script counts y from the frame's top edge, the bar from the window's centre. A value of 90
  // in a frame 120 high becomes 30 below the centre.
  m_bar.SetOffset(0, m_frameImages.GetValue(kBarScript) - m_height / 2);
  if (bar) {
    // The position is the index of the first entry shown. Eight entries give positions 0-3, and at
    // 3 the slots show entries 3-7.
    m_bar.SetRange(0, n - kSlots);
    m_bar.SetScrollPos(0);
    m_bar.SetBarEnabled(true);
  }
  // Flipped only after the frame script was chosen, so the frame follows the side passed in while
  // the sprites' location words carry the opposite one.
  if (kind == 41) m_side ^= 1;
  const int pile = PileOfKind(kind);
  // A list shorter than five leaves the remaining slots null, which is why code that walks the
  // slots tests for it.
  for (int slot = 0; slot < std::min(n, kSlots); ++slot) {
    auto sprite = std::make_unique<CCardSprite>(m_view, EntryCard(slot));
    sprite->SetSortKey(kSlotSortKey + slot);
    sprite->SetNoTurn(true);
    // Stays invisible between draws; DrawSlot shows the sprite just while drawing it, at the right
    // depth within the window.
    sprite->SetVisible(false);
    sprite->SetAlive(false);
    const ScreenPoint p = GetSlotPoint(slot);
    sprite->RestAt(engine::make_location_word(m_side, pile >= 0 ? pile : kNoBoardPlace, slot, false, !FaceDownList()),
                   p.x, p.y);
    m_slots[static_cast<std::size_t>(slot)] = std::move(sprite);
  }
}

// The view keeps a plain pointer to the focused sprite. It is cleared here because the slots are
// destroyed with the window and the pointer would dangle.
CZoneListWindow::~CZoneListWindow() {
  for (const auto& sprite : m_slots) {
    if (sprite != nullptr && m_view.focused == sprite.get()) {
      m_view.focused = nullptr;
      m_view.focusFrozen = false;
    }
  }
}

int CZoneListWindow::GetCount() const {
  if (IsCollectionKind(m_kind)) return static_cast<int>(m_collection.size());
  return m_duel != nullptr ? engine::choice_count(*m_duel) : 0;
}

// Out-of-range indexes give 0 for the collection kinds. For the other kinds the index goes to the
// engine unchecked here.
int CZoneListWindow::EntryCard(int index) const {
  if (IsCollectionKind(m_kind)) {
    return index >= 0 && index < static_cast<int>(m_collection.size()) ? m_collection[static_cast<std::size_t>(index)]
                                                                        : 0;
  }
  return m_duel != nullptr ? engine::choice_card(*m_duel, index) : 0;
}

int CZoneListWindow::EntryTag(int index) const {
  return m_duel != nullptr && !IsCollectionKind(m_kind) ? engine::choice_tag(*m_duel, index) : 0;
}

int CZoneListWindow::EntryFlags(int index) const {
  if (m_duel == nullptr || IsCollectionKind(m_kind)) return 0;
  return static_cast<int>(engine::choice_display_flags(*m_duel, index));
}

int CZoneListWindow::FrameRowY() const { return m_frameImages.GetValue(GetFrameImage()); }

ScreenPoint CZoneListWindow::GetSlotPoint(int slot) const {
  // Slot 2 stands on the window's centre line. With the centre at 525, slot 0 is at 525 - 128 =
  // 397 and slot 4 at 653.
  return {m_centreX + kSlotPitch * slot - 2 * kSlotPitch, m_centreY - m_height / 2 + FrameRowY()};
}

CCardSprite* CZoneListWindow::GetSlotSprite(int slot) const {
  return slot >= 0 && slot < kSlots ? m_slots[static_cast<std::size_t>(slot)].get() : nullptr;
}

ScreenPoint CZoneListWindow::PilePoint() const {
  const int pile = PileOfKind(m_kind);
  // Kinds without a pile, or a view without geometry, use the window's own place, so the zoom then
  // grows on the spot.
  if (pile < 0 || m_view.geometry == nullptr) return {kCentreX, kCentreY};
  return m_view.geometry->GetCardScreenPos(m_side, pile, 0);
}

void CZoneListWindow::SetResult(int index) {
  if (IsCollectionKind(m_kind)) {
    Answer(index >= 0 && index < static_cast<int>(m_collection.size()) ? m_collection[static_cast<std::size_t>(index)]
                                                                       : 0);
    return;
  }
  Answer(index);
}

bool CZoneListWindow::IsDone() const {
  // Holds the window back while a slot's sprite is still busy, for instance with the blink of a
  // pick. An empty list is done at once.
  return std::none_of(m_slots.begin(), m_slots.end(), [](const auto& s) { return s != nullptr && s->IsBusy(); });
}

void CZoneListWindow::OnShown() {
  for (const auto& sprite : m_slots) {
    if (sprite != nullptr) sprite->SetAlive(true);
  }
  const ScreenPoint p = GetSlotPoint(m_cursor);
  GlidePointerTo(p.x, p.y);
}

void CZoneListWindow::OnClose() {
  for (const auto& sprite : m_slots) {
    if (sprite != nullptr) sprite->SetAlive(false);
  }
}

void CZoneListWindow::Scroll(int delta) {
  if (!m_bar.IsBarEnabled()) return;
  m_bar.SetScrollPos(m_bar.GetScrollPos() + delta);
  // After scrolling, a resting pointer may have another card under it, so its hold time starts
  // again.
  if (m_resetPointerHold) m_resetPointerHold();
}

void CZoneListWindow::PickEntry(CCardSprite& sprite, int index) {
  sprite.SetAnimation(kAnimBlink, CCardSprite::kAtRest);
  // Counted before the tag is written, so the first pick gets tag 1 and 0 can mean not picked.
  ++m_picks;
  if (IsSinglePick()) {
    SetResult(index);
    if (m_duel != nullptr) engine::set_choice_cursor(*m_duel, index);
  }
  if (m_duel != nullptr) engine::set_choice_tag(*m_duel, index, m_picks);
  // A multi-pick answers with the number of picks; which entries they are, and in what order, is
  // read from the tags. Reaching the limit ends up-to lists as well as exact ones.
  if (IsMultiPick() && m_picks >= PickLimit()) SetResult(m_picks);
}

void CZoneListWindow::UnpickEntry(int index) {
  if (m_duel == nullptr) return;
  const int tag = engine::choice_tag(*m_duel, index);
  engine::set_choice_tag(*m_duel, index, 0);
  // Closes the gap in the pick order. With tags 1, 2 and 3, removing 2 turns 3 into 2, and the
  // next pick gets 3 again.
  for (int i = 0; i < GetCount(); ++i) {
    const int other = engine::choice_tag(*m_duel, i);
    if (other > tag) engine::set_choice_tag(*m_duel, i, other - 1);
  }
  --m_picks;
}

void CZoneListWindow::OnPointer(CGameMouse& mouse) {
  for (const auto& sprite : m_slots) {
    // Focus left from the previous call is dropped first, so a card that the pointer has left does
    // not keep it.
    if (sprite != nullptr && m_view.focused == sprite.get()) m_view.focused = nullptr;
  }
  const ScreenPoint p = PointerOf(mouse);
  if (HitTest(p.x, p.y)) {
    if (const int wheel = mouse.GetWheelDelta(); wheel != 0) {
      // The wheel is used up only when the pointer is over the window. A negative delta moves one
      // entry forward.
      mouse.ConsumeWheel();
      Scroll(wheel < 0 ? 1 : -1);
    }
  }
  const bool press = mouse.LeftPressed() || ActionPressed(kActionDecide);
  for (int slot = 0; slot < kSlots; ++slot) {
    CCardSprite* sprite = GetSlotSprite(slot);
    if (sprite == nullptr || !sprite->HitTest(p.x, p.y)) continue;
    m_view.focused = sprite;
    m_cursor = slot;
    const int index = slot + GetScrollPos();
    // Looking-only kinds stop after setting the focus. The break, rather than a return, still lets
    // the cancel test below close the window while the pointer is on a card.
    if (m_kind < 6) break;
    if (IsMultiPick() && EntryTag(index) != 0) {
      if (!press) break;
      UnpickEntry(index);
    } else {
      m_view.focusFrozen = true;
      if (!press) break;
      PickEntry(*sprite, index);
    }
    mouse.Lock();
    // Returns before the cancel test, so one call either changes the picks or ends the window,
    // never both.
    return;
  }
  if (!mouse.RightReleased() && !ActionPressed(kActionCancel)) return;
  if (m_kind < 6) {
    // Cancelling closes looking-only kinds with 0 and finishes up-to kinds that have at least one
    // pick. For the others it does nothing and the mouse is not locked.
    Close(0);
  } else if (m_kind >= 24 && m_kind <= 39 && m_picks > 0) {
    SetResult(m_picks);
  } else {
    return;
  }
  mouse.Lock();
}

bool CZoneListWindow::HitTest(int px, int py) const {
  // Shifts the screen point into the frame picture's own coordinates and tests its alpha, so fully
  // transparent parts of the frame do not count as the window.
  if (CImage* frame = TablePicture(m_frameImages, GetFrameImage());
      frame != nullptr && frame->GetAlpha(px + m_width / 2 - m_centreX, py + m_height / 2 - m_centreY) != 0)
    return true;
  // The fusion list's wheel hangs from its bar, partly below the window.
  return m_kind == 1 && m_bar.IsBarEnabled() && m_bar.OnWheel(px, py);
}

bool CZoneListWindow::Drag() {
  if (m_fade != 0) return false;
  // The bar keeps its own position for hit tests, so it is brought to the window's centre before
  // the pointer is compared with it.
  m_bar.SetPosition(m_centreX, m_centreY);
  // Once answered, the bar no longer reacts, but the window still reports whether the pointer is
  // over it.
  if (m_answered) {
    CGameMouse* mouse = GetMouse();
    if (mouse == nullptr) return false;
    const ScreenPoint p = PointerOf(*mouse);
    return HitTest(p.x, p.y);
  }
  m_bar.UpdateScrollBar();
  return CDuelComponent::Drag();
}

void CZoneListWindow::PlaceSlots() {
  const int pile = PileOfKind(m_kind);
  for (int slot = 0; slot < kSlots; ++slot) {
    CCardSprite* sprite = GetSlotSprite(slot);
    if (sprite == nullptr) continue;
    const ScreenPoint p = GetSlotPoint(slot);
    // The location word carries the entry's index, not the slot's: slot 1 at scroll position 3
    // becomes index 4.
    sprite->RestAt(engine::make_location_word(m_side, pile >= 0 ? pile : kNoBoardPlace, slot + GetScrollPos(), false,
                                              !FaceDownList()),
                   p.x, p.y);
  }
}

void CZoneListWindow::Update() {
  CDuelComponent::Update();
  if (m_fade != 0) return;
  // Counts frames after the zoom has ended, and goes on counting once the window is answered.
  ++m_frames;
  if (m_answered) return;
  const int n = GetCount();
  bool moved = false;
  if (ActionPressed(kActionRight)) {
    moved = true;
    // At the last slot the cursor stays and the list moves under it. In a list of three the cursor
    // stops at slot 2, because the other slots have no entry.
    if (m_cursor == kSlots - 1) {
      Scroll(1);
    } else if (m_cursor + 1 < n) {
      ++m_cursor;
    }
  }
  if (ActionPressed(kActionLeft)) {
    moved = true;
    if (m_cursor == 0) {
      Scroll(-1);
    } else {
      --m_cursor;
    }
  }
  // Up and Down change no slot; they just bring the pointer back to the cursor's card.
  if (ActionPressed(kActionUp) || ActionPressed(kActionDown)) moved = true;
  if (moved) {
    const ScreenPoint p = GetSlotPoint(m_cursor);
    GlidePointerTo(p.x, p.y);
  }
  // Comes after the key handling, so the sprites take this frame's scroll position.
  PlaceSlots();
}

bool CZoneListWindow::ShowsStats(int slot) const {
  const int card = EntryCard(slot + GetScrollPos());
  return !FaceDownList() && card > 0 && card_is_monster(static_cast<unsigned>(card)) != 0;
}

void CZoneListWindow::DrawSlot(CImage* target, int slot, CDigitFont& stats, CDigitFont& picks) {
  CCardSprite* sprite = GetSlotSprite(slot);
  if (sprite == nullptr) return;
  const int index = slot + GetScrollPos();
  const ScreenPoint p = GetSlotPoint(slot);
  const CardPictureSize small = CCardPictures::SmallSize();
  const int flags = EntryFlags(index);
  const int plateY = p.y - small.height / 2 - 8;
  // A face-down list uses the other side's plate for each entry, whatever the entry's flags say.
  const bool other = FaceDownList() || (flags & engine::choice_flag::kOpponents) != 0;
  DrawCentred(target, TablePicture(m_iconImages, other ? kPlateOther : kPlateOwn), p.x, plateY);

  const int marks = flags & ((1 << kMarkBits) - 1);
  if (marks != 0) {
    const Size markSize = PictureSize(TablePicture(m_iconImages, kFirstMark));
    // Centres the row of marks over the card: three marks 16 wide start 24 to the left. The first
    // mark's size stands for all of them, and `left` advances even when a picture is missing.
    int left = p.x - std::popcount(static_cast<unsigned>(marks)) * markSize.width / 2;
    const int top = plateY - markSize.height / 2;
    for (int bit = 0; bit < kMarkBits; ++bit) {
      if ((marks & (1 << bit)) == 0) continue;
      if (CImage* mark = TablePicture(m_iconImages, kFirstMark + bit)) target->Draw(mark, left, top, kOpaque);
      left += markSize.width;
    }
  }

  const int card = EntryCard(index);
  if (ShowsStats(slot)) {
    const int y = p.y + small.height / 2 + 4;
    stats.DrawCell(target, p.x + 3, y, CDigitFont::kSeparatorCell, 0);
    stats.DrawRight(target, p.x - 3, y, card_get_atk(static_cast<unsigned>(card)), false, 0);
    stats.DrawRight(target, p.x + 27, y, card_get_def(static_cast<unsigned>(card)), false, 0);
  }

  // A slot's card changes when the list scrolls, so the sprite is given its new card just before
  // it is drawn, and only if it differs.
  if (sprite->GetCard() != card) sprite->SetCard(card);
  sprite->ReplacePosition(WithIndex(sprite->GetPosition(), index));
  sprite->SetVisible(true);
  sprite->Draw(target);
  sprite->SetVisible(false);

  // A pick number tells nothing when there is a single entry, so none is drawn then.
  if (IsMultiPick() && GetCount() > 1) {
    if (const int tag = EntryTag(index); tag > 0) picks.DrawCentered(target, p.x, p.y, tag, false, 0);
  }
}

void CZoneListWindow::Draw(CImage* target) {
  if (target == nullptr) return;
  CImage* frame = TablePicture(m_frameImages, GetFrameImage());
  if (m_fade != 0) {
    // Zooming between the pile and the window's place.
    if (frame == nullptr) return;
    // Both signs of m_fade count toward zero, so u is kFadeStart minus its distance from zero, and
    // opening and closing share one curve.
    const int u = m_fade <= 0 ? m_fade + CDuelComponent::kFadeStart : CDuelComponent::kFadeStart - m_fade;
    // c is the size in 256ths. u = 0 gives index -128 and c = 0, u = 128 gives about 181, and u =
    // 256 gives the full 256, so growth is fast near the pile and slow near the end.
    const int c = CosAt(u / 2 - 128) >> 8;
    const Size size = PictureSize(frame);
    const Size scaled{c * size.width / 256, c * size.height / 256};
    if (c <= 0 || scaled.width <= 0 || scaled.height <= 0) return;
    const ScreenPoint pile = PilePoint();
    // Moves along the line between pile and window by the same fraction: from 125 to 525, c = 128
    // gives 325.
    const int x = pile.x + (m_centreX - pile.x) * c / 256;
    const int y = pile.y + (m_centreY - pile.y) * c / 256;
    target->Draw(frame, x - scaled.width / 2, y - scaled.height / 2, std::min(c, kOpaque), nullptr, &scaled);
    return;
  }
  if (frame != nullptr) target->Draw(frame, m_centreX - m_width / 2, m_centreY - m_height / 2, kOpaque);
  m_bar.SetPosition(m_centreX, m_centreY);
  m_bar.Draw(target);
  // The number table is held for the length of the drawing.
  CNumberFontTable fonts;
  CDigitFont stats, picks;
  stats.SetFromTable(fonts.Table(), kFontListStats);
  picks.SetFromTable(fonts.Table(), kFontPickNumbers);
  for (int slot = 0; slot < kSlots; ++slot) DrawSlot(target, slot, stats, picks);
  const ScreenPoint caption = CaptionCentre();
  m_caption.Draw(target, {caption.x, caption.y});
}

ScreenPoint CZoneListWindow::CaptionCentre() const {
  // Puts the plaque's lower edge kCaptionGap above the frame's top edge.
  return {m_centreX, m_centreY - m_height / 2 - CWordsPlaque::kHeight / 2 - kCaptionGap};
}

}  // namespace duel_screen

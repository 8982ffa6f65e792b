/*
 * Lets the player answer a request by picking a picture: a card position, a coin face, a monster
 * type or attributes. The constructors lay out the text and then add height below it for the
 * pictures. OnPointer finds the item under the pointer and is the one place where a press or
 * decide picks it; the cursor keys in Update merely glide the pointer there. A pick goes to the
 * base dialog through Answer, and the blink that follows is what IsDone waits for. Positions are
 * worked out from the dialog's current centre and height whenever they are needed, so drawing and
 * hit tests agree.
 */
#include "duel_screen/windows/choice_dialogs.h"

#include <algorithm>

#include "display/surface.h"
#include "display/table_picture.h"
#include "duel_screen/windows/dialog_input.h"
#include "engine/cards/card_db.h"
#include "shell/input/game_mouse.h"

namespace duel_screen {

namespace {

constexpr int kOpaque = 256;
constexpr int kFaint = 128;
constexpr int kForbidden = 32;

// A place word that names no board place: the dialogs' cards.
constexpr int kNoBoardPlace = 31;

// The name under the icons: light green.
constexpr ColorRef kNameColour = 0x80FF80;

ScreenPoint PointerOf(CGameMouse& mouse) {
  ScreenPoint p;
  mouse.GetPosition(&p.x, &p.y);
  return p;
}

// A left press or decide picks the item under the pointer; the press is
// consumed.
bool PickPressed(CGameMouse& mouse) {
  if (!mouse.LeftPressed() && !ActionPressed(kActionDecide)) return false;
  mouse.Lock();
  return true;
}

// The right and bottom edges lie outside, so neighbouring icons never share a pixel: with corners
// at 0 and 32, x = 31 belongs to the first and x = 32 to the second.
bool Inside(const Rect& r, ScreenPoint p) { return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom; }

// Cell `cell` of a strip whose number is its cell count; a strip with fewer
// cells gives its last one, a strip without cells nothing.
CImage* StripCell(CImageTableBase& table, int entry, int cell, Rect* source) {
  const int cells = table.GetValue(entry);
  CImage* strip = TablePicture(table, entry);
  // Cell 13 of a strip of ten becomes cell 9.
  if (cell < 0 || !StripCellRect(strip, cells, std::min(cell, cells - 1), source)) return nullptr;
  return strip;
}

}  // namespace

// ---- the summoned monster's position -------------------------------------------------------------

CTwoCardChoiceDialog::CTwoCardChoiceDialog(std::string_view text, int card, bool defenceFaceUp,
                                           const DialogServices& services, DialogAnswer answer)
    : CDuelDialog(std::move(answer)),
      m_view(services.sprites != nullptr ? *services.sprites : m_ownView),
      m_showCard(services.showCard) {
  // The height is read after Init, so the extra band for the cards is added to what the text
  // takes. The cards stay not alive until OnShown.
  Init(text, false);
  SetSize(0, m_height + kExtraHeight);
  for (std::size_t i = 0; i < m_cards.size(); ++i) {
    m_cards[i] = std::make_unique<CCardSprite>(m_view, card);
    m_cards[i]->SetSortKey(kCardSortKey);
    m_cards[i]->SetAlive(false);
  }
  // Attack face up; defence face up only when the summon does not set it.
  const int side = m_view.LocalSide();
  m_words = {engine::make_location_word(side, kNoBoardPlace, 0, false, true),
             engine::make_location_word(side, kNoBoardPlace, 0, true, defenceFaceUp)};
  PlaceCards();
}

CTwoCardChoiceDialog::~CTwoCardChoiceDialog() {
  for (const auto& card : m_cards) {
    // The view may belong to the scene and outlive this dialog, so a focus on one of these cards
    // must be dropped before the card is destroyed. A focus on another sprite is left alone.
    if (m_view.focused == card.get()) {
      m_view.focused = nullptr;
      m_view.focusFrozen = false;
    }
  }
}

ScreenPoint CTwoCardChoiceDialog::CardPoint(int option) const {
  // With the centre at x = 400 the cards stand at 350 and 450, 50 pixels above the bottom edge,
  // which is the middle of the added 100-pixel band.
  return {m_centreX - 50 + 100 * option, m_centreY + m_height / 2 - 50};
}

void CTwoCardChoiceDialog::PlaceCards() {
  for (int i = 0; i < 2; ++i) GetCard(i).RestAt(m_words[static_cast<std::size_t>(i)], CardPoint(i).x, CardPoint(i).y);
}

bool CTwoCardChoiceDialog::IsDone() const {
  // Looks only at the cards, not at whether an answer was given; after a pick it is the blink
  // started in OnPointer that holds the dialog open.
  return std::none_of(m_cards.begin(), m_cards.end(), [](const auto& card) { return card->IsBusy(); });
}

void CTwoCardChoiceDialog::OnShown() {
  for (const auto& card : m_cards) card->SetAlive(true);
  GlidePointerTo(CardPoint(0).x, CardPoint(0).y);
}

void CTwoCardChoiceDialog::OnClose() {
  for (const auto& card : m_cards) card->SetAlive(false);
}

void CTwoCardChoiceDialog::OnPointer(CGameMouse& mouse) {
  // The focus is found anew on each call, so it does not stay on a card the pointer has left. Only
  // this dialog's own cards are cleared.
  for (const auto& card : m_cards) {
    if (m_view.focused == card.get()) m_view.focused = nullptr;
  }
  const ScreenPoint p = PointerOf(mouse);
  if (!HitTest(p.x, p.y)) return;
  for (int i = 0; i < 2; ++i) {
    CCardSprite& card = GetCard(i);
    if (!card.HitTest(p.x, p.y)) continue;
    m_view.focused = &card;
    m_view.focusFrozen = true;
    // A face-down defence card is reported as card 0, the card back, instead of its real number.
    if (m_showCard) m_showCard(WordFaceUp(card.GetPosition()) ? card.GetCard() : 0);
    if (PickPressed(mouse)) {
      card.SetAnimation(kAnimBlink, CCardSprite::kAtRest);
      Answer(i);
    }
    return;
  }
}

void CTwoCardChoiceDialog::Update() {
  CDuelDialog::Update();
  // Placed again after the base update, so that the cards follow the dialog if its centre or
  // height has changed.
  PlaceCards();
  if (m_answered || m_fade != 0) return;
  if (ActionPressed(kActionLeft)) GlidePointerIfKeyInput(CardPoint(0).x, CardPoint(0).y);
  if (ActionPressed(kActionRight)) GlidePointerIfKeyInput(CardPoint(1).x, CardPoint(1).y);
}

// ---- the coin call -------------------------------------------------------------------------------

namespace {

// The coin strip's cells that show the two faces lying flat.
constexpr std::array<int, 2> kCoinFaceCells = {6, 13};
constexpr int kCoinStrip = 0;

}  // namespace

CCoinCallDialog::CCoinCallDialog(std::string_view text, DialogAnswer answer) : CDuelDialog(std::move(answer)) {
  Init(text, false);
  SetSize(0, m_height + kExtraHeight);
  m_coin.LoadFromDataFolder(kCoinList);
}

ScreenPoint CCoinCallDialog::OptionPoint(int option) const {
  // The faces stand 100 pixels apart, 25 above the bottom edge: the middle of the added 50-pixel
  // band.
  return {m_centreX - 50 + 100 * option, m_centreY + m_height / 2 - 25};
}

CImage* CCoinCallDialog::OptionCell(int option, Rect* source, Rect* onScreen) const {
  CImage* strip = StripCell(m_coin, kCoinStrip, kCoinFaceCells[static_cast<std::size_t>(option)], source);
  if (strip == nullptr) return nullptr;
  // The far edges are reckoned from the near ones, so an odd size is not cut by the halving: a
  // cell 33 wide runs from 16 left of the centre to 17 right of it.
  const int w = source->right - source->left;
  const int h = source->bottom - source->top;
  const ScreenPoint c = OptionPoint(option);
  *onScreen = Rect{c.x - w / 2, c.y - h / 2, c.x - w / 2 + w, c.y - h / 2 + h};
  return strip;
}

void CCoinCallDialog::OnShown() { GlidePointerTo(OptionPoint(0).x, OptionPoint(0).y); }

void CCoinCallDialog::OnPointer(CGameMouse& mouse) {
  m_hovered = -1;
  const ScreenPoint p = PointerOf(mouse);
  if (!HitTest(p.x, p.y)) return;
  for (int i = 0; i < 2; ++i) {
    Rect source{}, onScreen{};
    CImage* strip = OptionCell(i, &source, &onScreen);
    if (strip == nullptr || !Inside(onScreen, p)) continue;
    // Only the visible part of the coin counts. The pointer's offset within the screen rectangle
    // is carried over to the strip: with source.left 300, onScreen.left 334 and the pointer at
    // 350, pixel 316 is tested.
    if (strip->GetAlpha(source.left + p.x - onScreen.left, source.top + p.y - onScreen.top) == 0) continue;
    m_hovered = i;
    if (PickPressed(mouse)) Answer(i);
    return;
  }
}

void CCoinCallDialog::Update() {
  CDuelDialog::Update();
  // Frames count only once there is an answer, and IsDone waits for 16 of them; the cursor keys do
  // nothing from then on.
  if (m_answered) {
    ++m_frames;
    return;
  }
  if (m_fade != 0) return;
  if (ActionPressed(kActionLeft)) GlidePointerIfKeyInput(OptionPoint(0).x, OptionPoint(0).y);
  if (ActionPressed(kActionRight)) GlidePointerIfKeyInput(OptionPoint(1).x, OptionPoint(1).y);
}

void CCoinCallDialog::Draw(CImage* target) {
  CDuelDialog::Draw(target);
  if (target == nullptr || m_fade != 0) return;
  for (int i = 0; i < 2; ++i) {
    Rect source{}, onScreen{};
    CImage* strip = OptionCell(i, &source, &onScreen);
    if (strip == nullptr) continue;
    int alpha = i == m_hovered ? kOpaque : kFaint;
    // Bit 1 of the count turns the answer faint for two frames in four: frames 2 and 3, 6 and 7,
    // and so on, which makes four blinks in 16 frames.
    if (m_answered && i == m_result && (m_frames & 2) != 0) alpha = kFaint;
    target->Draw(strip, onScreen.left, onScreen.top, alpha, &source);
  }
}

// ---- the icon choices ----------------------------------------------------------------------------

CIconChoiceDialog::CIconChoiceDialog(std::string_view text, int icons, int strip, int extraHeight, int nameTop,
                                     DialogAnswer answer)
    : CDuelDialog(std::move(answer)), m_icons(icons), m_strip(strip), m_nameTop(nameTop) {
  // IconCorner is pure virtual and the derived part does not exist yet, so icon positions must not
  // be asked for in this constructor.
  Init(text, false);
  SetSize(0, m_height + extraHeight);
  m_table.SetColorKey(255, 0, 255);
  m_table.LoadFromDataFolder(kIconList);
}

ScreenPoint CIconChoiceDialog::IconCentre(int icon) const {
  const ScreenPoint corner = IconCorner(icon);
  return {corner.x + kIconPitch / 2, corner.y + kIconPitch / 2};
}

void CIconChoiceDialog::OnShown() { GlidePointerTo(IconCentre(0).x, IconCentre(0).y); }

void CIconChoiceDialog::OnPointer(CGameMouse& mouse) {
  m_hovered = -1;
  const ScreenPoint p = PointerOf(mouse);
  if (!HitTest(p.x, p.y)) return;
  for (int i = 0; i < m_icons; ++i) {
    const ScreenPoint c = IconCorner(i);
    // The whole 32-pixel square counts, clear pixels included, unlike the coin. An icon that may
    // not be picked is still hovered and named; refusing it is left to Pick.
    if (!Inside(Rect{c.x, c.y, c.x + kIconPitch, c.y + kIconPitch}, p)) continue;
    m_hovered = i;
    if (PickPressed(mouse)) Pick(i);
    return;
  }
}

void CIconChoiceDialog::Update() {
  CDuelDialog::Update();
  if (m_counting) ++m_frames;
  if (!m_answered && m_fade == 0) {
    int target = -1;
    // The keys wrap around, and with no icon hovered left starts at the last and right at the
    // first. Of twenty icons, left from 0 goes to 19, and right from 9 goes to 10, the start of
    // the second row.
    if (ActionPressed(kActionLeft)) target = m_hovered <= 0 ? m_icons - 1 : m_hovered - 1;
    if (ActionPressed(kActionRight)) target = m_hovered < 0 || m_hovered >= m_icons - 1 ? 0 : m_hovered + 1;
    if (target >= 0) GlidePointerIfKeyInput(IconCentre(target).x, IconCentre(target).y);
  }
  // The name is laid out only when the hovered icon changes. Leaving all icons sets m_previous to
  // -1, so coming back to the same icon builds it again.
  if (m_hovered >= 0 && m_hovered != m_previous) BuildName();
  m_previous = m_hovered;
}

void CIconChoiceDialog::BuildName() {
  const char* name = IconName(m_hovered);
  m_name = name != nullptr ? name : "";
  LayOutText(m_nameBox, m_nameState, m_name.c_str(), m_width, kNameColour);
  m_nameBox.Reveal(-1);
}

void CIconChoiceDialog::DrawIcon(CImage* target, int icon) {
  Rect source{};
  CImage* strip = StripCell(m_table, m_strip, icon, &source);
  if (strip == nullptr) return;
  const ScreenPoint corner = IconCorner(icon);
  // A cell of 16 pixels doubles to 32 and just fills the pitch.
  const Size doubled{2 * (source.right - source.left), 2 * (source.bottom - source.top)};
  target->Draw(strip, corner.x, corner.y, IconAlpha(icon), &source, &doubled);
}

void CIconChoiceDialog::Draw(CImage* target) {
  CDuelDialog::Draw(target);
  if (target == nullptr || m_fade != 0) return;
  for (int i = 0; i < m_icons; ++i) DrawIcon(target, i);
  if (m_hovered < 0) return;
  if (CSurface* name = m_nameBox.GetSurface()) {
    int tw = 0, th = 0;
    name->GetSize(&tw, &th);
    // The name's top is measured from the dialog's centre. The type rows end 32 below it with the
    // name at 40, the attribute row ends at 16 with the name at 24, so both leave a gap of 8.
    target->BltKeyed(name, m_centreX - tw / 2, m_centreY + m_nameTop);
  }
}

// The twenty types: two rows of ten.
CIconChoice20Dialog::CIconChoice20Dialog(std::string_view text, DialogAnswer answer)
    : CIconChoiceDialog(text, kIcons, 1, 96, 40, std::move(answer)) {}

ScreenPoint CIconChoice20Dialog::IconCorner(int icon) const {
  // Ten columns of 32 make 320 pixels, hence the 160 to the left. Icon 13 is column 3 of row 1,
  // with its corner 64 left of the centre and level with it.
  return {m_centreX + (icon % 10) * kIconPitch - 160, m_centreY + (icon / 10) * kIconPitch - 32};
}

void CIconChoice20Dialog::Pick(int icon) {
  Answer(icon);
  // Starts the count that drives the blink and lets IsDone turn true after 16 frames.
  RestartFrames();
}

// Icons count from 0 and types from 1: icon 0 is type 1, icon 19 is type 20.
const char* CIconChoice20Dialog::IconName(int icon) const { return card_get_type_name(icon + 1); }

int CIconChoice20Dialog::IconAlpha(int icon) const {
  return icon == GetHovered() && !Blinking() ? kOpaque : kFaint;
}

// The six attributes: one row.
CIconChoice6Dialog::CIconChoice6Dialog(std::string_view text, int picks, int allowed, DialogAnswer answer)
    : CIconChoiceDialog(text, kIcons, 0, 64, 24, std::move(answer)), m_allowed(allowed & 0x3F) {
  int allowedCount = 0;
  for (int i = 0; i < kIcons; ++i) allowedCount += (m_allowed >> i) & 1;
  // Never asks for more picks than there are icons to take: 3 picks with allowed 000101 (binary)
  // become 2. A negative number becomes 0.
  m_picksNeeded = std::clamp(picks, 0, allowedCount);
  if (m_picksNeeded == 0) CloseUnshown(0);
}

ScreenPoint CIconChoice6Dialog::IconCorner(int icon) const { return {m_centreX + kIconPitch * icon - 96, m_centreY - 16}; }

void CIconChoice6Dialog::Pick(int icon) {
  if (m_answered || ((m_allowed >> icon) & 1) == 0) return;
  // A picked icon loses its allowed bit, so it cannot be picked twice. With 2 picks from 000101,
  // picking icon 2 leaves allowed 000001 and picked 000100; picking icon 0 then answers 000101,
  // which is 5.
  m_allowed &= ~(1 << icon);
  m_picked |= 1 << icon;
  // Restarted at each pick, so that frames counted since an earlier pick do not shorten the blink
  // of the final answer.
  RestartFrames();
  if (++m_picksMade >= m_picksNeeded) Answer(m_picked);
}

const char* CIconChoice6Dialog::IconName(int icon) const { return card_get_attribute_name(icon + 1); }

int CIconChoice6Dialog::IconAlpha(int icon) const {
  // The picked bits must be tested first, because a picked icon is no longer allowed. In the dark
  // half of the blink it falls through to the next line, so it alternates between 256 and 32.
  if (((m_picked >> icon) & 1) != 0 && !Blinking()) return kOpaque;
  if (((m_allowed >> icon) & 1) == 0) return kForbidden;
  return icon == GetHovered() ? kOpaque : kFaint;
}

}  // namespace duel_screen

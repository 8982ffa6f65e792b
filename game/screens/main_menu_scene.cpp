/*
 * Runs the main menu of the title: an intro, three item menus, an option page, the blink after a
 * choice and the fades between them. Frame adds a step to m_timer and then switches on m_state, so
 * timer and state together decide what is drawn and which input counts. Pointer and keys settle on
 * an item in m_item, Confirm lets it blink, and Dispatch then starts a scene, a fade or a popup.
 * While a popup is open, m_item holds a wait code instead, which sends Dispatch back to that popup
 * frame after frame. Enter has to load the two picture tables before the slider is set up, as
 * positions and sizes come from their numbers.
 */
#include "game/screens/main_menu_scene.h"

#include <algorithm>
#include <array>

#include "blit/polygon/cos_table.h"
#include "deck/deck_popups.h"
#include "deck/file_selector.h"
#include "display/image.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "engine/cards/card_db.h"
#include "platform/app/application.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/core/stage.h"
#include "shell/core/task.h"
#include "shell/cursor/cursor_layer.h"
#include "game/game_services.h"
#include "game/title_scene.h"
#include "shell/input/game_input.h"
#include "shell/input/game_mouse.h"
#include "duel_screen/duel_setup.h"
#include "game/command_line.h"
#include "shell/language/language.h"
#include "shell/save/collection.h"
#include "shell/save/save_archive.h"
#include "shell/save/save_notices.h"
#include "shell/save/save_block.h"
#include "shell/save/system_file.h"
#include "game/screens/bust_up/bust_up_scene.h"
#include "shell/sound/sound_requests.h"

namespace {

// Parts of the title table.
enum : int {
  kPartBackground = 5,
  kPartOverlay = 6,
  kPartMenu1 = 7,  // its highlights follow: 8-11, the blink 12-13
  kPartMenu2 = 14,  // 15-18, 19-20
  kPartLeftPanel = 21,  // mask, panel, highlight
  kPartRightPanel = 24,
  kPartCpuMark = 27,
  kPartCpuSpacing = 28,  // its number is the marks' spacing
  kPartLostMark = 28,    // and 29: the lost mark's blink
  kPartNewMark = 30,     // and 31: the new mark's blink
  kPartLevelDownCaption = 32,
  kPartLevelUpCaption = 33,
  kPartLanPanel = 34,
  kPartLanButton = 35,  // and 36
};
// Parts and entries of the option table.
enum : int {
  kOptionPanel = 0,
  kOptionMarkWindow = 1,  // 1-8: the marks of the options 2-9
  kOptionMarkFull = 2,
  kOptionMark16 = 3,
  kOptionMark24 = 4,
  kOptionMark32 = 5,
  kOptionMarkFullModeOn = 6,
  kOptionMarkFullModeOff = 7,
  kOptionMarkStrict = 8,
  kSliderLeft = 10,   // the slider's pieces; the left arrow's place
  kSliderRight = 11,  // the right arrow's place
  kSliderSize = 12,   // thickness and arrow * 1000 + thumb
};
constexpr int kOptionMarks = 8;
// Half of kFullAlpha, where 256 is opaque.
constexpr int kOptionHalfLit = 128;
constexpr int kRows = 5;
constexpr int kScreenWidth = 800;
constexpr std::int32_t kFullAlpha = 256;
constexpr int kMusicFadeFrames = 16;

// Transition effects of the scenes the menu starts.
constexpr std::int32_t kEffectDeckEdit = 30;
constexpr std::int32_t kEffectScreen = 32;
constexpr std::int32_t kEffectReplay = 19;
// Where the menu's popups stand.
constexpr int kPopupCentreX = 400;
constexpr int kPopupCentreY = 300;

// A popup that has died counts as closed too, so the code waiting for it cannot hang on a state
// that will not come.
bool PopupHasClosed(const CPopup& popup) { return !popup.IsAlive() || popup.GetState() == POPUP_CLOSED; }

// The item whose menu shows behind a popup: the menu of the item that opened it.
std::int32_t ItemShownBehind(std::int32_t item) {
  // The negative numbers select a menu in MenuOf without a row or button, so nothing is
  // highlighted behind the popup.
  switch (item) {
    case CMainMenuScene::kWaitReplaySelector:
    case CMainMenuScene::kWaitReplayWarning: return -2;
    case CMainMenuScene::kWaitFolderSelector:
    case CMainMenuScene::kWaitFolderWarning: return -3;
    default: return item;
  }
}
// The volume the save block holds per slider level.
constexpr int kVolumePerLevel = 16;

constexpr std::uint32_t kDecideSound = EffectRequest(1);
constexpr std::uint32_t kCancelSound = EffectRequest(2);
constexpr std::uint32_t kMenuMusic = StreamRequest(1);

// Offsets of the highlight pictures, counted from the first one. PulseStep holds each entry for
// three draws, so a full cycle takes 30 draws, half of them at offset 3.
constexpr std::array<int, 10> kPulse = {3, 3, 3, 3, 3, 2, 1, 0, 1, 2};

// An entry packs a place as x * 1000 + y: 120045 stands for x 120, y 45. This holds for a y from 0
// to 999.
int EntryX(const CLocalizedImageTable& table, int part) { return table.GetValue(part) / 1000; }
int EntryY(const CLocalizedImageTable& table, int part) { return table.GetValue(part) % 1000; }

// On false, w and h are left as the caller set them, so callers test the result before using the
// size.
bool PictureSize(CLocalizedImageTable& table, int part, int* w, int* h) {
  CImage* picture = TablePicture(table, part);
  if (picture == nullptr) return false;
  picture->GetSize(w, h);
  return true;
}

bool Decided() {
  return (g_Input != nullptr && g_Input->IsPressed(kActionDecide)) || (g_Mouse != nullptr && g_Mouse->LeftPressed());
}
bool Cancelled() {
  return (g_Input != nullptr && g_Input->IsPressed(kActionCancel)) || (g_Mouse != nullptr && g_Mouse->RightPressed());
}
bool KeyPressed(int action) { return g_Input != nullptr && g_Input->IsPressed(action); }

// The menu an item belongs to: 1, 2 or 3 (-1, -2, -3 name a menu with no item).
int MenuOf(std::int32_t item) {
  // These numbers must agree with the item constants of the class. Wait codes are turned into -2
  // or -3 by ItemShownBehind before they get here; a number outside the ranges gives 0, for which
  // no menu is drawn.
  if (item == -1 || (item >= 0 && item <= 4)) return 1;
  if (item == -2 || (item >= 5 && item <= 9)) return 2;
  if (item == -3 || item == 10 || item == 11) return 3;
  return 0;
}

// The CPU level as the marks show it: the stored (signed) level, two more in
// full mode, clamped to the marks there are.
int ShownCpuLevel(std::uint8_t stored) {
  // The byte is read as signed: a stored 255 is -1, which shows 0 marks normally and 1 mark in
  // full mode (-1 + 2).
  const int level = static_cast<std::int8_t>(stored) + 2 * g_SaveBlock.full_mode();
  return std::clamp(level, 0, CMainMenuScene::kMaxCpuMarks);
}

// The option mark a picked item shows half lit, and the item a mark picks.
int MarkOfOption(std::int32_t item) { return item - 1; }
std::int32_t OptionOfMark(int mark) { return mark + 1; }

}  // namespace

void CVolumeSlider::Setup(CLocalizedImageTable& options) {
  m_table = &options;
  SetupFromNumbers(options.GetValue(kSliderLeft), options.GetValue(kSliderRight), options.GetValue(kSliderSize));
}

// Unpacks the places and sizes. With left 100200, right 300200 and size 16024 the arrows are 16
// long, the thumb 24, and the track between the arrows is 300 - 100 - 16 = 184.
void CVolumeSlider::SetupFromNumbers(int leftPlace, int rightPlace, int size) {
  const int arrow = size / 1000;
  const int thumb = size % 1000;
  const int track = rightPlace / 1000 - leftPlace / 1000 - arrow;
  m_rightX = rightPlace / 1000;
  m_rightY = rightPlace % 1000;
  SetBarGeometry(arrow, arrow, thumb, track);
  // Positions run from 0 to kLevels - 1; a position times kVolumePerLevel is the volume the save
  // block holds.
  SetRange(0, kLevels - 1);
  SetPageStep(1);
  SetHorizontal(true);
  m_grabOffset = -1;
  SetPosition(leftPlace / 1000, leftPlace % 1000);
  SetOffset(0, 0);
  // The thumb needs room to move.
  SetBarEnabled(arrow > 0 && thumb > 0 && track > thumb);
}

// Arrow 0 is the left one and stands at the slider's own position; any other number means the
// right one, whose place is kept in m_rightX and m_rightY.
void CVolumeSlider::ArrowCentre(int arrow, int* x, int* y) const {
  int left = 0, top = 0;
  GetPosition(&left, &top);
  *x = (arrow == 0 ? left : m_rightX) + m_arrowLength / 2;
  *y = (arrow == 0 ? top : m_rightY) + m_barWidth / 2;
}

// Gives 0 for the left arrow, 1 for the right and -1 for neither. OptionAt adds the result to
// kOptionVolumeDown, so the order of the arrows must match the order of the two volume items.
int CVolumeSlider::ArrowAt(int x, int y) const {
  if (!m_enabled) return -1;
  int left = 0, top = 0;
  GetPosition(&left, &top);
  for (const int arrow : {0, 1}) {
    const int ax = arrow == 0 ? left : m_rightX, ay = arrow == 0 ? top : m_rightY;
    // The right and bottom edges are outside: an arrow 16 long at x 100 covers 100 to 115.
    if (x >= ax && x < ax + m_arrowLength && y >= ay && y < ay + m_barWidth) return arrow;
  }
  return -1;
}

int CVolumeSlider::Draw(CImage* target) {
  // A disabled slider draws nothing and reports 0; 1 is returned when the picture with the pieces
  // cannot be had.
  if (!m_enabled || target == nullptr || m_table == nullptr) return 0;
  CImage* pieces = TablePicture(*m_table, kSliderLeft);
  if (pieces == nullptr) return 1;
  int left = 0, top = 0;
  GetPosition(&left, &top);
  // The pieces lie side by side in one picture: left arrow from 0 to a, right arrow from a to 2a,
  // then the thumb. With a = 16 and a thumb of 24 the thumb is cut from x 40 less 8, that is 32,
  // to 56.
  const std::int32_t a = m_arrowLength;
  // An arrow is drawn just while it is pointed at or pressed; otherwise what was drawn under the
  // slider shows at its place.
  const auto lit = [this](std::int32_t part) { return m_hitPart == part || m_pressedPart == part; };
  if (lit(SCROLL_PART_FIRST_ARROW)) {
    const Rect piece{0, 0, a, a};
    target->DrawOpaque(pieces, left, top, &piece);
  }
  if (lit(SCROLL_PART_LAST_ARROW)) {
    const Rect piece{a, 0, 2 * a, a};
    target->DrawOpaque(pieces, m_rightX, m_rightY, &piece);
  }
  const Rect thumb{2 * a, 0, 2 * a + m_thumbLength, a};
  // The thumb's offset counts from the start of the track, which begins where the left arrow ends.
  target->DrawOpaque(pieces, left + a + GetThumbOffset(), top, &thumb);
  return 0;
}

// Draws 0 to 14 give 3, then three draws each give 2, 1, 0, 1 and 2, and draw 30 starts over. A
// negative count is taken as 0 so that it cannot index before the table.
int CMainMenuScene::PulseStep(std::int32_t draws) {
  return kPulse[static_cast<std::size_t>((std::max(draws, 0) / 3) % static_cast<std::int32_t>(kPulse.size()))];
}

// The lift is greatest at v = 128, where the angle is 0: with 65536 standing for a cosine of one
// that is 8 pixels. Values of v equally far on either side give the same lift, so the mark rises
// and comes down alike.
int CMainMenuScene::NewMarkLift(int v) {
  BuildCosTable();
  return CosOfAngle(v - 128) / 8192;
}
// At v = 0 the cosine is 65536 and the drop is 0, so the mark leaves from its own place. The drop
// then starts slowly and gains speed as v grows.
int CMainMenuScene::LostMarkDrop(int v) {
  BuildCosTable();
  return (65536 - CosOfAngle(v / 2)) / 4096;
}

void CMainMenuScene::Enter() {
  // The key or click that led here does nothing in this frame.
  if (g_Input != nullptr) g_Input->Lock();
  if (g_Mouse != nullptr) g_Mouse->Lock();
  m_state = kStateIntro;
  m_targetState = 0;
  // Frame adds a step before it looks at the state, so the first frame of the intro sees time 0.
  m_timer = -kTimerStep;
  m_drawCounter = 0;
  m_item = -1;
  m_title.LoadFromDataFolder(kTitleLayout);
  m_options.LoadFromDataFolder(kOptionLayout);
  // The slider reads its places and sizes from the option table, so the table has to be loaded
  // first.
  m_slider.Setup(m_options);
  m_slider.SetScrollPos(g_SaveBlock.sound_volume() / kVolumePerLevel);
  m_leavingOptions = false;
  g_FrameCounter = 0;
  FadeOutSoundGroup2(kMusicFadeFrames);
}

// The timer restarts at 0, and since Frame adds a step first, a new state sees kTimerStep in its
// first frame and not 0. RunOptions relies on this to find its first frame. m_item is left alone:
// Dispatch still needs it after the blink, and other callers clear it themselves.
void CMainMenuScene::ChangeState(std::int32_t state, std::int32_t target) {
  m_state = state;
  m_targetState = target;
  m_timer = 0;
}

// The first highlight picture spans all five rows of its menu, so its entry and size give the
// region in which rows are hit.
bool CMainMenuScene::RowRegion(bool secondMenu, int* left, int* top, int* width, int* height) {
  const int part = (secondMenu ? kPartMenu2 : kPartMenu1) + 1;
  if (!PictureSize(m_title, part, width, height)) return false;
  *left = EntryX(m_title, part);
  *top = EntryY(m_title, part);
  return true;
}

// The target is the last pixel line within the row: with top 300 and a height of 200, row 0 gives
// y 339 and row 4 gives 499. ItemAt turns these back into the same rows.
bool CMainMenuScene::RowGlideTarget(bool secondMenu, int row, int* x, int* y) {
  int left = 0, top = 0, w = 0, h = 0;
  if (!RowRegion(secondMenu, &left, &top, &w, &h)) return false;
  *x = kScreenWidth / 2;
  *y = top + (row + 1) * h / kRows - 1;
  return true;
}

// The entries of the LAN buttons are relative to their panel, so the panel's place is added, here
// as in ItemAt and DrawLanMenu.
bool CMainMenuScene::ButtonGlideTarget(int button, int* x, int* y) {
  int w = 0, h = 0;
  const int part = kPartLanButton + button;
  if (!PictureSize(m_title, part, &w, &h)) return false;
  *x = EntryX(m_title, kPartLanPanel) + EntryX(m_title, part) + w / 2;
  *y = EntryY(m_title, kPartLanPanel) + EntryY(m_title, part) + h / 2;
  return true;
}

std::int32_t CMainMenuScene::ItemAt(int x, int y) {
  // States other than menu 2 and 3 are treated as menu 1.
  const int menu = m_state == kStateMenu2 ? 2 : m_state == kStateMenu3 ? 3 : 1;
  if (menu == 3) {
    for (int button = 0; button < 2; ++button) {
      int w = 0, h = 0;
      const int part = kPartLanButton + button;
      if (!PictureSize(m_title, part, &w, &h)) continue;
      const int left = EntryX(m_title, kPartLanPanel) + EntryX(m_title, part);
      const int top = EntryY(m_title, kPartLanPanel) + EntryY(m_title, part);
      // Relies on the imported item following the own-deck item directly, in the order of the two
      // button pictures.
      if (x >= left && x < left + w && y >= top && y < top + h) return kItemLanOwn + button;
    }
    return -1;
  }
  int left = 0, top = 0, w = 0, h = 0;
  // A region of no height has no rows.
  if (!RowRegion(menu == 2, &left, &top, &w, &h) || h <= 0) return -1;
  if (x < left || x >= left + w || y < top || y >= top + h) return -1;
  // Multiplying before dividing keeps rows even when the height is no multiple of five. In a
  // region 200 high, 85 pixels below the top is 85 * 5 / 200 = row 2.
  return (y - top) * kRows / h + (menu == 2 ? kItemSingleDuel : kItemDuelMenu);
}

// Without a pointer position the item stays as it was; a pointer over nothing sets it to -1.
void CMainMenuScene::HoverItem() {
  int x = 0, y = 0;
  if (!HoverPointerPosition(&x, &y)) return;
  const std::int32_t item = ItemAt(x, y);
  // A newly pointed item begins its pulse afresh instead of in the middle of the cycle.
  if (item != m_item) m_drawCounter = 0;
  m_item = item;
}

// Keys do not set m_item. They ask the cursor layer to glide to a row or button, and HoverItem
// picks the item up from where the pointer then stands, so keys and mouse share one path.
void CMainMenuScene::StepKeys() {
  const bool up = KeyPressed(kActionUp), down = KeyPressed(kActionDown);
  const bool left = KeyPressed(kActionLeft), right = KeyPressed(kActionRight);
  // Decide with no item selected counts as a step as well: it leads to the first item instead of
  // confirming nothing.
  if (!(up || down || left || right || (m_item < 0 && Decided()))) return;
  if (g_CursorLayer == nullptr) return;
  int x = 0, y = 0;
  if (m_state == kStateMenu3) {
    // Up, down or decide keep to the imported button if it is the current item and otherwise go to
    // the first button.
    int button = 0;
    if (left) button = 0;
    else if (right) button = 1;
    else if (m_item == kItemLanImported) button = 1;
    if (ButtonGlideTarget(button, &x, &y)) g_CursorLayer->GlideIfKeyInput(x, y);
    return;
  }
  const bool second = m_state == kStateMenu2;
  // With no item the row starts at -1, so down gives row 0, and up gives -2, which the clamp turns
  // into row 0 too. The ends do not wrap around.
  int row = m_item < 0 ? -1 : m_item - (second ? kItemSingleDuel : kItemDuelMenu);
  if (up) --row;
  if (down) ++row;
  row = std::clamp(row, 0, kRows - 1);
  if (RowGlideTarget(second, row, &x, &y)) g_CursorLayer->GlideIfKeyInput(x, y);
}

// The menu is taken from the argument, so the caller decides which menu's first item is meant,
// whatever m_state says.
void CMainMenuScene::GlideToFirstItem(std::int32_t state) {
  if (g_CursorLayer == nullptr) return;
  int x = 0, y = 0;
  const bool found = state == kStateMenu3 ? ButtonGlideTarget(0, &x, &y) : RowGlideTarget(state == kStateMenu2, 0, &x, &y);
  if (found) g_CursorLayer->GlideTo(x, y);
}

// Alpha may run out of range: 0 or less draws nothing and more than 256 counts as 256. Callers can
// therefore pass a plain ramp such as 4 * t - 1024 and let it start and end by itself.
void CMainMenuScene::DrawPart(CImage* target, int part, int x, int y, int alpha) {
  CImage* picture = TablePicture(m_title, part);
  if (picture == nullptr || alpha <= 0) return;
  target->Draw(picture, x, y, std::min(alpha, kFullAlpha));
}

void CMainMenuScene::DrawPartAtEntry(CImage* target, int part, int alpha) {
  DrawPart(target, part, EntryX(m_title, part), EntryY(m_title, part), alpha);
}

// The level is the intro's time; the settled screen is drawn with kFullAlpha, at which the panels
// are in place and the overlay is opaque.
void CMainMenuScene::DrawBackground(CImage* target, std::int32_t level) {
  if (CImage* background = TablePicture(m_title, kPartBackground)) {
    target->Blt(background, 0, 0);
  } else {
    target->Clear();
  }
  // The two panels slide in from the screen's edges until level 128.
  const int slide = std::clamp(128 - level, 0, 128);
  for (const int base : {kPartLeftPanel, kPartRightPanel}) {
    int w = 0, h = 0;
    if (!PictureSize(m_title, base + 1, &w, &h)) continue;
    const int ex = EntryX(m_title, base + 1);
    const int from = base == kPartLeftPanel ? -w : kScreenWidth;
    // The way still to go, shared by mask, panel and highlight so that they move as one. A left
    // panel 300 wide with its place at x 0 has dx -300 at level 0, just off the screen, -150 at
    // level 64 and 0 from level 128 on.
    const int dx = (from - ex) * slide / 128;
    if (CImage* mask = TablePicture(m_title, base)) target->BltKeyed(mask, EntryX(m_title, base) + dx, EntryY(m_title, base));
    DrawPart(target, base + 1, ex + dx, EntryY(m_title, base + 1), kFullAlpha);
    DrawPart(target, base + 2, EntryX(m_title, base + 2) + dx, EntryY(m_title, base + 2), kFullAlpha);
  }
  // The overlay fades in once the panels have arrived: alpha is 0 at level 128, 128 at level 160
  // and 256 at level 192.
  if (level >= 128) DrawPartAtEntry(target, kPartOverlay, 4 * level - 512);
}

// Draws the whole menu and over it one row cut out of a highlight picture that holds all rows.
void CMainMenuScene::DrawRowMenu(CImage* target, int base, std::int32_t item, std::int32_t firstItem, int alpha) {
  DrawPartAtEntry(target, base, alpha);
  const int row = item - firstItem;
  // The numbers -1 and -2 for a menu with no item end here as well, as they give a negative row.
  if (row < 0 || row >= kRows) return;
  // A confirmed item alternates between the two blink pictures every 16 units of the timer;
  // otherwise one of the four highlights is chosen by the pulse.
  const int part = m_state == kStateConfirm ? base + 5 + (m_timer / 16) % 2 : base + 1 + PulseStep(m_drawCounter);
  CImage* highlight = TablePicture(m_title, part);
  if (highlight == nullptr) return;
  int w = 0, h = 0;
  highlight->GetSize(&w, &h);
  // The same offset serves as source and as place on the screen. For a picture 200 high, row 2 is
  // cut from 80 to 120 and drawn 80 below the picture's entry.
  const Rect rows{0, row * h / kRows, w, (row + 1) * h / kRows};
  target->Draw(highlight, EntryX(m_title, part), EntryY(m_title, part) + rows.top, std::min(alpha, kFullAlpha), &rows);
}

// Compares the CPU level with the copy kept of it. A difference plays the gain or loss of one mark
// with its caption, and it goes on showing until Frame brings the copy up to date.
void CMainMenuScene::DrawCpuMarks(CImage* target) {
  const int level = ShownCpuLevel(g_SaveBlock.cpu_level());
  const int recorded = ShownCpuLevel(g_SaveBlock.cpu_level_copy());
  const int x0 = EntryX(m_title, kPartCpuMark), y0 = EntryY(m_title, kPartCpuMark);
  const int spacing = m_title.GetValue(kPartCpuSpacing);
  const int t = m_timer;
  // In menu 2 the movement runs with the timer and is finished at 64, when v reaches 256. In the
  // other states it is shown finished.
  const int v = m_state == kStateMenu2 ? std::min(4 * t, 256) : 256;
  const int blink = (t / 16) % 2;
  // Marks drawn steadily: all but a new one.
  const int steadyCount = level > recorded ? level - 1 : level;
  for (int i = 0; i < steadyCount; ++i) DrawPart(target, kPartCpuMark, x0 + i * spacing, y0, kFullAlpha);
  const auto caption = [&](int part) {
    // The caption fades in while it slides left to its entry, from 128 pixels to the right of it.
    DrawPart(target, part, EntryX(m_title, part) + (256 - v) / 2, EntryY(m_title, part), v);
  };
  if (level > recorded) {
    // The newest mark hops in, blinking until the timer reaches 256.
    const int lift = NewMarkLift(v);
    const int part = t < 256 ? kPartNewMark + blink : kPartCpuMark;
    DrawPart(target, part, x0 + steadyCount * spacing, y0 - lift, v);
    caption(kPartLevelUpCaption);
  } else if (level < recorded) {
    // The lost mark drops away and fades.
    const int drop = LostMarkDrop(v);
    // At v = 256 the alpha is 0, so the lost mark is no longer drawn while its caption stays.
    DrawPart(target, kPartLostMark + blink, x0 + steadyCount * spacing, y0 + drop, 256 - v);
    caption(kPartLevelDownCaption);
  }
}

void CMainMenuScene::DrawLanMenu(CImage* target, std::int32_t item, int alpha) {
  // After a choice the button is left out in every other span of 8 timer units, which makes it
  // blink on the panel.
  const bool blinkOff = m_state == kStateConfirm && (m_timer / 8) % 2 != 0;
  DrawPartAtEntry(target, kPartLanPanel, blinkOff ? 255 : alpha);
  if (blinkOff || (item != kItemLanOwn && item != kItemLanImported)) return;
  const int part = kPartLanButton + (item - kItemLanOwn);
  DrawPart(target, part, EntryX(m_title, kPartLanPanel) + EntryX(m_title, part),
           EntryY(m_title, kPartLanPanel) + EntryY(m_title, part), alpha);
}

// For states that draw on each frame. The menu states of Frame may keep the old picture, so they
// advance the counter themselves and call DrawMenuPicture.
void CMainMenuScene::DrawMenu(CImage* target, std::int32_t item, int alpha) {
  ++m_drawCounter;
  DrawMenuPicture(target, item, alpha);
}

// Holds what the look of a resting menu depends on; equal keys mean that the picture on the target
// can stay. Anything new that changes the picture must go into the key too, or the screen keeps
// showing the old one.
CMainMenuScene::StillKey CMainMenuScene::StillMenuKey(std::int32_t item) const {
  const int menu = MenuOf(item);
  // The -1 in the third place says that no row is highlighted; DrawPulseStep refuses such keys.
  StillKey key{m_state, item, -1, 0, 0, 0, 0, 0};
  // The highlight of a row pulses.
  if (item >= 0 && (menu == 1 || menu == 2)) key[2] = PulseStep(m_drawCounter);
  if (menu == 2) {
    // The marks as DrawCpuMarks shows them: a new or lost mark moves and blinks.
    const int level = ShownCpuLevel(g_SaveBlock.cpu_level());
    const int recorded = ShownCpuLevel(g_SaveBlock.cpu_level_copy());
    key[3] = level;
    key[4] = recorded;
    if (level != recorded) {
      // Same formulas as in DrawCpuMarks, and they must stay the same. The last value notes the
      // change at 256 from the blinking new mark to the plain one.
      key[5] = m_state == kStateMenu2 ? std::min(4 * m_timer, 256) : 256;
      key[6] = (m_timer / 16) % 2;
      key[7] = m_timer < 256;
    }
  }
  return key;
}

// The place of one row on the screen. A missing picture gives an empty rectangle, which makes
// DrawPulseStep give up.
Rect CMainMenuScene::HighlightArea(int part, int row) {
  int w = 0, h = 0;
  if (!PictureSize(m_title, part, &w, &h)) return Rect{};
  const int x = EntryX(m_title, part), y = EntryY(m_title, part);
  return Rect{x, y + row * h / kRows, x + w, y + (row + 1) * h / kRows};
}

// Redraws just the area of the highlight when nothing but the pulse has moved on since the held
// picture. False means that nothing was drawn and the whole menu is needed.
bool CMainMenuScene::DrawPulseStep(CImage* target, std::int32_t item, const StillKey& now, const StillKey& held) {
  StillKey pulsed = held;
  pulsed[2] = now[2];
  // Putting the new pulse step into the old key must make both equal; any other difference, such
  // as another row, needs a full draw. The kind is tested here because the target is cast to a
  // surface below.
  if (pulsed != now || held[2] < 0 || now[2] < 0 || target == nullptr || target->GetKind() != IMAGE_KIND_SURFACE) {
    return false;
  }
  const int menu = MenuOf(item);
  const int base = menu == 2 ? kPartMenu2 : kPartMenu1;
  const int row = item - (menu == 2 ? kItemSingleDuel : kItemDuelMenu);
  // Where the row's highlight lay at the step held and lies at this one.
  const Rect was = HighlightArea(base + 1 + held[2], row), is = HighlightArea(base + 1 + now[2], row);
  if (was.IsEmpty() || is.IsEmpty()) return false;
  // Each step has a picture with its own entry and size, so the area takes in the old highlight,
  // to remove it, as well as the new one.
  const Rect area = Union(was, is);
  auto& surface = static_cast<CSurface&>(*target);
  // Background and menu are drawn as usual and the clip confines them to the area. The former clip
  // has to be put back before returning, or later drawing would be cut off.
  const Rect before = surface.SetClip(&area);
  DrawBackground(target, kFullAlpha);
  DrawMenuPicture(target, item, kFullAlpha);
  surface.SetClip(&before);
  return true;
}

void CMainMenuScene::DrawMenuPicture(CImage* target, std::int32_t item, int alpha) {
  switch (MenuOf(item)) {
    case 1:
      DrawRowMenu(target, kPartMenu1, item, kItemDuelMenu, alpha);
      break;
    case 2:
      DrawRowMenu(target, kPartMenu2, item, kItemSingleDuel, alpha);
      // Marks stay out of the fades even at full alpha. Their movement follows the timer, which
      // starts again when menu 2 itself begins.
      if (alpha >= kFullAlpha && m_state != kStateFade12 && m_state != kStateFade23) DrawCpuMarks(target);
      break;
    case 3:
      DrawLanMenu(target, item, alpha);
      break;
    default:
      break;
  }
}

// The slider's arrows come before the marks, and among marks that overlap the lowest number wins.
// The full mode option cannot be hit unless HasEarlierEditionCard reports a card.
std::int32_t CMainMenuScene::OptionAt(int x, int y) {
  if (const int arrow = m_slider.ArrowAt(x, y); arrow >= 0) return kOptionVolumeDown + arrow;
  for (int mark = 1; mark <= kOptionMarks; ++mark) {
    const std::int32_t item = OptionOfMark(mark);
    if (item == kOptionFullModeOn && !HasEarlierEditionCard()) continue;
    CImage* picture = TablePicture(m_options, mark);
    if (picture == nullptr) continue;
    int w = 0, h = 0;
    picture->GetSize(&w, &h);
    const int left = EntryX(m_options, mark), top = EntryY(m_options, mark);
    if (x >= left && x < left + w && y >= top && y < top + h) return item;
  }
  return -1;
}

// Gives the centre of an arrow or mark. False comes back for a disabled slider, an item without a
// mark or a missing picture, and x and y are then unchanged.
bool CMainMenuScene::OptionGlideTarget(std::int32_t item, int* x, int* y) {
  if (item == kOptionVolumeDown || item == kOptionVolumeUp) {
    if (!m_slider.IsBarEnabled()) return false;
    m_slider.ArrowCentre(item - kOptionVolumeDown, x, y);
    return true;
  }
  const int mark = MarkOfOption(item);
  if (mark < 1 || mark > kOptionMarks) return false;
  int w = 0, h = 0;
  if (!PictureSize(m_options, mark, &w, &h)) return false;
  *x = EntryX(m_options, mark) + w / 2;
  *y = EntryY(m_options, mark) + h / 2;
  return true;
}

void CMainMenuScene::HoverOption() {
  int x = 0, y = 0;
  if (!HoverPointerPosition(&x, &y)) return;
  const std::int32_t item = OptionAt(x, y);
  if (item != m_item) m_drawCounter = 0;
  m_item = item;
}

// As in StepKeys, the keys move the pointer, and HoverOption takes the item from it.
void CMainMenuScene::StepOptionKeys() {
  const bool back = KeyPressed(kActionUp) || KeyPressed(kActionLeft);
  const bool forward = KeyPressed(kActionDown) || KeyPressed(kActionRight);
  if (!back && !forward) return;
  std::int32_t item = m_item;
  if (item < 0) {
    // With no option selected, going back enters at the last option and going forward at the
    // first.
    item = back ? kOptionStrictLimits : kOptionVolumeDown;
  } else {
    const std::int32_t step = back ? -1 : 1;
    item = std::clamp<std::int32_t>(item + step, kOptionVolumeDown, kOptionStrictLimits);
    // An option that cannot be chosen is stepped over in the same direction. It lies between
    // others, so the extra step stays within the range.
    if (item == kOptionFullModeOn && !HasEarlierEditionCard()) item += step;
  }
  int x = 0, y = 0;
  if (g_CursorLayer != nullptr && OptionGlideTarget(item, &x, &y)) g_CursorLayer->GlideIfKeyInput(x, y);
}

void CMainMenuScene::DrawOptionPart(CImage* target, int part, int alpha) {
  CImage* picture = TablePicture(m_options, part);
  if (picture == nullptr || alpha <= 0) return;
  target->Draw(picture, EntryX(m_options, part), EntryY(m_options, part), std::min(alpha, kFullAlpha));
}

void CMainMenuScene::DrawOptions(CImage* target, std::int32_t item, int alpha) {
  DrawOptionPart(target, kOptionPanel, alpha);
  // During a fade just the panel is drawn; the marks appear when it is fully there.
  if (alpha < kFullAlpha) return;
  // The current settings.
  switch (g_DisplayDepth) {
    case 0:
      DrawOptionPart(target, kOptionMarkWindow, kFullAlpha);
      break;
    default:
      DrawOptionPart(target, kOptionMarkFull, kFullAlpha);
      // Any depth other than 0, 24 and 32 is shown as 16.
      DrawOptionPart(target, g_DisplayDepth == 32 ? kOptionMark32 : g_DisplayDepth == 24 ? kOptionMark24 : kOptionMark16,
                     kFullAlpha);
      break;
  }
  DrawOptionPart(target, g_SaveBlock.full_mode() != 0 ? kOptionMarkFullModeOn : kOptionMarkFullModeOff, kFullAlpha);
  if (g_SaveBlock.strict_limits() != 0) DrawOptionPart(target, kOptionMarkStrict, kFullAlpha);
  // The option under the pointer, half lit.
  if (item >= kOptionWindow && item <= kOptionStrictLimits) DrawOptionPart(target, MarkOfOption(item), kOptionHalfLit);
}

// Changes take effect in g_SaveBlock and on the display at once; LeaveOptions is what writes them
// to the file.
void CMainMenuScene::ActOnOption() {
  switch (m_item) {
    case kOptionVolumeDown:
    case kOptionVolumeUp:
      m_slider.SetScrollPos(m_slider.GetScrollPos() + (m_item == kOptionVolumeUp ? 1 : -1));
      break;
    case kOptionWindow:
    case kOptionFull16:
    case kOptionFull16b:
    case kOptionFull24:
    case kOptionFull32: {
      // Indexed by the distance from kOptionWindow, so the five display options must be
      // consecutive and in this order. Both 16-bit items ask for the same depth.
      constexpr std::array<int, 5> kDepths = {0, 16, 16, 24, 32};
      const int depth = kDepths[static_cast<std::size_t>(m_item - kOptionWindow)];
      CGameServices* game = GameOf(*this);
      if (game == nullptr) break;
      game->SetDisplayMode(depth);
      // The desktop kept the window (no window manager makes it full
      // screen): the mark stays on Window, and the player is told why.
      if (depth != 0 && g_DisplayDepth == 0) {
        const char* words = card_get_dlg_text(kTextFullScreenRefused);
        m_popup = std::make_unique<CWarningPopup>(g_Mouse, words != nullptr ? words : "", kPopupCentreX, kPopupCentreY);
      }
      break;
    }
    case kOptionFullModeOn:
    case kOptionFullModeOff:
      g_SaveBlock.full_mode() = m_item == kOptionFullModeOn ? 1 : 0;
      break;
    case kOptionStrictLimits:
      g_SaveBlock.strict_limits() = g_SaveBlock.strict_limits() != 0 ? 0 : 1;
      break;
    default:
      break;
  }
}

// Leaving the options: the settings are saved (the system file reloaded
// first, so that what another copy of the game saved meanwhile is kept),
// sound at volume 0 is closed, and a deck the new limits made unplayable
// is sent to deck construction.
void CMainMenuScene::LeaveOptions(CImage* target) {
  // The settings are copied out first, because the reload replaces the block they live in. Level 5
  // is stored as 80 and read back as 80 / 16 = 5.
  const std::uint16_t volume = static_cast<std::uint16_t>(m_slider.GetScrollPos() * kVolumePerLevel);
  // A negative depth is stored as 0, the number of the window.
  const std::uint16_t depth = static_cast<std::uint16_t>(std::max(g_DisplayDepth, 0));
  const std::uint8_t fullMode = g_SaveBlock.full_mode();
  const std::uint8_t strict = g_SaveBlock.strict_limits();
  ReloadModifySave([&](SaveBlock& block) {
    block.set_sound_volume(volume);
    block.set_colour_depth(depth);
    block.full_mode() = fullMode;
    block.strict_limits() = strict;
  });
  if (volume == 0) CloseSound();
  m_leavingOptions = false;
  // A result other than 0 leads to deck construction, which is told to come back to the main menu.
  if (GameOf(*this) != nullptr && GameOf(*this)->LoadOwnDeckChecked() != 0) {
    g_DeckEditReturnScene = SCENE_MAIN_MENU;
    LeaveTo(target, kEffectDeckEdit, SCENE_DECK_EDIT);
    return;
  }
  ChangeState(kStateFadeOptions, kStateMenu1);
}

void CMainMenuScene::RunOptions(CImage* target) {
  // True in the first frame after ChangeState. The block is read again there and the slider set to
  // the volume just read.
  if (m_timer == kTimerStep) {
    ReloadSystemFile();
    m_slider.SetScrollPos(g_SaveBlock.sound_volume() / kVolumePerLevel);
  }
  // A warning of the options stands over them until it is closed.
  if (m_popup != nullptr) {
    // The options are drawn without a pointed item and take no input while the warning is open, so
    // the key that closes it cannot also change a setting.
    DrawBackground(target, kFullAlpha);
    DrawOptions(target, -1, kFullAlpha);
    m_slider.Draw(target);
    RunPopup(target);
    if (!PopupHasClosed(*m_popup)) return;
    m_popup.reset();
    m_item = -1;
    return;
  }
  // The level is compared over the whole frame, which catches a change by the scroll bar as well
  // as one by ActOnOption.
  const std::int32_t before = m_slider.GetScrollPos();
  m_slider.UpdateScrollBar();
  HoverOption();
  StepOptionKeys();
  DrawBackground(target, kFullAlpha);
  DrawOptions(target, m_item, kFullAlpha);
  m_slider.Draw(target);
  if (Cancelled()) {
    PlaySound(kCancelSound);
    // Leaving is put off to the end of the frame, so that a volume changed in this same frame is
    // applied first.
    m_leavingOptions = true;
  } else if (m_item >= 0 && Decided()) {
    PlaySound(kDecideSound);
    ActOnOption();
  }
  const std::int32_t level = m_slider.GetScrollPos();
  if (level != before) {
    if (g_SaveBlock.sound_volume() == 0) {
      // Sound was off: it opens now, with the menu's music.
      g_SaveBlock.set_sound_volume(1);
      if (!g_NoSound && !IsSoundOpen()) OpenVoiceSound();
      SetSoundVolume(0);
      PlaySound(kMenuMusic);
    }
    SetSoundVolume(level);
  }
  // LeaveOptions changes the state or the scene, so nothing of the options may follow it in this
  // frame.
  if (m_leavingOptions) LeaveOptions(target);
}

// A duel against the CPU (mode 0 single, 1 match): the opponent's portrait
// first, then rock-paper-scissors; an own deck that breaks the rules is sent
// to deck construction.
void CMainMenuScene::StartCpuDuel(CImage* target, int mode) {
  CGameServices* game = GameOf(*this);
  // Without the game services the result is 1 and is handled like a deck that was refused.
  const int result = game != nullptr ? game->SetupDuel(mode, game->CpuDeckPath()) : 1;
  if (result != 0) {
    g_DeckEditReturnScene = SCENE_MAIN_MENU;
    LeaveTo(target, kEffectScreen, SCENE_DECK_EDIT);
    return;
  }
  g_PortraitMode = kPortraitBeforeDuel;
  g_PortraitNextScene = SCENE_JANKEN;
  LeaveTo(target, kEffectScreen, SCENE_BUSTUP);
}

// Nobody touched mouse, keys or pads for 15 s: two CPU decks duel.
bool CMainMenuScene::TryDemoDuel(CImage* target) {
  if (g_Input == nullptr || g_Mouse == nullptr) return false;
  // Both counters must be past the limit, so use of either keeps the demo away.
  if (g_Input->GetIdleCounter() <= kDemoIdleFrames || g_Mouse->GetIdleCounter() <= kDemoIdleFrames) return false;
  if (m_timer < kDemoTimer) return false;
  // Taken off before the attempt, so that a failed setup is tried again after kDemoRetry more
  // timer units and not on the next frame.
  m_timer -= kDemoRetry;
  CGameServices* game = GameOf(*this);
  if (game == nullptr || game->SetupDuel(engine::SETUP_TWO_CPU, game->CpuDeckPath()) != 0) return false;
  LeaveTo(target, kEffectScreen, SCENE_DUEL);
  return true;
}

// Uses a transition when there is a stage and otherwise replaces the scene directly; with neither,
// nothing happens.
void CMainMenuScene::LeaveTo(CImage* target, std::int32_t effectId, int sceneId) {
  CStage* stage = GameOf(*this) != nullptr ? GameOf(*this)->GetStage() : nullptr;
  if (stage != nullptr) {
    ReplaceWithTransition(*this, *stage, target, effectId, sceneId);
  } else if (CSceneManager* manager = GetManager()) {
    manager->Replace(sceneId);
  }
}

// An item confirmed in a menu blinks, then acts; anything else answers with
// the cancel sound.
void CMainMenuScene::Confirm() {
  switch (m_item) {
    case kItemDuelMenu:
    case kItemDeckEdit:
    case kItemCardList:
    case kItemOptions:
    case kItemQuit:
    case kItemSingleDuel:
    case kItemMatch:
    case kItemTutorial:
    case kItemReplay:
    case kItemLanMenu:
    case kItemLanOwn:
    case kItemLanImported:
      PlaySound(kDecideSound);
      // m_item stays as it is through the blink, since Dispatch reads it when the time is up.
      ChangeState(kStateConfirm);
      break;
    default:
      PlaySound(kCancelSound);
      break;
  }
}

// Called on each frame from kConfirmEnd on for as long as the state is kStateConfirm. A case must
// therefore leave that state, leave the scene or change m_item, or it would run again on the next
// frame.
void CMainMenuScene::Dispatch(CImage* target) {
  switch (m_item) {
    case kItemDuelMenu:
      ChangeState(kStateFade12, kStateMenu2);
      break;
    case kItemDeckEdit:
      g_DeckEditReturnScene = SCENE_MAIN_MENU;
      LeaveTo(target, kEffectDeckEdit, SCENE_DECK_EDIT);
      break;
    case kItemCardList:
      LeaveTo(target, kEffectScreen, SCENE_CARD_LIST);
      break;
    case kItemOptions:
      ChangeState(kStateFadeOptions, kStateOptions);
      break;
    case kItemSingleDuel:
    case kItemMatch:
      StartCpuDuel(target, m_item == kItemSingleDuel ? engine::SETUP_SINGLE : engine::SETUP_MATCH);
      break;
    case kItemTutorial:
      LeaveTo(target, kEffectScreen, SCENE_TUTORIAL);
      break;
    case kItemQuit:
      if (CGameServices* game = GameOf(*this); game != nullptr && game->GetApplication() != nullptr) {
        game->GetApplication()->RequestStop();
      }
      // Clears the item so that the stop is requested once; the following frames reach the default
      // case.
      m_item = -1;
      break;
    case kItemLanMenu:
      ChangeState(kStateFade23, kStateMenu3);
      break;
    case kItemLanOwn:
      if (GameOf(*this) != nullptr && GameOf(*this)->LoadOwnDeckChecked() != 0) {
        // A refused deck goes through deck construction first, with the LAN scene as the place to
        // go on to.
        g_DeckEditReturnScene = SCENE_LAN_CONNECT;
        LeaveTo(target, kEffectScreen, SCENE_DECK_EDIT);
      } else {
        LeaveTo(target, kEffectScreen, SCENE_LAN_CONNECT);
      }
      break;
    case kItemReplay:
      OpenSelector(FILE_MODE_REPLAY_LOAD, kReplayFilePattern, kWaitReplaySelector);
      break;
    case kItemLanImported:
      OpenSelector(FILE_MODE_FOLDER, "*", kWaitFolderSelector);
      break;
    case kWaitReplaySelector:
      RunReplaySelector(target);
      break;
    case kWaitFolderSelector:
      RunFolderSelector(target);
      break;
    case kWaitReplayWarning:
    case kWaitFolderWarning:
      RunWarning(target);
      break;
    default:
      break;
  }
}

void CMainMenuScene::OpenSelector(int mode, std::string_view pattern, std::int32_t waitCode) {
  auto selector = std::make_unique<CFileSelector>(g_Mouse, kSelectorSortKey);
  selector->Open(mode, kPopupCentreX, kPopupCentreY, kCommonFolderName, pattern);
  selector->Open();
  m_popup = std::move(selector);
  // The wait code takes the place of the chosen item, so Dispatch runs the popup from the next
  // frame on without a change of state.
  m_item = waitCode;
}

void CMainMenuScene::OpenWarning(unsigned text, std::string_view file, std::int32_t waitCode) {
  OpenWarningText(NoticeText(text, {ShownPath(file)}), waitCode);
}

void CMainMenuScene::OpenWarningText(const std::string& utf8, std::int32_t waitCode) {
  m_popup = std::make_unique<CWarningPopup>(g_Mouse, OnScreenText(utf8), kPopupCentreX, kPopupCentreY);
  m_item = waitCode;
}

// Steps and draws the whole task group of the screen; callers look at the state of m_popup
// afterwards.
void CMainMenuScene::RunPopup(CImage* target) {
  UpdateTasks(TASK_GROUP_SCREEN);
  DrawTasks(target, TASK_GROUP_SCREEN);
}

void CMainMenuScene::RunReplaySelector(CImage* target) {
  RunPopup(target);
  auto* selector = dynamic_cast<CFileSelector*>(m_popup.get());
  // A missing popup, or one that is no file selector, passes this test and then counts as
  // cancelled, which leads back to the menu.
  if (selector != nullptr && !PopupHasClosed(*selector)) return;
  const bool chosen = selector != nullptr && !selector->IsCancelled();
  // Copied before the reset below destroys the selector that holds it.
  const std::string path = chosen ? selector->GetFullPath() + ".vdr" : std::string();
  m_popup.reset();
  if (!chosen) {
    ChangeState(kStateMenu2);
    m_item = -1;
    return;
  }
  CGameServices* game = GameOf(*this);
  const int result = game != nullptr ? game->SetupDuel(engine::SETUP_REPLAY_FILE, path) : 1;
  if (result == 0) {
    LeaveTo(target, kEffectReplay, SCENE_DUEL);
    return;
  }
  // Still in kStateConfirm, with a new wait code: Dispatch goes on with RunWarning in the next
  // frame.
  OpenWarningText(ReplayNotPlayedNotice(path, result), kWaitReplayWarning);
}

void CMainMenuScene::RunFolderSelector(CImage* target) {
  RunPopup(target);
  auto* selector = dynamic_cast<CFileSelector*>(m_popup.get());
  if (selector != nullptr && !PopupHasClosed(*selector)) return;
  const bool chosen = selector != nullptr && !selector->IsCancelled();
  const std::string folder = chosen ? selector->GetFullPath() : std::string();
  m_popup.reset();
  if (!chosen) {
    ChangeState(kStateMenu3);
    m_item = -1;
    return;
  }
  if (LoadTrunkFromFolder(folder) != 0) {
    // The folder's collection file: not there, not readable, or refused.
    const std::string trunk = folder + std::string(kTrunkFileName);
    const std::string access = FileAccessNotice(trunk);
    // A notice about access to the file is preferred; the general text is used when there is none.
    OpenWarningText(access.empty() ? NoticeText(kTextTrunkNotLoaded, {ShownPath(trunk)}) : access, kWaitFolderWarning);
    return;
  }
  // The imported collection is played as it is.
  g_SaveBlock.strict_limits() = 0;
  g_DeckEditReturnScene = SCENE_LAN_CONNECT;
  LeaveTo(target, kEffectScreen, SCENE_DECK_EDIT);
}

// Serves both warnings. The wait code in m_item tells them apart, so it is cleared last: after a
// replay warning menu 2 is there at once, after a folder warning it is faded to from menu 3.
void CMainMenuScene::RunWarning(CImage* target) {
  RunPopup(target);
  if (m_popup != nullptr && !PopupHasClosed(*m_popup)) return;
  m_popup.reset();
  if (m_item == kWaitReplayWarning) {
    ChangeState(kStateMenu2);
  } else {
    ChangeState(kStateFade23, kStateMenu2);
  }
  m_item = -1;
}

int CMainMenuScene::Frame(CImage* target) {
  if (target == nullptr) return 1;
  // Time moves on before the state is handled, so t is the time of the frame being drawn. Code
  // that calls ChangeState sets m_timer back but not t.
  const std::int32_t t = m_timer += kTimerStep;
  switch (m_state) {
    case kStateIntro:
      // Needs the timer to hit 8 exactly. It starts at 0 and grows by kTimerStep, which must
      // therefore divide 8.
      if (t == 8) PlaySound(kMenuMusic);
      if (t < kIntroMenuStart) {
        DrawBackground(target, t);
        // The overlay is full at level 192; the menu follows at once.
        if (t >= 192) m_timer = kIntroMenuStart;
        return 0;
      }
      DrawBackground(target, kFullAlpha);
      // The menu fades in over 64 timer units: alpha is 0 at 256 and full at 320.
      DrawPartAtEntry(target, kPartMenu1, 4 * t - 1024);
      if (t >= kIntroEnd) {
        m_title.Unload(kPartBackground);
        ChangeState(kStateMenu1);
        GlideToFirstItem(kStateMenu1);
        // A replay that stopped before its duel's end: the replays' menu,
        // with the warning a replay that cannot be played gets.
        if (const std::optional<std::string> replay =
                GameOf(*this) != nullptr ? GameOf(*this)->TakeReplayCutShort() : std::nullopt) {
          // Warnings are run by Dispatch, which is called in this state alone. The wait code set
          // below makes menu 2 show behind the warning, and RunWarning goes there when it closes.
          ChangeState(kStateConfirm);
          OpenWarning(kTextReplayNotPlayed, *replay, kWaitReplayWarning);
        }
      }
      return 0;
    case kStateMenu1:
    case kStateMenu2:
    case kStateMenu3: {
      HoverItem();
      StepKeys();
      // With no item the state gives -1, -2 or -3, the menu's number for MenuOf. This needs the
      // three menu states to be consecutive.
      const std::int32_t shown = m_item >= 0 ? m_item : -(m_state - kStateMenu1 + 1);
      // Counted whether drawn or kept: the highlight pulses with the draws.
      ++m_drawCounter;
      const StillKey key = StillMenuKey(shown);
      // The first function paints everything; the second repaints just the highlight and answers
      // false when that is not enough.
      m_still.DrawChanges(
          target, key,
          [&] {
            DrawBackground(target, kFullAlpha);
            DrawMenuPicture(target, shown, kFullAlpha);
          },
          [&](const StillKey& held) { return DrawPulseStep(target, shown, key, held); });
      if (m_state == kStateMenu1 && TryDemoDuel(target)) return 0;
      if (m_state == kStateMenu1 && KeyPressed(kActionEscape)) {
        // Escape acts as if the quit item had been picked, blink included.
        m_item = kItemQuit;
        Confirm();
        return 0;
      }
      if (m_state != kStateMenu1 && Cancelled()) {
        PlaySound(kCancelSound);
        // Cancel goes back one menu: from 2 to 1 and from 3 to 2.
        if (m_state == kStateMenu2) ChangeState(kStateFade12, kStateMenu1);
        else ChangeState(kStateFade23, kStateMenu2);
        return 0;
      }
      if (m_item < 0 || !Decided()) return 0;
      // Noted beforehand because Confirm changes m_state.
      const bool wasMenu2 = m_state == kStateMenu2;
      Confirm();
      // A choice in menu 2 means that the new level has been seen, so the copy is brought up to
      // date and the mark does not move again next time. Equal levels cause no write.
      if (wasMenu2 && m_state == kStateConfirm && g_SaveBlock.cpu_level() != g_SaveBlock.cpu_level_copy()) {
        ReloadModifySave([](SaveBlock& block) { block.cpu_level_copy() = block.cpu_level(); });
      }
      return 0;
    }
    case kStateFade12:
    case kStateFade23: {
      // e is the alpha of menu 2, and the other menu gets the rest of 256. On the way to menu 2, t
      // = 8 gives 64 for menu 2 and 192 for the menu being left.
      const std::int32_t e = m_targetState == kStateMenu2 ? 8 * t : 8 * (kFadeEnd - t);
      DrawBackground(target, kFullAlpha);
      DrawMenu(target, m_state == kStateFade12 ? -1 : -3, kFullAlpha - e);
      DrawMenu(target, -2, e);
      if (t >= kFadeEnd) {
        // Kept because ChangeState overwrites m_targetState, while the glide still needs to know
        // the menu.
        const std::int32_t next = m_targetState;
        ChangeState(next);
        m_item = -1;
        GlideToFirstItem(next);
      }
      return 0;
    }
    case kStateFadeOptions: {
      // Here e belongs to the options: it rises when they are being opened and falls when they are
      // left for menu 1.
      const std::int32_t e = m_targetState == kStateOptions ? 8 * t : 8 * (kFadeEnd - t);
      DrawBackground(target, kFullAlpha);
      DrawMenu(target, -1, kFullAlpha - e);
      DrawOptions(target, -1, e);
      if (t >= kFadeEnd) {
        const std::int32_t next = m_targetState;
        ChangeState(next);
        m_item = -1;
        int x = 0, y = 0;
        // Opening puts the pointer on the last option, closing puts it back on the options row.
        // Items of menu 1 count from 0, so the item number serves as the row.
        const bool found = next == kStateOptions ? OptionGlideTarget(kOptionStrictLimits, &x, &y)
                                                 : RowGlideTarget(false, kItemOptions, &x, &y);
        if (found && g_CursorLayer != nullptr) g_CursorLayer->GlideTo(x, y);
      }
      return 0;
    }
    case kStateOptions:
      RunOptions(target);
      return 0;
    case kStateConfirm:
      DrawBackground(target, kFullAlpha);
      DrawMenu(target, ItemShownBehind(m_item), kFullAlpha);
      if (t >= kConfirmEnd) Dispatch(target);
      return 0;
    default:
      DrawBackground(target, kFullAlpha);
      return 0;
  }
}

// Draws menu 1 or 2 without a running scene, by way of a temporary one that loads just the title
// table. The number is passed on negated, so no row is highlighted.
int CMainMenuScene::DrawStillMenu(CImage* target, int menu) {
  if (target == nullptr || (menu != 1 && menu != 2)) return 1;
  CMainMenuScene scene;
  if (scene.m_title.LoadFromDataFolder(kTitleLayout) != 0) return 1;
  scene.m_state = menu == 1 ? kStateMenu1 : kStateConfirm;  // menu 2's marks settled
  // At 256 a new mark has its plain picture and no longer blinks.
  scene.m_timer = 256;
  scene.DrawBackground(target, kFullAlpha);
  scene.DrawMenu(target, -menu, kFullAlpha);
  return 0;
}

// Gives the rectangle of the menu's own picture, with right and bottom just outside it. Any number
// but 2 means menu 1, and on false the four results are not written.
bool CMainMenuScene::StillMenuChangingArea(int menu, int* left, int* top, int* right, int* bottom) {
  CMainMenuScene scene;
  if (scene.m_title.LoadFromDataFolder(kTitleLayout) != 0) return false;
  const int part = menu == 2 ? kPartMenu2 : kPartMenu1;
  int w = 0, h = 0;
  if (!PictureSize(scene.m_title, part, &w, &h)) return false;
  *left = EntryX(scene.m_title, part);
  *top = EntryY(scene.m_title, part);
  *right = *left + w;
  *bottom = *top + h;
  return true;
}

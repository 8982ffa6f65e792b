// The main menu: the hub every screen returns to. A short intro (the
// background with two panels sliding in, then the first menu fading in),
// then three menus: menu 1 (duel, deck construction, card list, options,
// quit), menu 2 (the duels against the CPU, the tutorial, replays, LAN) with the CPU
// level's marks, and menu 3 (the two ways into a LAN duel). Menus cross-fade
// into each other; a confirmed item blinks for 16 frames before it acts.
//
// The pictures and their positions come from "title/title.txt" (entries 5
// to 36) and "title/option.txt"; an entry's number is a position
// x * 1000 + y (a few numbers are sizes or spacings, named below).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "display/still_picture.h"
#include "platform/files/image_table.h"
#include "shell/core/scene.h"
#include "shell/core/scene_ids.h"
#include "shell/widgets/list_widget.h"
#include "shell/widgets/popup.h"

class CImage;

inline constexpr const char* kOptionLayout = "title/option.txt";

// The options screen's volume slider: a horizontal scroll bar whose position
// is the volume level 0-15. Its geometry comes from entries 10-12 of the
// option table: 10 the left arrow's place, 11 the right arrow's place, 12 the
// size (thickness and arrow length * 1000 + thumb length); part 10 holds the
// lit left arrow, the lit right arrow and the thumb side by side.
class CVolumeSlider : public CListWidget {
 public:
  static constexpr std::int32_t kLevels = 16;

  // Placed and enabled from the table; a layout whose track is not longer
  // than the thumb leaves the slider disabled.
  void Setup(CLocalizedImageTable& options);
  // The same from the three numbers: the left and right arrows' places
  // (x * 1000 + y) and the size (thickness and arrow * 1000 + thumb).
  void SetupFromNumbers(int leftPlace, int rightPlace, int size);
  // The lit arrow under the pointer or held, and the thumb.
  int Draw(CImage* target) override;

  std::int32_t GetTrackLength() const { return m_trackLength; }
  // The centre of the left (0) or right (1) arrow, for the pointer's glide.
  void ArrowCentre(int arrow, int* x, int* y) const;
  // The arrow (0 left, 1 right) at a screen point, or -1.
  int ArrowAt(int x, int y) const;

 private:
  CLocalizedImageTable* m_table = nullptr;
  int m_rightX = 0;
  int m_rightY = 0;
};

class CMainMenuScene : public CScene {
 public:
  // States of the scene.
  enum : std::int32_t {
    kStateIntro = 1,
    kStateMenu1 = 2,
    kStateMenu2 = 3,
    kStateMenu3 = 4,
    kStateFade12 = 5,  // menu 1 <-> menu 2
    kStateFade23 = 6,  // menu 2 <-> menu 3
    kStateFadeOptions = 7,
    kStateOptions = 8,
    kStateConfirm = 9,  // the chosen item blinks, then acts
  };
  // Items of the three menus (menu 1: 0-4, menu 2: 5-9, menu 3: 10-11).
  enum : std::int32_t {
    kItemDuelMenu = 0,
    kItemDeckEdit = 1,
    kItemCardList = 2,
    kItemOptions = 3,
    kItemQuit = 4,
    kItemSingleDuel = 5,
    kItemMatch = 6,
    kItemTutorial = 7,
    kItemReplay = 8,
    kItemLanMenu = 9,
    kItemLanOwn = 10,
    kItemLanImported = 11,
  };
  // Items of the options screen.
  enum : std::int32_t {
    kOptionVolumeDown = 0,
    kOptionVolumeUp = 1,
    kOptionWindow = 2,
    kOptionFull16 = 3,
    kOptionFull16b = 4,
    kOptionFull24 = 5,
    kOptionFull32 = 6,
    kOptionFullModeOn = 7,  // only with a card of an earlier edition
    kOptionFullModeOff = 8,
    kOptionStrictLimits = 9,
  };
  // The item while a popup of the menu is open: the replay's file selector,
  // the folder selector of the LAN duel with an imported collection, and
  // the warnings that follow them.
  enum : std::int32_t {
    kWaitReplaySelector = 108,
    kWaitFolderSelector = 111,
    kWaitReplayWarning = 208,
    kWaitFolderWarning = 211,
  };
  // Game texts of the warnings.
  static constexpr unsigned kTextTrunkNotLoaded = 4137;
  static constexpr unsigned kTextReplayNotPlayed = 4141;
  // Full Screen was chosen in the options and the desktop kept the window.
  static constexpr unsigned kTextFullScreenRefused = 4189;
  static constexpr std::int32_t kSelectorSortKey = 3002;
  static constexpr std::int32_t kTimerStep = 4;
  static constexpr std::int32_t kIntroMenuStart = 256;
  static constexpr std::int32_t kIntroEnd = 316;
  static constexpr std::int32_t kFadeEnd = 32;     // 8 frames
  static constexpr std::int32_t kConfirmEnd = 64;  // 16 frames
  static constexpr int kMaxCpuMarks = 9;
  // The demonstration duel starts after this many frames without input (15 s)
  // once the timer has reached kDemoTimer; a failed set-up tries again
  // kDemoRetry / 4 frames later.
  static constexpr std::uint32_t kDemoIdleFrames = 450;
  static constexpr std::int32_t kDemoTimer = 1800;
  static constexpr std::int32_t kDemoRetry = 1200;

  void Enter() override;
  int Frame(CImage* target) override;

  std::int32_t GetState() const { return m_state; }
  std::int32_t GetTimer() const { return m_timer; }
  std::int32_t GetItem() const { return m_item; }
  // The open file selector or warning (null when none).
  CPopup* GetPopup() const { return m_popup.get(); }

  // How far the CPU level's newest mark is lifted, and the lost mark
  // dropped, at level v (0-256) of their animation.
  static int NewMarkLift(int v);
  static int LostMarkDrop(int v);
  // The step of the highlight's pulse (0-3) after `draws` menu draws.
  static int PulseStep(std::int32_t draws);
  // Where the pointer glides for row `row` (0-4) of menu 1 or 2 (menu 2:
  // `secondMenu`), and for button 0 or 1 of menu 3.
  bool RowGlideTarget(bool secondMenu, int row, int* x, int* y);
  bool ButtonGlideTarget(int button, int* x, int* y);

  // The item (-1 none) of a point; exposed for tests.
  std::int32_t ItemAt(int x, int y);
  // The options screen's item (-1 none) at a point: the slider's arrows give
  // 0 and 1, the option marks 2-9 (7 only with an earlier edition's card).
  std::int32_t OptionAt(int x, int y);
  // Where the pointer glides for an options item.
  bool OptionGlideTarget(std::int32_t item, int* x, int* y);

  // Draws what menu 1 or 2 shows with nothing picked: the background in
  // full and the menu (menu 2 with the CPU level of the save data). For the
  // screenshot checker.
  static int DrawStillMenu(CImage* target, int menu);
  // The rectangle of that menu's picture, where the highlight and the
  // pointer come and go.
  static bool StillMenuChangingArea(int menu, int* left, int* top, int* right, int* bottom);

 private:
  void DrawBackground(CImage* target, std::int32_t level);
  // One more draw of the menu (the highlight pulses with them), drawn.
  void DrawMenu(CImage* target, std::int32_t item, int alpha);
  // What a menu shows with the item (or -1, -2, -3), without counting a draw.
  void DrawMenuPicture(CImage* target, std::int32_t item, int alpha);
  // Everything a resting menu's picture changes with: the state, the item
  // shown, the highlight's pulse, and the CPU level's marks of menu 2.
  using StillKey = std::array<int, 8>;
  StillKey StillMenuKey(std::int32_t item) const;
  // Where row `row` of the highlight picture `part` lies on the screen.
  Rect HighlightArea(int part, int row);
  // When only the highlighted row's pulse changed between the picture the
  // back buffer holds (`held`) and the one to show (`now`), draws that row
  // alone again and answers true.
  bool DrawPulseStep(CImage* target, std::int32_t item, const StillKey& now, const StillKey& held);
  void DrawRowMenu(CImage* target, int base, std::int32_t item, std::int32_t firstItem, int alpha);
  void DrawCpuMarks(CImage* target);
  void DrawLanMenu(CImage* target, std::int32_t item, int alpha);
  void DrawOptions(CImage* target, std::int32_t item, int alpha);
  void DrawOptionPart(CImage* target, int part, int alpha);
  void HoverOption();
  void StepOptionKeys();
  void RunOptions(CImage* target);
  void ActOnOption();
  void LeaveOptions(CImage* target);
  void StartCpuDuel(CImage* target, int mode);
  // True when the demonstration duel starts.
  bool TryDemoDuel(CImage* target);
  void DrawPart(CImage* target, int part, int x, int y, int alpha);
  void DrawPartAtEntry(CImage* target, int part, int alpha);
  void HoverItem();
  void StepKeys();
  void GlideToFirstItem(std::int32_t state);
  void ChangeState(std::int32_t state, std::int32_t target = 0);
  void Confirm();
  void Dispatch(CImage* target);
  void OpenSelector(int mode, std::string_view pattern, std::int32_t waitCode);
  // A warning naming the file it is about (program path).
  void OpenWarning(unsigned text, std::string_view file, std::int32_t waitCode);
  // A warning of its own words (UTF-8).
  void OpenWarningText(const std::string& utf8, std::int32_t waitCode);
  // The waiting codes' frames: the popup runs as a task of group 1.
  void RunReplaySelector(CImage* target);
  void RunFolderSelector(CImage* target);
  void RunWarning(CImage* target);
  void RunPopup(CImage* target);
  void LeaveTo(CImage* target, std::int32_t effectId, int sceneId);
  bool RowRegion(bool secondMenu, int* left, int* top, int* width, int* height);

  std::int32_t m_state = kStateIntro;
  std::int32_t m_targetState = 0;
  std::int32_t m_timer = -kTimerStep;
  std::int32_t m_drawCounter = 0;
  std::int32_t m_item = -1;
  CLocalizedImageTable m_title;
  CLocalizedImageTable m_options;
  CVolumeSlider m_slider;
  bool m_leavingOptions = false;
  // The file selector or the warning while one is open.
  std::unique_ptr<CPopup> m_popup;
  // A menu at rest is drawn once.
  CStillPicture<StillKey> m_still;
};

// The game object: owns every long-lived service of the game (display, menu
// commands, mouse, cursor layer, stage, controller, key text entry, settings,
// save data, LAN connection, the engine's duel) as members built in a fixed
// order, publishes each through its global from the end of the constructor
// to the start of the destructor, and runs the start-up and the frame loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <utility>

#include "display/display.h"
#include "display/frame_hook.h"
#include "display/text/text_label.h"
#include "duel_screen/duel_scene.h"
#include "engine/flow/duel_setup.h"
#include "engine/flow/shell_port.h"
#include "engine/state/card_db_lookup.h"
#include "engine/state/duel.h"
#include "lan/connect/lan_connect_scene.h"
#include "lan/lan_engine_port.h"
#include "lan/lan_session.h"
#include "platform/app/application.h"
#include "platform/app/frame_timer.h"
#include "platform/input/key_text_input.h"
#include "platform/os/settings_store.h"
#include "shell/core/stage.h"
#include "shell/cursor/cursor_layer.h"
#include "shell/input/game_input.h"
#include "shell/input/game_mouse.h"
#include "shell/save/data_codec.h"
#include "shell/save/install_identity.h"
#include "shell/save/registry_store.h"
#include "shell/save/save_archive.h"
#include "shell/save/save_archive_shell.h"
#include "shell/save/system_file.h"
#include "game/data_check.h"
#include "game/game_services.h"
#include "game/screens/duel_hooks.h"

class CGame;
class CSceneManager;

// Answers the main window's commands (the host has no menu bar: the keyboard
// shortcuts post them): quit, display modes, the version box and the one
// check-mark option. Never consumes a message.
class CMenuCommandListener : public CWindowListener {
 public:
  explicit CMenuCommandListener(CGame* game) : m_game(game) {}
  std::int32_t OnWindowMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                               std::int64_t lParam) override;

  // The check marks a menu would show: the display-mode command of the
  // current depth, and the option's own mark.
  std::uint32_t GetCheckedModeCommand() const { return m_checkedMode; }
  bool IsOptionChecked() const { return m_optionChecked; }
  void UpdateDisplayMenuChecks(int depth);

 private:
  CGame* m_game;
  std::uint32_t m_checkedMode = 0;
  bool m_optionChecked = false;
};

// Draws the cursor layer over every finished frame.
class CCursorLayerHook : public CAfterPresentHook {
 public:
  explicit CCursorLayerHook(CCursorLayer& layer) : m_layer(layer) {}
  void Draw(CImage* image) override { m_layer.Draw(image); }

 private:
  CCursorLayer& m_layer;
};

// "FPS:measured/target" at the top left of every presented frame while
// g_ShowFps is set; shift toggles it.
class CFpsOverlay : public CDcPresentHook {
 public:
  explicit CFpsOverlay(const FrameTimer* timer);
  void OnDc(CDrawContext* dc) override;
  const CTextLabel& GetLabel() const { return m_label; }

 private:
  CTextLabel m_label;
  const FrameTimer* m_timer;
};

// What the engine asks of the shell, answered by the game: shift, language,
// pointer glide and copy limits; the replay log goes to the save archive.
// The LAN balloons and the opponent's turn-end reaction go to their screens.
class CGameShellPort final : public engine::ShellPort {
 public:
  void append_replay_record(const engine::DuelEvent&) override {}
  std::optional<engine::DuelEvent> replay_record() const override { return std::nullopt; }
  void next_replay_record() override {}
  bool is_replay_at_end() const override { return true; }
  void rewind_replay() override {}
  bool is_shift_held() const override;
  void show_lan_quick_message(int side, std::string_view text) override;
  bool is_lan_balloon_shown(int side) const override;
  int language_index() const override;
  void glide_pointer_if_key_input(int x, int y) override;
  void bust_up_on_turn_cleanup(int player) override;
  int card_copy_limit(engine::u16 card_index) const override;
};

// The deck rules of the game: the card collection of the save block.
class CCollectionDeckRules final : public DeckRules {
 public:
  bool TrimDeckToCollection(DeckRecord& deck) override;
  int GetCardCopyLimit(std::uint16_t cardIndex) const override;
  void SetupStarterDeck(DeckRecord& deck) override;
};

// How a run differs in the tests: the harness keeps the pump from waiting
// while the window is inactive and watches every frame.
struct GameRunOptions {
  bool pauseWhenInactive = true;
  // The check of the installed files that starts once the first picture is
  // shown runs on the game's own thread, not beside it: what it finds is
  // told in the frame it starts (tests).
  bool dataCheckInPlace = false;
  // Called before each frame's pump with the frame's number (0 first); false
  // ends the loop as a closed window would.
  std::function<bool(CGame& game, std::uint32_t frame)> beforeFrame;
  // Called after each presented frame.
  std::function<void(CGame& game, std::uint32_t frame)> afterFrame;
  // The card rules of every duel scene of the run (empty: the CPU player).
  duel_screen::DuelRulesFactory duelRules;
};
void SetGameRunOptions(GameRunOptions options);

class CGame : public CThreadRoot, public CWindowListener, public CGameServices {
 public:
  CGame();
  ~CGame() override;
  CGame(const CGame&) = delete;
  CGame& operator=(const CGame&) = delete;

  // Start-up, then the frame loop until the application stops or a scene
  // exits. 0 after the loop, 1 when a start-up step stopped the program.
  virtual int Run();

  // Deactivating the window mutes the music, activating it restores it.
  std::int32_t OnWindowMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                               std::int64_t lParam) override;

  int SetupDuel(int mode, std::string_view path) override;
  std::string CpuDeckPath() override;
  // What the duel scene borrows from the game for its life.
  duel_screen::DuelSceneParts MakeDuelSceneParts();
  // What the LAN connect scene borrows from the game.
  LanConnectParts MakeLanConnectParts();

  void SetDisplayMode(int depth) override;
  // A window command's screen mode: as SetDisplayMode, and where the
  // desktop keeps the window (no window manager makes it full screen), a
  // box tells the player why, as the Options screen tells it.
  void SetDisplayModeByCommand(int depth);

  void SetApplication(CApplication* app) { m_app = app; }
  CApplication* GetApplication() const override { return m_app; }
  CDisplay& GetDisplay() { return m_display; }
  CStage* GetStage() override { return &m_stage; }
  SaveArchive* GetSaveArchive() override { return &m_saveArchive; }
  int LoadOwnDeckChecked() override;
  int WriteOwnDeck() override;
  std::string OwnDeckPath() const override;
  CMenuCommandListener& GetMenuCommands() { return m_menuCommands; }
  engine::Duel& GetDuel() override { return *m_duel; }
  engine::DuelSetupRecord& GetDuelSetup() override { return m_duelSetup; }
  std::optional<std::string> TakeReplayCutShort() override {
    if (!std::exchange(m_replayCutShort, false)) return std::nullopt;
    return m_replayPath;
  }
  bool IsActive() const { return m_active; }
  const std::string& GetCommonFolder() const override { return m_commonFolder; }
  // During Run: the scene manager, the overlay (null without one).
  CSceneManager* GetSceneManager() const override { return m_sceneManager; }
  CFpsOverlay* GetFpsOverlay() const { return m_fpsOverlay; }

 private:
  // Start-up steps; false stops the program.
  void RemoveInterruptedSettingsWrites();
  void RepairSettings();
  bool LoadIdentity();
  // The common folder from the settings, else derived; true when derived
  // (it is written to the settings once the identity is decided).
  bool FindCommonFolder();
  // The identity a settings reset lost, taken back from the saves it wrote.
  bool RecoverIdentity(int loaded);
  void LoadSaveData();
  // When the loop ends (however the game is quit): one more try to save what
  // the game holds because it could not be saved during the run; what still
  // cannot be is told before the game ends, naming its file.
  void SaveHeldDataAtQuit();
  void NoteSystemFileLoad(const std::string& deckBackup, bool playedBefore);
  // Start-up's notices are gathered and shown in one box once the save data
  // stands; later ones are shown at once.
  void Notify(std::string text);
  void ShowGatheredNotices();
  void NoteSettingsNotWritten();
  bool LoadCursorLayout();
  // Tells the faults of the game's data not told before: each on standard
  // error, then the first named in a box, the others counted. True when one
  // of them stops the game (the box is then a "Fatal Error!").
  bool TellDataFaults(std::vector<DataFault> faults);
  // The check of the installed files beside the running game: started once
  // the first picture is shown (or after a second without one); what it
  // finds is told when it ends. True when that stops the game.
  bool StepDataCheck(bool pictureSeen, std::uint32_t frame);
  // The window cannot show the game's screen: the player is told why.
  void TellScreenNotSetUp();
  void OpenSoundSystem();
  void SetFirstDisplayMode();
  void ShowBox(std::string_view text, std::uint32_t flags);
  // One frame's scene or transition; true when a scene exited.
  bool RunSceneOrTransition(CImage* target);
  // The duel a command-line switch asks for, set up: SCENE_DUEL, or -1 for
  // none (or one that cannot be set up).
  int StartDuelFromSwitch();

  CApplication* m_app = nullptr;
  CDisplay m_display;
  CMenuCommandListener m_menuCommands;
  CGameMouse m_mouse;
  CCursorLayer m_cursorLayer;
  CCursorLayerHook m_cursorHook;
  CStage m_stage;
  CGameInput m_input;
  CKeyTextInput m_keyTextInput;
  os::SettingsStore m_settingsStore;
  RegistryStore m_registry;
  CDataCodec m_codec;
  CInstallIdentity m_identity;
  engine::DatabaseCardLookup m_cards;
  CCollectionDeckRules m_deckRules;
  SaveArchive m_saveArchive;
  SystemFile m_systemFile;
  CLanSession m_lanSession;
  // The engine's peer of a LAN duel.
  SessionLanPort m_lanPort{m_lanSession};
  CGameShellPort m_shellAnswers;
  // The computer's character reacting to the duel, the lesson's guide and
  // the LAN balloons.
  CShellDuelHooks m_duelHooks;
  SaveArchiveShell m_duelShell;
  std::unique_ptr<engine::Duel> m_duel;
  engine::DuelSetupRecord m_duelSetup;
  bool m_replayCutShort = false;
  std::string m_replayPath;  // of the last replay set up from a file
  bool m_active = true;
  std::string m_commonFolder;
  bool m_gatherNotices = false;
  std::vector<std::string> m_notices;
  bool m_settingsNotWrittenNoted = false;
  // The list of the installed files, read at start, until the check takes it.
  std::optional<std::vector<InstalledFile>> m_installedList;
  std::unique_ptr<CDataCheckThread> m_dataCheck;
  bool m_dataCheckTold = false;
  std::vector<std::string> m_toldDataFiles;  // program paths

  CSceneManager* m_sceneManager = nullptr;
  CFpsOverlay* m_fpsOverlay = nullptr;
};

// The game object; null outside its lifetime.
extern CGame* g_Game;

// Where the save data lives when the settings name no folder:
// $XDG_DATA_HOME (or ~/.local/share) + "/zantri-morvane/Zantri! Morvane Common",
// as a program path.
std::string DefaultCommonFolder();

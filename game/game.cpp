#include "game/game.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <utility>

#include "deck/file_selector.h"
#include "display/surface.h"
#include "duel_screen/duel_setup.h"
#include "engine/cards/card_db.h"
#include "engine/state/duel_random.h"
#include "platform/app/random.h"
#include "platform/audio/sound_device.h"
#include "platform/files/file_stream.h"
#include "platform/files/installed_files.h"
#include "platform/files/resource_table.h"
#include "platform/files/paths.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "shell/core/scene_manager.h"
#include "game/command_line.h"
#include "game/display_mode.h"
#include "game/picture_seen.h"
#include "game/scene_factory.h"
#include "shell/language/language.h"
#include "shell/save/collection.h"
#include "shell/save/deck_slots.h"
#include "shell/save/save_block.h"
#include "shell/sound/sound_requests.h"
#include "shell/transitions/transition.h"
#include "shell/save/save_files.h"
#include "shell/save/save_notices.h"
#include "game/screens/main_menu_scene.h"
#include "game/screens/tutorial/lan_balloons.h"

CGame* g_Game = nullptr;

CGameServices* GameServices() { return g_Game; }
CGameServices* GameOf(const CScene& scene) { return scene.GetGame(); }

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr std::uint32_t kFullScreenSettleMs = 400;

// The frame shows the player a picture (picture_seen.h).
bool ShowsAPicture(CSurface& frame) {
  int width = 0, height = 0;
  frame.GetSize(&width, &height);
  return PlayerSeesPicture(width, height, [&](int x, int y) {
    const ColorRef c = frame.GetPixel(x, y);  // 0x00BBGGRR
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
  });
}

// The frames before the check of the installed files starts when no picture
// is seen (a screen that stays black): a second at 30 frames a second.
constexpr std::uint32_t kDataCheckLatestFrame = 30;

// Watches the first frames for the first one whose scene drew a picture a
// player sees (the game's pointer, drawn over every frame, is no picture: the
// scene's frame is looked at before it is presented), until it comes or the
// data check starts without it. For the start-up benchmark
// (bench/game_under_xvfb.sh): with ZANTRI_REPORT_FIRST_PICTURE set, the wall
// time at which it was presented goes to standard error, in milliseconds
// since the epoch, with the processor time the program had used by then (all
// its threads), the frame's number and the files opened for reading so far;
// that frame is then looked for however long it takes.
class FirstPictureWatch {
 public:
  FirstPictureWatch() : report_(std::getenv("ZANTRI_REPORT_FIRST_PICTURE") != nullptr) {}
  void BeforePresent(CSurface& frame, std::uint32_t number) {
    drawn_ = !seen_ && (report_ || number < kDataCheckLatestFrame) && ShowsAPicture(frame);
  }
  void AfterPresent(std::uint32_t number) {
    if (!drawn_) return;
    seen_ = true;
    drawn_ = false;
    if (!report_) return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto used = static_cast<long long>(std::clock()) * 1000 / CLOCKS_PER_SEC;
    std::fprintf(stderr, "first picture at %lld ms, processor %lld ms, frame %u, files opened %llu\n",
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()), used,
                 number, static_cast<unsigned long long>(os::FilesOpenedForReading()));
  }
  bool Seen() const { return seen_; }

 private:
  bool report_;
  bool seen_ = false;
  bool drawn_ = false;
};
constexpr std::string_view kSaveFolderName = "Zantri! Morvane Common";
constexpr std::string_view kOwnDeckName = "\\deck.vdc";

// What the game writes in its save folder: the progress and its previous
// generation, the own deck, and the decks and replays saved there.
bool IsWrittenInSaveFolder(std::string_view name) {
  const std::string_view progress = kSystemFileName.substr(1);
  return name == progress || name == PreviousGenerationOf(progress) || name.ends_with(kDeckFilePattern.substr(1)) ||
         name.ends_with(kReplayFilePattern.substr(1));
}

GameRunOptions& RunOptions() {
  static GameRunOptions options;
  return options;
}

// The window commands of the screen modes and their colour depths (0: the
// window).
struct ModeCommand {
  std::uint32_t command;
  int depth;
};
constexpr ModeCommand kModeCommands[] = {
    {kCmdWindowed, 0}, {kCmdFullScreen16, 16}, {kCmdFullScreen24, 24}, {kCmdFullScreen32, 32}};

std::uint32_t ModeCommandOfDepth(int depth) {
  for (const ModeCommand& mode : kModeCommands) {
    if (mode.depth == depth) return mode.command;
  }
  return 0;
}

// What the player reads when the settings file could not be written: a
// folder standing where the file belongs is named as the cause.
std::string SettingsNotWrittenNotice(const std::string& hostPath) {
  const std::optional<std::string> file = os::ToProgramPath(hostPath);
  return file ? FailedSaveNotice(FailedSave::kSettings, *file)
              : NoticeText(notice_text::kSettingsNotWritten, {hostPath});
}

}  // namespace

void SetGameRunOptions(GameRunOptions options) { RunOptions() = std::move(options); }

std::string DefaultCommonFolder() {
  std::string data;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    data = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    data = std::string(home) + "/.local/share";
  } else {
    data = "/tmp";
  }
  const std::string host = data + "/zantri-morvane/" + std::string(kSaveFolderName);
  return os::ToProgramPath(host).value_or(std::string());
}

// ---- The menu commands ------------------------------------------------------

std::int32_t CMenuCommandListener::OnWindowMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                                                   std::int64_t) {
  if (message != os::kMsgCommand) return 0;
  const std::string caption = m_game->GetApplication() ? m_game->GetApplication()->window().settings().caption : "";
  switch (static_cast<std::uint32_t>(wParam & 0xFFFF)) {
    case kCmdQuit:
      if (os::ShowMessageBox(window, "Quit Zantri!?", "Quit Game",
                             os::kMbYesNo | os::kMbIconQuestion | os::kMbDefaultButton2) == os::kIdYes) {
        if (CApplication* app = m_game->GetApplication()) app->RequestStop();
      }
      break;
    case kCmdWindowed:
    case kCmdFullScreen16:
    case kCmdFullScreen24:
    case kCmdFullScreen32: {
      const auto* mode = std::find_if(std::begin(kModeCommands), std::end(kModeCommands),
                                      [&](const ModeCommand& m) { return m.command == (wParam & 0xFFFF); });
      m_game->SetDisplayModeByCommand(mode->depth);
      break;
    }
    case kCmdVersion: {
      const std::uint32_t version = GetEditionVersion();
      const std::string text =
          caption + "\nVersion " + std::to_string(version / 1000) + "." + std::to_string(version / 100 % 10) + "." +
          std::to_string(version % 100 / 10) + std::to_string(version % 10);
      os::ShowMessageBox(window, text, caption, os::kMbOk | os::kMbIconInformation);
      break;
    }
    case kCmdOption: m_optionChecked = !m_optionChecked; break;
    default: break;
  }
  return 0;
}

void CMenuCommandListener::UpdateDisplayMenuChecks(int depth) { m_checkedMode = ModeCommandOfDepth(depth); }

// ---- The frame-rate overlay ---------------------------------------------------

CFpsOverlay::CFpsOverlay(const FrameTimer* timer) : m_timer(timer) {
  m_label.SetShadowColor(0x101010);
  m_label.SetShadowOffset(1, 1);
}

void CFpsOverlay::OnDc(CDrawContext* dc) {
  if (g_Input != nullptr && g_Input->IsPressed(kActionShift)) g_ShowFps = !g_ShowFps;
  if (!g_ShowFps || m_timer == nullptr) return;
  const std::uint32_t target = m_timer->GetFps();
  m_label.SetTextF("FPS:%u/%u", std::min(m_timer->MeasuredFps(), target), target);
  m_label.Draw(dc, 0, 0);
}

// ---- The engine's shell port ----------------------------------------------------

bool CGameShellPort::is_shift_held() const { return IsShiftHeld(); }

int CGameShellPort::language_index() const { return GetLanguageIndex(); }

void CGameShellPort::bust_up_on_turn_cleanup(int player) { bust_up::BustUpOnTurnCleanup(player); }

void CGameShellPort::show_lan_quick_message(int side, std::string_view text) { ShowLanQuickMessage(side, text); }

bool CGameShellPort::is_lan_balloon_shown(int side) const { return IsLanBalloonShown(side); }

void CGameShellPort::glide_pointer_if_key_input(int x, int y) {
  if (g_CursorLayer != nullptr) g_CursorLayer->GlideIfKeyInput(x, y);
}

int CGameShellPort::card_copy_limit(engine::u16 card_index) const { return GetCardCopyLimit(card_index); }

// ---- The deck rules ----------------------------------------------------------------

namespace {

// The collection's rules work on deck slot 0; another deck is passed through it.
template <class Rule>
void WithDeckInSlot0(DeckRecord& deck, Rule rule) {
  if (&deck == &g_DeckSlots[0]) {
    rule();
    return;
  }
  const DeckRecord kept = g_DeckSlots[0];
  g_DeckSlots[0] = deck;
  rule();
  deck = g_DeckSlots[0];
  g_DeckSlots[0] = kept;
}

}  // namespace

bool CCollectionDeckRules::TrimDeckToCollection(DeckRecord& deck) {
  bool removed = false;
  WithDeckInSlot0(deck, [&] { removed = ::TrimDeckToCollection() != 0; });
  return removed;
}

int CCollectionDeckRules::GetCardCopyLimit(std::uint16_t cardIndex) const { return ::GetCardCopyLimit(cardIndex); }

void CCollectionDeckRules::SetupStarterDeck(DeckRecord& deck) {
  WithDeckInSlot0(deck, [] { ::SetupStarterDeck(); });
}

// ---- The game object ---------------------------------------------------------------

CGame::CGame()
    : m_menuCommands(this),
      m_cursorHook(m_cursorLayer),
      m_registry(m_settingsStore),
      m_identity(m_registry, m_codec),
      m_saveArchive(m_cards, m_deckRules),
      m_systemFile(m_codec, m_identity),
      m_lanSession([] {
        // The game speaks to other machines; only the tests keep to loopback.
        LanConfig config;
        config.net.loopbackOnly = false;
        return config;
      }()),
      m_duelShell(m_saveArchive, m_shellAnswers),
      m_duel(std::make_unique<engine::Duel>()) {
  AddWindowListener(&m_menuCommands);
  m_duel->io.cards = &m_cards;
  m_duel->io.shell = &m_duelShell;
  m_saveArchive.SetPlayerNotice([this](std::string_view text) { Notify(std::string(text)); });
  SetSaveFailureNotice(
      [this](std::string_view path) { Notify(FailedSaveNotice(FailedSave::kProgress, path)); });
  SetSettingsNotWrittenNotice([this] { Notify(SettingsNotWrittenNotice(m_settingsStore.path())); });
  g_Mouse = &m_mouse;
  g_CursorLayer = &m_cursorLayer;
  g_Input = &m_input;
  g_KeyTextInput = &m_keyTextInput;
  g_Registry = &m_registry;
  g_DataCodec = &m_codec;
  g_InstallIdentity = &m_identity;
  g_SaveArchive = &m_saveArchive;
  g_SystemFile = &m_systemFile;
  g_LanSession = &m_lanSession;
  g_Game = this;
  m_active = true;
  AddWindowListener(this);
}

CGame::~CGame() {
  SetSaveFailureNotice({});
  SetSettingsNotWrittenNotice({});
  CloseSound();
  RemoveWindowListener(this);
  g_Game = nullptr;
  g_LanSession = nullptr;
  g_SystemFile = nullptr;
  g_SaveArchive = nullptr;
  g_InstallIdentity = nullptr;
  g_DataCodec = nullptr;
  g_Registry = nullptr;
  g_KeyTextInput = nullptr;
  g_Input = nullptr;
  g_CursorLayer = nullptr;
  g_Mouse = nullptr;
  RemoveWindowListener(&m_menuCommands);
}

std::int32_t CGame::OnWindowMessage(WindowHandle, std::uint32_t message, std::uint64_t wParam, std::int64_t) {
  // The host's activation message stands for the caption's activation.
  if (message != os::kMsgActivate) return 0;
  const bool active = wParam != 0;
  m_cursorLayer.SetWindowActive(active);
  if (active != m_active) {
    m_active = active;
    SetSoundEnabled(active);
  }
  return 0;
}

void CGame::SetDisplayMode(int depth) {
  g_DisplayDepth = ::SetDisplayMode(m_display, depth);
  m_menuCommands.UpdateDisplayMenuChecks(g_DisplayDepth);
}

void CGame::SetDisplayModeByCommand(int depth) {
  SetDisplayMode(depth);
  if (depth != 0 && g_DisplayDepth == 0) Notify(NoticeText(CMainMenuScene::kTextFullScreenRefused));
}

void CGame::ShowBox(std::string_view text, std::uint32_t flags) {
  CWindow* window = m_app != nullptr ? &m_app->window() : nullptr;
  if (window != nullptr) window->HideSystemCursor(false);
  os::ShowMessageBox(window ? window->handle() : nullptr, text, window ? window->settings().caption : "", flags);
}

void CGame::Notify(std::string text) {
  if (m_gatherNotices) {
    m_notices.push_back(std::move(text));
    return;
  }
  ShowBox(text, os::kMbOk | os::kMbIconWarning);
  if (m_app != nullptr && m_sceneManager != nullptr) m_app->window().HideSystemCursor(true);
}

void CGame::ShowGatheredNotices() {
  m_gatherNotices = false;
  if (m_notices.empty()) return;
  ShowBox(JoinParagraphs(m_notices), os::kMbOk | os::kMbIconWarning);
  m_notices.clear();
}

void CGame::NoteSettingsNotWritten() {
  if (std::exchange(m_settingsNotWrittenNoted, true)) return;
  Notify(SettingsNotWrittenNotice(m_settingsStore.path()));
}

// The settings are written as the saves are (a new file renamed into place):
// an interrupted write leaves its temporary file in their folder. The
// folder may be shared with other programs: only the settings file and what
// the store writes beside it ("settings.prev", "settings.bak" ...) count,
// not every "settings.<anything>".
void CGame::RemoveInterruptedSettingsWrites() {
  const std::string& file = m_settingsStore.path();
  const std::size_t slash = file.rfind('/');
  if (slash == std::string::npos) return;
  const auto name = os::ToProgramPath(file.substr(slash + 1));
  const auto folder = os::ToProgramPath(file.substr(0, std::max<std::size_t>(slash, 1)));
  if (!name || !folder) return;
  os::RemoveInterruptedWrites(*folder,
                              [&](std::string_view written) { return os::IsSettingsFileName(*name, written); });
}

// A settings file with damaged lines is kept as it is, then read for every
// line that can be read; one that cannot be read at all is put aside whole,
// and the settings go on from their earlier copy where it reads whole.
void CGame::RepairSettings() {
  const os::SettingsRepair repair = m_settingsStore.Repair();
  if (repair.unreadableLines == 0 && !repair.unreadable) return;
  const std::string& path = m_settingsStore.path();
  const std::string fromEarlierCopy =
      repair.startedFrom.empty() ? std::string() : NoticeText(notice_text::kSettingsFromPrevious, {repair.startedFrom});
  if (repair.folder) {
    // Moved aside, the folder leaves its place to a new settings file; left
    // there, it is named again when the settings are written.
    Notify(JoinSentences({NoticeText(notice_text::kFileIsAFolder, {path}),
                          fromEarlierCopy.empty() ? NoticeText(notice_text::kSettingsDefaultsInstead) : fromEarlierCopy,
                          repair.keptAs.empty() ? std::string()
                                                : NoticeText(notice_text::kFolderMovedTo, {repair.keptAs})}));
    return;
  }
  const std::string linesLeftOut =
      repair.unreadableLines == 1
          ? NoticeText(notice_text::kSettingsLineLeftOut, {path})
          : NoticeText(notice_text::kSettingsLinesLeftOut, {std::to_string(repair.unreadableLines), path});
  const std::string unreadable = fromEarlierCopy.empty()
                                     ? NoticeText(notice_text::kSettingsUnreadable, {path})
                                     : JoinSentences({NoticeText(notice_text::kFileNotRead, {path}), fromEarlierCopy});
  Notify(JoinSentences({repair.unreadable ? unreadable : linesLeftOut,
                        repair.keptAs.empty() ? NoticeText(notice_text::kFileLeftAsItWas)
                                              : NoticeText(notice_text::kFileKeptAs, {repair.keptAs})}));
}

// Nothing is written to the settings until the identity is decided: the
// one kept in the settings, the one taken back from the saves, or a new one.
bool CGame::LoadIdentity() {
  const int loaded = m_identity.Read();
  const bool writeCommonFolder = FindCommonFolder();
  if (!RecoverIdentity(loaded)) return false;
  if (writeCommonFolder &&
      m_registry.WriteString(kRegistrySystemKey, kRegCommonDir, m_commonFolder) != os::kSettingsOk) {
    NoteSettingsNotWritten();
  }
  return true;
}

bool CGame::RecoverIdentity(int loaded) {
  const bool lost = loaded == kIdentityDamaged || m_identity.made_new();
  if (!lost) return true;
  // The installation's own system file (or its previous generation) carries
  // the identity it was written with.
  const std::string systemPath = m_commonFolder + std::string(kSystemFileName);
  for (const std::string& path : {systemPath, PreviousGenerationOf(systemPath)}) {
    const std::optional<InstallStamp> stamp = ReadSystemFileStamp(path, m_codec);
    if (!stamp) continue;
    if (*stamp == m_identity.identity()) return true;
    if (m_identity.Adopt(*stamp) != os::kSettingsOk) NoteSettingsNotWritten();
    Notify(NoticeText(notice_text::kIdentityTakenBack, {m_settingsStore.path(), ShownPath(path)}));
    return true;
  }
  if (loaded == kIdentityDamaged) {
    Notify(NoticeText(notice_text::kIdentityDamaged, {m_settingsStore.path()}));
    return false;
  }
  // A first start: nothing to take back, the new identity is the installation's.
  if (m_identity.StoreMadeNew() != os::kSettingsOk) NoteSettingsNotWritten();
  return true;
}

bool CGame::FindCommonFolder() {
  std::string folder;
  bool derived = false;
  if (m_registry.ReadString(kRegistrySystemKey, kRegCommonDir, folder) != os::kSettingsOk || folder.empty()) {
    if (m_registry.ReadString(kRegistrySystemKey, kRegInstallDir, folder) != os::kSettingsOk || folder.empty()) {
      folder = DefaultCommonFolder();
    }
    derived = true;
  }
  while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  m_commonFolder = folder;
  return derived;
}

// What the player reads when the own system file could not be used: which
// file and why, what the game goes on with, what became of the old file.
void CGame::NoteSystemFileLoad(const std::string& deckBackup, bool playedBefore) {
  const SystemLoad found = m_systemFile.last_load();
  const bool fromPrevious = m_systemFile.loaded_previous();
  const bool firstStart = found == SystemLoad::kMissing && !fromPrevious && !playedBefore;
  if (found == SystemLoad::kLoaded || firstStart) return;
  const std::string path = ShownPath(m_systemFile.path());
  unsigned why = notice_text::kProgressDamaged;
  switch (found) {
    case SystemLoad::kMissing: why = notice_text::kProgressMissing; break;
    case SystemLoad::kUnreadable: why = notice_text::kProgressUnreadable; break;
    case SystemLoad::kForeign: why = notice_text::kProgressForeign; break;
    default: break;
  }
  // What the file system says names the cause where it can (a folder in the
  // file's place, a file the game may not read).
  std::string cause = found == SystemLoad::kUnreadable ? FileAccessNotice(m_systemFile.path()) : std::string();
  if (cause.empty()) cause = NoticeText(why, {path});
  std::vector<std::string> text{cause};
  if (fromPrevious) {
    text.push_back(NoticeText(notice_text::kProgressFromPrevious, {ShownPath(PreviousGenerationOf(m_systemFile.path()))}));
  } else {
    text.push_back(NoticeText(notice_text::kProgressStartedAgain));
  }
  if (found != SystemLoad::kMissing) {
    const std::optional<std::string>& kept = m_systemFile.backup_path();
    text.push_back(kept ? NoticeText(notice_text::kFileKeptAs, {ShownPath(*kept)})
                        : NoticeText(notice_text::kFileLeftAsItWas));
  }
  Notify(JoinSentences(text));
  if (!deckBackup.empty()) {
    Notify(JoinSentences(
        {NoticeText(notice_text::kDeckReplacedWithCollection, {ShownPath(m_commonFolder + std::string(kOwnDeckName))}),
         NoticeText(notice_text::kFileKeptAs, {ShownPath(deckBackup)})}));
  }
}

void CGame::LoadSaveData() {
  const std::string systemPath = m_commonFolder + std::string(kSystemFileName);
  const std::string deckPath = m_commonFolder + std::string(kOwnDeckName);
  os::CreateFolder(m_commonFolder);
  os::RemoveInterruptedWrites(m_commonFolder, IsWrittenInSaveFolder);
  m_systemFile.SetPath(systemPath);
  if (m_systemFile.LoadOwnOrPrevious() != 0) m_systemFile.set_load_failed(true);
  const std::size_t noticesBefore = m_notices.size();
  std::string deckBackup;
  bool playedBefore = false;
  const bool fresh = m_systemFile.load_failed() || !IsSaveBlockValid();
  if (fresh) {
    ResetSaveBlock();
    ::SetupStarterDeck();
    ::TrimDeckToCollection();
    // An own deck without any progress file is a player's, not a first start.
    playedBefore = os::FileExists(deckPath);
    // The progress is written before the deck: a first start cut short
    // between the two leaves progress and no deck, which the next start
    // takes as it stands.
    SaveSystemFile();
    // The player's deck is kept before the starter deck takes its place.
    // An old deck that cannot be kept stays as it is; a folder in its place
    // is told when the deck is loaded below.
    if (!os::FolderExists(deckPath)) {
      const std::optional<std::string> kept = playedBefore ? KeepBackupCopy(deckPath) : std::nullopt;
      const bool written =
          (!playedBefore || kept) && m_saveArchive.WriteOwnDeckFile(deckPath, m_identity.identity()) == 0;
      if (written && kept) deckBackup = *kept;
      if (!written && kept) DropBackupCopy(*kept);
      if (!written && (!playedBefore || kept)) Notify(FailedSaveNotice(FailedSave::kOwnDeckAtStart, deckPath));
    }
  }
  // A deck that lost cards in the trim (cards the collection lacks, numbers
  // that name no card) is told now, not first when a duel refuses it.
  if (m_saveArchive.LoadDeckFileChecked(deckPath, m_identity.identity()) == ERR_DECK_RULES &&
      m_saveArchive.LastResult() == ERR_DECK_RULES) {
    Notify(NoticeText(notice_text::kDeckTrimmed, {ShownPath(deckPath)}));
  }
  // The save keeps a damaged own file as a backup before it writes.
  if (!fresh) SaveSystemFile();
  // What became of the progress is told before what followed from it (the
  // deck, a save that could not be written).
  const std::size_t followed = m_notices.size();
  NoteSystemFileLoad(deckBackup, playedBefore);
  std::rotate(m_notices.begin() + static_cast<std::ptrdiff_t>(noticesBefore),
              m_notices.begin() + static_cast<std::ptrdiff_t>(followed), m_notices.end());
}

void CGame::SaveHeldDataAtQuit() {
  std::vector<std::string> lost;
  // Only what the files do not hold already is lost.
  if (m_saveArchive.HoldsUnsavedOwnDeck()) {
    const std::string path = m_saveArchive.HeldOwnDeckPath();
    const bool built = !m_saveArchive.HeldOwnDeckIsStandIn();
    if (m_saveArchive.WriteHeldOwnDeck(m_identity.identity()) != 0) {
      lost.push_back(FailedSaveNotice(built ? FailedSave::kOwnDeckAtQuit : FailedSave::kStarterDeckAtQuit, path));
    }
  }
  if (m_systemFile.holds_unsaved() && !m_systemFile.foreign()) {
    // Not SaveSystemFile: its notice says the game goes on.
    SaveMutexLock lock;
    SealSaveBlock(g_SaveBlock);
    if (m_systemFile.SaveOwn() != 0 && !m_systemFile.FileHolds(g_SaveBlock)) {
      lost.push_back(FailedSaveNotice(FailedSave::kProgressAtQuit, m_systemFile.path()));
    }
  }
  if (lost.empty()) return;
  // Also where no box can be seen (a stop asked for from a terminal).
  ShowBox(JoinParagraphs(lost), os::kMbOk | os::kMbIconWarning | os::kMbAlsoOnStandardError);
}

int CGame::LoadOwnDeckChecked() {
  return m_saveArchive.LoadDeckFileChecked(m_commonFolder + std::string(kOwnDeckName), m_identity.identity());
}

int CGame::WriteOwnDeck() { return m_saveArchive.WriteOwnDeckFile(OwnDeckPath(), m_identity.identity()); }

std::string CGame::OwnDeckPath() const { return m_commonFolder + std::string(kOwnDeckName); }

// Told on standard error, and in a box as every other start that cannot go
// on (the window stands, so a box can be shown beside it): the game draws
// in 16, 24 or 32 bits, and a desktop of fewer colours is named.
void CGame::TellScreenNotSetUp() {
  constexpr int kFewestBits = 16;
  const int bits = m_display.ReadScreenDepth();
  std::vector<std::string> why{NoticeText(notice_text::kScreenNotSetUp)};
  if (bits > 0 && bits < kFewestBits) {
    why.push_back(NoticeText(notice_text::kDesktopColoursTooFew, {std::to_string(bits)}));
  }
  const std::string text = JoinSentences(why);
  std::fprintf(stderr, "video: %s\n", text.c_str());
  ShowBox(JoinParagraphs({"Fatal Error!", text}), os::kMbOk | os::kMbIconError);
}

bool CGame::LoadCursorLayout() {
  if (m_cursorLayer.LoadImages() == 0) return true;
  // The script of the language in use, else the fallback one it was looked
  // for in last.
  std::string script(kCursorLayoutPath);
  const std::size_t mark = script.find('?');
  script[mark] = g_LanguageLetter;
  if (!os::FileSize(NormalizePath(script))) script[mark] = g_FallbackLanguageLetter;
  const LayoutScriptCheck check = CheckLayoutScriptFile(script);
  const DataFault::Kind kind = check.result == LayoutScriptCheck::kMissing    ? DataFault::kMissing
                               : check.result == LayoutScriptCheck::kTooLarge ? DataFault::kTooLarge
                                                                              : DataFault::kDamaged;
  TellDataFaults({{NormalizePath(script), kind, check.what.empty() ? "damaged: it cannot be read" : check.what, true}});
  return false;
}

bool CGame::TellDataFaults(std::vector<DataFault> faults) {
  std::erase_if(faults, [this](const DataFault& fault) {
    return std::find(m_toldDataFiles.begin(), m_toldDataFiles.end(), fault.path) != m_toldDataFiles.end();
  });
  if (faults.empty()) return false;
  // A file the game cannot go on without is named first.
  std::stable_partition(faults.begin(), faults.end(), [](const DataFault& fault) { return fault.stops; });
  const int language = card_db().language();
  for (const DataFault& fault : faults) {
    m_toldDataFiles.push_back(fault.path);
    std::fprintf(stderr, "data: %s: %s\n", ShownPath(fault.path).c_str(), fault.what.c_str());
    // The box's words come from the game texts: damaged, they are English.
    for (const LanguageTable table : {LanguageTable::kDlgIndx, LanguageTable::kDlgText}) {
      if (fault.kind == DataFault::kFolderMissing ||
          fault.path == card_data_program_path(card_language_table_path(table, language))) {
        SetEnglishNotices(true);
      }
    }
  }
  if (!faults.front().stops) {
    Notify(DataFaultsNotice(faults));
    return false;
  }
  ShowBox(JoinParagraphs({"Fatal Error!", DataFaultsNotice(faults)}), os::kMbOk | os::kMbIconError);
  return true;
}

bool CGame::StepDataCheck(bool pictureSeen, std::uint32_t frame) {
  if (m_dataCheckTold) return false;
  if (!m_dataCheck) {
    if (!pictureSeen && frame + 1 < kDataCheckLatestFrame) return false;
    m_dataCheck = std::make_unique<CDataCheckThread>(std::exchange(m_installedList, std::nullopt));
    if (RunOptions().dataCheckInPlace || m_dataCheck->Start() != 0) m_dataCheck->RunInPlace();
  }
  if (!m_dataCheck->Done()) return false;
  m_dataCheckTold = true;
  return TellDataFaults(m_dataCheck->TakeFaults());
}

void CGame::OpenSoundSystem() {
  if (!g_NoSound && g_SaveBlock.sound_volume() != 0 && (!OpenVoiceSound() || SoundDeviceIsSilent())) {
    // Told once, at start-up; the game goes on without sound (a silent
    // output keeps its music and effects running where there is no device).
    const bool noDevice = SoundDeviceIsSilent() || g_SoundDeviceResult != 0;
    // Without any voice folder, the one the game installs is named: its
    // voice is English whatever the language (the others are looked for
    // first, and the last of them tried is no folder the player has lost).
    // An effect there that could not be used is named itself.
    const std::string file = SoundFileNotOpened().empty() ? std::string() : NormalizePath(SoundFileNotOpened());
    const std::string missing = os::FileExists(file) ? file : NormalizePath(GetVoiceFolder(LANG_ENGLISH));
    const std::string why = noDevice ? NoticeText(notice_text::kNoSoundDevice)
                                     : NoticeText(notice_text::kDataMissing, {ShownPath(missing)});
    ShowBox(JoinParagraphs({"Sound Error!", why}), os::kMbOk | os::kMbIconError);
    if (m_app != nullptr) m_app->window().HideSystemCursor(true);
  } else if (IsSoundOpen() && !MusicNotPlayable().empty()) {
    // The game goes on with the music that plays.
    std::vector<DataFault> faults;
    for (const std::string& file : MusicNotPlayable()) {
      const std::string path = NormalizePath(file);
      faults.push_back({path, os::FileSize(path) ? DataFault::kDamaged : DataFault::kMissing, "", false});
    }
    Notify(DataFaultsNotice(faults));
  }
  SetSoundVolume(g_SaveBlock.sound_volume() >> 4);
}

void CGame::SetFirstDisplayMode() {
  const int depth = g_DisplayDepth >= 0 ? g_DisplayDepth : g_SaveBlock.colour_depth();
  g_DisplayDepth = depth;
  g_SaveBlock.set_colour_depth(static_cast<std::uint16_t>(depth));
  m_display.ChangeMode(depth != 0, kScreenWidth, kScreenHeight, depth);
  m_menuCommands.UpdateDisplayMenuChecks(depth);
  if (m_app != nullptr) m_app->setPauseWhenInactive(RunOptions().pauseWhenInactive);
}

bool CGame::RunSceneOrTransition(CImage* target) {
  if (!m_stage.IsRunning()) {
    if (m_sceneManager->Frame(target) != 0) return true;
    if (!m_stage.IsRunning()) return false;
    m_stage.CaptureNewScreen(target);
  }
  target->Blt(m_stage.GetLayer(kStageOldScreenLayer), 0, 0);
  DrawTransition(m_stage.GetEffectId(), target, m_stage.GetLayer(kStageNewScreenLayer), 0, 0, m_stage.GetProgress(),
                 0, 255, nullptr);
  m_stage.StepTransition();
  return false;
}

int CGame::SetupDuel(int mode, std::string_view path) {
  if (mode == engine::SETUP_REPLAY_FILE) m_replayPath = std::string(path);
  duel_screen::DuelSetupContext context;
  context.archive = &m_saveArchive;
  context.slots = &g_DeckSlots;
  context.setup = &m_duelSetup;
  context.ownStamp = m_identity.identity();
  context.ownDeckPath = m_commonFolder + std::string(kOwnDeckName);
  context.systemFileForeign = IsSystemFileForeign();
  context.lanHost = LanIsHost() != 0;
  context.lanSeed = std::random_device{}();
  context.editionVersion = GetEditionVersion();
  context.nowSeconds = os::WallSeconds();
  context.randBelow = [this](int n) { return engine::duel_rand_below(m_duel->rec, n); };
  context.cpuLevel = static_cast<std::int8_t>(g_SaveBlock.cpu_level());
  context.fullMode = g_SaveBlock.full_mode();
  context.random = &g_Random;
  return duel_screen::SetupDuel(context, mode, path);
}

LanConnectParts CGame::MakeLanConnectParts() {
  LanConnectParts parts;
  parts.duel = m_duel.get();
  parts.setup = &m_duelSetup;
  parts.stage = &m_stage;
  parts.setupLanDuel = [this] { return SetupDuel(engine::SETUP_LAN, ""); };
  parts.showMessage = [this](std::string_view text) {
    ShowBox(text, os::kMbOk);
    if (m_app != nullptr) m_app->window().HideSystemCursor(true);
  };
  return parts;
}

std::string CGame::CpuDeckPath() {
  return duel_screen::GetCpuDeckPath(static_cast<std::int8_t>(g_SaveBlock.cpu_level()), g_SaveBlock.full_mode(),
                                     g_Random);
}

duel_screen::DuelSceneParts CGame::MakeDuelSceneParts() {
  duel_screen::DuelSceneParts parts;
  parts.duel = m_duel.get();
  parts.setup = &m_duelSetup;
  parts.shell = &m_duelShell;
  parts.cards = &m_cards;
  parts.decks = &g_DeckSlots;
  parts.stage = &m_stage;
  parts.hooks = &m_duelHooks;
  parts.rules = RunOptions().duelRules;
  if (engine::is_lan_duel(m_duelSetup.mode)) parts.lan = &m_lanPort;
  parts.closeLan = [] { LanClose(); };
  parts.replayCutShort = [this] { m_replayCutShort = true; };
  parts.escapePressed = [this] { return m_input.IsPressed(kActionEscape); };
  parts.anyInputHeld = [this] {
    bool left = false, right = false;
    m_mouse.GetPressed(&left, &right);
    return m_input.GetIdleCounter() == 0 || left || right;
  };
  parts.lockInput = [this] {
    m_input.Lock();
    m_mouse.Lock();
  };
  parts.pointer = [this] {
    duel_screen::ScreenPoint point;
    m_mouse.GetPosition(&point.x, &point.y);
    return point;
  };
  parts.humanInput = [this](engine::PlayerInput& input) {
    namespace button = engine::pointer_button;
    input.buttons = static_cast<engine::u8>((m_mouse.LeftPressed() ? button::kLeftPressed : 0) |
                                            (m_mouse.LeftReleased() ? button::kLeftReleased : 0) |
                                            (m_mouse.RightPressed() ? button::kRightPressed : 0) |
                                            (m_mouse.RightReleased() ? button::kRightReleased : 0));
    input.actions = 0;
    for (int action = 0; action < 32; ++action) {
      if (m_input.IsPressed(action)) input.actions |= engine::input_action::bit(action);
    }
    input.keyboard_mode = m_input.GetIdleCounter() < m_mouse.GetIdleCounter();
  };
  parts.leftPressed = [this] { return m_mouse.LeftPressed(); };
  return parts;
}

int CGame::StartDuelFromSwitch() {
  const DuelSwitch& duel = g_DuelSwitch;
  if (duel.mode < 0) return -1;
  std::string path = duel.path;
  if (!path.empty()) {
    // The switch names a file of the host; the save archive reads program paths.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (!error) path = os::ToProgramPath(absolute.lexically_normal().string()).value_or(path);
  }
  if (path.empty()) path = CpuDeckPath();
  const int result = SetupDuel(duel.mode, path);
  if (result == 0) return SCENE_DUEL;
  // The title screen follows; the player reads why, and which file.
  if (duel.mode == engine::SETUP_REPLAY_FILE) {
    Notify(ReplayNotPlayedNotice(path, result));
  } else if (result == ERR_DECK_RULES) {
    Notify(NoticeText(notice_text::kDuelDeckBreaksRules, {ShownPath(OwnDeckPath())}));
  } else {
    Notify(NoticeText(notice_text::kDuelDeckNotRead, {ShownPath(NormalizePath(path))}));
  }
  return -1;
}

int CGame::Run() {
  SetEnglishNotices(false);
  // Without its data folder the game can neither read nor check anything,
  // nor speak the player's language: that is told first, and alone.
  if (TellDataFaults(MissingDataFolders())) return 1;
  // 6-7 come first: region and language, so that what start-up has to tell
  // the player about the settings and the save data is in the player's
  // language.
  const int region = ReadRegionFile();
  SelectLanguage(g_LanguageSwitch >= 0 ? g_LanguageSwitch : region);
  // The card tables just read, before the save data is checked against them
  // and before any duel.
  m_installedList = ReadInstalledList();
  if (TellDataFaults(CheckCardTables(card_db(), m_installedList))) return 1;
  // 1-5: the settings, the installation, the common folder and the save data.
  m_gatherNotices = true;
  RemoveInterruptedSettingsWrites();
  RepairSettings();
  if (!LoadIdentity()) {
    ShowGatheredNotices();
    return 1;
  }
  LoadSaveData();
  ShowGatheredNotices();
  // 8: the pointers.
  if (!LoadCursorLayout()) {
    SaveHeldDataAtQuit();
    return 1;
  }
  // 9-10: sound and the screen.
  OpenSoundSystem();
  SetFirstDisplayMode();
  // A window that cannot show the game's screen stops the start: the game
  // would run on unseen.
  if (!m_display.HasDirectDraw() || m_display.GetPrimaryFormat() == PF_NONE) {
    TellScreenNotSetUp();
    SaveHeldDataAtQuit();
    return 1;
  }
  // 11: the shell's generator (never the duel's).
  g_Random.Seed(os::TickCount());
  // 12: the scenes; a start scene can be asked for (tests, screenshots, the movie).
  CLinkedPtr<CSceneFactory> factory(CreateGameSceneFactory(this).release());
  CSceneManager manager(factory);
  factory.Reset();
  int firstScene = SCENE_TITLE;
  if (const char* start = std::getenv("ZANTRI_START_SCENE"); start != nullptr && start[0] != '\0') {
    char* end = nullptr;
    const long id = std::strtol(start, &end, 10);
    if (end != nullptr && *end == '\0' && IsSceneId(static_cast<int>(id))) firstScene = static_cast<int>(id);
  }
  duel_screen::SetDuelScenePartsSource([this] { return MakeDuelSceneParts(); });
  SetLanConnectPartsSource([this] { return MakeLanConnectParts(); });
  if (const int duel = StartDuelFromSwitch(); duel >= 0) firstScene = duel;
  manager.Replace(firstScene);
  m_stage.SetSceneManager(CLinkedPtr<CSceneManager>(&manager, false));
  m_sceneManager = &manager;
  // 13-16.
  EnsureTransitionTables();
  FrameTimer timer;
  timer.Init();
  timer.SetFps(static_cast<std::uint32_t>(g_TargetFps));
  // A press between frames begins the next frame at once: its sound starts
  // without waiting for the frame's time.
  if (m_app != nullptr) timer.waitForInput = [this](std::uint32_t ms) { return m_app->window().WaitForInput(ms); };
  CLinkedPtr<CFpsOverlay> overlay;
  if (g_ShowFps) overlay.Attach(new CFpsOverlay(&timer));
  m_fpsOverlay = overlay.Get();
  if (m_display.IsFullscreen()) os::Sleep(kFullScreenSettleMs);

  const GameRunOptions& options = RunOptions();
  FirstPictureWatch firstPicture;
  bool dataFailed = false;
  for (std::uint32_t frame = 0;; ++frame) {
    if (options.beforeFrame && !options.beforeFrame(*this, frame)) break;
    if (m_app != nullptr && m_app->Pump() == 0) break;
    m_input.Update();
    m_mouse.Update();
    m_cursorLayer.StepGlide(true);
    SweepDeadTasks();
    m_keyTextInput.Update();
    m_display.BeginFrame();
    if (RunSceneOrTransition(&m_display.GetBackBuffer())) break;
    UpdateSound();
    firstPicture.BeforePresent(m_display.GetBackBuffer(), frame);
    m_display.Present(nullptr, true);
    firstPicture.AfterPresent(frame);
    if (options.afterFrame) options.afterFrame(*this, frame);
    if (StepDataCheck(firstPicture.Seen(), frame)) {
      dataFailed = true;
      break;
    }
    timer.WaitFrame();
    ++g_FrameCounter;
  }
  // A quit while the check runs ends it.
  m_dataCheck.reset();
  SaveHeldDataAtQuit();

  overlay.Reset();
  m_fpsOverlay = nullptr;
  m_stage.SetSceneManager(CLinkedPtr<CSceneManager>());
  m_sceneManager = nullptr;
  duel_screen::SetDuelScenePartsSource({});
  SetLanConnectPartsSource({});
  return dataFailed ? 1 : 0;
}

/*
 * Runs the whole game in-process for tests, on fake windows, input and clock, with its folders
 * redirected by environment variables. The constructor lays out a root folder and installs the
 * fakes until the destructor. The input methods run nothing themselves: they queue actions by
 * frame number through At, and Run plays them from a hook before each frame. A second hook logs
 * the scene after each frame and calls the watcher. Run also sets process-wide state (command
 * line, base directory, factories, hooks) and resets it before returning, so set-up calls belong
 * before Run and the logs are read after it.
 */
#include "game/testing/game_harness.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include "display/testing/generated_data.h"
#include "engine/cards/card_files.h"
#include "platform/app/fake_host_windows.h"
#include "platform/audio/media_player.h"
#include "platform/audio/sound_device.h"
#include "platform/files/paths.h"
#include "platform/os/audio_output.h"
#include "platform/os/files.h"
#include "shell/core/scene_manager.h"
#include "game/command_line.h"
#include "game/game.h"
#include "game/game_app.h"
#include "shell/sound/sound_requests.h"

namespace {

// Sets an environment variable for a scope and puts the old value back.
class ScopedEnv {
 public:
  // The old value is copied before setenv, which may overwrite the text getenv points to. `value`
  // may be a temporary because setenv copies it; `name` may not, since only its pointer is kept
  // for the destructor.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  // Empty when the variable was not set before, which is not the same as set to an empty text: the
  // destructor then removes the variable instead of giving it a value.
  std::optional<std::string> old_;
};

// A new folder for each call: mkdtemp replaces the six X's in `pattern` itself, so the same string
// holds the real path afterwards. Empty when the folder cannot be made.
std::string MakeRoot() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zantri-harness-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// A music player that plays nothing, always "playing", and records the
// volumes it is given.
class RecordingMusicPlayer final : public CMediaPlayer {
 public:
  explicit RecordingMusicPlayer(std::shared_ptr<std::vector<std::int32_t>> volumes) : volumes_(std::move(volumes)) {}
  int Open(std::string_view) override { return 0; }
  int Close() override { return 0; }
  int Play() override {
    playing_ = true;
    return 0;
  }
  int Resume() override { return 0; }
  int Stop() override {
    playing_ = false;
    return 0;
  }
  int Pause() override { return 0; }
  // True from Play until Stop; Pause and Resume leave it as it is.
  bool IsPlaying() override { return playing_; }
  bool IsLooping() override { return loop_; }
  int SetLoop(bool loop) override {
    loop_ = loop;
    return 0;
  }
  std::int32_t GetPosition() override { return 0; }
  int Seek(std::int32_t) override { return 0; }
  std::int32_t GetLength() override { return 0; }
  int SetVolume(std::int32_t volume) override {
    volume_ = volume;
    volumes_->push_back(volume);
    return 0;
  }
  std::int32_t GetVolume() override { return volume_; }

 private:
  // Shared with the harness and every other player of the run, so the volumes of all players land
  // in one list in call order and outlive the players.
  std::shared_ptr<std::vector<std::int32_t>> volumes_;
  bool playing_ = false;
  bool loop_ = false;
  std::int32_t volume_ = 0;
};

// Mirrors the folder `from` into `to` with symbolic links, leaving out the
// hidden paths and writing the replaced ones (relative to `root`).
void MirrorWithout(const std::filesystem::path& from, const std::filesystem::path& to,
                   const std::filesystem::path& root, const std::vector<std::string>& hidden,
                   const std::map<std::string, std::string>& replaced) {
  // A real folder, not a link: entries can be left out or replaced here without touching the data
  // tree itself.
  std::filesystem::create_directories(to);
  for (const auto& entry : std::filesystem::directory_iterator(from)) {
    const std::string relative = std::filesystem::relative(entry.path(), root).generic_string();
    bool hide = false, inside = false;
    // With "Vask/cursor" hidden, the entry "Vask" is not hidden but has `inside` set, so it is
    // mirrored one level deeper, where "Vask/cursor" matches and is left out. The added "/" keeps
    // a folder such as "Vask2" from counting as part of that path.
    for (const std::string& h : hidden) {
      hide = hide || h == relative;
      inside = inside || h.starts_with(relative + "/");
    }
    for (const auto& [path, bytes] : replaced) inside = inside || path.starts_with(relative + "/");
    // Tested before the replacements, so a path both hidden and replaced stays hidden.
    if (hide) continue;
    // Only entries found in `from` get here, so a replaced path the tree does not have adds no
    // file.
    if (const auto it = replaced.find(relative); it != replaced.end()) {
      std::ofstream(to / entry.path().filename(), std::ios::binary) << it->second;
    } else if (inside) {
      MirrorWithout(entry.path(), to / entry.path().filename(), root, hidden, replaced);
    } else {
      // Nothing below this entry changes, so one link stands for the whole file or folder.
      std::filesystem::create_symlink(entry.path(), to / entry.path().filename());
    }
  }
}

}  // namespace

// Everything the harness installs for its lifetime.
struct GameHarness::Scoped {
  Scoped(os::ManualClock& clock, const GameHarness& h)
      : useClock(clock),
        dataHome("XDG_DATA_HOME", h.dataHome_),
        configHome("XDG_CONFIG_HOME", h.configHome_),
        settings("ZANTRI_SETTINGS_FILE", h.settingsFile_) {}
  // Members are installed in this order and undone in reverse.
  os::ScopedClock useClock;
  ScopedEnv dataHome;
  ScopedEnv configHome;
  ScopedEnv settings;
  picturetest::ScopedDataBaseDirectory base;
  FakeHostWindows windows;
  os::ScopedFakeInput input;
};

// The other constructor clears ownsRoot_, so it is set here, once that one has finished.
GameHarness::GameHarness(std::string switches) : GameHarness(std::move(switches), MakeRoot()) { ownsRoot_ = true; }

GameHarness::GameHarness(std::string switches, std::string sharedRoot)
    : switches_(std::move(switches)), root_(std::move(sharedRoot)), ownsRoot_(false) {
  dataHome_ = root_ + "/data";
  configHome_ = root_ + "/config";
  settingsFile_ = root_ + "/config/settings";
  std::filesystem::create_directories(dataHome_);
  std::filesystem::create_directories(configHome_);
  // Comes last because Scoped reads the three paths set above as it is built.
  scoped_ = std::make_unique<Scoped>(clock_, *this);
}

GameHarness::~GameHarness() {
  // Done by hand because scoped_ is declared before clock_ and would otherwise be destroyed after
  // it, leaving the installed clock pointing at a dead object. It also puts the environment back
  // before the folders it names are removed.
  scoped_.reset();
  std::error_code ignored;
  if (ownsRoot_ && !root_.empty()) std::filesystem::remove_all(root_, ignored);
}

void GameHarness::StartAt(int sceneId) { startScene_ = sceneId; }

void GameHarness::HideData(const std::string& relativePath) { hidden_.push_back(relativePath); }

void GameHarness::ReplaceData(const std::string& relativePath, std::string bytes) {
  replaced_[relativePath] = std::move(bytes);
}

void GameHarness::At(std::uint32_t frame, std::function<void(GameHarness&)> action) {
  // Actions of the same frame run in the order they were added, which a multimap keeps for equal
  // keys.
  script_.emplace(frame, std::move(action));
}

namespace {

// A button's press (with the button's flag) or release at (x, y).
os::Message ButtonMessage(bool right, bool down, int x, int y) {
  const std::int64_t at = os::PackPoint(x, y);
  if (down) return {right ? os::kMsgRButtonDown : os::kMsgLButtonDown, right ? os::kMkRButton : os::kMkLButton, at};
  return {right ? os::kMsgRButtonUp : os::kMsgLButtonUp, 0, at};
}

}  // namespace

void GameHarness::Click(std::uint32_t frame, int x, int y, bool right) {
  At(frame, [=](GameHarness& h) {
    // The cursor is moved as well as the message posted, so code that polls the position and code
    // that reads the message see the same point.
    h.Window()->SetCursorPos({x, y});
    h.Window()->PostMessage(ButtonMessage(right, true, x, y));
  });
  // Needs a run that reaches the next frame: a click in frame 199 of Run(200) is never released.
  At(frame + 1, [=](GameHarness& h) { h.Window()->PostMessage(ButtonMessage(right, false, x, y)); });
}

void GameHarness::Tap(std::uint32_t frame, int x, int y, bool right) {
  At(frame, [=](GameHarness& h) {
    h.Window()->SetCursorPos({x, y});
    h.Window()->PostMessage(ButtonMessage(right, true, x, y));
    h.Window()->PostMessage(ButtonMessage(right, false, x, y));
  });
}

void GameHarness::MoveMouse(std::uint32_t frame, int x, int y) {
  At(frame, [=](GameHarness& h) {
    h.Window()->SetCursorPos({x, y});
    h.Window()->PostMessage({os::kMsgMouseMove, 0, os::PackPoint(x, y)});
  });
}

namespace {
// The message the host sends as a key goes down or up. No virtual key: the
// key stands for no window command and types no text.
os::Message KeyMessage(std::uint8_t code, bool down) {
  return {down ? os::kMsgKeyDown : os::kMsgKeyUp, 0, os::PackKeyCodeParam(code, !down, !down)};
}
}  // namespace

void GameHarness::Key(std::uint32_t frame, std::uint8_t code, std::uint32_t frames) {
  At(frame, [code](GameHarness& h) {
    h.Keyboard().SetKey(code, true);
    h.Window()->PostMessage(KeyMessage(code, true));
  });
  // Key(90, code, 3) is down in frames 90, 91 and 92 and comes up before frame 93.
  At(frame + frames, [code](GameHarness& h) {
    h.Keyboard().SetKey(code, false);
    h.Window()->PostMessage(KeyMessage(code, false));
  });
}

void GameHarness::KeyTap(std::uint32_t frame, std::uint8_t code) {
  At(frame, [code](GameHarness& h) {
    // The state in Keyboard() is left alone, so these messages are the only trace of the tap.
    h.Window()->PostMessage(KeyMessage(code, true));
    h.Window()->PostMessage(KeyMessage(code, false));
  });
}

void GameHarness::Command(std::uint32_t frame, std::uint32_t command) {
  At(frame, [command](GameHarness& h) { h.Window()->PostMessage({os::kMsgCommand, command, 0}); });
}

void GameHarness::Activate(std::uint32_t frame, bool active) {
  At(frame, [active](GameHarness& h) {
    h.Window()->SetFocused(active);
    h.Window()->PostMessage({os::kMsgActivate, active ? 1u : 0u, 0});
  });
}

// Holds one watcher; a second call replaces the first.
void GameHarness::AfterFrame(std::function<void(CGame&, std::uint32_t)> watch) { watch_ = std::move(watch); }

int GameHarness::Run(std::uint32_t frames) {
  // The command line: the program path, then the switches word by word.
  std::vector<std::string> words = {"zantri"};
  // Words are split at white space only, so a switch cannot contain a space, quoted or not.
  std::istringstream split(sound_ ? switches_ : switches_ + " -nosound");
  for (std::string word; split >> word;) words.push_back(word);
  std::vector<char*> argv;
  // The pointers are taken only once `words` is complete, since a later push_back could move the
  // strings they point into.
  for (std::string& word : words) argv.push_back(word.data());
  StoreWinMainArgs(static_cast<int>(argv.size()), argv.data());
  ReadCommandLineSwitches();
  // The program's base directory is the built data tree (or its mirror),
  // and the card tables are read from it, as a player's game reads them.
  SetBaseDirectory(picturetest::GeneratedDataFolder());
  // Kept so that the end of Run can put the caller's card folder back.
  const std::string cardFolder = card_data_folder();
  card_set_data_folder(cardFolder_);

  if (!hidden_.empty() || !replaced_.empty()) {
    const std::string base = root_ + "/base";
    std::error_code ignored;
    // A mirror left by an earlier Run goes first: create_symlink throws when the link already
    // exists.
    std::filesystem::remove_all(base, ignored);
    const std::string data = os::ToHostPath(picturetest::GeneratedDataFolder()).value_or(std::string());
    MirrorWithout(data, base, data, hidden_, replaced_);
    SetBaseDirectory(os::ToProgramPath(base).value_or(std::string()));
  }
  // Declared outside the condition so that the variable stays set until Run returns, not just to
  // the end of the if; noDevice below works the same way.
  std::optional<ScopedEnv> start;
  if (startScene_ >= 0) start.emplace("ZANTRI_START_SCENE", std::to_string(startScene_));
  os::ScriptedMessageBoxes boxes(boxAnswers_);
  SetSoundRequestHook([this](std::uint32_t id, std::int32_t parameter) { sounds_.push_back({id, parameter}); });
  std::optional<ScopedEnv> noDevice;
  if (sound_ && noSoundDevice_) {
    // The system's own output, on a sound driver the host does not have.
    noDevice.emplace("SDL_AUDIODRIVER", "no-such-sound-driver");
    SetSoundOutputFactory([] { return CreateDefaultSoundOutput(); });
    SetStreamPlayerFactory([volumes = musicVolumes_] { return std::make_unique<RecordingMusicPlayer>(volumes); });
  } else if (sound_) {
    SetSoundOutputFactory([]() -> std::unique_ptr<os::AudioOutput> {
      return std::make_unique<os::NullAudioOutput>(os::NullAudioOutput::Pace::kByHand);
    });
    SetStreamPlayerFactory([volumes = musicVolumes_] { return std::make_unique<RecordingMusicPlayer>(volumes); });
  }

  // Only this flag starts afresh. scenes_ and sounds_ go on growing over several runs of one
  // harness, and script_ keeps the actions already played.
  stopped_ = false;
  GameRunOptions options;
  options.pauseWhenInactive = false;
  options.dataCheckInPlace = true;
  options.beforeFrame = [this, frames](CGame&, std::uint32_t frame) {
    // Run(200) plays frames 0 to 199 and is refused frame 200.
    if (frame >= frames || stopped_) return false;
    const auto [first, last] = script_.equal_range(frame);
    // An action may add another for the same frame: it goes in just before `last`, without
    // invalidating the iterators, and still runs in this loop.
    for (auto it = first; it != last; ++it) it->second(*this);
    return true;
  };
  options.afterFrame = [this](CGame& game, std::uint32_t frame) {
    framesRun_ = frame + 1;
    const int scene = game.GetSceneManager() ? game.GetSceneManager()->GetCurrentId() : -1;
    // scenes_ still ends with the previous frame's scene here, so this must come before the
    // push_back. With 3, 3 logged and 5 as the stop scene, the first frame in 5 sets the flag, is
    // logged, and the next frame is refused. A run that begins in the stop scene goes on.
    if (stopScene_ >= 0 && scene == stopScene_ && !scenes_.empty() && scenes_.back() != scene) stopped_ = true;
    scenes_.push_back(scene);
    if (watch_) watch_(game, frame);
  };
  options.duelRules = duelRules_;
  SetGameRunOptions(std::move(options));

  CGameApp app;
  const int result = app.Execute();

  // The hooks capture this harness and must not stay installed after it is gone.
  SetGameRunOptions({});
  SetSoundRequestHook({});
  if (sound_) {
    SetStreamPlayerFactory({});
    SetSoundOutputFactory(nullptr);
  }
  boxes_ = boxes.shown();
  // Copied so that Screen and ScreenAt keep the picture of this run.
  if (Window() != nullptr) lastScreen_ = Window()->LastFrameXrgb();
  // The stored arguments point into `words`, which ends with this function.
  StoreWinMainArgs(0, nullptr);
  ReadCommandLineSwitches();
  SetBaseDirectory(picturetest::GeneratedDataFolder());
  card_set_data_folder(cardFolder);
  return result;
}

std::vector<int> GameHarness::SceneChanges() const {
  std::vector<int> changes;
  for (int id : scenes_) {
    // Only neighbours are compared, so a scene entered again later is listed again: 1, 1, 2, 1
    // gives 1, 2, 1.
    if (changes.empty() || changes.back() != id) changes.push_back(id);
  }
  return changes;
}

std::vector<std::uint32_t> GameHarness::Screen() const { return lastScreen_; }

std::uint32_t GameHarness::ScreenAt(int x, int y) const {
  // Rows are 800 pixels wide: (400, 300) is index 240400. Past the end of the picture, or before
  // any run, the result is 0, but x must stay below 800, as a larger one reads from the next row.
  const std::size_t i = static_cast<std::size_t>(y) * 800 + static_cast<std::size_t>(x);
  return i < lastScreen_.size() ? lastScreen_[i] : 0;
}

os::FakeWindow* GameHarness::Window() const { return scoped_->windows.last(); }

os::FakeInputState& GameHarness::Keyboard() { return scoped_->input.state; }

std::string GameHarness::CommonFolder() const {
  return os::ToProgramPath(CommonFile("")).value_or(std::string());
}

std::string GameHarness::CommonFile(const std::string& name) const {
  // Lies under the folder given to the game as XDG_DATA_HOME. An empty name gives the folder
  // itself without a trailing slash, which CommonFolder relies on.
  const std::string folder = dataHome_ + "/zantri-morvane/Zantri! Morvane Common";
  return name.empty() ? folder : folder + "/" + name;
}

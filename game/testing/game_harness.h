// The whole game on a fake window, for screen tests: the game object runs its
// real start-up and frame loop over a fake host window and the headless
// pixel path, on a manual clock (frames take no real time), with temporary
// data, configuration and settings folders, "-nosound", the built data tree
// as its base directory, scripted input per frame, scripted message boxes,
// and logs of the scene of every frame and of every sound request.
//
//   GameHarness game;                       // "-win -nosound"
//   game.StartAt(SCENE_MAIN_MENU);          // optional: the first scene
//   game.Click(40, 400, 300);               // left click in frame 40
//   game.Key(90, GameHarness::kReturn);     // a key held during frame 90
//   game.Run(200);                          // at most 200 frames
//   EXPECT_EQ(game.Scenes().back(), SCENE_MAIN_MENU);
//   game.Screen();                          // the last presented frame, 0x00RRGGBB
//
// One harness at a time, on the test's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "duel_screen/duel_scene.h"
#include "platform/os/fake/fake_input.h"
#include "platform/os/fake/fake_window.h"
#include "platform/os/fake/manual_clock.h"

class CGame;

class GameHarness {
 public:
  // Keyboard codes of the fake keyboard.
  enum : std::uint8_t { kEscape = 1, kReturn = 28, kLeftShift = 42, kSpace = 57 };

  // `switches` is the command line after the program path; "-nosound" is
  // always added.
  explicit GameHarness(std::string switches = "-win");
  // A harness over the folders of another one (of a second process, given
  // its Root()): its data, configuration and settings. They stay for their
  // owner to remove.
  GameHarness(std::string switches, std::string sharedRoot);
  ~GameHarness();
  GameHarness(const GameHarness&) = delete;
  GameHarness& operator=(const GameHarness&) = delete;

  // The switches of the next run ("-nosound" is still added).
  void SetSwitches(std::string switches) { switches_ = std::move(switches); }
  // ZANTRI_START_SCENE for this run: the first scene in place of the title.
  void StartAt(int sceneId);
  // Runs see the data tree without this file or folder ("Vask/cursor").
  void HideData(const std::string& relativePath);
  // Runs see the data tree with this file holding `bytes` in place of its own.
  void ReplaceData(const std::string& relativePath, std::string bytes);
  // Runs read the card tables from this host folder, not from the data tree
  // (as ZANTRI_DATA_DIR names one).
  void ReadCardTablesFrom(std::string hostFolder) { cardFolder_ = std::move(hostFolder); }

  // Input scripted per frame (frame 0 is the first); it reaches the game in
  // that frame's pump and input update.
  void At(std::uint32_t frame, std::function<void(GameHarness&)> action);
  // A left (or right) press at (x, y) in `frame`, released in the next frame.
  void Click(std::uint32_t frame, int x, int y, bool right = false);
  // A press at (x, y) and its release both in `frame`'s pump: a quick tap,
  // or a click while a frame came late.
  void Tap(std::uint32_t frame, int x, int y, bool right = false);
  // The pointer moves to (x, y) in `frame`.
  void MoveMouse(std::uint32_t frame, int x, int y);
  // The key is down during `frames` frames from `frame` on (its press and
  // release messages, and the keyboard's state).
  void Key(std::uint32_t frame, std::uint8_t code, std::uint32_t frames = 1);
  // The key's press and release messages both in `frame`'s pump, the key up
  // when the frame polls the keyboard: a quick tap, or a key pressed while a
  // frame came late.
  void KeyTap(std::uint32_t frame, std::uint8_t code);
  // A window command (40001 quit, ...) posted in `frame`.
  void Command(std::uint32_t frame, std::uint32_t command);
  // The window loses (false) or gets (true) the focus in `frame`.
  void Activate(std::uint32_t frame, bool active);
  // Watches the game after each presented frame.
  void AfterFrame(std::function<void(CGame&, std::uint32_t frame)> watch);
  // Ends the run after the first frame of `scene` entered from another
  // scene, instead of running on in it until the frame limit.
  void StopOnEntering(int scene) { stopScene_ = scene; }

  // Runs with sound: no "-nosound", the sound system on a silent output, and
  // music played by recording players (see MusicVolumes).
  void WithSound() { sound_ = true; }
  // Runs with sound on a host without a sound device: the game's own
  // output falls back to silence.
  void WithoutSoundDevice() { sound_ = noSoundDevice_ = true; }
  // Every volume the game set on its music players, in order.
  const std::vector<std::int32_t>& MusicVolumes() const { return *musicVolumes_; }

  // The card rules of the run's duels (none: the CPU player).
  void SetDuelRules(duel_screen::DuelRulesFactory rules) { duelRules_ = std::move(rules); }

  // Answers the message boxes in order; a box beyond them gets its default.
  void AnswerBoxes(std::vector<int> answers) { boxAnswers_ = std::move(answers); }

  // Runs the game's application for at most `frames` frames (it ends sooner
  // when the game does). The application's result.
  int Run(std::uint32_t frames);

  // After Run.
  // The current scene id after each frame (-1 none).
  const std::vector<int>& Scenes() const { return scenes_; }
  // The scene ids in the order they were entered (repeats removed).
  std::vector<int> SceneChanges() const;
  // Every sound request: id, parameter.
  struct SoundRequest {
    std::uint32_t id;
    std::int32_t parameter;
  };
  const std::vector<SoundRequest>& Sounds() const { return sounds_; }
  // Message boxes shown: text, caption, flags.
  const std::vector<os::ScriptedMessageBoxes::Shown>& Boxes() const { return boxes_; }
  // Frames the game ran (presented or not).
  std::uint32_t FramesRun() const { return framesRun_; }
  // The last presented picture, 800 x 600, each pixel 0x00RRGGBB.
  std::vector<std::uint32_t> Screen() const;
  std::uint32_t ScreenAt(int x, int y) const;

  // The fake window of the run (null before Run), keyboard and clock.
  os::FakeWindow* Window() const;
  os::FakeInputState& Keyboard();
  os::ManualClock& Clock() { return clock_; }

  // The temporary settings file, and the common folder the game makes
  // (program path).
  const std::string& SettingsFile() const { return settingsFile_; }
  // The folder that holds the harness's data, configuration and settings.
  const std::string& Root() const { return root_; }
  std::string CommonFolder() const;
  // A host path of a file in the common folder.
  std::string CommonFile(const std::string& name) const;

 private:
  struct Scoped;
  std::unique_ptr<Scoped> scoped_;
  os::ManualClock clock_{1000};
  std::string switches_;
  std::string root_;
  bool ownsRoot_ = true;
  std::string dataHome_;
  std::string configHome_;
  std::string settingsFile_;
  int startScene_ = -1;
  std::vector<std::string> hidden_;
  std::map<std::string, std::string> replaced_;
  std::string cardFolder_;
  bool sound_ = false;
  bool noSoundDevice_ = false;
  std::shared_ptr<std::vector<std::int32_t>> musicVolumes_ = std::make_shared<std::vector<std::int32_t>>();
  std::multimap<std::uint32_t, std::function<void(GameHarness&)>> script_;
  std::function<void(CGame&, std::uint32_t)> watch_;
  int stopScene_ = -1;
  bool stopped_ = false;
  std::vector<int> boxAnswers_;
  duel_screen::DuelRulesFactory duelRules_;
  std::vector<int> scenes_;
  std::vector<SoundRequest> sounds_;
  std::vector<os::ScriptedMessageBoxes::Shown> boxes_;
  std::vector<std::uint32_t> lastScreen_;
  std::uint32_t framesRun_ = 0;
};

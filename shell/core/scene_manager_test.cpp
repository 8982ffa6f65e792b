/*
 * Checks the scene manager by comparing journals of what its scenes did. Each recording scene
 * writes a line when it is made, entered, run, reactivated or deleted, and its Frame may also
 * carry out the next action of a script, such as posting a command. The fixture builds a new
 * manager and empties the global journal, script and frame count, which the scenes and tests
 * share. Two plain tests at the end cover the base scene's Frame and the scene factory.
 */
#include "shell/core/scene_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;
using Action = std::function<void(CSceneManager&)>;

// What the recording scenes write, and what they do: the n-th scene frame of
// a test, whichever scene runs it, carries out script[n].
Journal g_journal;
std::vector<Action> g_script;
std::size_t g_framesRun = 0;

// One journal line is the word, a space and the number, so Note("new", 0) writes "new 0".
void Note(const std::string& what, int id) { g_journal.push_back(what + " " + std::to_string(id)); }

class RecordingScene : public CScene {
 public:
  explicit RecordingScene(int id) : m_id(id) { Note("new", id); }
  ~RecordingScene() override { Note("delete", m_id); }

  // Replaces the base Frame, so a run through the manager's Frame writes "frame" lines but no
  // "process" or "draw" lines.
  int Frame(CImage*) override {
    Note("frame", m_id);
    // The count goes up before the action runs and is shared by all scenes: if scene 0 takes
    // script[0] and pushes scene 1, scene 1 takes script[1]. Past the end of the script, or at an
    // empty action, a frame only writes its line.
    const std::size_t n = g_framesRun++;
    if (n < g_script.size() && g_script[n]) g_script[n](*GetManager());
    return 7;  // ignored by the manager
  }
  int Draw(CImage*) override {
    Note("draw", m_id);
    return 0;
  }
  void Process(CImage*) override { Note("process", m_id); }
  void Enter() override {
    EXPECT_EQ(GetManager()->GetCurrent(), this);  // entered once current
    Note("enter", m_id);
  }
  void Reactivate(int leftId) override { Note("reactivate " + std::to_string(m_id) + " from", leftId); }

 private:
  int m_id;
};

std::unique_ptr<CScene> MakeRecording(int id) { return std::make_unique<RecordingScene>(id); }

// Ids 0-12 all make recording scenes.
const SceneMaker kRecordingTable[kSceneCount] = {
    MakeRecording, MakeRecording, MakeRecording, MakeRecording, MakeRecording, MakeRecording, MakeRecording,
    MakeRecording, MakeRecording, MakeRecording, MakeRecording, MakeRecording, MakeRecording};

class RecordingFactory : public CSceneFactory {
 public:
  RecordingFactory() : CSceneFactory(nullptr, kRecordingTable) {}
  ~RecordingFactory() override { g_journal.push_back("delete factory"); }
};

constexpr int A = SCENE_TITLE, B = SCENE_MOVIE, C = SCENE_MAIN_MENU;

class SceneManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old manager goes first, because deleting its scenes writes to the journal that is
    // cleared next.
    manager.reset();
    g_journal.clear();
    g_script.clear();
    g_framesRun = 0;
    manager = std::make_unique<CSceneManager>(CLinkedPtr<CSceneFactory>(new RecordingFactory));
  }
  void TearDown() override { manager.reset(); }
  // As the game starts: Replace with the first scene before the first frame.
  void Start(int id) { manager->Replace(id); }

  std::unique_ptr<CSceneManager> manager;
};

struct ManagerCase {
  const char* name;
  std::vector<Action> script;  // by scene frame, counted over the whole case
  int frameCalls;              // Frame calls after Replace (A)
  Journal journal;             // expected, before the manager is destroyed
  int currentId;
};

TEST_F(SceneManagerTest, CommandsRunAsTheFramesPostThem) {
  const auto replace = [](int id) { return [id](CSceneManager& m) { m.Replace(id); }; };
  const ManagerCase cases[] = {
      {"Replace: A is deleted before B is made; B's first frame in the same call",
       {replace(B)},
       1,
       {"new 0", "enter 0", "frame 0", "delete 0", "new 1", "enter 1", "frame 1"},
       B},
      {"Push then Pop: A is neither made nor entered again and runs in the frame of the Pop",
       {[](CSceneManager& m) { m.Push(B); }, [](CSceneManager& m) { m.Pop(); }},
       1,
       {"new 0", "enter 0", "frame 0", "new 1", "enter 1", "frame 1", "delete 1", "reactivate 0 from 1", "frame 0"},
       A},
      {"ReplaceRemember then Pop: a new A is made and entered, then reactivated",
       {[](CSceneManager& m) { m.ReplaceRemember(B); }, [](CSceneManager& m) { m.Pop(); }},
       1,
       {"new 0", "enter 0", "frame 0", "delete 0", "new 1", "enter 1", "frame 1", "delete 1", "new 0", "enter 0",
        "reactivate 0 from 1", "frame 0"},
       A},
      {"Two commands in one frame: the second wins",
       {[](CSceneManager& m) {
         // Push wins, so the Replace never happens: the journal has no "delete 0", and scene 0
         // stays on the stack.
         m.Replace(B);
         m.Push(C);
       }},
       1,
       {"new 0", "enter 0", "frame 0", "new 2", "enter 2", "frame 2"},
       C},
      {"A chain of scenes that each post in their first frame runs in one call",
       {replace(B), replace(C), replace(A)},
       1,
       {"new 0", "enter 0", "frame 0", "delete 0", "new 1", "enter 1", "frame 1", "delete 1", "new 2", "enter 2",
        "frame 2", "delete 2", "new 0", "enter 0", "frame 0"},
       A},
      {"No command: one frame per call", {}, 3, {"new 0", "enter 0", "frame 0", "frame 0", "frame 0"}, A},
      {"Pop on an empty stack: no scene, nothing runs after",
       {[](CSceneManager& m) { m.Pop(); }},
       3,
       {"new 0", "enter 0", "frame 0", "delete 0"},
       SCENE_NONE},
      {"Pop to a remembered id: made, entered, then reactivated",
       {[](CSceneManager& m) {
         // PushId acts at once while Pop waits for the frame to end, so the Pop finds id 2 on top
         // of the stack.
         m.PushId(C);
         m.Pop();
       }},
       1,
       {"new 0", "enter 0", "frame 0", "delete 0", "new 2", "enter 2", "reactivate 2 from 0", "frame 2"},
       C},
      {"An id the factory cannot make leaves no current scene",
       {replace(kSceneCount)},
       2,
       {"new 0", "enter 0", "frame 0", "delete 0"},
       SCENE_NONE},
  };
  for (const ManagerCase& c : cases) {
    // Each case gets its own manager, journal and frame count by calling the fixture's SetUp by
    // hand.
    SetUp();
    g_script = c.script;
    Start(A);
    for (int i = 0; i < c.frameCalls; ++i) EXPECT_EQ(manager->Frame(nullptr), 0) << c.name;
    EXPECT_EQ(g_journal, c.journal) << c.name;
    EXPECT_EQ(manager->GetCurrentId(), c.currentId) << c.name;
    EXPECT_EQ(manager->IsEmpty(), c.currentId == SCENE_NONE) << c.name;
    if (manager->GetCurrent() != nullptr) {
      EXPECT_EQ(manager->GetCurrent()->GetManager(), manager.get()) << c.name;
    }
    TearDown();
  }
}

TEST_F(SceneManagerTest, ExitAnswersOneWithoutRunningAFrame) {
  g_script = {[](CSceneManager& m) { m.Push(B); }};
  Start(A);
  EXPECT_EQ(manager->Frame(nullptr), 0);
  // The Push was carried out in the call above: scenes 0 and 1 have run, g_framesRun is 2, and
  // scene 0 is on the stack.
  const Journal before = g_journal;
  manager->Exit();
  EXPECT_EQ(manager->Frame(nullptr), 1);
  EXPECT_EQ(g_journal, before);  // no frame, nothing released
  // A scene posting Exit ends the call that ran its frame.
  g_script.resize(g_framesRun);
  // The resize filled the script to two entries with an empty action, so this one lands at index
  // 2, which the next scene frame takes.
  g_script.push_back([](CSceneManager& m) { m.Exit(); });
  EXPECT_EQ(manager->Frame(nullptr), 1);
  EXPECT_EQ(g_journal.back(), "frame 1");
  EXPECT_FALSE(manager->IsEmpty());
  EXPECT_EQ(manager->GetStackDepth(), 1u);
}

TEST_F(SceneManagerTest, DestructionReleasesTheStackBottomUpThenTheCurrentThenTheFactory) {
  g_script = {[](CSceneManager& m) { m.Push(B); }, [](CSceneManager& m) { m.Push(C); }};
  Start(A);
  manager->Frame(nullptr);
  // No scene is made for this entry, so the stack of three gives just two delete lines: 0 and 1
  // from the stack, then 2 as the current scene.
  manager->PushId(SCENE_ENDING);  // an id-only entry above the kept scenes
  ASSERT_EQ(manager->GetStackDepth(), 3u);
  g_journal.clear();
  manager.reset();
  EXPECT_EQ(g_journal, (Journal{"delete 0", "delete 1", "delete 2", "delete factory"}));
}

TEST_F(SceneManagerTest, DrawRunsTheLoopWithDrawAndProcessRunsNoCommand) {
  g_script = {};
  Start(A);
  // Process never looks at m_command, so the Replace posted by Start is still pending and there is
  // no scene to run.
  EXPECT_EQ(manager->Process(nullptr), 0);  // the command waits
  EXPECT_TRUE(manager->IsEmpty());
  EXPECT_EQ(manager->Draw(nullptr), 0);
  EXPECT_EQ(manager->Process(nullptr), 0);
  EXPECT_EQ(g_journal, (Journal{"new 0", "enter 0", "draw 0", "process 0"}));
  manager->Replace(B);
  EXPECT_EQ(manager->Draw(nullptr), 0);
  EXPECT_EQ(g_journal.back(), "draw 1");
}

TEST_F(SceneManagerTest, ScenesShareOneZeroedBlockThroughTheManager) {
  g_script = {[](CSceneManager& m) {
                SharedParams* params = m.GetCurrent()->GetSharedParams();
                ASSERT_NE(params, nullptr);
                for (std::uint8_t byte : *params) EXPECT_EQ(byte, 0);
                (*params)[63] = 42;
                // The Replace deletes the scene but not the block, which belongs to the manager,
                // so scene 1 reads the 42 in the same Frame call.
                m.Replace(B);
              },
              [](CSceneManager& m) { EXPECT_EQ((*m.GetCurrent()->GetSharedParams())[63], 42); }};
  Start(A);
  manager->Frame(nullptr);
  // Without two frames the second script action, and the check inside it, would not have run.
  EXPECT_EQ(g_framesRun, 2u);
  RecordingScene loose(C);
  EXPECT_EQ(loose.GetSharedParams(), nullptr);  // not active: no manager
}

TEST(Scene, FrameIsProcessThenDraw) {
  class Plain : public CScene {
   public:
    void Process(CImage*) override { order += "p"; }
    int Draw(CImage*) override {
      order += "d";
      return 5;
    }
    std::string order;
  };
  // Plain leaves Frame as the base class has it, so the order "pd" and the result 5 come from
  // CScene::Frame.
  Plain plain;
  EXPECT_EQ(plain.Frame(nullptr), 5);
  EXPECT_EQ(plain.order, "pd");
}

TEST(SceneFactory, MakesTheTablesSceneWithTheGameAndNoManager) {
  auto* game = reinterpret_cast<CGame*>(0x1000);  // only handed on, never used
  CSceneFactory factory(game, kRecordingTable);
  for (int id = 0; id < kSceneCount; ++id) {
    std::unique_ptr<CScene> scene = factory.Create(id);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetGame(), game);
    EXPECT_EQ(scene->GetManager(), nullptr);
    EXPECT_FALSE(scene->IsDirect());
  }
  EXPECT_EQ(factory.Create(-1), nullptr);
  EXPECT_EQ(factory.Create(kSceneCount), nullptr);
  // The recording scenes made here wrote to the global journal, so their lines are dropped.
  g_journal.clear();
}

}  // namespace

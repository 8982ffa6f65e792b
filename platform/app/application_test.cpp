/*
 * Checks the application body, its window, the listener list, the per-thread use count and the
 * worker thread. The window tests put their steps in a function that ScriptedApp runs as its main
 * loop, so Execute carries them out on the test's own thread while the window exists. They post
 * messages or set key states on the fake host, then call Pump or the window's own methods and look
 * at the result. The thread tests need no window and use small CThread subclasses.
 */
#include "platform/app/application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/app/fake_host_windows.h"
#include "platform/os/keys.h"

namespace {

// Every test's application gets a fresh fake host window the test can drive.
class AppTest : public ::testing::Test {
 protected:
  // Null until an application has made its window, so tests call it from the loop, or after
  // Execute while the application is still in scope.
  os::FakeWindow* host() const { return hosts_.last(); }
  FakeHostWindows hosts_;
};

// Logs user messages only, so other traffic to the window cannot disturb the expected order. A
// non-zero answer consumes the message. Listeners share one log by reference, which makes the
// order between them visible.
struct RecordingListener : CWindowListener {
  RecordingListener(std::vector<int>& log, int id, std::int32_t answer) : log(log), id(id), answer(answer) {}
  std::int32_t OnWindowMessage(WindowHandle, std::uint32_t message, std::uint64_t, std::int64_t) override {
    if (message == os::kMsgUser) log.push_back(id);
    return message == os::kMsgUser ? answer : 0;
  }
  std::vector<int>& log;
  int id;
  std::int32_t answer;
};

// An application whose main loop is a function the test supplies.
class ScriptedApp : public CApplication {
 public:
  std::function<void(ScriptedApp&)> loop;
  int veto = 0;
  // Sets no client size, so the window stays hidden until a test gives it one.
  int Configure(WindowSettings& settings) override {
    settings.caption = "Zantri! Vexen's Morvane MOD";
    settings.className = "ZANTRIAPPLICATION";
    return 0;
  }
  void MainLoop() override {
    if (loop) loop(*this);
    else CApplication::MainLoop();
  }
  int VetoClose() override { return veto; }
};

TEST_F(AppTest, FirstApplicationRunsItsWholeBodyOnTheCallingThread) {
  ScriptedApp app;
  std::uint32_t loopThread = 0;
  bool registered = false;
  app.loop = [&](ScriptedApp& self) {
    loopThread = os::CurrentThreadId();
    // Compared inside the loop because the body removes the registration before Execute returns.
    registered = GetThreadApp() == &self && GetAppHwnd() == self.window().handle();
    EXPECT_TRUE(self.inMainLoop());
  };
  EXPECT_EQ(app.Execute(), 0);
  EXPECT_EQ(loopThread, os::CurrentThreadId());
  EXPECT_TRUE(registered);
  EXPECT_EQ(host()->desc().caption, "Zantri! Vexen's Morvane MOD");
  EXPECT_FALSE(host()->shown()) << "a window without a client size stays hidden";
  EXPECT_EQ(GetThreadApp(), nullptr) << "the body unregisters the application at its end";
  EXPECT_FALSE(app.inMainLoop());
}

TEST_F(AppTest, CloseIsRefusedWhileVetoedButNotAfterClose) {
  ScriptedApp app;
  app.veto = 1;
  int passes = 0;
  app.loop = [&](ScriptedApp& self) {
    host()->PostMessage({os::kMsgClose, 0, 0});
    EXPECT_NE(self.Pump(), 0u) << "a vetoed close keeps the application running";
    // From here Pump must answer 0 at its first call, which leaves passes at 0. The limit of 10
    // lets a failing test end rather than spin forever.
    self.Close();
    while (self.Pump() && passes < 10) ++passes;
  };
  app.Execute();
  EXPECT_EQ(passes, 0) << "after Close the veto is not asked and the pump stops at once";
}

TEST_F(AppTest, ListenersSeeMessagesInOrderUntilOneConsumesIt) {
  ScriptedApp app;
  std::vector<int> log;
  // The answers are 0, 5 and 0: the first send logs 1 and 2 and stops at the 5, so the third
  // listener misses it. With the second removed, the next send logs 1 and 3.
  RecordingListener first(log, 1, 0), second(log, 2, 5), third(log, 3, 0);
  app.loop = [&](ScriptedApp& self) {
    AddWindowListener(&first);
    AddWindowListener(&second);
    AddWindowListener(&third);
    EXPECT_EQ(self.window().Send(os::kMsgUser), 5);
    RemoveWindowListener(&second);
    EXPECT_EQ(self.window().Send(os::kMsgUser), 0);
  };
  app.Execute();
  EXPECT_EQ(log, (std::vector<int>{1, 2, 1, 3}));
}

TEST(ListenerList, RemovingAListenerAddedTwiceRemovesBothNodes) {
  CWindowListenerList list;
  std::vector<int> log;
  RecordingListener a(log, 1, 0), b(log, 2, 0);
  list.Add(&a);
  list.Add(&b);
  list.Add(&a);
  // The list holds a, b, a at this point. One call takes out both entries of a, and a further call
  // finds nothing to remove and leaves b in place.
  list.Remove(&a);
  EXPECT_EQ(list.Count(), 1u);
  list.Remove(&a);
  EXPECT_EQ(list.Count(), 1u);
  list.Dispatch(nullptr, os::kMsgUser, 0, 0);
  EXPECT_EQ(log, std::vector<int>{2});
}

TEST_F(AppTest, PumpWaitsWhileMinimisedWhenAskedTo) {
  ScriptedApp app;
  std::vector<std::uint32_t> seen;
  app.loop = [&](ScriptedApp& self) {
    self.setPauseWhenInactive(true);
    host()->PostMessage({os::kMsgSize, os::kSizeMinimized, 0});
    // Pump blocks this thread while the window is minimised, so the restore has to come from
    // another one. The user message goes first to show that only the restore ends the wait.
    std::thread restorer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      host()->PostMessage({os::kMsgUser, 0, 0});
      host()->PostMessage({os::kMsgSize, os::kSizeRestored, 0});
    });
    EXPECT_NE(self.Pump(), 0u);
    restorer.join();
    EXPECT_FALSE(self.window().isMinimized());
    EXPECT_EQ(host()->waitingMessages(), 0u) << "the pump returned only once the window was restored";
  };
  app.Execute();
}

TEST_F(AppTest, ACloseWhileMinimisedEndsThePumpsWait) {
  // A window destroyed by another program is hidden first (the pump waits
  // as for a minimised one), then reported as a close request: the pump
  // must not wait for a restore that never comes.
  ScriptedApp app;
  std::mutex lock;
  std::condition_variable returned;
  bool pumpReturned = false, rescued = false;
  app.loop = [&](ScriptedApp& self) {
    self.setPauseWhenInactive(true);
    host()->PostMessage({os::kMsgSize, os::kSizeMinimized, 0});
    host()->PostMessage({os::kMsgClose, 0, 0});
    // Restores the window only if the pump still waits long after.
    std::thread rescuer([&] {
      // The predicate is checked before waiting, so a pump that returned before this thread got
      // here is still noticed and the notification cannot be missed.
      std::unique_lock wait(lock);
      if (returned.wait_for(wait, std::chrono::seconds(20), [&] { return pumpReturned; })) return;
      rescued = true;
      host()->PostMessage({os::kMsgSize, os::kSizeRestored, 0});
    });
    const std::uint32_t running = self.Pump();
    {
      std::lock_guard done(lock);
      pumpReturned = true;
    }
    returned.notify_one();
    // Joining first makes it sound to read rescued, a plain bool that the other thread may have
    // written.
    rescuer.join();
    EXPECT_EQ(running, 0u);
    EXPECT_FALSE(rescued) << "the pump waited for a restore after the close request";
  };
  app.Execute();
}

TEST_F(AppTest, StopRequestFromAnotherThreadEndsTheDefaultMainLoop) {
  ScriptedApp app;
  std::thread stopper;
  app.loop = [&](ScriptedApp& self) {
    stopper = std::thread([&self] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      self.RequestStop();
    });
    // The qualified call reaches the default loop directly; a virtual call would run this script
    // again without end.
    self.CApplication::MainLoop();
  };
  EXPECT_EQ(app.Execute(), 0);
  stopper.join();
}

TEST_F(AppTest, ControlKeysBecomeMenuCommands) {
  ScriptedApp app;
  std::vector<std::uint64_t> commands;
  struct CommandListener : CWindowListener {
    std::vector<std::uint64_t>* out;
    std::int32_t OnWindowMessage(WindowHandle, std::uint32_t message, std::uint64_t wParam, std::int64_t) override {
      if (message == os::kMsgCommand) out->push_back(wParam);
      return 0;
    }
  } listener;
  listener.out = &commands;
  app.loop = [&](ScriptedApp& self) {
    AddWindowListener(&listener);
    // Control is a state held by the host, not a message. It must stay down until Pump has handled
    // both keys, and the Q posted after its release adds no command.
    host()->SetKeyDown(os::kVkControl, true);
    host()->PostMessage({os::kMsgKeyDown, 'Q', 0});
    host()->PostMessage({os::kMsgKeyDown, '4', 0});
    self.Pump();
    host()->SetKeyDown(os::kVkControl, false);
    host()->PostMessage({os::kMsgKeyDown, 'Q', 0});
    self.Pump();
  };
  app.Execute();
  EXPECT_EQ(commands, (std::vector<std::uint64_t>{kCmdQuit, kCmdFullScreen32}));
}

TEST_F(AppTest, ScreenModeFollowsTheFullScreenFlagOnce) {
  ScriptedApp app;
  app.loop = [&](ScriptedApp& self) {
    self.window().SetClientSize(800, 600);
    SetFullScreenFlag(true);
    self.window().ApplyScreenMode();
    EXPECT_TRUE(host()->IsFullScreen());
    EXPECT_TRUE(host()->shown());
    EXPECT_EQ(ImeState(), 2);
    // Hidden by hand so that a second ApplyScreenMode which did its work again would be caught
    // showing the window.
    host()->Show(false);
    self.window().ApplyScreenMode();
    EXPECT_FALSE(host()->shown()) << "a second call in the same mode does nothing";
    SetFullScreenFlag(false);
    self.window().ApplyScreenMode();
    EXPECT_FALSE(host()->IsFullScreen());
    EXPECT_EQ(ImeState(), 1);
  };
  app.Execute();
}

TEST_F(AppTest, ShowingTheCursorInFullScreenWithoutADisplayKeepsItHidden) {
  ScriptedApp app;
  app.loop = [&](ScriptedApp& self) {
    SetFullScreenFlag(true);
    self.window().HideSystemCursor(true);
    EXPECT_FALSE(host()->cursorShown());
    self.window().HideSystemCursor(false);
    EXPECT_FALSE(host()->cursorShown());
    // Back in windowed mode the same hide and show pair does bring the cursor back, so the earlier
    // result comes from full screen alone.
    SetFullScreenFlag(false);
    self.window().HideSystemCursor(true);
    self.window().HideSystemCursor(false);
    EXPECT_TRUE(host()->cursorShown());
  };
  app.Execute();
}

TEST(ComCount, CountsPerThreadAndIgnoresUnmatchedRelease) {
  // A release with no matching init must leave the count at 0, not -1, or the two inits below
  // would add up to 1.
  ComUninitThread();
  EXPECT_EQ(ComUseCount(), 0);
  EXPECT_EQ(ComInitThread(), 0);
  EXPECT_EQ(ComInitThread(), 0);
  // The count belongs to the thread: this one holds 2 while a new thread starts from 0.
  std::thread other([] { EXPECT_EQ(ComUseCount(), 0); });
  other.join();
  ComUninitThread();
  EXPECT_EQ(ComUseCount(), 1);
  ComUninitThread();
  EXPECT_EQ(ComUseCount(), 0);
}

TEST(Thread, WorkerLoopsUntilAskedToStop) {
  struct Worker : CThread {
    std::atomic<int> passes{0};
    void Run() override {
      while (KeepRunning()) {
        ++passes;
        WaitStop(5);
      }
    }
  } worker;
  EXPECT_EQ(worker.WaitStop(1), -1) << "no stop event before the thread starts";
  ASSERT_EQ(worker.Start(), 0);
  while (worker.passes < 2) std::this_thread::yield();
  // Nothing else asks this worker to stop, so Join has to make the request itself before it waits.
  EXPECT_EQ(worker.Join(), 0);
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_EQ(worker.Join(), 0) << "joining again has nothing to do";
}

TEST(Thread, JoinRightAfterStartEndsTheBody) {
  // The stop request can come before the new thread has run a single
  // instruction; the start must never undo it.
  struct Worker : CThread {
    // The join belongs in the derived destructor: by the time the base destructor runs, bodies is
    // gone and Run no longer resolves to this class.
    ~Worker() override { Join(); }  // as every worker does: its body must not outlive it
    std::atomic<int> bodies{0};
    void Run() override {
      ++bodies;
      while (KeepRunning()) WaitStop(1000);
    }
  };
  // Many rounds give the stop request a chance to land at different points of the thread's start.
  // The body count is only bounded above, since a stop may arrive before Run is entered.
  for (int round = 0; round < 300; ++round) {
    Worker worker;
    ASSERT_EQ(worker.Start(), 0);
    EXPECT_TRUE(worker.IsRunning()) << "running from the moment Start returns";
    EXPECT_TRUE(worker.KeepRunning());
    ASSERT_EQ(worker.Join(), 0);
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_LE(worker.bodies, 1);
  }
  for (int round = 0; round < 300; ++round) {
    Worker worker;
    ASSERT_EQ(worker.Start(), 0);  // then the destructor joins
  }
}

// Waiting for itself would never end, so Join answers 2 when called on its own thread. The result
// starts at -1 to let the test tell when the body has stored it.
TEST(Thread, JoinFromTheThreadItselfDoesNotWait) {
  struct SelfJoiner : CThread {
    std::atomic<int> result{-1};
    void Run() override { result = Join(); }
  } worker;
  ASSERT_EQ(worker.Start(), 0);
  while (worker.result < 0) std::this_thread::yield();
  EXPECT_EQ(worker.result, 2);
}

}  // namespace

/*
 * Tests the named mutex and the single-instance guard, partly against a second running copy. That
 * copy is the disabled child test below: it reports whether it is first, then answers commands
 * until its input closes, holding its guard all the while. The fixture's folder is where the lock
 * files go.
 */
#include "platform/app/named_mutex.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/os/fake/child_process.h"

namespace {

constexpr const char* kProgram = "C:\\Games\\Zantri\\zantri.exe";
constexpr const char* kSaveMutex = "Fkowej! Hwfqxui!!";

class NamedMutexTest : public ::testing::Test {
 protected:
  os::ScopedRuntimeFolder folder_;
};

// A running copy of the "program": reports "first" or "second"; while first,
// the command 'r' waits for a request to come to the front.
os::ChildProcess StartCopy() { return os::ChildProcess("SingleInstanceChild.DISABLED_Run", {}); }

}  // namespace

// The DISABLED_ prefix keeps this out of a normal test run; StartCopy names it to start it as the
// child.
TEST(SingleInstanceChild, DISABLED_Run) {
  CSingleInstance guard(kProgram);
  os::ReportToParent(guard.IsFirst() ? "first" : "second");
  char command;
  while (os::NextParentCommand(command)) {
    if (command == 'r') os::ReportToParent(os::WaitForRaiseRequest() ? "raised" : "not raised");
  }
}

TEST(CSingleInstance, MutexNameReplacesBackslashes) {
  EXPECT_EQ(CSingleInstance::MutexName("D:\\Games\\Duel\\duel.exe"), "D:+Games+Duel+duel.exe");
  EXPECT_EQ(CSingleInstance::MutexName("/usr/games/zantri"), "/usr/games/zantri");
}

TEST_F(NamedMutexTest, SecondCopyRaisesTheFirstAndIsNotFirst) {
  os::ChildProcess running = StartCopy();
  // Waiting for the report makes sure the child holds the lock before this process tries for it.
  ASSERT_EQ(running.ReadLine(), "first");
  {
    CSingleInstance second(kProgram);
    EXPECT_FALSE(second.IsFirst());
  }
  running.Send('r');
  EXPECT_EQ(running.ReadLine(), "raised");
  running.CloseInput();
  // The child must have ended, and so let go of the lock, before the next guard can be first.
  running.Wait();

  CSingleInstance afterwards(kProgram);
  EXPECT_TRUE(afterwards.IsFirst());
}

TEST_F(NamedMutexTest, SwitchLetsSeveralCopiesRun) {
  os::ChildProcess running = StartCopy();
  ASSERT_EQ(running.ReadLine(), "first");
  // Set after the child has started, so only the guard below, which reads it while being
  // constructed, is turned off.
  setenv("ZANTRI_MULTI_INSTANCE", "1", 1);
  CSingleInstance another(kProgram);
  unsetenv("ZANTRI_MULTI_INSTANCE");
  EXPECT_TRUE(another.IsFirst());
}

TEST_F(NamedMutexTest, LockIsRecursiveWithinTheProcess) {
  CNamedMutex outer, inner;
  EXPECT_EQ(outer.Lock(kSaveMutex), 0);
  // If this process counted as another holder, Lock would wait here without limit.
  EXPECT_EQ(inner.Lock(kSaveMutex), 0);
  inner.Unlock();
  outer.Unlock();
  EXPECT_FALSE(outer.Release());  // nothing held any more
}

TEST_F(NamedMutexTest, MutexThatCannotBeMadeIsReported) {
  // A directory at the lock file's path keeps the file from being opened.
  std::filesystem::create_directory(folder_.Path() + "/" + os::LockFileName(kSaveMutex));
  CNamedMutex mutex;
  EXPECT_EQ(mutex.Create(kSaveMutex), CNamedMutex::kCreateFailed);
  EXPECT_NE(mutex.Lock(kSaveMutex), 0);
  EXPECT_EQ(mutex.Wait(), 1);
}

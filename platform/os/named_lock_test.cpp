/*
 * Checks named locks within one process and between two, along with the owner record and the raise
 * request that rest on them. The second process runs the disabled test below, which takes the same
 * lock and reports each step as a line. The parent reads those lines before it acts, so the order
 * of events is fixed without timed waits. Tests that take a lock use a fixture with its own
 * runtime folder.
 */
#include "platform/os/named_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/os/fake/child_process.h"

namespace {

// Must match the suite and test name of the child's TEST below. The DISABLED_ prefix keeps
// GoogleTest from running it in an ordinary run, where no parent would be listening.
constexpr const char* kChildTest = "NamedLockChild.DISABLED_Hold";
const std::string kName = "zantri test\\lock";

// Another process that holds kName, reporting "created" or "held" then
// "owned", then "ready"; the command 'r' waits for a raise request; the end
// of the commands releases the lock and ends it.
os::ChildProcess StartHolder() { return os::ChildProcess(kChildTest, {}); }

// GoogleTest makes a new fixture for each test, and locks local to a test body are closed before
// folder_ is destroyed.
class NamedLockTest : public ::testing::Test {
 protected:
  os::ScopedRuntimeFolder folder_;
};

}  // namespace

// The other side of the two-process tests; runs only when they start it.
TEST(NamedLockChild, DISABLED_Hold) {
  os::NamedLock lock;
  switch (lock.Create(kName)) {
    case os::NamedLockResult::kCreated: os::ReportToParent("created"); break;
    case os::NamedLockResult::kAlreadyHeld:
      os::ReportToParent("held");
      os::ReportToParent(lock.Wait() ? "owned" : "wait failed");
      break;
    case os::NamedLockResult::kFailed: os::ReportToParent("failed"); return;
  }
  // Listening starts before the id is recorded, so whoever finds the id finds a process that
  // already listens. "ready" comes last and vouches for both.
  os::ListenForRaiseRequests();
  lock.RecordOwner();
  os::ReportToParent("ready");
  char command;
  while (os::NextParentCommand(command)) {
    if (command == 'r') os::ReportToParent(os::WaitForRaiseRequest() ? "raised" : "not raised");
  }
}

TEST(NamedLock, FileNamesAreSafe) {
  // A leading dot is escaped but later ones stay: ".." gives "%2E.", and ".lock" follows it.
  const struct {
    const char* name;
    const char* file;
  } cases[] = {
      {"Fkowej! Hwfqxui!!", "zantri-Fkowej%21%20Hwfqxui%21%21.lock"},
      {"/usr/games/zantri", "zantri-%2Fusr%2Fgames%2Fzantri.lock"},
      {"D:+Games+Duel+duel.exe", "zantri-D%3A+Games+Duel+duel.exe.lock"},
      {"..", "zantri-%2E..lock"},
  };
  for (const auto& c : cases) EXPECT_EQ(os::LockFileName(c.name), c.file) << c.name;

  // Escaped in full, 300 slashes would take 900 characters, more than a file name may have. The
  // shortened names must still differ, or two unrelated locks would share one file.
  const std::string longA(300, '/'), longB = longA + "x";
  EXPECT_LT(os::LockFileName(longA).size(), 255u);
  EXPECT_NE(os::LockFileName(longA), os::LockFileName(longB));
}

TEST_F(NamedLockTest, TwoProcessesTakeTurns) {
  os::NamedLock mine;
  ASSERT_EQ(mine.Create(kName), os::NamedLockResult::kCreated);

  os::ChildProcess other = StartHolder();
  // Waiting for "held" proves the child tried while this process owned the lock; closing earlier
  // could let it report "created".
  EXPECT_EQ(other.ReadLine(), "held");
  mine.Close();
  EXPECT_EQ(other.ReadLine(), "owned");
  EXPECT_EQ(other.ReadLine(), "ready");

  EXPECT_EQ(mine.Create(kName), os::NamedLockResult::kAlreadyHeld);
  EXPECT_FALSE(mine.IsOwned());
  // Must come before Wait, which has no time limit: the child keeps the lock until its commands
  // end.
  other.CloseInput();  // the other process releases and ends
  EXPECT_TRUE(mine.Wait());
  EXPECT_TRUE(mine.IsOwned());
}

TEST_F(NamedLockTest, RecursiveWithinOneProcess) {
  os::NamedLock first, second;
  ASSERT_EQ(first.Create(kName), os::NamedLockResult::kCreated);
  ASSERT_EQ(second.Create(kName), os::NamedLockResult::kCreated);
  EXPECT_TRUE(second.Wait());
  // Ownership belongs to the process as long as one holder of the name is left, so this close must
  // not let the child in.
  first.Close();

  os::ChildProcess other = StartHolder();
  EXPECT_EQ(other.ReadLine(), "held");  // the second holder still owns it
  second.Close();
  EXPECT_EQ(other.ReadLine(), "owned");
}

TEST_F(NamedLockTest, DeadHolderReleasesIt) {
  os::ChildProcess other = StartHolder();
  ASSERT_EQ(other.ReadLine(), "created");
  ASSERT_EQ(other.ReadLine(), "ready");

  os::NamedLock mine;
  ASSERT_EQ(mine.Create(kName), os::NamedLockResult::kAlreadyHeld);
  // The child never gets to close its lock here, so the release has to come from the system.
  other.Kill();
  other.Wait();
  EXPECT_TRUE(mine.Wait());
  EXPECT_TRUE(mine.IsOwned());
}

TEST_F(NamedLockTest, RaiseRequestReachesTheRecordedHolder) {
  os::ChildProcess other = StartHolder();
  ASSERT_EQ(other.ReadLine(), "created");
  ASSERT_EQ(other.ReadLine(), "ready");

  os::NamedLock mine;
  ASSERT_EQ(mine.Create(kName), os::NamedLockResult::kAlreadyHeld);
  // Reading the record needs the lock open, not owned.
  const auto holder = mine.RecordedOwner();
  ASSERT_TRUE(holder.has_value());
  EXPECT_EQ(*holder, other.Pid());
  // The request goes out before the 'r' command, so the child has to remember one that arrives
  // before it starts waiting.
  EXPECT_TRUE(os::AskToRaise(*holder));
  other.Send('r');
  EXPECT_EQ(other.ReadLine(), "raised");
}

TEST(NamedLock, AskToRaiseRefusesUnfitProcesses) {
  EXPECT_FALSE(os::AskToRaise(0));
  EXPECT_FALSE(os::AskToRaise(1));
  EXPECT_FALSE(os::AskToRaise(getpid()));
  // Asking for its own id must have sent nothing, so no request is pending here.
  EXPECT_FALSE(os::TakeRaiseRequest());
}

TEST_F(NamedLockTest, NewOwnerStartsWithoutARecord) {
  os::NamedLock lock;
  ASSERT_EQ(lock.Create(kName), os::NamedLockResult::kCreated);
  EXPECT_FALSE(lock.RecordedOwner().has_value());
  ASSERT_TRUE(lock.RecordOwner());
  EXPECT_EQ(lock.RecordedOwner(), getpid());
  // The record must not outlive the ownership, even for the same process; otherwise another copy
  // could read the id of an earlier owner.
  lock.Close();
  ASSERT_EQ(lock.Create(kName), os::NamedLockResult::kCreated);
  EXPECT_FALSE(lock.RecordedOwner().has_value());
}

TEST_F(NamedLockTest, FileThatCannotBeMadeIsAFailure) {
  // A folder in the lock file's place makes opening the file fail. The lock then stays closed, so
  // Wait returns false instead of blocking.
  const std::string blocker = folder_.Path() + "/" + os::LockFileName(kName);
  ASSERT_EQ(mkdir(blocker.c_str(), 0700), 0);

  os::NamedLock lock;
  EXPECT_EQ(lock.Create(kName), os::NamedLockResult::kFailed);
  EXPECT_FALSE(lock.IsOpen());
  EXPECT_FALSE(lock.Wait());
}

TEST_F(NamedLockTest, WithoutXdgFolderUsesAPrivateFolderInTmp) {
  unsetenv("XDG_RUNTIME_DIR");
  const std::string folder = os::RuntimeFolder();
  EXPECT_EQ(folder, "/tmp/zantri-" + std::to_string(getuid()));
  struct stat st {};
  // lstat looks at the path itself, so a symbolic link there would not pass with its target's
  // mode.
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

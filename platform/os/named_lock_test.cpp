#include "platform/os/named_lock.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kChildNameVar = "ZANTRI_TEST_LOCK_NAME";
constexpr int kReportFd = 3;   // child writes its progress here
constexpr int kCommandFd = 4;  // and reads commands from here

// Each test gets a runtime folder of its own (the processes it starts inherit
// it), removed with its lock files afterwards.
class NamedLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(mkdtemp(folder_), nullptr);
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
    setenv("XDG_RUNTIME_DIR", folder_, 1);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    if (saved_) {
      setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }
  std::string Folder() const { return folder_; }

 private:
  char folder_[32] = "/tmp/zantri-lock-test-XXXXXX";
  std::optional<std::string> saved_;
};

const std::string kName = "zantri test\\lock";

void Report(const char* line) {
  const std::string text = std::string(line) + "\n";
  (void)!write(kReportFd, text.data(), text.size());
}

// Another process of this test program that holds a named lock, reporting
// over a pipe: "created" or "held" then "owned", then "ready"; the command
// 'r' waits for a raise request; end of input releases and ends it.
class LockHolderProcess {
 public:
  explicit LockHolderProcess(const std::string& name) {
    int report[2], command[2];
    EXPECT_EQ(pipe2(report, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(command, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, report[1], kReportFd);
    posix_spawn_file_actions_adddup2(&actions, command[0], kCommandFd);
    const std::string exe = os::ExecutablePath();
    std::vector<std::string> args{exe, "--gtest_filter=NamedLockChild.DISABLED_Hold",
                                  "--gtest_also_run_disabled_tests"};
    std::vector<std::string> env{std::string(kChildNameVar) + "=" + name};
    for (char** var = environ; *var != nullptr; ++var) env.emplace_back(*var);
    EXPECT_EQ(posix_spawn(&pid_, exe.c_str(), &actions, nullptr, Pointers(args).data(),
                          Pointers(env).data()),
              0);
    posix_spawn_file_actions_destroy(&actions);
    close(report[1]);
    close(command[0]);
    fromChild_ = report[0];
    toChild_ = command[1];
  }

  ~LockHolderProcess() {
    CloseInput();
    close(fromChild_);
    if (pid_ > 0) Wait();
  }

  // The next reported line, or "timeout" after ten seconds.
  std::string ReadLine() {
    std::string line;
    char c;
    for (;;) {
      pollfd p{fromChild_, POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0 || read(fromChild_, &c, 1) != 1) return line.empty() ? "timeout" : line;
      if (c == '\n') return line;
      line += c;
    }
  }

  void Send(char command) { EXPECT_EQ(write(toChild_, &command, 1), 1); }

  void CloseInput() {
    if (toChild_ >= 0) close(toChild_);
    toChild_ = -1;
  }

  void Kill() { kill(pid_, SIGKILL); }

  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

  int pid() const { return pid_; }

 private:
  static std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
  }

  pid_t pid_ = -1;
  int fromChild_ = -1;
  int toChild_ = -1;
};

bool WaitForRaiseRequest() {
  for (int i = 0; i < 5000; ++i) {
    if (os::TakeRaiseRequest()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace

// The other side of the two-process tests; runs only when spawned by them.
TEST(NamedLockChild, DISABLED_Hold) {
  const char* name = std::getenv(kChildNameVar);
  ASSERT_NE(name, nullptr);
  os::NamedLock lock;
  switch (lock.Create(name)) {
    case os::NamedLockResult::kCreated: Report("created"); break;
    case os::NamedLockResult::kAlreadyHeld:
      Report("held");
      Report(lock.Wait() ? "owned" : "wait failed");
      break;
    case os::NamedLockResult::kFailed: Report("failed"); return;
  }
  os::ListenForRaiseRequests();
  lock.RecordOwner();
  Report("ready");
  char command;
  while (read(kCommandFd, &command, 1) == 1) {
    if (command == 'r') Report(WaitForRaiseRequest() ? "raised" : "not raised");
  }
}

TEST(NamedLock, FileNamesAreSafe) {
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

  const std::string longA(300, '/'), longB = longA + "x";
  EXPECT_LT(os::LockFileName(longA).size(), 255u);
  EXPECT_NE(os::LockFileName(longA), os::LockFileName(longB));
}

TEST_F(NamedLockTest, TwoProcessesTakeTurns) {
  os::NamedLock mine;
  ASSERT_EQ(mine.Create(kName), os::NamedLockResult::kCreated);

  LockHolderProcess other(kName);
  EXPECT_EQ(other.ReadLine(), "held");
  mine.Close();
  EXPECT_EQ(other.ReadLine(), "owned");
  EXPECT_EQ(other.ReadLine(), "ready");

  EXPECT_EQ(mine.Create(kName), os::NamedLockResult::kAlreadyHeld);
  EXPECT_FALSE(mine.IsOwned());
  other.CloseInput();  // the other process releases and ends
  EXPECT_TRUE(mine.Wait());
  EXPECT_TRUE(mine.IsOwned());
}

TEST_F(NamedLockTest, RecursiveWithinOneProcess) {
  os::NamedLock first, second;
  ASSERT_EQ(first.Create(kName), os::NamedLockResult::kCreated);
  ASSERT_EQ(second.Create(kName), os::NamedLockResult::kCreated);
  EXPECT_TRUE(second.Wait());
  first.Close();

  LockHolderProcess other(kName);
  EXPECT_EQ(other.ReadLine(), "held");  // the second holder still owns it
  second.Close();
  EXPECT_EQ(other.ReadLine(), "owned");
}

TEST_F(NamedLockTest, DeadHolderReleasesIt) {
  LockHolderProcess other(kName);
  ASSERT_EQ(other.ReadLine(), "created");
  ASSERT_EQ(other.ReadLine(), "ready");

  os::NamedLock mine;
  ASSERT_EQ(mine.Create(kName), os::NamedLockResult::kAlreadyHeld);
  other.Kill();
  other.Wait();
  EXPECT_TRUE(mine.Wait());
  EXPECT_TRUE(mine.IsOwned());
}

TEST_F(NamedLockTest, RaiseRequestReachesTheRecordedHolder) {
  LockHolderProcess other(kName);
  ASSERT_EQ(other.ReadLine(), "created");
  ASSERT_EQ(other.ReadLine(), "ready");

  os::NamedLock mine;
  ASSERT_EQ(mine.Create(kName), os::NamedLockResult::kAlreadyHeld);
  const auto holder = mine.RecordedOwner();
  ASSERT_TRUE(holder.has_value());
  EXPECT_EQ(*holder, other.pid());
  EXPECT_TRUE(os::AskToRaise(*holder));
  other.Send('r');
  EXPECT_EQ(other.ReadLine(), "raised");
}

TEST(NamedLock, AskToRaiseRefusesUnfitProcesses) {
  EXPECT_FALSE(os::AskToRaise(0));
  EXPECT_FALSE(os::AskToRaise(1));
  EXPECT_FALSE(os::AskToRaise(getpid()));
  EXPECT_FALSE(os::TakeRaiseRequest());
}

TEST_F(NamedLockTest, NewOwnerStartsWithoutARecord) {
  os::NamedLock lock;
  ASSERT_EQ(lock.Create(kName), os::NamedLockResult::kCreated);
  EXPECT_FALSE(lock.RecordedOwner().has_value());
  ASSERT_TRUE(lock.RecordOwner());
  EXPECT_EQ(lock.RecordedOwner(), getpid());
  lock.Close();
  ASSERT_EQ(lock.Create(kName), os::NamedLockResult::kCreated);
  EXPECT_FALSE(lock.RecordedOwner().has_value());
}

TEST_F(NamedLockTest, FileThatCannotBeMadeIsAFailure) {
  const std::string blocker = Folder() + "/" + os::LockFileName(kName);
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
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

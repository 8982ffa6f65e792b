/*
 * Runs one test of this program in a second process and joins the two by a pipe in each direction.
 * The child finds its ends at fixed descriptors, writes reports as lines ended by a newline, and
 * reads commands of one byte. The end of the command pipe tells it that no more will come. A
 * ScopedRuntimeFolder has to exist before the child starts, since the environment is copied at
 * that moment.
 */
#include "platform/os/fake/child_process.h"

#include "platform/os/files.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/os/named_lock.h"

extern char** environ;

namespace os {
namespace {

constexpr int kReportFd = 3;   // the child writes its reports here
constexpr int kCommandFd = 4;  // and reads its commands here
// How long a report may take. A child's work can be slow on a busy machine
// (a debug build keeping a 300 MB file in pieces took 12 s at a load of 45);
// a child that never reports is ended by the test's own time limit.
constexpr int kReadTimeoutMs = 90000;

// Builds the null-ended array that posix_spawn expects. The pointers lead into the strings, which
// must stay alive and unchanged while the array is in use.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildProcess::ChildProcess(std::string_view testName, const std::vector<std::string>& environment) {
  int report[2], command[2];
  // Close-on-exec keeps the original descriptors out of the child, which gets only the two copies
  // made by dup2. If it inherited the write end of its own command pipe, it would never see the
  // end of its commands.
  if (pipe2(report, O_CLOEXEC) != 0) return;
  if (pipe2(command, O_CLOEXEC) != 0) {
    close(report[0]);
    close(report[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, report[1], kReportFd);
  posix_spawn_file_actions_adddup2(&actions, command[0], kCommandFd);
  const std::string exe = HostExecutablePath();
  std::vector<std::string> args{exe, "--gtest_filter=" + std::string(testName),
                                "--gtest_also_run_disabled_tests"};
  // The given variables come before the inherited ones because getenv finds the first entry of a
  // name, so a test's value wins over one already set.
  std::vector<std::string> env = environment;
  for (char** var = environ; *var != nullptr; ++var) env.emplace_back(*var);
  pid_t pid = -1;
  if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, Pointers(args).data(), Pointers(env).data()) == 0) {
    pid_ = pid;
  }
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its copies of the child's ends. While it held report[1] open, a read after
  // the child's death would wait for the timeout instead of finding the end of the pipe.
  close(report[1]);
  close(command[0]);
  fromChild_ = report[0];
  toChild_ = command[1];
}

// Both pipes are closed before the wait, so a child blocked on its next command can finish. A
// child that keeps running blocks this destructor until it ends.
ChildProcess::~ChildProcess() {
  CloseInput();
  if (fromChild_ >= 0) close(fromChild_);
  if (pid_ > 0) Wait();
}

// Reads byte by byte so that nothing of the next line is taken. The time limit starts again with
// each byte. If the pipe ends or the time runs out, a line begun is returned as it stands; with
// nothing read the result is "timeout", also when the child has simply ended.
std::string ChildProcess::ReadLine() {
  std::string line;
  char c;
  for (;;) {
    pollfd ready{fromChild_, POLLIN, 0};
    if (poll(&ready, 1, kReadTimeoutMs) <= 0 || read(fromChild_, &c, 1) != 1) {
      return line.empty() ? "timeout" : line;
    }
    if (c == '\n') return line;
    line += c;
  }
}

void ChildProcess::Send(char command) { (void)!write(toChild_, &command, 1); }

void ChildProcess::CloseInput() {
  if (toChild_ >= 0) close(toChild_);
  toChild_ = -1;
}

void ChildProcess::Kill() {
  if (pid_ > 0) kill(pid_, SIGKILL);
}

int ChildProcess::Wait() {
  int status = 0;
  if (pid_ > 0) waitpid(pid_, &status, 0);
  // Forgetting the id makes a second Wait return 0 at once and keeps Kill from hitting a later
  // process that was given the same id.
  pid_ = -1;
  return status;
}

void ReportToParent(std::string_view line) {
  const std::string text = std::string(line) + "\n";
  (void)!write(kReportFd, text.data(), text.size());
}

bool NextParentCommand(char& command) { return read(kCommandFd, &command, 1) == 1; }

bool WaitForRaiseRequest() {
  for (int i = 0; i < 5000; ++i) {
    if (TakeRaiseRequest()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

ScopedRuntimeFolder::ScopedRuntimeFolder() {
  char path[] = "/tmp/zantri-test-run-XXXXXX";
  if (mkdtemp(path) != nullptr) path_ = path;
  if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
    // Kept apart from the value so that a variable set to nothing is restored as such and not
    // unset.
    hadOld_ = true;
    old_ = old;
  }
  setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
}

ScopedRuntimeFolder::~ScopedRuntimeFolder() {
  std::error_code ignored;
  // The overload with an error code doesn't throw, which a destructor must not do.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  if (hadOld_) {
    setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
}

}  // namespace os

// Test helpers for tests that need a second process: the test program starts
// itself again running one disabled test, and talks with it over two pipes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace os {

class ChildProcess {
 public:
  // Runs `testName` (e.g. "Suite.DISABLED_Child") of this test program in a
  // new process, with `environment` ("NAME=value") added to this one's.
  ChildProcess(std::string_view testName, const std::vector<std::string>& environment);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line the child reported, or "timeout" after ten seconds.
  std::string ReadLine();
  void Send(char command);
  // The child sees the end of its commands.
  void CloseInput();
  void Kill();
  // Waits for the child to end; its wait status.
  int Wait();
  int Pid() const { return pid_; }

 private:
  int pid_ = -1;
  int fromChild_ = -1;
  int toChild_ = -1;
};

// The child's side: a line to the parent, and the next command (false at the
// end of the commands).
void ReportToParent(std::string_view line);
bool NextParentCommand(char& command);
// Polls TakeRaiseRequest for up to five seconds.
bool WaitForRaiseRequest();

// Gives a test a runtime folder of its own for lock files ($XDG_RUNTIME_DIR,
// inherited by the processes it starts), removed afterwards.
class ScopedRuntimeFolder {
 public:
  ScopedRuntimeFolder();
  ~ScopedRuntimeFolder();
  ScopedRuntimeFolder(const ScopedRuntimeFolder&) = delete;
  ScopedRuntimeFolder& operator=(const ScopedRuntimeFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  bool hadOld_ = false;
  std::string old_;
};

}  // namespace os

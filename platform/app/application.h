// The application object: owns the main window and the message pump, and runs
// the program's main routine. The first application of the process runs its
// body on the calling thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/app/main_window.h"
#include "platform/app/thread.h"
#include "platform/app/thread_context.h"

class CApplication : public CWindowListener, public CThread {
 public:
  CApplication();
  ~CApplication() override;

  std::int32_t OnWindowMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                               std::int64_t lParam) override;
  // 0 ran, 1 the thread failed to start. Whether the body got the program
  // going is its start status.
  virtual int Execute();
  // Closes the window without asking VetoClose.
  virtual void Close();
  // The main routine; the default pumps until asked to stop.
  virtual void MainLoop();
  virtual int PreCreate() { return 0; }
  // Fills the window settings; non-zero ends the body.
  virtual int Configure(WindowSettings& settings);
  virtual int Init() { return 0; }
  virtual int Exit() { return 0; }
  // Non-zero refuses a close request from the window.
  virtual int VetoClose() { return 0; }

  // One pass of the message pump; non-zero while the application should keep running.
  std::uint32_t Pump();
  void RequestStop() override;
  void Run() override;  // the application body

  CWindow& window() { return window_; }
  bool inMainLoop() const { return inMainLoop_; }
  void setPauseWhenInactive(bool on) { pauseWhenInactive_ = on; }
  bool pauseWhenInactive() const { return pauseWhenInactive_; }
  void setBlockingPump(bool on) { blockingPump_ = on; }
  // 0 once the body reached its main loop (and the main routine did not
  // report a failed start), 1 when the program could not be started (no
  // window, or the main routine's start-up stopped it), -1 while a later
  // application's body is still starting.
  std::int32_t startStatus() const { return startStatus_; }

 protected:
  // For the main routine: its own start-up stopped the program before
  // anything could be shown (no data, no screen).
  void ReportStartFailed() { startStatus_ = 1; }

 private:
  CWindow window_;
  std::atomic<bool> inMainLoop_{false};
  bool pauseWhenInactive_ = false;
  bool closing_ = false;
  bool blockingPump_ = false;
  std::atomic<std::int32_t> startStatus_{0};
};

void StopAllApps();
void AddWindowListener(CWindowListener* listener);
void RemoveWindowListener(CWindowListener* listener);
WindowHandle GetAppHwnd();

// Program-entry arguments.
void StoreWinMainArgs(int argc, char** argv);
const std::vector<std::string>& GetCommandLineArgs();

// The per-thread use count of the component runtime: a counter here, with a
// hook that always succeeds. 0 success, 1 failure.
int ComInitThread();
void ComUninitThread();
int ComUseCount();  // of the calling thread


// Objects called once per pump pass. Nothing adds one here: the list stays
// empty, and each pump pass still walks it.
class CFrameCallback {
 public:
  virtual ~CFrameCallback() = default;
  virtual void OnFrame() = 0;
  bool removed = false;
};
void RunFrameCallbacks();

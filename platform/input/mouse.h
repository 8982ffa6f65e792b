// The mouse: CMouse follows the buttons through the main window's messages;
// CMouseInput samples it once per frame and answers the press and release
// edges of that frame. A sample never loses a click: a press released before
// the next sample (a quick tap, or a frame that came late) still reads down
// in that sample, and a release pressed again before it reads up.
#pragma once

#include <cstdint>

#include "platform/app/main_window.h"
#include "platform/input/press_memory.h"

// Button mask bits.
enum : int { kMouseRight = 1, kMouseLeft = 2 };

class CMouse : public CWindowListener {
 public:
  // Registers with the current application's window; the destructor unregisters.
  CMouse();
  ~CMouse() override;
  CMouse(const CMouse&) = delete;
  CMouse& operator=(const CMouse&) = delete;

  // Never consumes a message.
  std::int32_t OnWindowMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                               std::int64_t lParam) override;
  // The pointer in client coordinates (screen coordinates in full screen).
  // Windowed, a pointer outside the client area reads both buttons as up
  // unless keep-buttons-outside is set. Returns 0.
  virtual int GetPosition(int* x, int* y);
  virtual bool IsRightDown() const { return rightDown_ != 0; }
  virtual bool IsLeftDown() const { return leftDown_ != 0; }
  // GetPosition and the button mask. Returns 0.
  virtual int GetState(int* x, int* y, int* mask);
  // Buttons down now, or pressed since the previous poll, that were up at
  // that poll; the poll then remembers the buttons it read. Returns the left
  // result.
  virtual bool PollClicks(bool* leftPressed, bool* rightPressed);
  virtual int ResetClicks();
  // Moves the system pointer. Returns 0.
  virtual int SetPosition(int x, int y);
  virtual void SetKeepButtonsOutside(bool keep) { keepButtonsOutside_ = keep ? 1 : 0; }

 protected:
  // The button mask for a sample that follows one that read `beforeMask`:
  // each button sampled with what its messages did since then (PressMemory).
  int SampleButtons(int beforeMask);
  static void Press(std::uint8_t& down, PressMemory& changes);
  static void Release(std::uint8_t& down, PressMemory& changes);

  std::uint8_t rightDown_ = 0;
  std::uint8_t leftDown_ = 0;
  std::uint8_t rightBefore_ = 0;
  std::uint8_t leftBefore_ = 0;
  std::int32_t keepButtonsOutside_ = 0;
  PressMemory rightChanges_;
  PressMemory leftChanges_;
};

class CMouseInput : public CMouse {
 public:
  // Edges are held back for this many updates after construction.
  static constexpr int kSettleFrames = 2;

  int GetPosition(int* x, int* y) override;
  bool IsRightDown() const override { return frameRight_ != 0; }
  bool IsLeftDown() const override { return frameLeft_ != 0; }
  int GetState(int* x, int* y, int* mask) override;
  // The edges of this frame without the settle test; changes nothing.
  bool PollClicks(bool* leftPressed, bool* rightPressed) override;
  int ResetClicks() override;
  // Moves the frame position and the system pointer there.
  int SetPosition(int x, int y) override;

  // Down this frame, up the frame before, and not settling.
  virtual bool RightPressed() const;
  virtual bool LeftPressed() const;
  // The release edges of this frame without the settle test. Returns the left result.
  virtual bool PollReleases(bool* leftReleased, bool* rightReleased);
  virtual bool RightReleased() const;
  virtual bool LeftReleased() const;
  // Once per frame: samples the position and the buttons (see SampleButtons).
  virtual int Update();
  virtual bool IsSettling() const { return settle_ != 0; }

  // Holds back the edges of the next `frames` updates (a window activation,
  // the click that closed a menu).
  void StartSettling(int frames = kSettleFrames) { settle_ = frames; }

 protected:
  std::uint8_t frameRight_ = 0;
  std::uint8_t frameLeft_ = 0;
  std::int32_t frameMask_ = 0;
  std::int32_t frameX_ = 0;
  std::int32_t frameY_ = 0;
  std::int32_t settle_ = kSettleFrames;
};

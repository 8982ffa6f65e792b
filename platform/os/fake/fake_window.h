// A host window for tests: no screen, a message queue the test fills, and a
// record of what the program did to the window. Its presenter keeps the
// screen picture in memory and a copy of it at every show.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/os/window.h"

namespace os {

class FakeWindow final : public HostWindow {
 public:
  bool Create(const WindowDesc& desc) override;
  void Destroy() override;
  bool IsOpen() const override { return open_; }

  void Show(bool show) override { shown_ = show; }
  bool SetFullScreen(bool fullScreen) override {
    if (fullScreen && refuseFullScreen_) return false;
    fullScreen_ = fullScreen;
    return true;
  }
  bool IsFullScreen() const override { return fullScreen_; }
  void SetClientSize(int width, int height) override { size_ = {width, height}; }
  Point ClientSize() const override { return size_; }
  void SetCaption(std::string_view utf8) override { desc_.caption = std::string(utf8); }
  void Raise() override {}
  bool HasFocus() const override { return focused_; }

  bool PeekMessage(Message& out) override;
  bool WaitMessage(Message& out, std::uint32_t timeoutMs) override;
  void PostMessage(const Message& message) override;
  // Waits on the process clock (a manual clock moves by the time waited) for
  // input waiting or arriving at its time (PostMessageAt).
  bool WaitForInput(std::uint32_t timeoutMs) override;
  // Queues a message when the clock reaches atMs: input that arrives while
  // the program waits. Taking and waiting look at the clock.
  void PostMessageAt(std::uint32_t atMs, const Message& message);

  void ShowCursor(bool show) override { cursorShown_ = show; }
  Point CursorPos() const override { return cursor_; }
  void SetCursorPos(Point pos) override { cursor_ = pos; }
  void KeyboardState(std::uint8_t out[256]) const override;

  bool OpenPresenter(bool softwareOnly) override;
  void ClosePresenter() override { presenterOpen_ = false; }
  bool HasPresenter() const override { return presenterOpen_; }
  bool SetScreenFormat(PresentFormat format, int width, int height) override;
  void UploadRect(const ScreenRect& rect, const void* pixels, int pitchBytes) override;
  void FillRect(const ScreenRect& rect, std::uint32_t value) override;
  void ShowScreen() override;
  void ShowScreenRects(const ScreenRect* rects, int count) override;
  PresentFormat DesktopFormat() const override { return desktopFormat_; }

  // What the test sees and sets.
  void SetKeyDown(std::uint8_t vk, bool down) { keys_[vk] = down ? 0x80 : 0; }
  void SetFocused(bool focused) { focused_ = focused; }
  const WindowDesc& desc() const { return desc_; }
  bool shown() const { return shown_; }
  bool cursorShown() const { return cursorShown_; }

  // The presenter as a test sees and sets it.
  void SetRefuseFullScreen(bool refuse) { refuseFullScreen_ = refuse; }
  void SetRefusePresenter(bool refuse) { refusePresenter_ = refuse; }
  void SetRefusedScreenFormats(std::vector<PresentFormat> formats) { refusedFormats_ = std::move(formats); }
  void SetDesktopFormat(PresentFormat format) { desktopFormat_ = format; }
  bool presenterSoftwareOnly() const { return softwareOnly_; }
  PresentFormat screenFormat() const { return screenFormat_; }
  Point screenSize() const { return screenSize_; }
  // Shows so far.
  int presentCount() const { return presentCount_; }
  // What the last show showed: the rectangles asked for, or the whole picture.
  const std::vector<ScreenRect>& lastShown() const { return lastShown_; }
  // Every rectangle uploaded or filled since the last ClearRecords, as cut to the picture.
  const std::vector<ScreenRect>& uploads() const { return uploads_; }
  const std::vector<ScreenRect>& fills() const { return fills_; }
  void ClearRecords() {
    uploads_.clear();
    fills_.clear();
  }
  // The screen picture as last shown: its layout, its rows lastPitch() bytes
  // apart, and the same as 0x00RRGGBB words (empty for palette indices).
  const std::vector<std::uint8_t>& lastFrame() const { return lastFrame_; }
  PresentFormat lastFormat() const { return lastFormat_; }
  int lastPitch() const { return lastPitch_; }
  std::vector<std::uint32_t> LastFrameXrgb() const;
  std::size_t waitingMessages() const;

 private:
  WindowDesc desc_;
  bool open_ = false;
  bool shown_ = false;
  bool fullScreen_ = false;
  bool cursorShown_ = true;
  bool focused_ = true;
  bool refuseFullScreen_ = false;
  bool refusePresenter_ = false;
  std::vector<PresentFormat> refusedFormats_;
  bool presenterOpen_ = false;
  bool softwareOnly_ = false;
  PresentFormat desktopFormat_ = PresentFormat::kXrgb8888;
  PresentFormat screenFormat_ = PresentFormat::kXrgb8888;
  Point screenSize_{};
  std::vector<std::uint8_t> screen_;
  std::vector<ScreenRect> uploads_;
  std::vector<ScreenRect> fills_;
  int presentCount_ = 0;
  std::vector<ScreenRect> lastShown_;
  PresentFormat lastFormat_ = PresentFormat::kXrgb8888;
  int lastPitch_ = 0;
  Point size_{800, 600};
  Point cursor_{};
  std::array<std::uint8_t, 256> keys_{};
  std::vector<std::uint8_t> lastFrame_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Message> queue_;
  struct Timed {
    std::uint32_t atMs;
    Message message;
  };
  std::vector<Timed> timed_;  // in the order of their times
  // Moves the timed messages whose time has come to the queue (lock held).
  void QueueArrived();
};

// Answers message boxes from a script for the lifetime of the object, and
// records every box shown. A box beyond the script gets the box's default.
class ScriptedMessageBoxes {
 public:
  struct Shown {
    std::string text;
    std::string caption;
    std::uint32_t flags;
  };
  explicit ScriptedMessageBoxes(std::vector<int> answers = {});
  ~ScriptedMessageBoxes();
  ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
  ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

  const std::vector<Shown>& shown() const { return shown_; }

 private:
  std::deque<int> answers_;
  std::vector<Shown> shown_;
};

}  // namespace os

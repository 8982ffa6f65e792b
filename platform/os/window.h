// The host window: one top-level window with a client area of a fixed logical
// size (800 x 600 for the game), its message stream, the pointer, and the
// presenter that shows finished frames.
//
// Messages carry the numbers and parameter packing the rest of the program
// was written against (close 16, key down 256 with the virtual-key code in
// wParam and the scan code in bits 16-23 of lParam, mouse coordinates packed
// as x | y << 16 in client coordinates, ...), so the platform library above
// this seam never sees a host event type.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/clock.h"

namespace os {

// Message numbers.
enum : std::uint32_t {
  kMsgNull = 0x0000,
  kMsgDestroy = 0x0002,
  kMsgSize = 0x0005,        // wParam: kSizeRestored / kSizeMinimized / kSizeMaximized
  kMsgActivate = 0x0006,    // wParam: 0 inactive, 1 active
  kMsgPaint = 0x000F,
  kMsgClose = 0x0010,
  kMsgQuit = 0x0012,        // wParam: exit code
  kMsgActivateApp = 0x001C, // wParam: non-zero when the application becomes active
  kMsgNcDestroy = 0x0082,
  kMsgKeyDown = 0x0100,
  kMsgKeyUp = 0x0101,
  kMsgChar = 0x0102,        // wParam: one UTF-32 code point typed
  kMsgSysKeyDown = 0x0104,  // key down while Alt is held without Ctrl or AltGr (right Alt)
  kMsgSysKeyUp = 0x0105,
  kMsgCommand = 0x0111,     // wParam low word: the menu command id
  kMsgMouseMove = 0x0200,
  kMsgLButtonDown = 0x0201,
  kMsgLButtonUp = 0x0202,
  kMsgRButtonDown = 0x0204,
  kMsgRButtonUp = 0x0205,
  kMsgMButtonDown = 0x0207,
  kMsgMButtonUp = 0x0208,
  kMsgMouseWheel = 0x020A,  // wParam high word: signed delta, 120 per notch
  kMsgUser = 0x0400,
};

enum : std::uint32_t { kSizeRestored = 0, kSizeMinimized = 1, kSizeMaximized = 2 };

// Button flags in wParam of mouse messages.
enum : std::uint32_t { kMkLButton = 0x0001, kMkRButton = 0x0002, kMkShift = 0x0004,
                       kMkControl = 0x0008, kMkMButton = 0x0010 };

struct Message {
  std::uint32_t message = kMsgNull;
  std::uint64_t wParam = 0;
  std::int64_t lParam = 0;
};

inline std::int64_t PackPoint(int x, int y) {
  return static_cast<std::int64_t>(static_cast<std::uint16_t>(x) |
                                   (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16));
}
inline int PointX(std::int64_t lParam) { return static_cast<std::int16_t>(lParam & 0xFFFF); }
inline int PointY(std::int64_t lParam) { return static_cast<std::int16_t>((lParam >> 16) & 0xFFFF); }

// lParam of a key message: repeat count 1, scan code in bits 16-23, the
// extended-key flag in bit 24, the previous state in bit 30 (1 on auto-repeat
// and on key up), the transition state in bit 31 (1 on key up).
inline std::int64_t PackKeyParam(std::uint8_t scanCode, bool extended, bool wasDown, bool isUp) {
  std::uint32_t v = 1u | (static_cast<std::uint32_t>(scanCode) << 16);
  if (extended) v |= 1u << 24;
  if (wasDown) v |= 1u << 30;
  if (isUp) v |= 1u << 31;
  return static_cast<std::int64_t>(v);
}
// Messages of the player's own doing that a game answers at once: keys,
// typed text, mouse buttons and the wheel (a pointer's move is not one).
inline bool IsPlayerInput(std::uint32_t message) {
  switch (message) {
    case kMsgKeyDown:
    case kMsgKeyUp:
    case kMsgChar:
    case kMsgSysKeyDown:
    case kMsgSysKeyUp:
    case kMsgLButtonDown:
    case kMsgLButtonUp:
    case kMsgRButtonDown:
    case kMsgRButtonUp:
    case kMsgMButtonDown:
    case kMsgMButtonUp:
    case kMsgMouseWheel: return true;
    default: return false;
  }
}

// lParam of a kMsgChar that the desktop's compose rules made of a sequence
// of keys (a dead key and a letter, the Compose key and two characters):
// text as it stands, taken as typed.
inline constexpr std::int64_t kCharComposed = std::int64_t{1} << 32;
// lParam of a kMsgChar that the desktop's input method committed: text of
// its own, typed by no key-down before it (the input method took the keys
// that made it, and the host reports none of them), however many characters
// it holds. kCharCommitBegins marks the first code point of each commit.
inline constexpr std::int64_t kCharCommitted = std::int64_t{1} << 33;
inline constexpr std::int64_t kCharCommitBegins = std::int64_t{1} << 34;

// The dead keys the program composes itself, by the spacing accent each
// types alone (^ ` \u00B4 \u00A8 ~), asked as each is pressed: the host
// passes such a key on as its accent (kMsgChar) and leaves it out of the
// desktop's composition, which takes every other dead key and the Compose
// key. None while no function is set (an empty one removes it).
using OwnDeadKeys = std::function<bool(char32_t accent)>;
void SetOwnDeadKeys(OwnDeadKeys ownDeadKeys);
// Whether the program composes the dead key with that accent itself.
bool IsOwnDeadKey(char32_t accent);

inline std::uint8_t KeyParamScanCode(std::int64_t lParam) { return static_cast<std::uint8_t>((lParam >> 16) & 0xFF); }
inline bool KeyParamExtended(std::int64_t lParam) { return ((lParam >> 24) & 1) != 0; }
// A key's keyboard code, as the polled keyboard and the typed keystrokes name
// the key: its scan code, 128 added for an extended key.
inline std::uint8_t KeyParamKeyboardCode(std::int64_t lParam) {
  return static_cast<std::uint8_t>(KeyParamScanCode(lParam) | (KeyParamExtended(lParam) ? 0x80 : 0));
}
// lParam of a key message for the key of a keyboard code (PackKeyParam).
inline std::int64_t PackKeyCodeParam(std::uint8_t keyboardCode, bool wasDown, bool isUp) {
  return PackKeyParam(static_cast<std::uint8_t>(keyboardCode & 0x7F), (keyboardCode & 0x80) != 0, wasDown, isUp);
}
// A key-down of a key that was down already: the host's repeat of a key held.
inline bool KeyParamWasDown(std::int64_t lParam) { return ((lParam >> 30) & 1) != 0; }

struct Point {
  int x = 0;
  int y = 0;
};

struct WindowDesc {
  std::string caption;     // UTF-8
  std::string className;   // kept for the program's own bookkeeping
  int clientWidth = 800;
  int clientHeight = 600;
  bool fullScreen = false;
  bool visible = true;
};

// Layouts of the screen picture. The 24-bit layouts are named by the value
// of a pixel read as a little-endian number: kRgb888 lies in memory as blue,
// green, red; kBgr888 as red, green, blue. kIndex8 holds palette indices,
// which only a host with a palette shows (the SDL window has none).
enum class PresentFormat { kXrgb8888, kRgb565, kRgb555, kRgb888, kBgr888, kXbgr8888, kIndex8 };

constexpr int PresentFormatBytes(PresentFormat format) {
  switch (format) {
    case PresentFormat::kRgb565:
    case PresentFormat::kRgb555: return 2;
    case PresentFormat::kRgb888:
    case PresentFormat::kBgr888: return 3;
    case PresentFormat::kIndex8: return 1;
    case PresentFormat::kXrgb8888:
    case PresentFormat::kXbgr8888: break;
  }
  return 4;
}

// A rectangle of the screen picture, right and bottom exclusive.
struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

class HostWindow {
 public:
  virtual ~HostWindow() = default;

  virtual bool Create(const WindowDesc& desc) = 0;  // false when the host cannot make it
  virtual void Destroy() = 0;
  virtual bool IsOpen() const = 0;

  virtual void Show(bool show) = 0;
  virtual bool SetFullScreen(bool fullScreen) = 0;
  virtual bool IsFullScreen() const = 0;
  virtual void SetClientSize(int width, int height) = 0;
  virtual Point ClientSize() const = 0;
  virtual void SetCaption(std::string_view utf8) = 0;
  virtual void Raise() = 0;  // bring the window to the front
  // True while the window is the active one (it has keyboard focus).
  virtual bool HasFocus() const { return true; }

  // Takes the next waiting message; false when none is waiting.
  virtual bool PeekMessage(Message& out) = 0;
  // Waits up to timeoutMs (or without limit when timeoutMs is kWaitForever)
  // for the next message; false on time-out.
  virtual bool WaitMessage(Message& out, std::uint32_t timeoutMs) = 0;
  // Queues a message behind the waiting ones; safe from any thread.
  virtual void PostMessage(const Message& message) = 0;
  // Waits up to timeoutMs for the player's input (IsPlayerInput, or a pad's
  // button or hat) without taking any message: whatever arrives meanwhile
  // waits for PeekMessage in its order. True as soon as such input is
  // waiting, false when the time ran out. The default only sleeps.
  virtual bool WaitForInput(std::uint32_t timeoutMs) {
    Sleep(timeoutMs);
    return false;
  }

  // The system pointer over the client area, in client coordinates. After
  // SetCursorPos, CursorPos answers the position set until the player moves
  // the pointer (a warp may be refused or rounded by the host).
  virtual void ShowCursor(bool show) = 0;
  virtual Point CursorPos() const = 0;
  virtual void SetCursorPos(Point pos) = 0;
  // The down state of every virtual key (bit 7 set when down), indexed by
  // virtual-key code, as the last message taken left it.
  virtual void KeyboardState(std::uint8_t out[256]) const = 0;

  // The presenter. The client area shows the screen picture, scaled to fit
  // the window in full screen; changing rectangles of it and showing it are
  // separate steps, so a frame sends only what changed and shows once.
  //
  // Makes the presenter (software drawing only, or the host's accelerated
  // drawing with software as the fall-back, and the other way round); false
  // when the window cannot present at all. Showing never waits for the
  // vertical blank.
  virtual bool OpenPresenter(bool softwareOnly) = 0;
  virtual void ClosePresenter() = 0;
  virtual bool HasPresenter() const = 0;
  // Makes the screen picture of width x height pixels in this layout (its
  // contents black) and makes it the logical size of the client area; false,
  // keeping no picture, when the presenter refuses the layout.
  virtual bool SetScreenFormat(PresentFormat format, int width, int height) = 0;
  // Replaces a rectangle of the screen picture with pixels in its layout;
  // `pixels` is the rectangle's top-left pixel, rows `pitchBytes` apart.
  // Rectangles reaching outside the picture are cut to it.
  virtual void UploadRect(const ScreenRect& rect, const void* pixels, int pitchBytes) = 0;
  // Fills a rectangle of the screen picture with one pixel value of its layout.
  virtual void FillRect(const ScreenRect& rect, std::uint32_t value) = 0;
  // Shows the screen picture.
  virtual void ShowScreen() = 0;
  // Shows these rectangles of the screen picture; the rest of the client
  // area keeps what it showed. A presenter that cannot show a part of the
  // picture shows all of it.
  virtual void ShowScreenRects(const ScreenRect* /*rects*/, int /*count*/) { ShowScreen(); }
  // The layout of the desktop's pixels.
  virtual PresentFormat DesktopFormat() const = 0;

  static constexpr std::uint32_t kWaitForever = 0xFFFFFFFFu;
};

// The SDL2 window. Honours SDL_VIDEODRIVER (the tests use "dummy").
std::unique_ptr<HostWindow> CreateSdlWindow();

// Message boxes. Flags and answers use the usual numbers: button sets in the
// low four bits (0 OK, 1 OK/Cancel, 4 Yes/No, 3 Yes/No/Cancel), icons in
// bits 4-7 (0x10 error, 0x20 question, 0x30 warning, 0x40 information);
// kMbDefaultButton2 makes the second button the one Enter chooses.
enum : std::uint32_t { kMbOk = 0x0, kMbOkCancel = 0x1, kMbYesNoCancel = 0x3, kMbYesNo = 0x4,
                       kMbIconError = 0x10, kMbIconQuestion = 0x20, kMbIconWarning = 0x30,
                       kMbIconInformation = 0x40, kMbDefaultButton2 = 0x100,
                       // The text goes to standard error too, whether the box is seen or not.
                       kMbAlsoOnStandardError = 0x10000 };
enum : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

// The answer of a box that cannot be shown: OK, Cancel, or No.
inline int DefaultMessageBoxAnswer(std::uint32_t flags) {
  switch (flags & 0xF) {
    case kMbOkCancel:
    case kMbYesNoCancel: return kIdCancel;
    case kMbYesNo: return kIdNo;
    default: return kIdOk;
  }
}

// Shows a modal box over `parent` (may be null); returns the button chosen.
// When no box can be shown (no display), and when a stop request (SIGTERM,
// SIGINT) came before the box or while it stands, the text goes to standard
// error and the answer is the box's default: OK, Cancel, or No. A stop
// request closes a box at once: a program that is asked to stop waits for
// nobody. A box whose own process is ended (by a window manager, a crash, a
// kill) is closed, with the default answer, and the same words never come
// back through another way of showing a box (a dialog program).
int ShowMessageBox(HostWindow* parent, std::string_view text, std::string_view caption, std::uint32_t flags);

// Tests answer message boxes from a script: while a handler is installed every
// box goes to it instead of the screen. Passing an empty function removes it.
using MessageBoxHandler = std::function<int(std::string_view text, std::string_view caption, std::uint32_t flags)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace os

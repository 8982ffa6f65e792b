/*
 * Tests the window layer in os: the key table and message packing on their own, an SDL-backed
 * window through its HostWindow interface, message boxes, and the fake window's waiting. The SDL
 * window tests share a fixture that opens a window on SDL's dummy driver, so they need no display.
 * Input tests push raw SDL events and then take the translated messages back out of the window.
 * Drawing tests fill and show a picture, then read pixels from the SDL window's surface, finding
 * that window by the caption the fixture gave it. The driver and message box tests change
 * process-wide environment variables, which SDL reads when its video part starts.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/fake/fake_window.h"
#include "platform/os/keys.h"
#include "platform/os/sdl/key_table.h"
#include "platform/os/window.h"

namespace {

// One expected translation. Neither vk nor scan identifies a key by itself: Return and keypad
// Enter share both and differ only in extended, while Up and keypad 8 share scan code 0x48 but not
// the virtual key.
struct KeyRow {
  SDL_Scancode code;
  std::uint8_t vk;
  std::uint8_t scan;
  bool extended;
};

TEST(KeyTable, TranslatesPhysicalKeys) {
  const KeyRow rows[] = {
      {SDL_SCANCODE_A, 'A', 0x1E, false},          {SDL_SCANCODE_0, '0', 0x0B, false},
      {SDL_SCANCODE_RETURN, os::kVkReturn, 0x1C, false}, {SDL_SCANCODE_KP_ENTER, os::kVkReturn, 0x1C, true},
      {SDL_SCANCODE_UP, os::kVkUp, 0x48, true},     {SDL_SCANCODE_KP_8, os::kVkNumpad0 + 8, 0x48, false},
      {SDL_SCANCODE_RCTRL, os::kVkControl, 0x1D, true}, {SDL_SCANCODE_F12, os::kVkF12, 0x58, false},
      {SDL_SCANCODE_MINUS, os::kVkOemMinus, 0x0C, false}, {SDL_SCANCODE_NONUSBACKSLASH, os::kVkOem102, 0x56, false},
  };
  for (const KeyRow& row : rows) {
    const auto keys = os::sdl::TranslateScancode(row.code);
    EXPECT_EQ(keys.vk, row.vk) << SDL_GetScancodeName(row.code);
    EXPECT_EQ(keys.scan, row.scan) << SDL_GetScancodeName(row.code);
    EXPECT_EQ(keys.extended, row.extended) << SDL_GetScancodeName(row.code);
  }
  // Codes outside the table must give virtual key 0. The negative one checks the lower bound,
  // since it would otherwise index before the start of a table.
  EXPECT_EQ(os::sdl::TranslateScancode(SDL_SCANCODE_UNKNOWN).vk, 0);
  EXPECT_EQ(os::sdl::TranslateScancode(-5).vk, 0);
}

TEST(KeyParam, PacksScanCodeAndTransitions) {
  const auto down = os::PackKeyParam(0x1E, false, false, false);
  // The low 16 bits hold a repeat count of 1 and the scan code sits in bits 16 to 23, so 0x1E
  // gives 0x1E << 16 | 1 = 0x001E0001.
  EXPECT_EQ(down, 0x001E0001);
  EXPECT_EQ(os::KeyParamScanCode(down), 0x1E);
  // With the three flags set, bits 24, 30 and 31 join the scan code: 0x01000000 + 0x40000000 +
  // 0x80000000 + 0x00480000 + 1 = 0xC1480001. Bit 31 makes the value negative as a signed 32-bit
  // number, hence the cast before comparing.
  const auto up = static_cast<std::uint32_t>(os::PackKeyParam(0x48, true, true, true));
  EXPECT_EQ(up, 0xC1480001u);
}

// A pointer left of or above the client area has negative coordinates, so unpacking must restore
// the sign: -3 kept in 16 bits is 0xFFFD, which would read as 65533 without it.
TEST(PointParam, RoundTripsNegativeCoordinates) {
  const auto packed = os::PackPoint(-3, 599);
  EXPECT_EQ(os::PointX(packed), -3);
  EXPECT_EQ(os::PointY(packed), 599);
}

class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the window is created, because SDL picks its driver when video starts. The
    // last argument replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    window_ = os::CreateSdlWindow();
    os::WindowDesc desc;
    desc.caption = "test";
    // A fatal failure here skips the test body, but gtest still calls TearDown, so Destroy also
    // runs on a window whose Create failed.
    ASSERT_TRUE(window_->Create(desc));
  }
  void TearDown() override { window_->Destroy(); }

  // Drains messages until one with the given number arrives.
  bool WaitFor(std::uint32_t number, os::Message& out) {
    // Messages with other numbers are taken and dropped, so tests must wait for messages in the
    // order they expect them. Both a dropped message and a 50 ms timeout use up one of the 100
    // tries, so a silent queue gives up after about 5 seconds. On failure, out may hold an
    // unrelated message.
    for (int i = 0; i < 100; ++i) {
      if (!window_->WaitMessage(out, 50)) continue;
      if (out.message == number) return true;
    }
    return false;
  }

  std::unique_ptr<os::HostWindow> window_;
};

TEST_F(SdlWindowTest, HasTheRequestedClientSizeAndPresentsInEveryScreenLayout) {
  EXPECT_TRUE(window_->IsOpen());
  // SetUp fills in only the caption, so 800 by 600 is the size a default WindowDesc asks for.
  EXPECT_EQ(window_->ClientSize().x, 800);
  EXPECT_EQ(window_->ClientSize().y, 600);
  EXPECT_FALSE(window_->HasPresenter());
  EXPECT_FALSE(window_->SetScreenFormat(os::PresentFormat::kXrgb8888, 800, 600)) << "no presenter yet";
  ASSERT_TRUE(window_->OpenPresenter(true));
  EXPECT_TRUE(window_->HasPresenter());
  const os::PresentFormat layouts[] = {os::PresentFormat::kXrgb8888, os::PresentFormat::kRgb565,
                                       os::PresentFormat::kRgb555,   os::PresentFormat::kRgb888,
                                       os::PresentFormat::kBgr888,   os::PresentFormat::kXbgr8888};
  for (const os::PresentFormat layout : layouts) {
    ASSERT_TRUE(window_->SetScreenFormat(layout, 800, 600)) << static_cast<int>(layout);
    const int bytes = os::PresentFormatBytes(layout);
    // Ten full rows with no padding, so the pitch passed below is 800 * bytes: 1600 for a two-byte
    // layout, 3200 for a four-byte one.
    std::vector<std::uint8_t> band(static_cast<std::size_t>(800) * 10 * bytes, 0x5A);
    window_->UploadRect({0, 0, 800, 10}, band.data(), 800 * bytes);
    // The rectangle is still 800 by 10, matching the band, but only x 0 to 795 and y 595 to 600
    // lie inside the picture.
    window_->UploadRect({-5, 595, 795, 605}, band.data(), 800 * bytes);  // cut to the picture
    window_->FillRect({10, 10, 20, 20}, 0x00FF00FF);
    window_->ShowScreen();
  }
  EXPECT_FALSE(window_->SetScreenFormat(os::PresentFormat::kIndex8, 800, 600)) << "no palette on this host";
  window_->ClosePresenter();
  EXPECT_FALSE(window_->HasPresenter());
}

// The colour a software presenter put on the window at (x, y), read from the
// window's own surface, as 0x00RRGGBB.
std::uint32_t ShownColour(int x, int y) {
  SDL_Window* window = nullptr;
  // The window interface gives out no SDL handle, so the window is looked up by trying low IDs and
  // comparing titles. The title must equal the caption set in SetUp.
  for (Uint32 id = 1; id < 256 && window == nullptr; ++id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    if (w && std::string(SDL_GetWindowTitle(w)) == "test") window = w;
  }
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  // Real results have a zero top byte, so this value cannot be mistaken for a colour and makes the
  // comparisons in the callers fail.
  if (surface == nullptr) return 0xFFFFFFFFu;
  SDL_LockSurface(surface);
  std::uint32_t pixel = 0;
  const auto* p = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch +
                  x * surface->format->BytesPerPixel;
  // Copying by bytes works for two, three and four byte pixels and needs no alignment. The unused
  // high bytes stay zero from the initialisation; this relies on a little-endian machine.
  std::memcpy(&pixel, p, surface->format->BytesPerPixel);
  SDL_UnlockSurface(surface);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(pixel, surface->format, &r, &g, &b);
  return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b;
}

TEST_F(SdlWindowTest, EveryScreenLayoutShowsItsColoursInTheirPlaces) {
  ASSERT_TRUE(window_->OpenPresenter(true));
  // Orange 0xF08010 in each layout, as the pixel's little-endian value.
  const struct {
    os::PresentFormat layout;
    std::uint32_t orange;
  } rows[] = {
      {os::PresentFormat::kXrgb8888, 0xF08010}, {os::PresentFormat::kXbgr8888, 0x1080F0},
      {os::PresentFormat::kRgb888, 0xF08010},   {os::PresentFormat::kBgr888, 0x1080F0},
      {os::PresentFormat::kRgb565, 0xF402},     {os::PresentFormat::kRgb555, 0x7A02},
  };
  // The 16-bit values come from dropping low bits. For RGB565, 0xF0 >> 3 = 30, 0x80 >> 2 = 32 and
  // 0x10 >> 3 = 2, giving 30 << 11 | 32 << 5 | 2 = 0xF402. RGB555 keeps five green bits: 30 << 10
  // | 16 << 5 | 2 = 0x7A02.
  for (const auto& row : rows) {
    ASSERT_TRUE(window_->SetScreenFormat(row.layout, 800, 600));
    window_->FillRect({100, 50, 110, 60}, row.orange);
    window_->ShowScreen();
    const std::uint32_t shown = ShownColour(105, 55);
    // The tolerance covers the bits lost in the 16-bit layouts: red 30 of 31 scales back to about
    // 247, which is 7 away from 0xF0. Swapped red and blue would be off by far more than 8.
    EXPECT_NEAR(static_cast<int>(shown >> 16), 0xF0, 8) << static_cast<int>(row.layout);
    EXPECT_NEAR(static_cast<int>(shown >> 8 & 0xFF), 0x80, 8) << static_cast<int>(row.layout);
    EXPECT_NEAR(static_cast<int>(shown & 0xFF), 0x10, 8) << static_cast<int>(row.layout);
    EXPECT_EQ(ShownColour(5, 5), 0u) << "the new picture starts black";
  }
}

TEST_F(SdlWindowTest, ShowingRectanglesShowsThemAndTheRestOfTheWindowKeepsWhatItShowed) {
  ASSERT_TRUE(window_->OpenPresenter(true));
  ASSERT_TRUE(window_->SetScreenFormat(os::PresentFormat::kXrgb8888, 800, 600));
  window_->FillRect({0, 0, 800, 600}, 0x800000);
  window_->ShowScreen();
  window_->FillRect({100, 50, 110, 60}, 0x0000FF);
  window_->FillRect({300, 300, 310, 310}, 0x00FF00);
  // The second rectangle runs past the 800 by 600 picture, so showing it also exercises clipping.
  // Neither rectangle covers (305, 305), whose fill must therefore stay off the window until the
  // full ShowScreen.
  const os::ScreenRect shown[] = {{100, 50, 110, 60}, {790, 590, 900, 700}};
  window_->ShowScreenRects(shown, 2);
  EXPECT_EQ(ShownColour(105, 55), 0x0000FFu) << "a rectangle shown";
  EXPECT_EQ(ShownColour(305, 305), 0x800000u) << "changed, not shown yet";
  EXPECT_EQ(ShownColour(5, 5), 0x800000u);
  window_->ShowScreen();
  EXPECT_EQ(ShownColour(305, 305), 0x00FF00u);
}

TEST_F(SdlWindowTest, MessagesPostedFromAnotherThreadArriveInOrder) {
  std::thread poster([this] {
    for (int i = 0; i < 3; ++i) window_->PostMessage({os::kMsgUser + i, static_cast<std::uint64_t>(i), -i});
  });
  // Joining first means all three messages are queued before any is read, so the loop below tests
  // order and not timing. If message 1 came before 0, the wait for 0 would drop it and the next
  // wait would fail.
  poster.join();
  for (int i = 0; i < 3; ++i) {
    os::Message m;
    ASSERT_TRUE(WaitFor(os::kMsgUser + i, m));
    EXPECT_EQ(m.wParam, static_cast<std::uint64_t>(i));
    EXPECT_EQ(m.lParam, -i);
  }
}

TEST_F(SdlWindowTest, QuitBecomesCloseAndKeysCarryVirtualAndScanCodes) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  os::Message m;
  ASSERT_TRUE(WaitFor(os::kMsgClose, m));

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.state = SDL_PRESSED;
  key.key.keysym.scancode = SDL_SCANCODE_LEFT;
  SDL_PushEvent(&key);
  ASSERT_TRUE(WaitFor(os::kMsgKeyDown, m));
  EXPECT_EQ(m.wParam, os::kVkLeft);
  EXPECT_EQ(os::KeyParamScanCode(m.lParam), 0x4B);
  std::uint8_t state[256];
  window_->KeyboardState(state);
  // Bit 0x80 of a key's byte means it is down. The state is read after the key message has been
  // taken, since it follows the messages the owner has taken.
  EXPECT_EQ(state[os::kVkLeft] & 0x80, 0x80);

  key.type = SDL_KEYUP;
  key.key.state = SDL_RELEASED;
  SDL_PushEvent(&key);
  ASSERT_TRUE(WaitFor(os::kMsgKeyUp, m));
  // Bit 31 of the key parameter marks a release.
  EXPECT_NE(static_cast<std::uint32_t>(m.lParam) & 0x80000000u, 0u);
  window_->KeyboardState(state);
  EXPECT_EQ(state[os::kVkLeft] & 0x80, 0);
}

TEST_F(SdlWindowTest, AltTurnsKeysIntoSystemKeysAndTextBecomesCharacters) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_LALT;
  SDL_PushEvent(&key);
  // SDL_PushEvent copies the event, so the same struct can be changed and pushed again. Alt is
  // never released, so X arrives with it held.
  key.key.keysym.scancode = SDL_SCANCODE_X;
  SDL_PushEvent(&key);
  os::Message m;
  ASSERT_TRUE(WaitFor(os::kMsgSysKeyDown, m));
  // Alt's own press is already a system key, so it comes out ahead of X.
  EXPECT_EQ(m.wParam, os::kVkMenu);
  ASSERT_TRUE(WaitFor(os::kMsgSysKeyDown, m));
  EXPECT_EQ(m.wParam, 'X');

  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  SDL_strlcpy(text.text.text, "a\xC3\xA9", sizeof text.text.text);  // "aé"
  SDL_PushEvent(&text);
  ASSERT_TRUE(WaitFor(os::kMsgChar, m));
  EXPECT_EQ(m.wParam, 'a');
  ASSERT_TRUE(WaitFor(os::kMsgChar, m));
  // The two UTF-8 bytes C3 A9 must become one character message carrying 0xE9, so the single text
  // event yields two messages in all.
  EXPECT_EQ(m.wParam, 0xE9u);
}

TEST_F(SdlWindowTest, SidewaysScrollingPostsNoWheelMessage) {
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.x = 1;  // a touchpad scrolling sideways
  SDL_PushEvent(&wheel);
  wheel.wheel.x = 0;
  wheel.wheel.y = -1;
  SDL_PushEvent(&wheel);
  os::Message m;
  ASSERT_TRUE(WaitFor(os::kMsgMouseWheel, m));
  // WaitFor returns the first wheel message, so one made from the sideways event would be checked
  // here and its amount would not match. One notch down is -120, held as 0xFF88 in the upper half
  // of wParam; the 16-bit cast restores the sign.
  EXPECT_EQ(static_cast<std::int16_t>((m.wParam >> 16) & 0xFFFF), -120) << "the sideways event left no message";
}

// A wait for input ends when a press comes, not when other messages do, and
// takes nothing: every message is still there for the owner, in its order.
TEST_F(SdlWindowTest, AWaitForInputEndsAtAPressAndKeepsEveryMessage) {
  window_->PostMessage({os::kMsgUser, 1, 0});
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  SDL_PushEvent(&motion);
  EXPECT_FALSE(window_->WaitForInput(30)) << "a posted message and a pointer move are no input";

  const Uint32 start = SDL_GetTicks();
  std::thread presser([] {
    SDL_Delay(20);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&press);
  });
  // The limit is far above the 10 seconds allowed below, so a wait that missed the press and ran
  // to its end would fail the time check too.
  const bool pressed = window_->WaitForInput(20000);
  presser.join();
  EXPECT_TRUE(pressed);
  EXPECT_LT(SDL_GetTicks() - start, 10000u) << "the press ended the wait";
  EXPECT_TRUE(window_->WaitForInput(1000)) << "the press is still waiting";

  std::vector<std::uint32_t> taken;
  // PeekMessage removes what it returns, so this empties the queue. The list must match exactly:
  // the waits may neither lose, repeat nor reorder messages, although the first was posted to the
  // window and the others came through SDL.
  for (os::Message m; window_->PeekMessage(m);) taken.push_back(m.message);
  EXPECT_EQ(taken, (std::vector<std::uint32_t>{os::kMsgUser, os::kMsgMouseMove, os::kMsgLButtonDown}));

  // Ctrl+Q typed quickly while the game waits: the keyboard state read with
  // the Q still has Ctrl down, as without the wait.
  SDL_Event key{};
  for (const auto& [type, code] : {std::pair{SDL_KEYDOWN, SDL_SCANCODE_LCTRL}, std::pair{SDL_KEYDOWN, SDL_SCANCODE_Q},
                                  std::pair{SDL_KEYUP, SDL_SCANCODE_Q}, std::pair{SDL_KEYUP, SDL_SCANCODE_LCTRL}}) {
    key.type = type;
    key.key.keysym.scancode = code;
    SDL_PushEvent(&key);
  }
  EXPECT_TRUE(window_->WaitForInput(1000));
  os::Message m;
  ASSERT_TRUE(WaitFor(os::kMsgKeyDown, m));
  // The first key down is Ctrl's and the second is Q's. Both releases are queued behind them, so a
  // keyboard state that ran ahead to the newest event would already show Ctrl up.
  ASSERT_TRUE(WaitFor(os::kMsgKeyDown, m));
  EXPECT_EQ(m.wParam, 'Q');
  std::uint8_t state[256];
  window_->KeyboardState(state);
  EXPECT_EQ(state[os::kVkControl] & 0x80, 0x80);
}

TEST_F(SdlWindowTest, ThePositionSetStaysUntilThePlayerMovesThePointer) {
  // Relies on the fixture's window having SDL ID 1; the check below stops the test if no window
  // has it.
  SDL_Window* sdlWindow = SDL_GetWindowFromID(1);
  ASSERT_NE(sdlWindow, nullptr);
  window_->SetCursorPos({123, 45});
  EXPECT_EQ(window_->CursorPos().x, 123);
  EXPECT_EQ(window_->CursorPos().y, 45);

  // The host answers the warp with one motion, one pixel off (its scaling
  // rounds the warp): the dummy driver's own answer is replaced by it.
  SDL_PumpEvents();
  SDL_FlushEvent(SDL_MOUSEMOTION);
  SDL_WarpMouseInWindow(sdlWindow, 124, 45);
  os::Message m;
  // Takes messages until the motion to x 124 has gone through the window. A failed WaitFor also
  // ends the loop, so a missing motion cannot hang the test.
  while (WaitFor(os::kMsgMouseMove, m) && os::PointX(m.lParam) != 124) {
  }
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  // Confirms that SDL itself reports 124, so the 123 expected next can only come from the window
  // remembering the position that was set.
  ASSERT_EQ(x, 124);
  EXPECT_EQ(window_->CursorPos().x, 123) << "still where the game put it";

  // Any further motion is the player's, however small: one pixel counts.
  SDL_WarpMouseInWindow(sdlWindow, 123, 46);
  while (WaitFor(os::kMsgMouseMove, m) && os::PointY(m.lParam) != 46) {
  }
  EXPECT_EQ(window_->CursorPos().x, 123);
  // (123, 46) is one pixel from the set position (123, 45), just as the answer at (124, 45) was.
  // Distance cannot tell them apart; what counts is that the warp has already had its one answer.
  EXPECT_EQ(window_->CursorPos().y, 46) << "the player's one-pixel move was taken for the warp's";

  // The player moves the pointer further: the host's own position counts.
  SDL_WarpMouseInWindow(sdlWindow, 300, 200);
  while (WaitFor(os::kMsgMouseMove, m) && os::PointX(m.lParam) != 300) {
  }
  EXPECT_EQ(window_->CursorPos().x, 300);
  EXPECT_EQ(window_->CursorPos().y, 200);
}

TEST_F(SdlWindowTest, AltGrAndCtrlAltKeysArePlainKeyDowns) {
  // Right Alt is AltGr on most keyboards (German @ is AltGr+Q); Ctrl+Alt
  // stands for it. Only Alt alone makes system keys.
  struct Case {
    const char* what;
    // Pressed in this order. Ctrl must come before Alt, because Alt pressed alone is itself a
    // system key and the check on the modifiers would then fail.
    std::vector<SDL_Scancode> held;
    std::uint32_t message;
  };
  const Case cases[] = {
      {"AltGr", {SDL_SCANCODE_RALT}, os::kMsgKeyDown},
      {"Ctrl+Alt", {SDL_SCANCODE_LCTRL, SDL_SCANCODE_LALT}, os::kMsgKeyDown},
      {"Ctrl+AltGr", {SDL_SCANCODE_RCTRL, SDL_SCANCODE_RALT}, os::kMsgKeyDown},
      {"left Alt", {SDL_SCANCODE_LALT}, os::kMsgSysKeyDown},
      {"nothing", {}, os::kMsgKeyDown},
  };
  const auto push = [](SDL_Scancode code, bool down) {
    SDL_Event key{};
    key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    key.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    key.key.keysym.scancode = code;
    SDL_PushEvent(&key);
  };
  for (const Case& c : cases) {
    for (SDL_Scancode code : c.held) push(code, true);
    push(SDL_SCANCODE_Q, true);
    push(SDL_SCANCODE_Q, false);
    // Releasing the modifiers, and draining the queue below, keeps one case from leaking into the
    // next.
    for (SDL_Scancode code : c.held) push(code, false);
    os::Message m;
    std::uint32_t qDown = 0;
    std::vector<std::uint32_t> heldDowns;
    while (window_->WaitMessage(m, 50)) {  // until all of them are taken
      if (m.message != os::kMsgKeyDown && m.message != os::kMsgSysKeyDown) continue;
      if (m.wParam == 'Q') qDown = m.message;
      else heldDowns.push_back(m.message);
    }
    EXPECT_EQ(qDown, c.message) << c.what;
    // The left Alt case is left out because there Alt's own press is expected to be a system key.
    if (c.message == os::kMsgKeyDown) {
      for (std::uint32_t held : heldDowns) EXPECT_EQ(held, os::kMsgKeyDown) << c.what << ": the modifiers too";
    }
  }
}

// A display that cannot be opened fails the window, where SDL would go on
// to a driver that shows nothing; a driver that was asked for is kept.
TEST(SdlWindowDriver, AWindowNobodyWouldSeeIsRefusedUnlessAskedFor) {
  const auto keep = [](const char* name) {
    const char* value = std::getenv(name);
    // Copies the text, because a pointer from getenv may stop being valid once the variable is
    // changed. An empty optional records that the variable was unset, which restore must tell
    // apart from set but empty.
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  };
  const auto restore = [](const char* name, const std::optional<std::string>& value) {
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  };
  const auto driver = keep("SDL_VIDEODRIVER"), display = keep("DISPLAY"), wayland = keep("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("WAYLAND_DISPLAY");
  // No X server listens at this number.
  setenv("DISPLAY", ":4093", 1);
  os::WindowDesc desc;
  desc.caption = "test";
  auto window = os::CreateSdlWindow();
  if (window->Create(desc)) {
    // A machine whose console shows windows without a display server.
    const std::string shown = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
    // The driver name is copied before this call, while video is still running; SDL returns null
    // for it once video has shut down.
    window->Destroy();
    EXPECT_EQ(shown, "KMSDRM");
  }
  EXPECT_FALSE(window->IsOpen());
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // The same window object is used again after a refused or destroyed Create. The checks from here
  // on are non-fatal, so the environment is put back even when one fails.
  EXPECT_TRUE(window->Create(desc));
  window->Destroy();
  restore("SDL_VIDEODRIVER", driver);
  restore("DISPLAY", display);
  restore("WAYLAND_DISPLAY", wayland);
}

TEST(MessageBox, ScriptAnswersAndRecordsBoxes) {
  // The object is not passed to ShowMessageBox; while it exists, it answers the boxes and records
  // them. It holds a single answer, so the second question falls back to No.
  os::ScriptedMessageBoxes boxes({os::kIdYes});
  EXPECT_EQ(os::ShowMessageBox(nullptr, "Quit?", "Zantri", os::kMbYesNo), os::kIdYes);
  EXPECT_EQ(os::ShowMessageBox(nullptr, "Again?", "Zantri", os::kMbYesNo), os::kIdNo);
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].text, "Quit?");
}

TEST(MessageBox, WithoutADisplayAnswersTheDefault) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  EXPECT_EQ(os::ShowMessageBox(nullptr, "Fatal Error!", "Zantri", os::kMbOk | os::kMbIconError), os::kIdOk);
  // With nobody to ask, a box offering a choice gets the declining answer, while one with only OK
  // gets OK.
  EXPECT_EQ(os::ShowMessageBox(nullptr, "Sure?", "Zantri", os::kMbOkCancel), os::kIdCancel);
}

TEST(FakeWindow, WaitReturnsAMessagePostedLaterFromAnotherThread) {
  os::FakeWindow window;
  window.Create({});
  std::thread poster([&] { window.PostMessage({os::kMsgClose, 0, 0}); });
  os::Message m;
  // Has no time limit, so a lost wake-up would hang here rather than fail. The checks before join
  // are non-fatal because returning with the thread unjoined would terminate the program.
  EXPECT_TRUE(window.WaitMessage(m, os::HostWindow::kWaitForever));
  EXPECT_EQ(m.message, os::kMsgClose);
  poster.join();
  // The one posted message was consumed, so a short wait must time out.
  EXPECT_FALSE(window.WaitMessage(m, 1));
}

}  // namespace

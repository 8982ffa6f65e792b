/*
 * Exercises the null output in both of its paces, then the SDL output. Each test starts an output
 * with a render function that counts the frames asked of it, and compares the count with what was
 * pumped, what the clock allows, or simply zero. The counters are atomic where another thread does
 * the rendering.
 */
#include "platform/os/audio_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "platform/os/fake/manual_clock.h"
#include "platform/os/fake/wait_for.h"

namespace os {
namespace {

TEST(NullAudioOutput, ByHandRendersOnlyWhenPumped) {
  NullAudioOutput output(NullAudioOutput::Pace::kByHand, AudioLayout{8000, 2, 64});
  EXPECT_TRUE(output.Pump(4).empty());  // not started
  std::size_t asked = 0;
  ASSERT_TRUE(output.Start([&](std::int16_t* out, std::size_t frames) {
    asked += frames;
    // Numbering restarts with each block, so 3 stereo frames must come back as 0 to 5.
    for (std::size_t i = 0; i < frames * 2; ++i) out[i] = static_cast<std::int16_t>(i);
  }));
  EXPECT_EQ(output.Pump(3), (std::vector<std::int16_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(asked, 3u);
  output.Stop();
  EXPECT_TRUE(output.Pump(3).empty());
  // An empty render function is refused, since there would be nothing to call.
  EXPECT_FALSE(output.Start(nullptr));
}

TEST(NullAudioOutput, InRealTimeRendersWhatTheClockSaysHasPassed) {
  ManualClock clock(1000);
  ScopedClock use(clock);
  NullAudioOutput output(NullAudioOutput::Pace::kRealTime, AudioLayout{8000, 1, 256});
  std::atomic<std::size_t> rendered{0};
  ASSERT_TRUE(output.Start([&](std::int16_t*, std::size_t frames) { rendered += frames; }));
  clock.Advance(250);
  // 250 ms at 8000 Hz is 2000 frames. That is no multiple of the 256-frame block, so a shorter
  // piece must be rendered too.
  EXPECT_TRUE(WaitFor([&] { return rendered.load() == 2000; }));
  output.Stop();
  EXPECT_EQ(rendered.load(), 2000u);
  EXPECT_TRUE(output.Pump(10).empty());  // only by hand
}

TEST(SdlAudioOutput, PullsSamplesThroughTheCallback) {
  // SDL's dummy sound driver, unless the run chose another.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  auto output = CreateSdlAudioOutput(AudioLayout{});
  if (!output) GTEST_SKIP() << "no SDL sound driver";
  const AudioLayout layout = output->Layout();
  EXPECT_GT(layout.rate, 0u);
  EXPECT_TRUE(layout.channels == 1 || layout.channels == 2);
  std::atomic<std::size_t> rendered{0};
  ASSERT_TRUE(output->Start([&](std::int16_t*, std::size_t frames) { rendered += frames; }));
  EXPECT_TRUE(WaitFor([&] { return rendered.load() > 0; }));
  output->Stop();
  const std::size_t after = rendered.load();
  EXPECT_EQ(rendered.load(), after);
}

}  // namespace
}  // namespace os

/*
 * Checks the life of the shared sound device and the carry arithmetic of the streaming buffer,
 * with no sound card and no real time. The fixture installs an output factory and effect hooks
 * that count their calls, so a test opens the device simply by taking a reference. The stream
 * tests then write from a reader whose bytes tell their own position, and look at the result in
 * the mixer buffer or in the frames pumped from the output. The factory has to be in place before
 * the first reference, because it is asked only when the device opens.
 */
#include "platform/audio/sound_device.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/app/application.h"

namespace {

// A reader of endless bytes 0, 1, 2, ... (or `available` of them without loop).
class CountingReader final : public CAudioReader {
 public:
  bool Open(std::string_view) override { return true; }
  std::uint32_t Read(void* destination, std::uint32_t count) override {
    // The inner min keeps the unsigned subtraction from wrapping once next_ has passed available_:
    // with 1000 available and next_ at 1000 or beyond, nothing is left to give.
    if (!loop_) count = std::min(count, available_ - std::min(available_, next_));
    auto* out = static_cast<std::uint8_t*>(destination);
    // Each byte is its own stream position modulo 256, so a test can tell from the contents which
    // part of the stream landed where.
    for (std::uint32_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(next_++);
    return count;
  }
  std::int32_t GetLengthMs() override { return 0; }
  std::int32_t GetPositionMs() override { return 0; }
  bool Seek(std::uint32_t position) override {
    next_ = position;
    return true;
  }
  bool SetLoop(bool loop) override { return std::exchange(loop_, loop); }
  const WAVEFORMATEX* GetFormat() override { return &format_; }
  std::uint32_t GetTotalBytes() override { return available_; }
  std::uint32_t BytesForSeconds(std::uint32_t s) override { return format_.avgBytesPerSec * s; }
  // Counts whole seconds only: 1500 ms gives the bytes of one second.
  std::uint32_t MsToBytes(std::int32_t ms) override { return static_cast<std::uint32_t>(ms / 1000) * format_.avgBytesPerSec; }
  std::int32_t BytesToMs(std::uint32_t b) override { return static_cast<std::int32_t>(b * 1000ull / format_.avgBytesPerSec); }

  alignas(4) WAVEFORMATEX format_ = MakePcmFormat(44100, 2, 16);
  std::uint32_t next_ = 0;
  std::uint32_t available_ = 0;
  bool loop_ = true;
};

class SoundDeviceTest : public ::testing::Test {
 protected:
  SoundDeviceTest() {
    SetSoundOutputFactory([this]() -> std::unique_ptr<os::AudioOutput> {
      ++outputsMade_;
      if (failOutput_) return nullptr;
      auto output = std::make_unique<os::NullAudioOutput>(os::NullAudioOutput::Pace::kByHand);
      // A borrowed pointer: the output goes to the device's mixer, so output_ may be used only
      // while that device is open.
      output_ = output.get();
      return output;
    });
    SetSoundEffectHooks({[this] { ++unloads_; }, [this] { ++restores_; }});
  }
  // Both callbacks hold this, so they are taken out before the fixture goes. Members of a derived
  // fixture are already destroyed here, so a count other than zero means that a test kept a
  // reference.
  ~SoundDeviceTest() override {
    SetSoundOutputFactory(nullptr);
    SetSoundEffectHooks({});
    EXPECT_EQ(SoundDeviceClientCount(), 0);
  }

  int outputsMade_ = 0;
  bool failOutput_ = false;
  os::NullAudioOutput* output_ = nullptr;
  int unloads_ = 0;
  int restores_ = 0;
};

// A device reference for the length of a scope, as a streaming player holds one.
struct DeviceReference {
  DeviceReference() { AcquireSoundDevice(); }
  ~DeviceReference() { ReleaseSoundDevice(); }
};

}  // namespace

TEST_F(SoundDeviceTest, TheFirstClientMakesTheDeviceAndTheLastDeletesIt) {
  // Runs both orders of release, since the device must outlive whichever client goes first. Each
  // round opens one output, hence the two at the end.
  for (bool firstGoesFirst : {true, false}) {
    auto first = std::make_unique<DeviceReference>();
    CDSoundDevice* device = GetSoundDevice();
    ASSERT_NE(device, nullptr);
    auto second = std::make_unique<DeviceReference>();
    EXPECT_EQ(GetSoundDevice(), device);
    EXPECT_EQ(SoundDeviceClientCount(), 2);
    (firstGoesFirst ? first : second).reset();
    EXPECT_EQ(GetSoundDevice(), device);
    (firstGoesFirst ? second : first).reset();
    EXPECT_EQ(GetSoundDevice(), nullptr);
  }
  EXPECT_EQ(outputsMade_, 2);
  EXPECT_EQ(g_SoundDeviceResult, 0);
}

TEST_F(SoundDeviceTest, OpenResultsTellWhatFailed) {
  failOutput_ = true;
  {
    DeviceReference ref;
    EXPECT_EQ(g_SoundDeviceResult, 2);
    EXPECT_EQ(GetSoundDevice()->Mixer(), nullptr);
    // Without a mixer Create gives null, but the buffer still takes and returns its own device
    // reference.
    CountingReader reader;
    CDSoundBuffer buffer(GetSoundDevice(), &reader);
    EXPECT_EQ(buffer.Create(4), nullptr);
  }
  // A rate of 0 makes CSoundMixer::Start refuse the layout, which is open result 3. The scope
  // above dropped the last reference, so the next one opens a new device with this factory.
  SetSoundOutputFactory([] {
    return std::make_unique<os::NullAudioOutput>(os::NullAudioOutput::Pace::kByHand, os::AudioLayout{0, 2, 256});
  });
  DeviceReference ref;
  EXPECT_EQ(g_SoundDeviceResult, 3);
}

TEST_F(SoundDeviceTest, ListensToTheWindowOnlyWhenOpen) {
  CApplication app;
  RegisterThreadApp(&app);
  const std::size_t before = app.window().listeners().Count();
  {
    DeviceReference ref;
    EXPECT_EQ(app.window().listeners().Count(), before + 1);
    CDSoundDevice* device = GetSoundDevice();
    // wParam 0 means the application is being deactivated; only activation reloads the lost
    // sounds.
    EXPECT_EQ(device->OnWindowMessage(nullptr, os::kMsgActivateApp, 0, 0), 0);
    EXPECT_EQ(restores_, 0);
    EXPECT_EQ(device->OnWindowMessage(nullptr, os::kMsgActivateApp, 1, 0), 0);
    EXPECT_EQ(restores_, 1);
  }
  EXPECT_EQ(app.window().listeners().Count(), before);
  failOutput_ = true;
  {
    DeviceReference ref;
    EXPECT_EQ(app.window().listeners().Count(), before);
  }
  UnregisterThreadApp(&app);
}

TEST_F(SoundDeviceTest, ClosingUnloadsTheSoundEffects) {
  {
    DeviceReference ref;
    // Opening calls Close first, which already runs the unload hook once, so the count starts
    // again here to catch only the closing.
    unloads_ = 0;
  }
  EXPECT_EQ(unloads_, 1);
}

// ---- Streaming buffer ---------------------------------------------------------

class StreamBufferTest : public SoundDeviceTest {
 protected:
  // Declared first so that the device exists when buffer_ asks for it, and is released only after
  // buffer_ is gone.
  DeviceReference ref_;
  CountingReader reader_;
  CDSoundBuffer buffer_{GetSoundDevice(), &reader_};

  std::vector<std::uint8_t> Contents(std::uint32_t offset, std::uint32_t bytes) {
    std::uint8_t* region = nullptr;
    std::uint32_t length = 0;
    EXPECT_EQ(buffer_.Buffer()->Lock(offset, bytes, &region, &length), SoundResult::kOk);
    std::vector<std::uint8_t> out(region, region + length);
    // A length of 0 ends the lock without copying anything back, so looking at the buffer does not
    // change it.
    buffer_.Buffer()->Unlock(region, 0);
    return out;
  }
};

TEST_F(StreamBufferTest, AWriteStopsAtTheEndAndCarriesTheRest) {
  ASSERT_TRUE(buffer_.Create(4));
  // Four seconds of 44100 frames, 4 bytes each. After 700000 bytes there is room for 5600, so a
  // write of 10000 leaves 4400 as carry and the offset wraps to 0.
  EXPECT_EQ(buffer_.GetSize(), 705600u);
  EXPECT_EQ(buffer_.Write(700000), 700000u);
  EXPECT_EQ(buffer_.Write(10000), 5600u);
  EXPECT_EQ(buffer_.GetCarry(), 4400u);
  EXPECT_EQ(buffer_.GetWriteOffset(), 0u);
  EXPECT_EQ(buffer_.Write(0), 4400u);
  EXPECT_EQ(buffer_.GetWriteOffset(), 4400u);
  EXPECT_EQ(buffer_.LastError(), 0);
  // The bytes went where the offset said, in the reader's order.
  const std::vector<std::uint8_t> wrapped = Contents(0, 4);
  // The first byte after the wrap is stream position 705600, whose low byte is 64.
  EXPECT_EQ(wrapped[0], static_cast<std::uint8_t>(705600));
}

TEST_F(StreamBufferTest, AShortReadLeavesTheShortfallAsCarry) {
  ASSERT_TRUE(buffer_.Create(1));
  reader_.loop_ = false;
  reader_.available_ = 1000;
  EXPECT_EQ(buffer_.Write(3000), 1000u);
  EXPECT_EQ(buffer_.GetCarry(), 2000u);
  EXPECT_EQ(buffer_.GetWriteOffset(), 1000u);
  // Asks for the 2000 bytes still owed. A reader at its end gives 0, which is not an error.
  EXPECT_EQ(buffer_.Write(0), 0u);
  EXPECT_EQ(buffer_.LastError(), 0);
}

TEST_F(StreamBufferTest, AFailedLockWritesNothingAndSaysWhy) {
  ASSERT_TRUE(buffer_.Create(1));
  std::uint8_t* region = nullptr;
  std::uint32_t length = 0;
  // A buffer takes one lock at a time, so this one makes the lock inside Write fail. Write then
  // stops playback and keeps the whole 1000 bytes as carry, which the later Write(0) delivers.
  ASSERT_EQ(buffer_.Buffer()->Lock(0, 4, &region, &length), SoundResult::kOk);  // held elsewhere
  buffer_.Buffer()->Play(kPlayLooping);
  EXPECT_EQ(buffer_.Write(1000), 0u);
  EXPECT_EQ(buffer_.LastError(), kSoundBufferLockFailed);
  EXPECT_EQ(buffer_.GetCarry(), 1000u);
  EXPECT_EQ(buffer_.Buffer()->GetStatus() & kStatusPlaying, 0u);
  buffer_.Buffer()->Unlock(region, 0);
  EXPECT_EQ(buffer_.Write(0), 1000u);
  EXPECT_EQ(buffer_.LastError(), 0);
}

TEST_F(StreamBufferTest, ALostBufferIsRestoredAtTheNextWrite) {
  ASSERT_TRUE(buffer_.Create(1));
  GetSoundDevice()->Mixer()->LoseAllBuffers();
  restores_ = 0;
  EXPECT_EQ(buffer_.Write(400), 400u);
  EXPECT_EQ(buffer_.Buffer()->GetStatus() & kStatusBufferLost, 0u);
  // The stream's worker restores only its own buffer; the effects belong to
  // the main thread and are restored when the window is active again.
  EXPECT_EQ(restores_, 0);
}

TEST_F(StreamBufferTest, SeekStartsOverAtTheReadersPosition) {
  ASSERT_TRUE(buffer_.Create(1));
  buffer_.Write(1000);
  EXPECT_TRUE(buffer_.Seek(5));
  EXPECT_EQ(buffer_.GetWriteOffset(), 0u);
  EXPECT_EQ(buffer_.Write(4), 4u);
  EXPECT_EQ(Contents(0, 4), (std::vector<std::uint8_t>{5, 6, 7, 8}));
}

TEST_F(StreamBufferTest, WrittenBytesPlayThroughTheMixer) {
  ASSERT_TRUE(buffer_.Create(1));
  EXPECT_EQ(buffer_.FillSilence(), 0);
  buffer_.Write(8);
  buffer_.Buffer()->Play(kPlayLooping);
  // 16-bit stereo at the output's own rate comes out as written.
  const std::vector<std::int16_t> out = output_->Pump(3);
  // The bytes 0 to 7 form four little-endian samples, which are two stereo frames; the third frame
  // is the silence written before. Three frames of 4 bytes put the play cursor at 12.
  EXPECT_EQ(out, (std::vector<std::int16_t>{0x0100, 0x0302, 0x0504, 0x0706, 0, 0}));
  std::uint32_t play = 0;
  buffer_.Buffer()->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 12u);
}

TEST_F(StreamBufferTest, ResetForgetsOffsetCarryAndSize) {
  ASSERT_TRUE(buffer_.Create(1));
  buffer_.Write(1000);
  EXPECT_TRUE(buffer_.Reset());
  EXPECT_EQ(buffer_.GetWriteOffset(), 0u);
  EXPECT_EQ(buffer_.GetSize(), 0u);
}

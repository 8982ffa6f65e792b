/*
 * Checks the sound requests from outside, with real effect files decoded and mixed into an output
 * that the tests pump by hand, and with music players that merely record what they are told. Two
 * kinds of time run independently: Frames calls UpdateSound and moves fades, restart guards and
 * music changes, while Peak mixes audio and so brings effects to their end. A test writes a voice
 * folder, opens sound, makes requests, then advances one or both and looks at sample peaks, at
 * IsSoundDone or at the stream records. The records outlive their players, so a stop or deletion
 * can still be examined afterwards.
 */
#include "shell/sound/sound_requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/audio/sound.h"
#include "platform/audio/sound_device.h"
#include "platform/audio/test_audio_fixture.h"
#include "platform/files/paths.h"
#include "shell/sound/test_voice_folder.h"

using test_voice::ConstantWav;
using test_voice::kEffectSample;

namespace {

constexpr std::uint32_t kDecide = EffectRequest(1);   // base volume 116
constexpr std::uint32_t kReturn = EffectRequest(2);   // base volume 127
constexpr std::uint32_t kMenuMusic = StreamRequest(1);   // loops, base 127
constexpr std::uint32_t kKabanMusic = StreamRequest(3);  // loops, base 122
constexpr std::uint32_t kWinMusic = StreamRequest(9);    // does not loop
// Length of the effects a test does not listen to; kept short because a whole bank is written for
// each test that opens sound.
constexpr std::uint32_t kShortMs = 20;

// What the sound requests did to one music player, stamped with the frame
// (the count of UpdateSound calls so far).
struct StreamRecord {
  std::string file;
  bool loops = false;
  bool playing = false;
  // -1 means it has not happened; 0 would not do, since the frame count starts at 0.
  int playedAt = -1;
  int stoppedAt = -1;
  int deletedAt = -1;
  // An attenuation, not a level: 0 is full volume and -10000 silence.
  std::int32_t volume = 0;
  std::vector<std::int32_t> volumes;  // every volume set, in order
};

// A music player without sound. It has no clock, so a piece plays until Stop is called or a test
// clears `playing` in the record to act out its end. The calls that sound control depends on write
// to the record; the rest answer with fixed values.
class FakeStream final : public CMediaPlayer {
 public:
  FakeStream(std::shared_ptr<StreamRecord> record, const int& frame, const std::set<std::string>& unopenable)
      : record_(std::move(record)), frame_(frame), unopenable_(unopenable) {}
  // Stamps the moment the player is dropped; the record survives because the fixture shares its
  // ownership.
  ~FakeStream() override { record_->deletedAt = frame_; }

  int Open(std::string_view name) override {
    // Recorded before the verdict, so a piece that fails to open is still named in its record. A
    // non-zero result is the failure.
    record_->file = GetPathFileName(name);
    return unopenable_.count(record_->file) != 0 ? 1 : 0;
  }
  int Close() override { return 0; }
  int Play() override {
    record_->playing = true;
    record_->playedAt = frame_;
    return 0;
  }
  int Resume() override { return 0; }
  int Stop() override {
    record_->playing = false;
    record_->stoppedAt = frame_;
    return 0;
  }
  int Pause() override { return 0; }
  bool IsPlaying() override { return record_->playing; }
  bool IsLooping() override { return record_->loops; }
  int SetLoop(bool loop) override {
    record_->loops = loop;
    return 0;
  }
  std::int32_t GetPosition() override { return 0; }
  int Seek(std::int32_t) override { return 0; }
  std::int32_t GetLength() override { return 0; }
  int SetVolume(std::int32_t volume) override {
    record_->volume = volume;
    record_->volumes.push_back(volume);
    return 0;
  }
  std::int32_t GetVolume() override { return record_->volume; }

 private:
  std::shared_ptr<StreamRecord> record_;
  // A reference to the fixture's counter, so each stamp carries the frame current at that moment
  // and not the one at construction. The fixture must therefore outlive the player.
  const int& frame_;
  const std::set<std::string>& unopenable_;
};

// Real effects on a null output pumped by hand; music through recording
// players.
class SoundRequestsTest : public test_sound::VirtualAudioTest {
 protected:
  // Installed before a test opens sound, so the music it requests gets a recording player. Records
  // are appended in order of creation, which makes Stream(0) the first piece started and Stream(1)
  // the second.
  SoundRequestsTest() {
    SetStreamPlayerFactory([this]() -> std::unique_ptr<CMediaPlayer> {
      streams_.push_back(std::make_shared<StreamRecord>());
      return std::make_unique<FakeStream>(streams_.back(), frame_, unopenable_);
    });
  }
  ~SoundRequestsTest() override {
    // Closing comes first because destroying a player reads frame_, which is still alive in this
    // body. The factory and hook are then removed since they capture this fixture or a test's
    // local variables and would otherwise reach into the next test.
    CloseSound();
    SetStreamPlayerFactory(nullptr);
    SetSoundRequestHook(nullptr);
  }

  std::string VoiceFolder() const { return folder_.Program("voices"); }
  std::string EffectPath(const std::string& file) const { return VoiceFolder() + "\\Internal\\" + file; }
  // Every effect kShortMs long unless `effects` gives it its own file.
  void WriteVoices(const std::map<std::string, test_voice::Bytes>& effects = {}) {
    test_voice::WriteVoiceFolder(VoiceFolder(), kShortMs, effects);
  }
  // The effects under test, decide and return, last `longMs`.
  void OpenVoices(std::uint32_t longMs = 200) {
    // The two files get different base volumes from the table, so tests can tell them apart by
    // peak as well as by id.
    WriteVoices({{"decide.wav", ConstantWav(longMs)}, {"return.wav", ConstantWav(longMs)}});
    ASSERT_TRUE(OpenSound(VoiceFolder()));
  }

  // One UpdateSound per step. A failing ASSERT leaves this helper but not the test that called it.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // Counted before the update, so what happens during the first update is stamped 1. A request
      // made between updates carries the number of the last finished frame.
      ++frame_;
      ASSERT_TRUE(UpdateSound());
    }
  }

  // Mixes `ms` of sound; the loudest sample of it.
  int Peak(std::uint32_t ms) {
    // The clock moves by the same span as the audio pumped, so code that reads the time and code
    // that counts samples agree.
    clock_.Advance(ms);
    const std::vector<std::int16_t> samples = output_->Pump(std::size_t{ms} * test_sound::kRate / 1000);
    int peak = 0;
    // Widened to int first: the magnitude of -32768 does not fit in 16 bits.
    for (std::int16_t s : samples) peak = std::max(peak, std::abs(int{s}));
    return peak;
  }
  // The peak one effect should reach at an attenuation. The gain has 16 fraction bits, so a gain
  // of 32768 would halve the sample; the product is taken in 64 bits before the shift.
  static int PeakAt(std::int32_t attenuation) {
    return static_cast<int>((std::int64_t{kEffectSample} * VolumeToGain(attenuation)) >> 16);
  }

  StreamRecord& Stream(std::size_t i) { return *streams_.at(i); }

  int frame_ = 0;
  std::vector<std::shared_ptr<StreamRecord>> streams_;
  std::set<std::string> unopenable_;
};

}  // namespace

// ---- Tables -------------------------------------------------------------------

TEST(SoundTables, AttenuationOfAVolume) {
  // The division truncates: 64 x 10000 / 127 is 5039, less 10000 gives -4961. Values outside 0-127
  // give 0, which is full volume and not silence.
  const std::pair<int, std::int32_t> cases[] = {{0, -10000}, {1, -9922}, {64, -4961}, {126, -79},
                                                {127, 0},    {-1, 0},    {128, 0}};
  for (const auto& [volume, attenuation] : cases) EXPECT_EQ(VolumeToAttenuation(volume), attenuation) << volume;
  EXPECT_EQ(MasterVolumeForLevel(0), 0);
  // The master table is not linear: level 8 of 15 is already 113 of 127.
  EXPECT_EQ(MasterVolumeForLevel(8), 113);
  EXPECT_EQ(MasterVolumeForLevel(15), 127);
}

TEST(SoundTables, EffectsAndStreamsByIndex) {
  const auto effects = SoundEffectTable();
  ASSERT_EQ(effects.size(), 110u);
  // Both ends of the table are covered. The number in a voice's name is no fixed distance from its
  // index: Pell_72 sits 36 below 108, Pell_74 sits 35 below 109.
  const std::tuple<int, const char*, int> rows[] = {
      {0, "cursor.wav", 122},   {1, "decide.wav", 116},   {18, "scene_change.wav", 124},
      {23, "ormath_a5.wav", 127}, {36, "ignore.wav", 125}, {37, "Pell_01.wav", 123},
      {108, "Pell_72.wav", 123}, {109, "Pell_74.wav", 123}};
  for (const auto& [index, file, volume] : rows) {
    EXPECT_EQ(effects[index].file, file);
    EXPECT_EQ(effects[index].baseVolume, volume) << file;
  }
  EXPECT_TRUE(std::all_of(effects.begin(), effects.end(), [](const SoundEffectRow& row) { return row.group == 1; }));

  const auto streams = SoundStreamTable();
  ASSERT_EQ(streams.size(), 14u);
  EXPECT_EQ(streams[6].file, "m_duel1.wav");
  EXPECT_EQ(streams[3].baseVolume, 122);
  EXPECT_FALSE(streams[0].loops);
  EXPECT_TRUE(streams[8].loops);
  EXPECT_FALSE(streams[9].loops);
}

// ---- Opening --------------------------------------------------------------------

TEST_F(SoundRequestsTest, WhileClosedEveryCallAnswersWithoutSoundAndTheHookStillHearsRequests) {
  std::vector<std::pair<std::uint32_t, std::int32_t>> heard;
  SetSoundRequestHook([&](std::uint32_t id, std::int32_t parameter) { heard.emplace_back(id, parameter); });
  // For each kind the first and last valid index and the one just past the table, then ids of no
  // known kind. While closed they must answer alike, even those that IsSoundDone refuses when
  // sound is open.
  const std::uint32_t ids[] = {0, EffectRequest(0), EffectRequest(109), EffectRequest(110), StreamRequest(0),
                               StreamRequest(13), StreamRequest(14), 0x30000001, 0xFFFFFFFF};
  for (std::uint32_t id : ids) {
    EXPECT_TRUE(IsSoundDone(id)) << std::hex << id;
    EXPECT_EQ(GetEffectLengthMs(id), -1);
    EXPECT_EQ(PlaySound(id, 15), 0u);
  }
  // The hook heard each request although PlaySound returned 0 for it.
  EXPECT_EQ(heard.size(), std::size(ids));
  EXPECT_EQ(heard.back(), std::make_pair(std::uint32_t{0xFFFFFFFF}, std::int32_t{15}));
  EXPECT_FALSE(IsSoundOpen());
  EXPECT_FALSE(UpdateSound());
  EXPECT_FALSE(SetSoundVolume(5));
  EXPECT_FALSE(SetSoundEnabled(false));
  EXPECT_FALSE(FadeOutSoundGroup1(5));
  EXPECT_FALSE(FadeOutSoundGroup2(5));
  EXPECT_TRUE(CloseSound());
}

TEST_F(SoundRequestsTest, AMissingOrDamagedEffectKeepsSoundClosed) {
  using test_sound::Chunk;
  const auto format = test_sound::FormatBody(MakePcmFormat(44100, 2, 16));
  WAVEFORMATEX silentRate = MakePcmFormat(44100, 2, 16);
  silentRate.avgBytesPerSec = 0;
  // 4000 bytes are 1000 whole stereo 16-bit frames, so the data itself is not what makes a case
  // fail.
  const test_voice::Bytes pcm(4000, 0);
  // Each entry has one defect. Empty bytes mean that the file is deleted. The 24-bit entry holds
  // 3996 bytes, 666 whole blocks of 6, so that the sample format alone is at fault.
  const std::pair<const char*, test_voice::Bytes> damaged[] = {
      {"missing", {}},
      {"not RIFF", test_voice::Bytes(64, 'x')},
      {"no data chunk", test_sound::Riff({{"fmt ", format}})},
      {"data running past the end", test_sound::Riff({{"fmt ", format}, Chunk("data", pcm, 8000)})},
      {"a chunk before them running past the end", test_sound::Riff({Chunk("LIST", pcm, 9000), {"fmt ", format}})},
      {"no byte rate", test_sound::Riff({{"fmt ", test_sound::FormatBody(silentRate)}, {"data", pcm}})},
      {"samples the mixer cannot play", test_sound::Wav(MakePcmFormat(44100, 2, 24), test_voice::Bytes(3996, 0))},
  };
  WriteVoices();
  // The first and the last row of the table: a failure at the end must undo the opening as
  // completely as one at the start.
  for (const char* file : {"cursor.wav", "Pell_74.wav"}) {
    for (const auto& [what, bytes] : damaged) {
      SCOPED_TRACE(std::string(file) + ": " + what);
      if (bytes.empty()) {
        ASSERT_TRUE(os::DeleteFile(EffectPath(file)));
      } else {
        test_voice::WriteBytes(EffectPath(file), bytes);
      }
      EXPECT_FALSE(OpenSound(VoiceFolder()));
      EXPECT_FALSE(IsSoundOpen());
      EXPECT_TRUE(IsSoundDone(kDecide));
      // No sound may keep the device after a failed opening, including the one that holds it while
      // sound is open.
      EXPECT_EQ(SoundDeviceClientCount(), 0);
      // Puts a good file back, so the next case meets a single bad file and the opening after the
      // loops can succeed.
      test_voice::WriteBytes(EffectPath(file), ConstantWav(kShortMs));
    }
  }
  EXPECT_TRUE(OpenSound(VoiceFolder() + "\\"));  // one trailing separator is dropped
  EXPECT_FALSE(OpenSound(VoiceFolder()));        // already open
  EXPECT_TRUE(IsSoundOpen());
}

// Opening reads no samples: the first frame does not wait for the whole bank.
TEST_F(SoundRequestsTest, OpeningDecodesNoEffectAndTheFramesAfterItDecodeThemAll) {
  constexpr std::uint32_t kLastVoice = EffectRequest(109);
  WriteVoices({{"Pell_74.wav", ConstantWav(200)}});
  // Counted relative to what is alive already, as the test does not own that number.
  const std::size_t before = LiveSoundCount();
  ASSERT_TRUE(OpenSound(VoiceFolder()));
  EXPECT_EQ(LiveSoundCount(), before + 1);  // the sound that keeps the device
  // The length is known before any decoding, as the count above shows.
  EXPECT_EQ(GetEffectLengthMs(kLastVoice), 200);
  // The table's last effect, asked for before its turn, plays at once and whole.
  ASSERT_NE(PlaySound(kLastVoice), 0u);
  // Volume 123 gives 9685 - 10000 = -315. After 190 of the 200 ms it must still be playing, and
  // the next 20 ms carry it past its end.
  EXPECT_EQ(Peak(190), PeakAt(VolumeToAttenuation(123)));
  EXPECT_FALSE(IsSoundDone(kLastVoice));
  Peak(20);
  EXPECT_TRUE(IsSoundDone(kLastVoice));
  // These effects are small: two frames decode all the others.
  Frames(2);
  // The effect decoded early is counted once: its turn in the later frames must not make a second
  // copy.
  EXPECT_EQ(LiveSoundCount(), before + 1 + SoundEffectTable().size());
}

TEST_F(SoundRequestsTest, PathsLongerThan255CharactersAreRefusedNotCut) {
  // The folder fits, but "\Internal\" and the longest effect name do not.
  std::string folder = folder_.programPath() + "\\";
  // Pads the folder to 240 characters; the program path must be shorter than that, as the
  // subtraction is unsigned. Adding the 10 characters of the subfolder leaves 5 for a file name.
  folder += std::string(240 - folder.size(), 'v');
  // The files are really written, so the refusal below is not that of a missing file.
  test_voice::WriteVoiceFolder(folder, kShortMs);
  EXPECT_FALSE(OpenSound(folder));
  // 260 characters: here the folder alone is over the limit.
  EXPECT_FALSE(OpenSound(folder + std::string(20, 'w')));
  EXPECT_FALSE(OpenSound(""));
  EXPECT_FALSE(IsSoundOpen());
}

TEST_F(SoundRequestsTest, EffectLengthsAreMeasuredToTheMillisecond) {
  WAVEFORMATEX mono8 = MakePcmFormat(11025, 1, 8);
  // A length is data bytes over bytes per second. 5513 bytes at 11025 a second are 500.05 ms,
  // reported as 500; 17640 bytes at 176400 a second are 100 ms.
  const std::pair<test_voice::Bytes, int> cases[] = {
      {ConstantWav(1500), 1500},
      {ConstantWav(1900), 1900},  // not truncated to whole seconds
      {test_sound::Wav(mono8, test_voice::Bytes(5513, 128)), 500},
      // An odd chunk and its pad byte before the format.
      {test_sound::Riff({{"LIST", test_voice::Bytes(3, 'a')},
                         {"fmt ", test_sound::FormatBody(MakePcmFormat(44100, 2, 16))},
                         {"data", test_voice::Bytes(17640, 0)}}),
       100},
  };
  WriteVoices();
  for (const auto& [bytes, ms] : cases) {
    test_voice::WriteBytes(EffectPath("cursor.wav"), bytes);
    ASSERT_TRUE(OpenSound(VoiceFolder()));
    EXPECT_EQ(GetEffectLengthMs(EffectRequest(0)), ms);
    // Another effect keeps its own length while cursor.wav changes.
    EXPECT_EQ(GetEffectLengthMs(EffectRequest(5)), static_cast<int>(kShortMs));
    // Needed in each round, since OpenSound refuses while sound is open.
    CloseSound();
  }
  OpenVoices();
  EXPECT_EQ(GetEffectLengthMs(EffectRequest(110)), 0);
  EXPECT_EQ(GetEffectLengthMs(EffectRequest(0x1000) + 1), 200);  // bits 12-27 are ignored
  EXPECT_EQ(GetEffectLengthMs(kMenuMusic), -1);
  EXPECT_EQ(GetEffectLengthMs(0), -1);
}

// ---- Effects --------------------------------------------------------------------

TEST_F(SoundRequestsTest, AnEffectIsNotRestartedWithinFiveFrames) {
  OpenVoices();
  // Gaps of 1 and 4 frames are refused and 5 is accepted. No audio is pumped in this loop, so the
  // effect is still playing throughout and the guard is seen to count frames, not time.
  for (int gap : {1, 4, 5}) {
    SCOPED_TRACE(gap);
    ASSERT_NE(PlaySound(kDecide), 0u);
    Frames(gap);
    EXPECT_EQ(PlaySound(kDecide) != 0, gap >= 5);
    // Lets the guard run out even after a restart just accepted, so the next gap begins with a
    // request that must succeed.
    Frames(5);
  }
  // A restart plays from the start: 150 ms in, restarted, 200 ms more to go.
  Frames(5);
  ASSERT_NE(PlaySound(kReturn), 0u);
  Peak(150);
  Frames(5);
  ASSERT_NE(PlaySound(kReturn), 0u);
  Peak(150);
  // 300 ms have been mixed since the first request; without the restart the 200 ms effect would be
  // over.
  EXPECT_FALSE(IsSoundDone(kReturn));
  Peak(60);
  EXPECT_TRUE(IsSoundDone(kReturn));
}

TEST_F(SoundRequestsTest, IsSoundDoneFollowsTheEffectAndRefusesWhatNoTableHolds) {
  OpenVoices(100);
  EXPECT_TRUE(IsSoundDone(kDecide));
  ASSERT_NE(PlaySound(kDecide), 0u);
  EXPECT_FALSE(IsSoundDone(kDecide));
  // False does not mean playing here: these ids, one past each table or of an unknown kind, are
  // never reported as done.
  EXPECT_FALSE(IsSoundDone(EffectRequest(110)));
  EXPECT_FALSE(IsSoundDone(StreamRequest(14)));
  EXPECT_FALSE(IsSoundDone(0x30000000));
  EXPECT_EQ(PlaySound(EffectRequest(110)), 0u);
  EXPECT_EQ(PlaySound(0), 0u);
  Peak(110);
  EXPECT_TRUE(IsSoundDone(kDecide));
}

TEST_F(SoundRequestsTest, MasterVolumeLevelsScaleEffectsAndMusicAndLevelZeroIsSilence) {
  OpenVoices(1000);
  PlaySound(kMenuMusic);
  Frames(1);
  ASSERT_EQ(streams_.size(), 1u);

  ASSERT_TRUE(SetSoundVolume(8));  // master 113
  // 113 gives 8897 - 10000 = -1103. Both sounds used here have base volume 127, so the master
  // volume alone decides the result.
  const std::int32_t level8 = VolumeToAttenuation(113);
  EXPECT_EQ(Stream(0).volume, level8);
  ASSERT_NE(PlaySound(kReturn), 0u);
  EXPECT_NEAR(Peak(20), PeakAt(level8), 1);

  // Counting the volumes sent shows that a refused level reaches the player not even with an
  // unchanged value.
  const std::size_t volumesSet = Stream(0).volumes.size();
  EXPECT_FALSE(SetSoundVolume(16));
  EXPECT_FALSE(SetSoundVolume(-1));
  EXPECT_EQ(Stream(0).volumes.size(), volumesSet);
  EXPECT_NEAR(Peak(20), PeakAt(level8), 1);

  ASSERT_TRUE(SetSoundVolume(0));
  EXPECT_EQ(Stream(0).volume, -10000);
  EXPECT_EQ(Peak(20), 0);  // the playing effect too
  Frames(5);
  // A silent effect still starts and yields a handle; volume 0 is not a failure to play.
  ASSERT_NE(PlaySound(kDecide), 0u);
  EXPECT_EQ(Peak(20), 0);

  ASSERT_TRUE(SetSoundVolume(15));
  EXPECT_EQ(Stream(0).volume, 0);
  // Silence stopped neither effect, so both are heard again. Decide plays at 9133 - 10000 = -867,
  // and the tolerance is 2 because two rounded voices are added.
  EXPECT_NEAR(Peak(20), kEffectSample + PeakAt(VolumeToAttenuation(116)), 2);  // return and decide together
}

TEST_F(SoundRequestsTest, AFadeTakesAnEffectDownOverItsFramesThenStopsIt) {
  OpenVoices(2000);
  ASSERT_NE(PlaySound(kReturn), 0u);
  ASSERT_TRUE(FadeOutSoundGroup1(0));  // counts as 5
  ASSERT_TRUE(FadeOutSoundGroup1(30));  // a slower fade does not replace it
  // No frame has run yet, so asking for a fade has not changed the volume.
  int last = Peak(5);
  EXPECT_EQ(last, kEffectSample);
  for (int frame = 1; frame <= 5; ++frame) {
    Frames(1);
    const int peak = Peak(5);
    // Five frames share 5000, so each takes 1000 off: -1000 after the first, -5000 after the
    // fifth, where the effect is still playing.
    EXPECT_NEAR(peak, PeakAt(-1000 * frame), 1) << frame;
    EXPECT_LT(peak, last);
    last = peak;
    EXPECT_FALSE(IsSoundDone(kReturn));
  }
  // The step past -5000 is the one that stops it, so a fade of n frames takes n + 1 updates.
  Frames(1);
  EXPECT_TRUE(IsSoundDone(kReturn));
  EXPECT_EQ(Peak(5), 0);
}

TEST_F(SoundRequestsTest, AnEffectAlreadyBelowMinus4999StopsAtOnce) {
  OpenVoices(2000);
  // 35 x 10000 / 127 is 2755, less 10000 gives -7245. That is below the threshold already, so the
  // fade request itself ends the effect and no frame is needed.
  ASSERT_TRUE(SetSoundVolume(1));  // master 35: -7245
  ASSERT_NE(PlaySound(kReturn), 0u);
  ASSERT_TRUE(FadeOutSoundGroup1(10));
  EXPECT_TRUE(IsSoundDone(kReturn));
  EXPECT_EQ(Peak(5), 0);
}

TEST_F(SoundRequestsTest, ARequestInTheLastFiveFramesOfAFadeStopsTheEffectWithoutRestart) {
  OpenVoices(2000);
  // A fade of 10 lasts 11 updates. After 5 of them 6 remain and a request restarts the effect;
  // after 6 only 5 remain and the request ends it. Both are at least 5 frames after the start, so
  // the restart guard cannot be the cause of the refusal.
  for (const auto& [framesIntoFade, restarts] : {std::pair{5, true}, std::pair{6, false}}) {
    SCOPED_TRACE(framesIntoFade);
    ASSERT_NE(PlaySound(kReturn), 0u);
    FadeOutSoundGroup1(10);  // 11 frames
    Frames(framesIntoFade);
    EXPECT_EQ(PlaySound(kReturn) != 0, restarts);
    EXPECT_EQ(IsSoundDone(kReturn), !restarts);
    if (restarts) {
      EXPECT_EQ(Peak(5), kEffectSample);  // at its own volume again, no fade left
    }
    // Long enough for the old fade to have finished, had the restart not cancelled it.
    Frames(11);
    EXPECT_EQ(IsSoundDone(kReturn), !restarts);
    // Ends the effect left playing by the first round; the 6 updates also clear its restart guard.
    FadeOutSoundGroup1(5);
    Frames(6);
  }
}

// ---- Music ----------------------------------------------------------------------

TEST_F(SoundRequestsTest, MusicStartsOnTheNextFrameSilentThenAtItsVolume) {
  OpenVoices();
  // The 15 is the fade of music already playing. With none there it causes no delay, and the piece
  // starts on frame 1.
  EXPECT_NE(PlaySound(kKabanMusic, 15), 0u);
  // PlaySound only notes the request; the player is made by the next UpdateSound.
  EXPECT_TRUE(streams_.empty());
  EXPECT_FALSE(IsSoundDone(kKabanMusic));  // pending
  Frames(1);
  ASSERT_EQ(streams_.size(), 1u);
  EXPECT_EQ(Stream(0).file, "m_kaban.wav");
  EXPECT_TRUE(Stream(0).loops);
  EXPECT_EQ(Stream(0).playedAt, 1);
  // Volume 122 gives 9606 - 10000 = -394.
  EXPECT_EQ(Stream(0).volumes, (std::vector<std::int32_t>{-10000, VolumeToAttenuation(122)}));
  EXPECT_FALSE(IsSoundDone(kKabanMusic));
  EXPECT_TRUE(IsSoundDone(kMenuMusic));
}

TEST_F(SoundRequestsTest, TheMusicAlreadyPlayingIsNotRestarted) {
  OpenVoices();
  PlaySound(kMenuMusic);
  Frames(1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(PlaySound(kMenuMusic, 15), 0u);
    Frames(10);
  }
  ASSERT_EQ(streams_.size(), 1u);
  EXPECT_EQ(Stream(0).stoppedAt, -1);
  // The two volumes are those set at the start. A fade would have added one for each frame.
  EXPECT_EQ(Stream(0).volumes.size(), 2u);
}

TEST_F(SoundRequestsTest, AnotherPieceFadesTheCurrentOutThenStartsOnTheFrameAfter) {
  for (const auto& [parameter, frames] : {std::pair{0, 5}, std::pair{5, 5}, std::pair{15, 15}}) {
    SCOPED_TRACE(parameter);
    OpenVoices();
    PlaySound(kMenuMusic);
    Frames(1);
    // The frame count runs on through the rounds, so the stamps are compared relative to this one.
    const int requestedAt = frame_;
    PlaySound(kKabanMusic, parameter);
    EXPECT_FALSE(IsSoundDone(kMenuMusic));
    EXPECT_FALSE(IsSoundDone(kKabanMusic));
    // The fade steps, one update that goes past the end and stops the old piece, and one that
    // starts the new piece.
    Frames(frames + 2);
    ASSERT_EQ(streams_.size(), 2u);
    const StreamRecord& old = Stream(0);
    EXPECT_EQ(old.stoppedAt, requestedAt + frames + 1);
    EXPECT_EQ(old.deletedAt, requestedAt + frames + 1);
    // From full volume down in equal steps to -5000, and one step beyond.
    const std::vector<std::int32_t> fade(old.volumes.begin() + 2, old.volumes.end());
    ASSERT_EQ(fade.size(), static_cast<std::size_t>(frames + 1));
    // The step is a whole number: with 15 frames it is 333, so the fifteenth value is -4995 and
    // the sixteenth, -5328, ends the piece. The first two volumes, set at the start, were skipped
    // above.
    for (int i = 0; i <= frames; ++i) EXPECT_EQ(fade[i], -5000 / frames * (i + 1));
    EXPECT_EQ(Stream(1).file, "m_kaban.wav");
    EXPECT_EQ(Stream(1).playedAt, requestedAt + frames + 2);
    EXPECT_TRUE(IsSoundDone(kMenuMusic));
    EXPECT_FALSE(IsSoundDone(kKabanMusic));
    CloseSound();
    // Makes Stream(0) the first piece of the next round again.
    streams_.clear();
  }
}

TEST_F(SoundRequestsTest, DeactivationMutesTheMusicAndNotTheEffectsAndReactivationRestoresIt) {
  OpenVoices(1000);
  PlaySound(kKabanMusic);
  Frames(1);
  ASSERT_TRUE(SetSoundEnabled(false));
  EXPECT_EQ(Stream(0).volume, -10000);
  ASSERT_NE(PlaySound(kReturn), 0u);
  EXPECT_EQ(Peak(20), kEffectSample);
  ASSERT_TRUE(SetSoundEnabled(true));
  EXPECT_EQ(Stream(0).volume, VolumeToAttenuation(122));
  EXPECT_EQ(Peak(20), kEffectSample);

  // Muted music is below -4999: the next piece stops it at once.
  SetSoundEnabled(false);
  PlaySound(kMenuMusic, 30);
  // Stopped within the request, with no update in between, although 30 frames were asked for.
  EXPECT_EQ(Stream(0).stoppedAt, frame_);
  Frames(2);
  ASSERT_EQ(streams_.size(), 2u);
  EXPECT_EQ(Stream(1).volume, -10000);  // started muted
  SetSoundEnabled(true);
  // Restores the volume of the piece now playing, base 127, and not the -394 of the one that was
  // muted.
  EXPECT_EQ(Stream(1).volume, 0);
}

TEST_F(SoundRequestsTest, APieceThatEndsIsDroppedAndCanBeRequestedAgain) {
  OpenVoices();
  PlaySound(kWinMusic, 15);
  Frames(1);
  ASSERT_EQ(streams_.size(), 1u);
  EXPECT_FALSE(Stream(0).loops);
  Stream(0).playing = false;  // reached its end
  // True as soon as the player reports its end, one frame before the player is dropped.
  EXPECT_TRUE(IsSoundDone(kWinMusic));
  Frames(1);
  EXPECT_EQ(Stream(0).deletedAt, frame_);
  PlaySound(kWinMusic, 15);
  Frames(1);
  // A new player is made: a finished piece does not count as already playing.
  ASSERT_EQ(streams_.size(), 2u);
  EXPECT_EQ(Stream(1).playedAt, frame_);
}

TEST_F(SoundRequestsTest, AStreamThatCannotOpenIsDroppedAndTheNextRequestMaySucceed) {
  OpenVoices();
  // Must be set before the update, since that is when the file is opened.
  unopenable_.insert("m_menu.wav");
  PlaySound(kMenuMusic);
  Frames(1);
  ASSERT_EQ(streams_.size(), 1u);
  // Made and dropped within the same update.
  EXPECT_EQ(Stream(0).deletedAt, 1);
  EXPECT_TRUE(IsSoundDone(kMenuMusic));
  PlaySound(kKabanMusic);
  Frames(1);
  ASSERT_EQ(streams_.size(), 2u);
  EXPECT_TRUE(Stream(1).playing);
}

TEST_F(SoundRequestsTest, FadingGroupTwoFadesTheMusicAndLeavesTheEffects) {
  OpenVoices(1000);
  PlaySound(kMenuMusic);
  Frames(1);
  ASSERT_NE(PlaySound(kReturn), 0u);
  ASSERT_TRUE(FadeOutSoundGroup2(8));
  // Eight steps of 625 reach -5000 and the ninth update drops the player.
  Frames(9);
  EXPECT_EQ(Stream(0).deletedAt, frame_);
  EXPECT_TRUE(IsSoundDone(kMenuMusic));
  EXPECT_EQ(Peak(10), kEffectSample);
  // Group 1 is the effects only.
  PlaySound(kMenuMusic);
  Frames(1);
  ASSERT_TRUE(FadeOutSoundGroup1(5));
  Frames(6);
  EXPECT_TRUE(IsSoundDone(kReturn));
  EXPECT_TRUE(Stream(1).playing);
  EXPECT_EQ(Stream(1).volume, 0);
}

TEST_F(SoundRequestsTest, ClosingStopsTheMusicAndReleasesTheDevice) {
  OpenVoices();
  PlaySound(kMenuMusic);
  Frames(1);
  ASSERT_NE(PlaySound(kReturn), 0u);
  EXPECT_GT(SoundDeviceClientCount(), 0);
  EXPECT_TRUE(CloseSound());
  EXPECT_NE(Stream(0).deletedAt, -1);
  EXPECT_EQ(SoundDeviceClientCount(), 0);
  EXPECT_TRUE(IsSoundDone(kMenuMusic));
  // Opened again, everything starts afresh.
  ASSERT_TRUE(OpenSound(VoiceFolder()));
  // The effect was cut off in the middle by closing and must not still count as playing.
  EXPECT_TRUE(IsSoundDone(kReturn));
  // No update has run since the first request, so a guard carried over from before closing would
  // refuse this one.
  EXPECT_NE(PlaySound(kReturn), 0u);
}

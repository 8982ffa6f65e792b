/*
 * Checks both wave sources on sound files built in memory, then the choice between them on real
 * files, base-directory names and archive members. The helpers OpenRiff and OpenMp3 turn a refused
 * file into a null pointer, so the refusal tests only look for null. ReadAll fetches the data in
 * one call, and comparing it with the bytes that went in shows that the window starts and ends
 * where it should.
 */
#include "platform/audio/wave_source.h"

#include <gtest/gtest.h>

#include "platform/audio/test_sound_files.h"
#include "platform/files/fake/base_folder.h"
#include "platform/files/fake/build_archive.h"
#include "platform/os/fake/temp_folder.h"
#include "platform/os/files.h"

using namespace test_sound;

namespace {

std::unique_ptr<qvMmioFile> OpenRiff(Bytes bytes) {
  auto riff = std::make_unique<qvMmioFile>();
  if (!riff->OpenSource(MakeMemorySource(std::move(bytes)))) return nullptr;
  return riff;
}

std::unique_ptr<CMp3Source> OpenMp3(Bytes bytes) {
  auto mp3 = std::make_unique<CMp3Source>();
  if (!mp3->OpenSource(MakeMemorySource(std::move(bytes)))) return nullptr;
  return mp3;
}

// Makes a single Read from the current position, so data longer than 65536 bytes would come back
// cut. The result shrinks to the count that Read reports.
Bytes ReadAll(CWaveSource& source) {
  Bytes out(1 << 16);
  out.resize(source.Read(out.data(), static_cast<std::uint32_t>(out.size())));
  return out;
}

// One byte per sample frame, hence 11025 bytes per second.
const WAVEFORMATEX kMono8 = MakePcmFormat(11025, 1, 8);
// 2 * 16 / 8 = 4 bytes per sample frame, hence 176400 bytes per second.
const WAVEFORMATEX kStereo16 = MakePcmFormat(44100, 2, 16);

}  // namespace

TEST(RiffSource, EightBitMonoGivesItsFormatAndData) {
  auto riff = OpenRiff(Wav(kMono8, Ramp(300)));
  ASSERT_TRUE(riff);
  const WAVEFORMATEX* f = riff->GetFormat();
  EXPECT_EQ(f->formatTag, 1);
  EXPECT_EQ(f->channels, 1);
  EXPECT_EQ(f->samplesPerSec, 11025u);
  EXPECT_EQ(f->bitsPerSample, 8);
  EXPECT_EQ(f->extraSize, 0);  // a 16-byte chunk makes an 18-byte record
  EXPECT_EQ(riff->GetDataSize(), 300u);
  EXPECT_EQ(ReadAll(*riff), Ramp(300));
}

TEST(RiffSource, ReadsStopAtTheEndOfTheDataChunk) {
  // The chunk after the data is filled with 0xEE. ReadAll asks for far more than 400 bytes, so a
  // read that ran past the data chunk would bring in that chunk's bytes and fail the comparison.
  auto riff = OpenRiff(Riff({{"fmt ", FormatBody(kStereo16)}, {"data", Ramp(400)}, {"LIST", Bytes(64, 0xEE)}}));
  ASSERT_TRUE(riff);
  EXPECT_EQ(ReadAll(*riff), Ramp(400));
  EXPECT_EQ(riff->TellFromData(), 400);
}

TEST(RiffSource, HonoursPadBytesOfOddChunks) {
  // An odd chunk before the format, and odd data followed by another chunk.
  auto riff = OpenRiff(Riff({{"junk", Bytes(5, 0xAA)}, {"fmt ", FormatBody(kMono8)}, {"data", Ramp(7)},
                             {"cue ", Bytes(8, 0xCC)}}));
  ASSERT_TRUE(riff);
  // The pad byte after the seven data bytes is not counted as data.
  EXPECT_EQ(riff->GetDataSize(), 7u);
  EXPECT_EQ(ReadAll(*riff), Ramp(7));
}

TEST(RiffSource, RefusesBrokenFiles) {
  // A valid file to damage. Its RIFF header ends at byte 12 and its format chunk at byte 36, so
  // the cuts at 10, 30 and 36 fall inside the header, inside the format body and just before the
  // data chunk's header.
  const Bytes wav = Wav(kMono8, Ramp(100));
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"data before fmt", Riff({{"data", Ramp(100)}, {"fmt ", FormatBody(kMono8)}})},
      {"no fmt", Riff({{"data", Ramp(100)}})},
      {"empty data", Riff({{"fmt ", FormatBody(kMono8)}, {"data", {}}})},
      {"not RIFF", [&] { Bytes b = wav; b[0] = 'X'; return b; }()},
      {"not WAVE", [&] { Bytes b = wav; b[8] = 'X'; return b; }()},
      {"cut in the header", Bytes(wav.begin(), wav.begin() + 10)},
      {"cut in the format chunk", Bytes(wav.begin(), wav.begin() + 30)},
      {"cut before the data chunk", Bytes(wav.begin(), wav.begin() + 36)},
      {"huge format chunk", Riff({{"fmt ", Bytes(5000, 0)}, {"data", Ramp(10)}})},
  };
  // The 5000-byte format chunk is over the limit of 4096. The cases without a format ahead of the
  // data, and the one with empty data, pass the chunk walk and are refused by the last test in
  // OpenSource.
  for (const auto& c : cases) {
    EXPECT_FALSE(OpenRiff(c.bytes)) << c.what;
  }
}

TEST(RiffSource, ATruncatedDataChunkHoldsWhatIsThere) {
  // The third value is the size written in the chunk header, far above the 100 bytes that are
  // really there.
  auto riff = OpenRiff(Riff({{"fmt ", FormatBody(kMono8)}, {"data", Ramp(100), 100000u}}));
  ASSERT_TRUE(riff);
  EXPECT_EQ(riff->GetDataSize(), 100u);
  EXPECT_EQ(ReadAll(*riff), Ramp(100));
}

TEST(RiffSource, ExtraSizeNeverReachesPastTheRecord) {
  WAVEFORMATEX f = kStereo16;
  // A reader that trusted this value would run past the end of the record's heap block.
  f.extraSize = 500;
  auto riff = OpenRiff(Riff({{"fmt ", FormatBody(f, 22)}, {"data", Ramp(8)}}));
  ASSERT_TRUE(riff);
  EXPECT_EQ(riff->GetFormat()->extraSize, 4);
}

TEST(RiffSource, SeeksStayInsideTheData) {
  auto riff = OpenRiff(Wav(kMono8, Ramp(100)));
  ASSERT_TRUE(riff);
  EXPECT_EQ(riff->SeekRelative(40), 40);
  std::uint8_t byte = 0;
  EXPECT_EQ(riff->Read(&byte, 1), 1u);
  // The ramp holds 40 at index 40, so this shows that the stream itself moved and not just the
  // returned number.
  EXPECT_EQ(byte, 40);
  // The one-byte read left the position at 41; both far seeks stop at the edges of the data.
  EXPECT_EQ(riff->SeekRelative(-1000), 0);
  EXPECT_EQ(riff->SeekRelative(1000), 100);
  EXPECT_EQ(riff->Read(&byte, 1), 0u);
  EXPECT_EQ(riff->RewindToData(), 0);
  EXPECT_EQ(riff->TellFromData(), 0);
}

// ---- MP3 --------------------------------------------------------------------

TEST(Mp3Source, FillsTheFormatFromTheFirstFrame) {
  // The frames carry 128 kbit/s at 44100 Hz, from which the expected numbers below follow.
  const Bytes file = SilentMp3Frames(4, false);
  auto mp3 = OpenMp3(file);
  ASSERT_TRUE(mp3);
  const MPEGLAYER3WAVEFORMAT& f = mp3->GetMpegFormat();
  EXPECT_EQ(f.wfx.formatTag, 85);
  EXPECT_EQ(f.wfx.channels, 2);
  EXPECT_EQ(f.wfx.samplesPerSec, 44100u);
  // 128 * 1000 / 8 bytes.
  EXPECT_EQ(f.wfx.avgBytesPerSec, 16000u);
  EXPECT_EQ(f.wfx.blockAlign, 1);
  EXPECT_EQ(f.wfx.bitsPerSample, 0);
  EXPECT_EQ(f.wfx.extraSize, 12);
  EXPECT_EQ(f.id, 1);
  EXPECT_EQ(f.flags, 2u);
  // 128 * 144000 / 44100 is 417.96, and the integer division drops the fraction.
  EXPECT_EQ(f.blockSize, 417);
  EXPECT_EQ(f.framesPerBlock, 1);
  EXPECT_EQ(f.codecDelay, 1393);
  // The data begins after the first frame header.
  EXPECT_EQ(mp3->GetDataSize(), file.size() - 4);
  const Bytes data = ReadAll(*mp3);
  // Only the first frame's header is left out; the headers of the later frames stay in the data.
  EXPECT_EQ(data, Bytes(file.begin() + 4, file.end()));
}

TEST(Mp3Source, BothChannelModeBitsMeanMono) {
  auto mp3 = OpenMp3(SilentMp3Frames(2, true));
  ASSERT_TRUE(mp3);
  EXPECT_EQ(mp3->GetFormat()->channels, 1);
}

TEST(Mp3Source, FrameBytesOfTheLowerRatesUseTheirOwnFactor) {
  // Just the two header bytes that choose version, layer, bit rate and sample rate are changed;
  // the source reads no further frame header, so the rest of the file may stay as it is.
  Bytes file = SilentMp3Frames(2, false);
  file[1] = 0xF3;  // MPEG-2 Layer III
  file[2] = 0x80;  // 64 kbit/s, 22050 Hz
  auto mp3 = OpenMp3(file);
  ASSERT_TRUE(mp3);
  EXPECT_EQ(mp3->GetFormat()->samplesPerSec, 22050u);
  // This comes to 208. The MPEG-1 factor of 144000 would give 417.
  EXPECT_EQ(mp3->GetMpegFormat().blockSize, 64 * 72000 / 22050);
}

TEST(Mp3Source, SkipsId3Tags) {
  // The expected data is the same for the three leading tags, so a tag skipped by too few or too
  // many bytes shows up as a wrong size, wrong bytes or a refusal.
  const Bytes frames = SilentMp3Frames(3, false);
  const struct {
    const char* what;
    Bytes head;
  } cases[] = {
      {"version 3", Id3v2(3, 0x10, 50)},             // the footer flag counts from version 4 on
      {"version 4", Id3v2(4, 0x00, 50)},
      {"version 4 with footer", Concat({Id3v2(4, 0x10, 50), Bytes(10, 0)})},
  };
  for (const auto& c : cases) {
    auto mp3 = OpenMp3(Concat({c.head, frames}));
    ASSERT_TRUE(mp3) << c.what;
    EXPECT_EQ(mp3->GetDataSize(), frames.size() - 4) << c.what;
    EXPECT_EQ(ReadAll(*mp3), Bytes(frames.begin() + 4, frames.end())) << c.what;
  }
  // The 128 bytes of the closing tag must come off the data size as well.
  auto tailed = OpenMp3(Concat({frames, Id3v1()}));
  ASSERT_TRUE(tailed);
  EXPECT_EQ(tailed->GetDataSize(), frames.size() - 4);
  EXPECT_EQ(ReadAll(*tailed).size(), frames.size() - 4);
}

TEST(Mp3Source, RefusesWhatIsNoMp3) {
  const Bytes frames = SilentMp3Frames(2, false);
  // Changes one byte of an otherwise good file, so that a refusal can only come from that byte.
  auto with = [&](int at, std::uint8_t value) {
    Bytes b = frames;
    b[static_cast<std::size_t>(at)] = value;
    return b;
  };
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"128 bytes", Bytes(frames.begin(), frames.begin() + 128)},
      {"no sync", with(0, 0xFE)},
      {"weak second byte", with(1, 0x07)},
      {"layer code 00", with(1, 0xF9)},
      {"reserved rate", with(2, 0x9C)},
      {"ID without 3", Concat({Bytes{'I', 'D', '2'}, frames})},
      {"no room after the tag", Concat({Id3v2(3, 0, 700), Bytes(100, 0)})},
      {"a trailing tag inside the frame header", Concat({Bytes{0xFF, 0xFB, 0x90}, Id3v1()})},
  };
  // 0xF9 has layer bits 00. 0x9C has rate code 3, whose table entry is zero. The 100 bytes behind
  // the large tag are too few, as more than 128 must follow it.
  for (const auto& c : cases) {
    EXPECT_FALSE(OpenMp3(c.bytes)) << c.what;
  }
  // 129 bytes are examined.
  EXPECT_TRUE(OpenMp3(Bytes(frames.begin(), frames.begin() + 129)));
}

TEST(Mp3Source, RewindAndSeekStayInsideTheData) {
  auto mp3 = OpenMp3(Concat({SilentMp3Frames(2, false), Id3v1()}));
  ASSERT_TRUE(mp3);
  const std::uint32_t size = mp3->GetDataSize();
  EXPECT_EQ(mp3->SeekRelative(100), 100);
  // SeekRelative answers from the byte counter and TellFromData from the stream, so this checks
  // that the two agree.
  EXPECT_EQ(mp3->TellFromData(), 100);
  // The clamp is to the data size, which already leaves out the closing tag.
  EXPECT_EQ(mp3->SeekRelative(100000), size);
  std::uint8_t byte;
  EXPECT_EQ(mp3->Read(&byte, 1), 0u);  // the trailing tag is no data
  EXPECT_EQ(mp3->RewindToData(), 0);
  // The counter stood at zero after the seek to the end; had the rewind moved only the file,
  // nothing would be read here.
  EXPECT_EQ(ReadAll(*mp3).size(), size);
}

// ---- Choosing the kind --------------------------------------------------------

TEST(OpenWaveSource, TriesRiffThenMp3) {
  os::ScopedTempFolder folder;
  // Writes a file into the temporary folder and returns its full path, ready for OpenWaveSource.
  const auto write = [&](const char* name, const Bytes& bytes) {
    EXPECT_TRUE(os::WriteFileAtomically(folder.Program(name), bytes));
    return folder.Program(name);
  };
  auto riff = OpenWaveSource(write("a.wav", Wav(kMono8, Ramp(50))));
  ASSERT_TRUE(riff);
  EXPECT_EQ(riff->GetFormat()->formatTag, 1);
  auto mp3 = OpenWaveSource(write("b.mp3", SilentMp3Frames(2, false)));
  ASSERT_TRUE(mp3);
  EXPECT_EQ(mp3->GetFormat()->formatTag, 85);
  // 500 bytes are enough to pass the MP3 size check, so the refusal comes from the content.
  EXPECT_FALSE(OpenWaveSource(write("c.txt", Bytes(500, 'x'))));
  EXPECT_FALSE(OpenWaveSource(folder.Program("missing.wav")));
}

TEST(OpenWaveSource, RelativeNamesAreSoundsUnderTheBaseDirectory) {
  ScopedBaseFolder folders;
  const Bytes wav = Wav(kMono8, Ramp(50));
  const Bytes mp3 = SilentMp3Frames(2, false);
  folders.Put("Vask/sound/a.wav", std::string(wav.begin(), wav.end()));
  folders.Put("Vask/sound/b.mp3", std::string(mp3.begin(), mp3.end()));
  // A decoy with the same relative name in the current folder. Were the name looked up there, the
  // MP3 check below would meet 500 bytes of 'x' and fail.
  folders.PutInCurrentFolder("Vask/sound/b.mp3", std::string(500, 'x'));
  auto riff = OpenWaveSource("Vask/sound/a.wav");
  ASSERT_TRUE(riff);
  EXPECT_EQ(riff->GetFormat()->formatTag, 1);
  auto music = OpenWaveSource("Vask/sound/b.mp3");
  ASSERT_TRUE(music) << "an MP3 file is a real file under the base directory too";
  EXPECT_EQ(music->GetFormat()->formatTag, 85);
}

TEST(OpenWaveSource, RiffMembersOfArchivesOpenAndEndWithTheMember) {
  os::ScopedTempFolder folder;
  // The member's data chunk claims more than the member holds; the member
  // after it must not be read as sound.
  Bytes wav = Wav(kMono8, Ramp(40));
  constexpr std::size_t kDataSizeAt = 12 + 8 + 16 + 4;  // RIFF header, "fmt " chunk, "data"
  // Makes sure the offset really points at the low byte of the data size before it is overwritten.
  ASSERT_EQ(wav[kDataSizeAt], 40);
  wav[kDataSizeAt] = 200;
  const std::string member(wav.begin(), wav.end());
  const Bytes mp3Bytes = SilentMp3Frames(2, false);
  const std::string mp3(mp3Bytes.begin(), mp3Bytes.end());
  ASSERT_TRUE(os::WriteFileAtomically(
      folder.Program("sound.dat"),
      test_archive::BuildArchive({{"a.wav", member}, {"b.mp3", mp3}, {"c.bin", std::string(300, 'z')}})));

  // The folder part of the path names the archive sound.dat, and the rest names the member.
  auto riff = OpenWaveSource(folder.Program("sound\\a.wav"));
  ASSERT_TRUE(riff);
  // The header now claims 200 bytes, but the member's stream ends after 40, and the smaller number
  // wins.
  EXPECT_EQ(riff->GetDataSize(), 40u);
  EXPECT_EQ(ReadAll(*riff), Ramp(40));
  // MP3 files must be real files.
  EXPECT_FALSE(OpenWaveSource(folder.Program("sound\\b.mp3")));
}

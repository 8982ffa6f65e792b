// The built voice folder as the game opens it: every effect loads into the
// sound bank and plays through a null output, every stream opens and plays,
// the loops run seamlessly, nothing clips, no two files are the same; and the
// sound groups make the same bytes again from the same sources.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/audio/sound.h"
#include "platform/audio/test_audio_fixture.h"
#include "platform/audio/wave_source.h"
#include "platform/files/file_stream.h"
#include "platform/files/paths.h"
#include "platform/os/fake/temp_folder.h"
#include "shell/language/language.h"
#include "shell/save/save_block.h"
#include "shell/sound/sound_requests.h"
#include "tools/gen_assets/groups.h"
#include "tools/gen_assets/sound_folders.h"
#include "tools/gen_assets/sound_sheet.h"
#include "tools/gen_assets/test_data_tree.h"
#include "tools/tool_paths.h"

namespace {

using test_data_tree::DataFolder;
using test_data_tree::ReadBytes;

std::string VoiceFolder() { return DataFolder() + "\\" + VoiceFolderOf(kEditionCharacter); }

using BuiltVoiceFolder = test_sound::VirtualAudioTest;

TEST_F(BuiltVoiceFolder, OpensWithEveryEffectAndPlaysEachOne) {
  // The first 37 rows are synthesized effects and the other 73 are voice lines; the 37 in the
  // loops below must move when effects are added before the voice lines.
  ASSERT_EQ(SoundEffectTable().size(), 110u);
  // An ASSERT, since nothing below means anything without an open bank.
  ASSERT_TRUE(OpenSound(VoiceFolder())) << VoiceFolder();
  for (std::size_t i = 0; i < SoundEffectTable().size(); ++i) {
    const std::uint32_t id = EffectRequest(static_cast<int>(i));
    const int ms = GetEffectLengthMs(id);
    EXPECT_GT(ms, 20) << SoundEffectTable()[i].file;
    // The synthesized effects; the voice lines are as long as their words.
    if (i < 37) {
      EXPECT_LE(ms, 3000) << SoundEffectTable()[i].file;
    }
    EXPECT_NE(PlaySound(id), 0u) << SoundEffectTable()[i].file;
    // Asked right after the start, before AdvanceAudio moves the sound on, so even the shortest
    // effect must still be playing.
    EXPECT_FALSE(IsSoundDone(id)) << SoundEffectTable()[i].file;
  }
  // Longer than the 3000 ms allowed to a synthesized effect, so all 37 must be over by then. The
  // voice lines are left out because they have no such limit.
  AdvanceAudio(4000);
  for (std::size_t i = 0; i < 37; ++i) EXPECT_TRUE(IsSoundDone(EffectRequest(static_cast<int>(i))));
  // A piece of music starts on the next frame and plays.
  PlaySound(StreamRequest(1), 5);
  // Stands for the next frame, on which the requested stream starts.
  UpdateSound();
  AdvanceAudio(100);
  EXPECT_FALSE(IsSoundDone(StreamRequest(1)));
  CloseSound();
}

TEST_F(BuiltVoiceFolder, HoldsEveryStreamAsTheWaveReaderAndTheSoundsLoadIt) {
  std::set<std::string> files;
  // A set, because several rows may name the same file; the count below is of distinct files.
  for (const SoundStreamRow& row : SoundStreamTable()) files.insert(std::string(row.file));
  EXPECT_EQ(files.size(), 12u);
  for (const std::string& file : files) {
    const std::string path = VoiceFolder() + "\\Stream\\" + file;
    // Each file is opened twice, by the wave reader for its format and by CSound for loading, so a
    // file that only one of them accepts still fails.
    qvMmioFile source;
    ASSERT_TRUE(source.open(path)) << file;
    ASSERT_NE(source.GetFormat(), nullptr);
    EXPECT_EQ(source.GetFormat()->channels, 2) << file;
    EXPECT_EQ(source.GetFormat()->samplesPerSec, 22050u) << file;
    EXPECT_GT(source.GetFormat()->avgBytesPerSec, 0u) << file;
    EXPECT_GT(source.GetDataSize(), 0u) << file;
    CSound sound;
    EXPECT_EQ(sound.Load(path), 0) << file;
    EXPECT_GT(sound.GetLength(), 200) << file;
  }
}

TEST(BuiltSounds, LoopSeamlesslyNeverClipAndAreAllDifferent) {
  std::vector<std::string> errors;
  const auto sounds = ListSounds(DataFolder(), &errors);
  ASSERT_TRUE(sounds) << errors.front();
  // Counts the files found, so a stray file in either folder fails as well as a missing one.
  EXPECT_EQ(sounds->size(), 110u + 12u);
  std::set<std::string> effects;
  for (const SoundEffectRow& row : SoundEffectTable()) effects.insert(row.file);
  // Holds the samples rather than the names: two files with the same sound fall into one entry,
  // and the size check after the loop fails.
  std::set<std::vector<std::int16_t>> distinct;
  std::uint64_t bytes = 0;
  for (const ListedSound& listed : *sounds) {
    const bool stream = listed.folder == StreamFolderOf(kEditionCharacter);
    EXPECT_TRUE(stream || effects.contains(listed.name)) << listed.name << " is no effect of the table";
    EXPECT_EQ(listed.sound.rate, 22050) << listed.name;
    EXPECT_EQ(listed.sound.channels, stream ? 2 : 1) << listed.name;
    EXPECT_FALSE(listed.figures.fullScale) << listed.name;
    EXPECT_LT(listed.figures.peakDb, -0.5) << listed.name;
    distinct.insert(listed.sound.samples);
    // A plain wave header of 44 bytes and two bytes for each 16-bit sample; stereo samples are
    // counted for both channels. The total has to stay below 40 MiB.
    bytes += 44 + 2 * listed.sound.samples.size();
    const auto row = std::find_if(SoundStreamTable().begin(), SoundStreamTable().end(),
                                  [&](const SoundStreamRow& r) { return r.file == listed.name; });
    // Only streams marked as looping are held to the seam and to a length from 20 to 40 seconds.
    if (stream && row != SoundStreamTable().end() && row->loops) {
      // Going from the end back to the start may make no bigger step than the sound makes anyway.
      EXPECT_LE(listed.figures.seamStep, listed.figures.largestStep) << listed.name;
      EXPECT_GE(listed.figures.seconds, 20.0) << listed.name;
      EXPECT_LE(listed.figures.seconds, 40.0) << listed.name;
    }
  }
  EXPECT_EQ(distinct.size(), sounds->size());
  EXPECT_LT(bytes, 40u * 1024 * 1024);
  // The listing names every sound with its length.
  const std::string listing = SoundListing(*sounds);
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), static_cast<long>(sounds->size()));
  EXPECT_NE(listing.find("m_menu.wav"), std::string::npos);
  // Tied to the length of a built sound, so it needs changing when that sound's length does.
  EXPECT_NE(listing.find("38.40 s"), std::string::npos);
}

TEST_F(BuiltVoiceFolder, IsTheOneTheGameFindsAndOpens) {
  EXPECT_EQ(ReadBytes(DataFolder() + "\\Region.dat"), (std::vector<std::uint8_t>{0x10}));
  // The base directory and the language are shared by the whole program, so both are put back at
  // the end. The checks in between are EXPECTs, which let the test reach that point after a
  // failure.
  const std::string base = GetBaseDirectory();
  SetBaseDirectory(DataFolder());
  EXPECT_EQ(ReadRegionFile(), LANG_ENGLISH);
  // Whatever the language, the probe finds the English voices by their marker.
  for (int language : {LANG_ENGLISH, LANG_GERMAN, LANG_JAPANESE}) {
    SetLanguageIndex(static_cast<std::uint16_t>(language));
    EXPECT_EQ(FindVoiceFolder(), "Audio/Pell/English") << language;
  }
  EXPECT_TRUE(OpenVoiceSound());
  CloseSound();
  SetLanguageIndex(LANG_ENGLISH);
  SetBaseDirectory(base);
}

TEST(BuiltSounds, TheSameSourcesMakeTheSameBytes) {
  os::ScopedTempFolder folder;
  const std::string sources = *ProgramPathOfArgument(ZANTRI_DATA_SOURCES);
  // Four groups rather than the whole tree, with effects, voice lines and music among them.
  for (const char* group : {"sound/ui", "sound/battle", "voice/Pell", "music/m_get"}) {
    std::vector<std::string> errors;
    ASSERT_TRUE(BuildGroup(group, {sources, folder.programPath()}, &errors)) << group << ": " << errors.front();
  }
  std::vector<std::string> errors;
  const auto again = ListSounds(folder.programPath(), &errors);
  ASSERT_TRUE(again);
  // One count for each group, in the order of the list above: 4, 3, 73 voice lines and 1 piece of
  // music.
  EXPECT_EQ(again->size(), 4u + 3u + 73u + 1u);
  for (const ListedSound& listed : *again) {
    const std::string relative = listed.folder + "/" + listed.name;
    // Whole files are compared, headers included, against the tree already built.
    EXPECT_EQ(ReadBytes(folder.Program(relative)), ReadBytes(DataFolder() + "\\" + relative)) << relative;
  }
}

}  // namespace

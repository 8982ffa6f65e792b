/*
 * Packs small folder trees in a temporary folder and reads them back through CFileStream. Sources
 * go below src and archives below out, where no loose copy of a member is written, so a load from
 * out has to be answered by an archive. Besides the round trip, the tests cover the order of the
 * index, which of two nested archives answers, when a member stays plain, and refused input.
 */
#include "tools/archive/archive_packer.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "platform/files/archive.h"
#include "platform/files/file_stream.h"
#include "platform/os/fake/temp_folder.h"
#include "platform/os/files.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class PackerTest : public testing::Test {
 protected:
  // A failed assertion here returns only from Put; the calling test runs on.
  void Put(const std::string& relative, const Bytes& bytes) {
    const std::string path = tmp_.Program(relative);
    ASSERT_TRUE(os::CreateFolder(path.substr(0, path.rfind('\\'))));
    ASSERT_TRUE(os::WriteFileAtomically(path, bytes));
  }
  // Packs src\<folder> into out\<folder>.dat.
  std::optional<Bytes> Pack(const std::string& folder, const std::vector<std::string>& store = {}) {
    std::string error;
    auto members = CollectFolder(tmp_.Program("src\\" + folder), &error);
    EXPECT_TRUE(members) << error;
    if (!members) return std::nullopt;
    auto archive = BuildArchive(std::move(*members), store, &summary_, &error);
    EXPECT_TRUE(archive) << error;
    if (archive) Put("out\\" + folder + ".dat", *archive);
    return archive;
  }
  // The path names a member as if its archive were a folder: out\game\top.txt is top.txt inside
  // out\game.dat.
  Bytes Load(const std::string& relative) {
    CFileStream stream;
    EXPECT_EQ(stream.OpenAndLoad(tmp_.Program(relative)), 0) << relative;
    return Bytes(stream.GetData(), stream.GetData() + stream.GetSize());
  }

  os::ScopedTempFolder tmp_;
  // Holds the figures of the latest build, not a sum.
  PackSummary summary_;
};

TEST_F(PackerTest, RandomFoldersRoundTrip) {
  std::mt19937 random(77);
  std::map<std::string, Bytes> files;
  for (int i = 0; i < 40; ++i) {
    std::string name = "d" + std::to_string(random() % 4) + "\\";
    if (random() % 2) name += "e" + std::to_string(random() % 3) + "\\";
    // The running number keeps the names distinct, so files.size() is also the expected member
    // count.
    name += "File" + std::to_string(i) + (random() % 2 ? ".TXT" : ".bin");
    Bytes content(random() % 3000);
    // Small alphabets pack well, large ones do not.
    const unsigned alphabet = random() % 2 ? 1 + random() % 3 : 1 + random() % 256;
    for (auto& b : content) b = static_cast<std::uint8_t>(random() % alphabet);
    Put("src\\data\\" + name, content);
    files[name] = content;
  }
  const auto archive = Pack("data");
  ASSERT_TRUE(archive);
  EXPECT_EQ(summary_.members, files.size());
  EXPECT_GT(summary_.packed, 0u);
  const auto index = ParseArchiveIndex(*archive, archive->size());
  ASSERT_TRUE(index);
  EXPECT_TRUE(std::is_sorted(index->entries.begin(), index->entries.end(),
                             [](const ArchiveEntry& a, const ArchiveEntry& b) { return a.name < b.name; }));
  // The lookup uses the mixed-case names of the sources, though the archive holds them in lower
  // case.
  for (const auto& [name, content] : files) EXPECT_EQ(Load("out\\data\\" + name), content) << name;
}

TEST_F(PackerTest, NestedArchivesAndAMemberTwoLevelsUp) {
  Put("src\\game\\a\\b\\c.txt", {'o', 'u', 't', 'e', 'r'});
  Put("src\\game\\top.txt", {'t'});
  ASSERT_TRUE(Pack("game"));
  EXPECT_EQ(Load("out\\game\\a\\b\\c.txt"), (Bytes{'o', 'u', 't', 'e', 'r'}));  // from game.dat, two levels up
  // Only a.dat is built from the new text; game.dat still holds the old one, so the loaded text
  // tells which archive was read.
  Put("src\\game\\a\\b\\c.txt", {'i', 'n', 'n', 'e', 'r'});
  std::string error;
  auto inner = CollectFolder(tmp_.Program("src\\game\\a"), &error);
  ASSERT_TRUE(inner);
  auto innerArchive = BuildArchive(std::move(*inner), {}, &summary_, &error);
  ASSERT_TRUE(innerArchive);
  Put("out\\game\\a.dat", *innerArchive);
  EXPECT_EQ(Load("out\\game\\a\\b\\c.txt"), (Bytes{'i', 'n', 'n', 'e', 'r'}));  // the nearer archive wins
  EXPECT_EQ(Load("out\\game\\top.txt"), (Bytes{'t'}));
}

TEST_F(PackerTest, PacksOnlyWhenSmallerAndNeverStoreOnlyFiles) {
  const Bytes repetitive(4000, 'w');
  Bytes noise(500);
  std::mt19937 random(5);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  Put("src\\snd\\voice.WAV", repetitive);
  Put("src\\snd\\text.txt", repetitive);
  Put("src\\snd\\noise.bin", noise);
  const auto archive = Pack("snd", {"*.wav"});
  ASSERT_TRUE(archive);
  const auto index = ParseArchiveIndex(*archive, archive->size());
  ASSERT_TRUE(index);
  for (const ArchiveEntry& entry : index->entries) {
    // No flag marks a packed member; a stored size that differs from the plain size does.
    const bool packed = entry.size != entry.storedSize;
    EXPECT_EQ(packed, entry.name == "text.txt") << entry.name;
  }
  EXPECT_EQ(Load("out\\snd\\VOICE.wav"), repetitive);
  EXPECT_EQ(Load("out\\snd\\text.txt"), repetitive);
  EXPECT_EQ(Load("out\\snd\\noise.bin"), noise);
}

TEST_F(PackerTest, RefusesNamesEqualWithoutCaseAndOverlongNames) {
  PackSummary summary;
  std::string error;
  EXPECT_FALSE(BuildArchive({{"A.txt", {}}, {"a.TXT", {}}}, {}, &summary, &error));
  // The message gives the lower-cased name, the form in which the two clash.
  EXPECT_NE(error.find("a.txt"), std::string::npos);
  // 256 bytes is the first length refused.
  EXPECT_FALSE(BuildArchive({{std::string(256, 'n'), {}}}, {}, &summary, &error));
  EXPECT_FALSE(CollectFolder(tmp_.Program("missing"), &error));
}

}  // namespace

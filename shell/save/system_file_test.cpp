/*
 * Drives SystemFile and the free functions around it against real files in a temporary folder,
 * then compares file bytes, load outcomes and the global save block. The fixture makes one
 * installation per test. Tests that need another installation's image build a second one for a
 * moment and then point the process-wide globals back at their own. Trunk tests add a SaveArchive
 * on top, so the deck behind the image is read as well. The last tests start child processes that
 * share the parent's settings and folder, to check concurrent changes and a kill in the middle of
 * saving.
 */
#include "shell/save/system_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "platform/os/fake/child_process.h"
#include "platform/os/fake/file_size_limit.h"
#include "platform/os/fake/temp_folder.h"
#include "platform/os/files.h"
#include "shell/save/collection.h"
#include "shell/save/save_files.h"
#include "shell/save/save_installation.h"
#include "shell/save/save_test_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// ChildEnvironment sets these two variables for a child and the child bodies read them back
// through Env, so both sides must use the same constants.
constexpr const char* kFolderVariable = "ZANTRI_TEST_SAVE_FOLDER";
constexpr const char* kCardBaseVariable = "ZANTRI_TEST_CARD_BASE";

using save_test::Installation;

// A failed read is recorded but does not stop the caller, which then goes on with whatever bytes
// came back. The 1 MiB limit lies far above the 64 KiB a load accepts.
Bytes ReadAll(const std::string& path) {
  Bytes bytes;
  EXPECT_EQ(ReadSaveFile(path, 1 << 20, bytes), kSaveFileOk) << path;
  return bytes;
}

// Takes its bytes by value, as Flipped does, so the caller's sound image stays intact for the next
// case.
Bytes Extended(Bytes bytes, std::size_t zeros) {
  bytes.insert(bytes.end(), zeros, 0);
  return bytes;
}

// Changes a single bit of the byte at `at`, which must lie inside the image.
Bytes Flipped(Bytes bytes, std::size_t at) {
  bytes[at] ^= 4;
  return bytes;
}

// The ASSERT leaves only this helper when the write fails; the calling test is marked failed but
// runs on.
void WriteAll(const std::string& path, const Bytes& bytes) { ASSERT_EQ(WriteSaveFile(path, bytes), kSaveFileOk); }

// Gives each test a fresh folder with one installation in it. The save block and the g_ pointers
// are process-wide, so a test that redirects them has to put them back.
class SystemFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    own_ = std::make_unique<Installation>(folder_.Host("settings"), folder_.programPath());
    ASSERT_EQ(own_->loaded, kIdentityOk);
    // The block is a global that would otherwise carry over what the test before it left there.
    ResetSaveBlock();
  }

  // A system image sealed by another installation, with `cards` owned of card 5.
  Bytes ForeignImage(int cards) {
    // Building the other image resets and refills the global block, so the caller's contents are
    // set aside here and put back below.
    const SaveBlock mine = g_SaveBlock;
    Bytes image;
    {
      // The scope ends the second installation before the globals are restored. The image is read
      // inside it, while that installation's folder still exists.
      os::ScopedTempFolder other;
      Installation theirs(other.Host("settings"), other.programPath());
      ResetSaveBlock();
      EnsureOwnedCount(5, cards);
      EXPECT_EQ(SaveSystemFile(), 0);
      image = ReadAll(theirs.file.path());
    }
    // SaveSystemFile works through these globals, and `theirs` is gone by now. Without the reset,
    // later calls in the test would not go to the test's own installation.
    g_SaveBlock = mine;
    g_SystemFile = &own_->file;
    g_InstallIdentity = &own_->identity;
    g_DataCodec = &own_->codec;
    return image;
  }

  // Asks the system file each time rather than keeping a copy, so it follows a test that calls
  // SetPath.
  std::string Path() const { return own_->file.path(); }

  os::ScopedRuntimeFolder locks_;
  os::ScopedTempFolder folder_;
  // Declared after the folder its paths lead into, so it is made after that folder and destroyed
  // before it.
  std::unique_ptr<Installation> own_;
};

TEST_F(SystemFileTest, SavedImageIsTheSealedStampAndBlock) {
  // Save is called directly, past SaveSystemFile, which would have sealed the block first.
  SealSaveBlock();
  ASSERT_EQ(own_->file.Save(Path()), 0);
  const Bytes file = ReadAll(Path());
  ASSERT_EQ(file.size(), 5062u);
  // 4,496 plain bytes: the 8-byte stamp at 0 to 7, then the 4,488-byte save block.
  Bytes plain(4496);
  // A codec made on the spot opens the image, so unsealing needs nothing from the codec that wrote
  // it. Loading another installation's trunk relies on the same thing.
  ASSERT_EQ(CDataCodec().Decode(file, plain), CDataCodec::kDecodeOk);
  EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 8, own_->identity.identity().begin()));
  EXPECT_TRUE(std::equal(plain.begin() + 8, plain.end(), g_SaveBlock.bytes.begin()));
}

TEST_F(SystemFileTest, SaveAndLoadRoundTrip) {
  EnsureOwnedCount(7, 3);
  g_SaveBlock.bytes[4400] = 0x5A;  // reserved bytes are carried
  ASSERT_EQ(SaveSystemFile(), 0);
  // Copied after the save, because SaveSystemFile seals the block before writing and the sealed
  // form is what comes back from the file.
  const SaveBlock saved = g_SaveBlock;
  ResetSaveBlock();
  EXPECT_EQ(own_->file.LoadOwn(), 0);
  EXPECT_EQ(g_SaveBlock.bytes, saved.bytes);
  EXPECT_EQ(own_->file.last_load(), SystemLoad::kLoaded);
}

// LoadOwn answers 1 for every kind of refusal, so each case also checks last_load, which tells the
// reasons apart.
TEST_F(SystemFileTest, BadFilesAreRefusedAndLeaveTheBlockAlone) {
  ASSERT_EQ(SaveSystemFile(), 0);
  const Bytes good = ReadAll(Path());
  SaveBlock invalid = g_SaveBlock;
  invalid.bytes[100] ^= 1;  // checksum no longer holds
  Bytes invalidImage = good;
  {
    Bytes plain(good.size());
    plain.assign(own_->identity.identity().begin(), own_->identity.identity().end());
    plain.insert(plain.end(), invalid.bytes.begin(), invalid.bytes.end());
    // Sealing the altered block properly makes the outer seal hold, so the load gets as far as the
    // block's own check: kInvalid instead of kDamaged.
    own_->codec.Encode(plain, invalidImage);
  }
  struct Case {
    const char* name;
    Bytes file;
    SystemLoad outcome;
  };
  // The sizes matter because the stamp check is on: 5,061 and 5,063 bytes are both refused. With
  // the check off, extra bytes after the image are accepted, as TrunkFileSizes shows.
  const Case cases[] = {
      {"empty", {}, SystemLoad::kDamaged},
      {"short", Bytes(good.begin(), good.end() - 1), SystemLoad::kDamaged},
      {"half", Bytes(good.begin(), good.begin() + 2000), SystemLoad::kDamaged},
      {"extended", Extended(good, 1), SystemLoad::kDamaged},
      {"flipped", Flipped(good, 3000), SystemLoad::kDamaged},
      {"block check fails", invalidImage, SystemLoad::kInvalid},
      {"foreign", ForeignImage(2), SystemLoad::kForeign},
  };
  for (const Case& c : cases) {
    WriteAll(Path(), c.file);
    ResetSaveBlock();
    // A value that no file here holds, so a load that cleared or partly filled the block before
    // refusing would be noticed.
    g_SaveBlock.reward_gauge() = 77;
    const SaveBlock before = g_SaveBlock;
    EXPECT_EQ(own_->file.LoadOwn(), 1) << c.name;
    EXPECT_EQ(own_->file.last_load(), c.outcome) << c.name;
    EXPECT_EQ(g_SaveBlock.bytes, before.bytes) << c.name;
  }
  ASSERT_TRUE(os::DeleteFile(Path()));
  EXPECT_EQ(own_->file.LoadOwn(), 1);
  EXPECT_EQ(own_->file.last_load(), SystemLoad::kMissing);
}

// SaveOwn examines the file it is about to replace. One that is not a sound own image goes to a
// backup name instead of becoming the previous generation.
TEST_F(SystemFileTest, AnUnusableOwnFileIsKeptAsABackupBeforeTheFirstSave) {
  Bytes damaged = ForeignImage(1);  // another installation's, e.g. after the identity was lost
  WriteAll(Path(), damaged);
  EXPECT_EQ(own_->file.LoadOwn(), 1);
  ResetSaveBlock();
  ASSERT_EQ(SaveSystemFile(), 0);
  ASSERT_TRUE(own_->file.backup_path().has_value());
  EXPECT_EQ(*own_->file.backup_path(), Path() + ".bak");
  EXPECT_EQ(ReadAll(Path() + ".bak"), damaged);
  EXPECT_EQ(own_->file.LoadOwn(), 0);

  // A second loss keeps the first backup and makes another.
  WriteAll(Path(), Bytes(10, 1));
  EXPECT_EQ(own_->file.LoadOwn(), 1);
  ASSERT_EQ(SaveSystemFile(), 0);
  // The plain .bak name is taken by the first loss, so the second backup gets a numbered name.
  EXPECT_EQ(*own_->file.backup_path(), Path() + ".2.bak");
  EXPECT_EQ(ReadAll(Path() + ".bak"), damaged);
}

TEST_F(SystemFileTest, AMissingFileNeedsNoBackup) {
  EXPECT_EQ(own_->file.LoadOwn(), 1);
  ASSERT_EQ(SaveSystemFile(), 0);
  EXPECT_FALSE(own_->file.backup_path().has_value());
  EXPECT_FALSE(os::FileExists(Path() + ".bak"));
}

TEST_F(SystemFileTest, AFailedSaveIsReported) {
  std::vector<std::string> told;
  // The notice outlives this call and refers to the local `told`, so it must be cleared before the
  // test ends.
  SetSaveFailureNotice([&](std::string_view path) { told.emplace_back(path); });
  own_->file.SetPath(folder_.Program("no such folder\\system.dat"));
  EXPECT_NE(SaveSystemFile(), 0);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], folder_.Program("no such folder\\system.dat"));
  // A full disk: the same, and the file on it stays as it was.
  own_->file.SetPath(folder_.Program("system.dat"));
  ASSERT_EQ(SaveSystemFile(), 0);
  const Bytes before = ReadAll(Path());
  g_SaveBlock.reward_gauge() = 9;
  {
    // 1,024 bytes is less than the 5,062 of an image, so the write cannot complete.
    os::ScopedFileSizeLimit fullDisk(1024);
    // The reload inside still reads the file, as nothing is unsaved yet; the change then sets the
    // gauge to 9 again and only the save fails.
    EXPECT_NE(ReloadModifySave([](SaveBlock& block) { block.reward_gauge() = 9; }), 0);
  }
  EXPECT_EQ(told.size(), 2u);
  EXPECT_EQ(ReadAll(Path()), before);
  EXPECT_EQ(g_SaveBlock.reward_gauge(), 9) << "the game goes on with what it holds";
  EXPECT_TRUE(own_->file.holds_unsaved());
  EXPECT_EQ(ReloadSystemFile(), 0);
  EXPECT_EQ(g_SaveBlock.reward_gauge(), 9) << "a reload does not read the file over unsaved changes";
  // Unsaved changes are pending, so the reload step skips the file. The level is set on top of the
  // gauge of 9 and one save writes both.
  ASSERT_EQ(ReloadModifySave([](SaveBlock& block) { block.cpu_level() = 3; }), 0);
  EXPECT_FALSE(own_->file.holds_unsaved());
  ASSERT_EQ(own_->file.LoadOwn(), 0);
  EXPECT_EQ(g_SaveBlock.reward_gauge(), 9) << "the next save keeps them";
  // A save refused while a trunk's collection is shown is no failure to tell.
  WriteAll(folder_.Program("trunk.vdt"), ForeignImage(1));
  ASSERT_EQ(LoadTrunkCollection(folder_.programPath()), 0);
  EXPECT_NE(SaveSystemFile(), 0);
  EXPECT_EQ(told.size(), 2u);
  SetSaveFailureNotice({});
}

// Card 7 serves as the marker: the previous generation owns 1 copy and the newest image 2, so the
// count shows which file was loaded.
TEST_F(SystemFileTest, EverySaveKeepsThePreviousImageAndStartUpFallsBackToIt) {
  EnsureOwnedCount(7, 1);
  ASSERT_EQ(SaveSystemFile(), 0);
  EXPECT_FALSE(os::FileExists(PreviousGenerationOf(Path()))) << "nothing before the first save";
  const Bytes first = ReadAll(Path());
  EnsureOwnedCount(7, 2);
  ASSERT_EQ(SaveSystemFile(), 0);
  EXPECT_EQ(ReadAll(PreviousGenerationOf(Path())), first);
  const Bytes second = ReadAll(Path());

  struct Case {
    const char* name;
    std::optional<Bytes> own;  // none: no file
    SystemLoad outcome;
  };
  const Case cases[] = {
      {"one byte changed", Flipped(second, 2000), SystemLoad::kDamaged},
      {"cut short", Bytes(second.begin(), second.end() - 9), SystemLoad::kDamaged},
      {"another installation's", ForeignImage(3), SystemLoad::kForeign},
      {"missing", std::nullopt, SystemLoad::kMissing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes what the last round left, so that the "missing" case really finds no file.
    os::DeleteFile(Path());
    if (c.own) WriteAll(Path(), *c.own);
    ResetSaveBlock();
    EXPECT_EQ(own_->file.LoadOwn(), 1) << "a reload during the run never steps back";
    EXPECT_EQ(own_->file.LoadOwnOrPrevious(), 0);
    EXPECT_TRUE(own_->file.loaded_previous());
    EXPECT_EQ(own_->file.last_load(), c.outcome);
    EXPECT_EQ(collection_word::owned(g_SaveBlock.card_count(7)), 1) << "the previous generation's progress";
    // The save keeps the unusable file and leaves the previous generation alone.
    ASSERT_EQ(SaveSystemFile(), 0);
    // Backups pile up from round to round under different names, so the path is asked for rather
    // than assumed. A missing file yields none, even though earlier rounds made one.
    EXPECT_EQ(own_->file.backup_path().has_value(), c.own.has_value());
    if (c.own) {
      EXPECT_EQ(ReadAll(*own_->file.backup_path()), *c.own);
    }
    // Had the unusable file been kept as the previous generation, the only sound copy would have
    // been lost here.
    EXPECT_EQ(ReadAll(PreviousGenerationOf(Path())), first);
    EXPECT_EQ(own_->file.LoadOwnOrPrevious(), 0);
    EXPECT_FALSE(own_->file.loaded_previous());
    EXPECT_EQ(collection_word::owned(g_SaveBlock.card_count(7)), 1);
    // Puts both generations back as they were before the loop, since the save above replaced the
    // own file with the older progress.
    WriteAll(Path(), second);
    WriteAll(PreviousGenerationOf(Path()), first);
  }
  // Neither usable: nothing loads and the block stays.
  WriteAll(Path(), Flipped(second, 10));
  WriteAll(PreviousGenerationOf(Path()), Flipped(first, 10));
  ResetSaveBlock();
  EXPECT_EQ(own_->file.LoadOwnOrPrevious(), 1);
  EXPECT_FALSE(own_->file.loaded_previous());
  // The outcome describes the own file, even though the previous generation was tried after it.
  EXPECT_EQ(own_->file.last_load(), SystemLoad::kDamaged);
}

// ReadSystemFileStamp gets a codec but no identity, so it can report a foreign stamp where LoadOwn
// would refuse the file.
TEST_F(SystemFileTest, TheStampOfASoundImageCanBeReadBackWhateverInstallationMadeIt) {
  ASSERT_EQ(SaveSystemFile(), 0);
  const Bytes own = ReadAll(Path());
  EXPECT_EQ(ReadSystemFileStamp(Path(), own_->codec), own_->identity.identity());
  const Bytes foreign = ForeignImage(1);
  WriteAll(Path(), foreign);
  const auto theirs = ReadSystemFileStamp(Path(), own_->codec);
  ASSERT_TRUE(theirs.has_value());
  EXPECT_NE(*theirs, own_->identity.identity());
  for (const Bytes& bad : {Flipped(own, 100), Bytes(own.begin(), own.end() - 1), Bytes{}}) {
    WriteAll(Path(), bad);
    EXPECT_FALSE(ReadSystemFileStamp(Path(), own_->codec).has_value());
  }
  EXPECT_FALSE(ReadSystemFileStamp(folder_.Program("none.dat"), own_->codec).has_value());
}

TEST_F(SystemFileTest, TrunkShowsAnotherCollectionReadOnlyUntilTheReload) {
  EnsureOwnedCount(9, 1);
  ASSERT_EQ(SaveSystemFile(), 0);
  const Bytes ownFile = ReadAll(Path());
  const Bytes trunk = ForeignImage(4);
  ASSERT_EQ(trunk.size(), 5062u);

  ASSERT_TRUE(os::CreateFolder(folder_.Program("trunk")));
  // Host and Program name the same folder in two path styles: the file written here is the one
  // LoadTrunkCollection finds through the Program form.
  WriteAll(folder_.Host("trunk/trunk.vdt"), trunk);
  EXPECT_EQ(own_->file.LoadOwn(), 0);
  EXPECT_EQ(LoadTrunkCollection(folder_.Program("trunk")), 0);
  EXPECT_TRUE(IsSystemFileForeign());
  EXPECT_EQ(collection_word::owned(g_SaveBlock.card_count(5)), 4);

  // The foreign flag makes SaveOwn return 1 before it touches the disk; otherwise the trunk's
  // collection would replace the player's own.
  EXPECT_EQ(duel_save_system_file(), 1);
  EXPECT_EQ(ReadAll(Path()), ownFile);

  // Loading the own file is what clears the flag, so saving works again afterwards.
  EXPECT_EQ(ReloadSystemFile(), 0);
  EXPECT_FALSE(IsSystemFileForeign());
  EXPECT_EQ(collection_word::owned(g_SaveBlock.card_count(9)), 1);
  EXPECT_EQ(duel_save_system_file(), 0);
}

TEST_F(SystemFileTest, TrunkFileSizes) {
  const Bytes image = ForeignImage(3);
  struct Case {
    const char* name;
    Bytes file;
    int result;
  };
  // LoadTrunkCollection does not judge the deck part: 14 zero bytes after the image, 5,076 in all,
  // still load.
  const Case cases[] = {
      {"image alone", image, 0},
      {"image and a deck", Extended(image, 14), 0},
      {"short", Bytes(image.begin(), image.end() - 1), 1},
      {"empty", {}, 1},
  };
  for (const Case& c : cases) {
    WriteAll(folder_.Host("trunk.vdt"), c.file);
    // Starts each case with no copies of card 5, so a count of 3 can only come from this case's
    // file.
    ResetSaveBlock();
    EXPECT_EQ(LoadTrunkCollection(folder_.programPath()), c.result) << c.name;
    EXPECT_EQ(collection_word::owned(g_SaveBlock.card_count(5)), c.result == 0 ? 3 : 0) << c.name;
    ReloadSystemFile();
  }
}

// Trunk files through the save archive: the collection read-only, the deck
// after the image into slot 0, trimmed against the trunk's collection.
class TrunkTest : public SystemFileTest {
 protected:
  // Trims the cards the collection in memory does not own.
  struct OwnedCardRules final : DeckRules {
    // Packs the kept cards to the front in place; `kept` never passes `i`, so no unread entry is
    // overwritten. With only card 5 owned, {5, 3, 5} becomes {5, 5} and the result is true. It
    // reads g_SaveBlock, so the trunk's collection has to be loaded before the deck.
    bool TrimDeckToCollection(DeckRecord& deck) override {
      const std::uint16_t before = deck.main_count;
      std::uint16_t kept = 0;
      for (std::uint16_t i = 0; i < deck.main_count; ++i)
        if (collection_word::owned(g_SaveBlock.card_count(deck.main[i])) > 0) deck.main[kept++] = deck.main[i];
      deck.main_count = kept;
      return kept != before;
    }
    int GetCardCopyLimit(std::uint16_t) const override { return 3; }
    void SetupStarterDeck(DeckRecord&) override {}
  };

  // The bytes of a deck file of main cards (card indexes of save_test's cards).
  Bytes DeckPart(std::initializer_list<std::uint16_t> main) {
    // Local slots keep the deck being written apart from slots_, which the tests inspect.
    DeckSlots slots{};
    for (std::uint16_t index : main) slots[0].main[slots[0].main_count++] = index;
    SaveArchive writer(cards_, rules_, slots);
    EXPECT_EQ(writer.WriteDeckFile(SaveArchive::kLocalDeck, folder_.Program("deck.vdc"), save_test::kForeignStamp), 0);
    return ReadAll(folder_.Host("deck.vdc"));
  }

  // ForeignImage is exactly 5,062 bytes long, so the appended deck starts at kTrunkDeckOffset,
  // where the archive looks for it.
  void WriteTrunk(const Bytes& image, const Bytes& deck) {
    os::CreateFolder(folder_.Program("trunk"));
    Bytes file = image;
    file.insert(file.end(), deck.begin(), deck.end());
    WriteAll(folder_.Host("trunk/trunk.vdt"), file);
  }

  save_test::TestCards cards_;
  OwnedCardRules rules_;
  DeckSlots slots_{};
  // Built from the three members above it, so it must stay declared after them.
  SaveArchive archive_{cards_, rules_, slots_};
};

TEST_F(TrunkTest, ATrunkGivesItsCollectionAndItsDeckTrimmedToIt) {
  // Card 5 (owned 2 in the trunk) stays, card 3 (not owned there) goes.
  WriteTrunk(ForeignImage(2), DeckPart({5, 3, 5}));
  // A deck of one other card, to show that the trunk's deck replaces the slot rather than adding
  // to it.
  slots_[0].main_count = 1;
  slots_[0].main[0] = 4;
  EXPECT_EQ(archive_.LoadTrunk(folder_.Program("trunk"), own_->identity.identity()), 0);
  EXPECT_TRUE(IsSystemFileForeign());
  EXPECT_EQ(archive_.TrunkFolder(), folder_.Program("trunk"));
  // LoadTrunk returns only the collection's result, 0 here; that the deck was trimmed shows in
  // LastResult alone.
  EXPECT_EQ(archive_.LastResult(), ERR_DECK_RULES);
  ASSERT_EQ(slots_[0].main_count, 2);
  EXPECT_EQ(slots_[0].main[0], 5);
  EXPECT_EQ(slots_[0].main[1], 5);
  EXPECT_EQ(collection_word::owned(g_SaveBlock.card_count(5)), 2);
}

TEST_F(TrunkTest, ATrunkOfTheImageAloneEmptiesTheDeckLists) {
  WriteTrunk(ForeignImage(1), {});
  // The deck before: a full one, whose cards must not stay behind the counts.
  slots_[0].main_count = 3;
  slots_[0].side_count = 1;
  slots_[0].extra_count = 2;
  slots_[0].main.fill(5);
  slots_[0].side.fill(6);
  slots_[0].extra.fill(7);
  EXPECT_EQ(archive_.LoadTrunk(folder_.Program("trunk"), own_->identity.identity()), 0);
  EXPECT_EQ(archive_.LastResult(), 0);
  // Compares the whole record, so a card left in an array behind a zero count would fail the test.
  EXPECT_EQ(slots_[0], DeckRecord{});
}

TEST_F(TrunkTest, ARefusedTrunkKeepsTheOwnCollectionAndWritesNothing) {
  EnsureOwnedCount(9, 1);
  ASSERT_EQ(SaveSystemFile(), 0);
  const Bytes ownFile = ReadAll(Path());
  Bytes damaged = ForeignImage(4);
  damaged[100] ^= 0x10;
  WriteTrunk(damaged, DeckPart({5}));
  const SaveBlock before = g_SaveBlock;
  slots_[0].main_count = 1;
  slots_[0].main[0] = 4;
  // A refused image ends LoadTrunk before it stores the folder or reads the deck, hence the empty
  // TrunkFolder and the untouched slot.
  EXPECT_EQ(archive_.LoadTrunk(folder_.Program("trunk"), own_->identity.identity()), 1);
  EXPECT_FALSE(IsSystemFileForeign());
  EXPECT_EQ(g_SaveBlock.bytes, before.bytes);
  EXPECT_TRUE(archive_.TrunkFolder().empty());
  EXPECT_EQ(slots_[0].main_count, 1);
  EXPECT_EQ(ReadAll(Path()), ownFile);
  // No folder at all is refused the same way.
  EXPECT_EQ(archive_.LoadTrunk(folder_.Program("none"), own_->identity.identity()), 1);
  EXPECT_FALSE(IsSystemFileForeign());
}

TEST_F(TrunkTest, LoadTrunkFromFolderUsesTheGamesArchiveAndStamp) {
  WriteTrunk(ForeignImage(3), DeckPart({5}));
  EXPECT_EQ(LoadTrunkFromFolder(folder_.Program("trunk")), 1) << "no archive published";
  g_SaveArchive = &archive_;
  EXPECT_EQ(LoadTrunkFromFolder(folder_.Program("trunk")), 0);
  // The archive belongs to the fixture, so the global must not keep pointing at it after the test.
  g_SaveArchive = nullptr;
  EXPECT_EQ(slots_[0].main_count, 1);
  EXPECT_EQ(collection_word::owned(g_SaveBlock.card_count(5)), 3);
}

TEST_F(SystemFileTest, ReloadRunsTheProgressSetUpOnce) {
  g_SaveBlock.full_mode() = 1;
  ASSERT_EQ(SaveSystemFile(), 0);
  EXPECT_EQ(ReloadSystemFile(), 0);
  EXPECT_EQ(g_SaveBlock.progress_initialised(), 1);
  // With full mode at 1 the sum gives -1, which the byte field holds as 0xFF.
  EXPECT_EQ(g_SaveBlock.cpu_level(), 0xFF);  // 1 - 2 x the full mode at the time
  EXPECT_EQ(g_SaveBlock.strict_limits(), 0);
  g_SaveBlock.cpu_level() = 4;
  InitProgressOnce();
  EXPECT_EQ(g_SaveBlock.cpu_level(), 4);
}

// A file of the right size that does not unseal. The reload fails and leaves the block in memory
// alone, so its 1 copy of card 12 plus the added one makes the 2 read back.
TEST_F(SystemFileTest, AFailedReloadStillAppliesAndSavesTheChange) {
  WriteAll(Path(), Bytes(5062, 0));
  EnsureOwnedCount(12, 1);
  EXPECT_EQ(ReloadModifySave([](SaveBlock&) { AddOwnedCard(12); }), 0);
  EXPECT_EQ(own_->file.LoadOwn(), 0);
  EXPECT_EQ(collection_word::owned(g_SaveBlock.card_count(12)), 2);
}

TEST_F(SystemFileTest, TheSaveMutexIsRecursiveWithinTheProcess) {
  SaveMutexLock outer;
  // Without a lock actually held, the nested one inside ReloadModifySave would prove nothing.
  ASSERT_TRUE(outer.held());
  EXPECT_EQ(ReloadModifySave([](SaveBlock&) { AddOwnedCard(3); }), 0);
  EXPECT_EQ(collection_word::owned(g_SaveBlock.card_count(3)), 1);
}

// ---- Two running copies ----------------------------------------------------

std::string Env(const char* name) {
  // getenv gives null for an unset variable, and a std::string must not be built from null.
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A running copy: adds one copy each of 100 cards from the card base, each
// in its own reload-modify-save, once told to go.
TEST(SystemFileChild, DISABLED_AddCards) {
  // The parent's environment names its own settings file, so this copy gets the same stamp and
  // accepts the shared system file.
  Installation copy(os::SettingsStore::DefaultPath(), Env(kFolderVariable));
  if (copy.loaded != kIdentityOk) return os::ReportToParent("no identity");
  const int base = std::atoi(Env(kCardBaseVariable).c_str());
  // Reports and then waits, so that the parent can release both copies together and their changes
  // overlap.
  os::ReportToParent("ready");
  char command;
  if (!os::NextParentCommand(command)) return;
  int failures = 0;
  for (int i = 0; i < 100; ++i) {
    failures += ReloadModifySave([&](SaveBlock&) { AddOwnedCard(static_cast<std::uint16_t>(base + i)); }) != 0;
  }
  os::ReportToParent(failures == 0 ? "done" : "failed");
}

// A running copy that saves without end (its card count growing) until it
// is killed.
TEST(SystemFileChild, DISABLED_SaveUntilKilled) {
  Installation copy(os::SettingsStore::DefaultPath(), Env(kFolderVariable));
  if (copy.loaded != kIdentityOk || copy.file.LoadOwn() != 0) return os::ReportToParent("no start");
  // The bound only ends a copy that nobody kills.
  for (int i = 0; i < 200000; ++i) {
    g_SaveBlock.set_cards_obtained(static_cast<std::uint16_t>(g_SaveBlock.cards_obtained() + 1));
    g_SaveBlock.bytes[200 + i % 3000] ^= 0x5A;  // more of the image changes each time
    if (SaveSystemFile() != 0) return os::ReportToParent("failed");
    // Sent after the third save, so by then the count has grown by 3 and a previous generation
    // exists. The parent's checks depend on both.
    if (i == 2) os::ReportToParent("saving");
  }
}

class TwoCopiesTest : public SystemFileTest {
 protected:
  std::vector<std::string> ChildEnvironment(int cardBase) const {
    return {"ZANTRI_SETTINGS_FILE=" + folder_.Host("settings"),
            std::string(kFolderVariable) + "=" + folder_.programPath(),
            std::string(kCardBaseVariable) + "=" + std::to_string(cardBase)};
  }
};

TEST_F(TwoCopiesTest, TwoCopiesAddingUnderTheSaveMutexLoseNothing) {
  ASSERT_EQ(SaveSystemFile(), 0);  // the shared file, with progress set up
  // The bases 1 and 101 give the copies separate cards, 1 to 100 and 101 to 200, so an update lost
  // to the other copy shows as a card with no owned copy.
  os::ChildProcess first("SystemFileChild.DISABLED_AddCards", ChildEnvironment(1));
  os::ChildProcess second("SystemFileChild.DISABLED_AddCards", ChildEnvironment(101));
  ASSERT_EQ(first.ReadLine(), "ready");
  ASSERT_EQ(second.ReadLine(), "ready");
  first.Send('g');
  second.Send('g');
  EXPECT_EQ(first.ReadLine(), "done");
  EXPECT_EQ(second.ReadLine(), "done");
  first.Wait();
  second.Wait();

  // The additions happened in other processes; the parent's block knows nothing of them until it
  // reads the file.
  ASSERT_EQ(own_->file.LoadOwn(), 0);
  EXPECT_EQ(g_SaveBlock.cards_obtained(), 200);
  for (std::uint16_t index = 1; index <= 200; ++index) {
    ASSERT_EQ(collection_word::owned(g_SaveBlock.card_count(index)), 1) << index;
  }
}

// Each round kills a copy up to 6 ms after its third save, then checks both generations. The delay
// is random on every run, so the trace prints it with a failure.
TEST_F(TwoCopiesTest, AKilledSaveLeavesTheOldOrTheNewImage) {
  ASSERT_EQ(SaveSystemFile(), 0);
  std::uint16_t lastSeen = 0;
  std::mt19937 random(std::random_device{}());
  for (int round = 0; round < 20; ++round) {
    const int delay = std::uniform_int_distribution<int>(0, 6000)(random);
    {
      os::ChildProcess copy("SystemFileChild.DISABLED_SaveUntilKilled", ChildEnvironment(0));
      ASSERT_EQ(copy.ReadLine(), "saving") << round;
      // A kill at a random moment among the saves that follow.
      std::this_thread::sleep_for(std::chrono::microseconds(delay));
      copy.Kill();
      copy.Wait();
    }
    SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delay) + " us");
    ASSERT_EQ(own_->file.LoadOwn(), 0) << "the file is the old image or the new one, whole";
    ASSERT_TRUE(IsSaveBlockValid());
    // The copy starts from the count the last round saved and adds at least 3, so an equal or
    // lower one would mean finished saves were lost.
    EXPECT_GT(g_SaveBlock.cards_obtained(), lastSeen);
    lastSeen = g_SaveBlock.cards_obtained();
    // The previous generation is whole too.
    const std::uint16_t kept = g_SaveBlock.cards_obtained();
    // With the own file gone, the load has to take the previous generation.
    os::DeleteFile(Path());
    ASSERT_EQ(own_->file.LoadOwnOrPrevious(), 0);
    // Usually one save behind; equal when the kill came after the old file was kept but before the
    // new one took its place.
    EXPECT_LE(g_SaveBlock.cards_obtained(), kept);
    // Undoes the step back to the older generation and writes the own file again, which the next
    // copy must be able to load at its start.
    g_SaveBlock.set_cards_obtained(kept);
    ASSERT_EQ(SaveSystemFile(), 0);
  }
}

}  // namespace

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/fake/file_size_limit.h"
#include "platform/os/files.h"

#include "shell/save/save_notices.h"
#include "shell/save/save_test_fixture.h"

namespace {

using namespace save_test;

using DeckFileTest = SaveFileTest;

const DeckRecord kSmallDeck = MakeDeck({kIndex34, kIndex2034, kIndex57}, {kIndex14}, {kIndex1210});
const Bytes kSmallDeckFile =
    Golden().stamp(kOwnStamp).cards({kNumber34, kNumber2034, kNumber57}).cards({kNumber14}).cards({kNumber1210});

TEST_F(DeckFileTest, AnEmptyDeckIsTheStampAndThreeZeroCounts) {
  ASSERT_EQ(archive.WriteDeckFile(SaveArchive::kLocalDeck, tmp.Program("deck.vdc"), kOwnStamp), 0);
  const Bytes golden = Golden().stamp(kOwnStamp).bytes({0, 0, 0, 0, 0, 0});
  EXPECT_EQ(FileBytes("deck.vdc"), golden);
  EXPECT_EQ(golden.size(), 14u);
  EXPECT_TRUE(archive.Archive().GetBytes().empty());  // no image stays in memory
}

TEST_F(DeckFileTest, ASmallDeckIsWrittenMainExtraSideAsCardNumbersAndReadBack) {
  for (const int kind : {SaveArchive::kLocalDeck, SaveArchive::kOpponentDeck}) {
    SCOPED_TRACE(kind);
    slots = {};
    slots[kind] = kSmallDeck;
    ASSERT_EQ(archive.WriteDeckFile(kind, tmp.Program("small.vdc"), kOwnStamp), 0);
    EXPECT_EQ(FileBytes("small.vdc"), kSmallDeckFile);
    EXPECT_EQ(slots[kind], kSmallDeck);  // writing changes nothing

    slots[kind] = MakeDeck({kIndex57, kIndex57}, {}, {});
    EXPECT_EQ(archive.ReadDeckFile(kind, tmp.Program("small.vdc"), false, kOwnStamp), 0);
    EXPECT_EQ(slots[kind], kSmallDeck);
    EXPECT_EQ(archive.LastResult(), 0);
  }
}

TEST_F(DeckFileTest, ACountAboveCapacityIsCutAndTheNextWordIsTheFollowingCount) {
  Golden file;
  file.stamp(kOwnStamp).u16(81);
  for (int i = 0; i < 80; ++i) file.card(kNumber57);
  file.u16(1).card(kNumber14).u16(0);  // read as extra count 1, card 14, side count 0
  LoadBytes(archive.Archive(), file);
  ASSERT_EQ(archive.TransferLocalDeck(false, kOwnStamp), 0);
  EXPECT_EQ(slots[0].main_count, 80);
  EXPECT_EQ(slots[0].extra_count, 1);
  EXPECT_EQ(slots[0].extra[0], kIndex14);
  EXPECT_EQ(slots[0].side_count, 0);

  // A deck that somehow holds more than a list's capacity is written cut.
  slots[1] = MakeDeck({}, {}, {});
  slots[1].extra_count = 16;
  archive.Archive().Clear();
  archive.TransferOpponentDeck(kOwnStamp);
  EXPECT_EQ(archive.Archive().GetBytes().size(), 8u + 2 + 2 + 15 * 2 + 2);
}

TEST_F(DeckFileTest, AFileCutShortAtAnyByteIsRefusedAndLeavesTheSlotsAsTheyWere) {
  const DeckSlots before = {MakeDeck({kIndex57}, {}, {}), MakeDeck({}, {kIndex14}, {})};
  for (std::size_t size = 0; size < kSmallDeckFile.size(); ++size) {
    SCOPED_TRACE(size);
    const Bytes cut(kSmallDeckFile.begin(), kSmallDeckFile.begin() + static_cast<std::ptrdiff_t>(size));
    slots = before;
    LoadBytes(archive.Archive(), cut);
    EXPECT_EQ(archive.TransferLocalDeck(true, kOwnStamp), ERR_TRUNCATED);
    LoadBytes(archive.Archive(), cut);
    EXPECT_EQ(archive.TransferOpponentDeck(kOwnStamp), ERR_TRUNCATED);
    EXPECT_EQ(slots, before);
  }
  EXPECT_EQ(rules.trims, 0);
}

struct CorruptDeck {
  const char* name;
  Bytes file;
  bool allowForeign;
  int localResult;
};

TEST_F(DeckFileTest, CorruptLocalDeckFiles) {
  const CorruptDeck cases[] = {
      {"huge main count", Golden().stamp(kOwnStamp).u16(0xFFFF).card(kNumber34).card(kNumber34), false, ERR_TRUNCATED},
      {"huge extra count", Golden().stamp(kOwnStamp).cards({kNumber34}).u16(0xFFFF).card(kNumber14), false,
       ERR_TRUNCATED},
      {"huge side count", Golden().stamp(kOwnStamp).cards({}).cards({}).u16(0x8000), false, ERR_TRUNCATED},
      {"foreign stamp", Golden().stamp(kForeignStamp).cards({kNumber34}).cards({}).cards({}), false,
       ERR_STAMP_MISMATCH},
      {"foreign stamp allowed", Golden().stamp(kForeignStamp).cards({kNumber34}).cards({}).cards({}), true, 0},
      {"unknown card (trimmed)", Golden().stamp(kOwnStamp).cards({kUnknownNumber, kNumber34}).cards({}).cards({}),
       false, ERR_DECK_RULES},
      {"a byte after the last card", Golden().stamp(kOwnStamp).cards({kNumber34}).cards({}).cards({}).bytes({0}),
       false, ERR_BAD_FIELD},
      {"a card after the counts", Golden().stamp(kOwnStamp).cards({kNumber34}).cards({}).cards({}).card(kNumber34),
       true, ERR_BAD_FIELD},
  };
  const DeckRecord before = MakeDeck({kIndex57}, {}, {});
  for (const CorruptDeck& c : cases) {
    SCOPED_TRACE(c.name);
    slots[0] = before;
    LoadBytes(archive.Archive(), c.file);
    EXPECT_EQ(archive.TransferLocalDeck(c.allowForeign, kOwnStamp), c.localResult);
    if (c.localResult == ERR_TRUNCATED || c.localResult == ERR_STAMP_MISMATCH || c.localResult == ERR_BAD_FIELD) {
      EXPECT_EQ(slots[0], before);
    }
  }
}

TEST_F(DeckFileTest, AnOpponentDeckLosesUnknownAndForbiddenCardsAndIgnoresTheStamp) {
  // Three forbidden cards at the end of the main list: each one moved
  // forward into a freed place is tested in turn.
  const Bytes file = Golden()
                         .stamp(kForeignStamp)
                         .cards({kForbidden336, kNumber34, kUnknownNumber, kForbidden336, kForbidden336})
                         .cards({kForbidden336, kNumber14})
                         .cards({kUnknownNumber, kForbidden336, kNumber1210});
  LoadBytes(archive.Archive(), file);
  ASSERT_EQ(archive.TransferOpponentDeck(kOwnStamp), 0);
  EXPECT_EQ(slots[1], MakeDeck({kIndex34}, {kIndex14}, {kIndex1210, kIndex336}));
  EXPECT_EQ(rules.trims, 0);
}

TEST_F(DeckFileTest, OwnDeckChecks) {
  const std::string path = tmp.Program("deck.vdc");
  rules.starter = MakeDeck({kIndex34, kIndex57, kIndex1210}, {kIndex14}, {});
  rules.not_owned = {kIndex1210};
  const DeckRecord trimmedStarter = MakeDeck({kIndex34, kIndex57}, {kIndex14}, {});

  // Missing: the trimmed starter deck, written back.
  EXPECT_EQ(archive.LoadDeckFileChecked(path, kOwnStamp), 0);
  EXPECT_EQ(slots[0], trimmedStarter);
  EXPECT_EQ(FileBytes("deck.vdc"),
            Bytes(Golden().stamp(kOwnStamp).cards({kNumber34, kNumber57}).cards({kNumber14}).cards({})));

  // 39 main cards: read, kept, but not a playable deck.
  DeckRecord small;
  for (int i = 0; i < 39; ++i) small.main[small.main_count++] = kIndex57;
  slots[0] = small;
  ASSERT_EQ(archive.WriteDeckFile(SaveArchive::kLocalDeck, path, kOwnStamp), 0);
  slots[0] = {};
  EXPECT_EQ(archive.ReadDeckFile(SaveArchive::kLocalDeck, path, false, kOwnStamp), 0);
  EXPECT_EQ(archive.LoadDeckFileChecked(path, kOwnStamp), ERR_DECK_RULES);
  EXPECT_EQ(slots[0], small);

  // 40 cards, one of them not owned: trimmed, kept, refused.
  small.main[small.main_count++] = kIndex1210;
  slots[0] = small;
  archive.WriteDeckFile(SaveArchive::kLocalDeck, path, kOwnStamp);
  EXPECT_EQ(archive.LoadDeckFileChecked(path, kOwnStamp), ERR_DECK_RULES);
  EXPECT_EQ(slots[0].main_count, 39);

  // 40 owned cards: fine.
  small.main[39] = kIndex34;
  slots[0] = small;
  archive.WriteDeckFile(SaveArchive::kLocalDeck, path, kOwnStamp);
  EXPECT_EQ(archive.LoadDeckFileChecked(path, kOwnStamp), 0);
  EXPECT_EQ(slots[0], small);

}

// An own deck file that cannot be used gives way to the starter deck; the
// player's file is kept beside it first, and the player is told. Only a
// missing file is replaced silently.
TEST_F(DeckFileTest, AnUnusableOwnDeckIsKeptAsABackupBeforeTheStarterDeckReplacesIt) {
  const std::string path = tmp.Program("deck.vdc");
  rules.starter = MakeDeck({kIndex34, kIndex57, kIndex1210}, {kIndex14}, {});
  rules.not_owned = {kIndex1210};
  const DeckRecord trimmedStarter = MakeDeck({kIndex34, kIndex57}, {kIndex14}, {});
  const Bytes starterFile = Golden().stamp(kOwnStamp).cards({kNumber34, kNumber57}).cards({kNumber14}).cards({});
  const Bytes own = Golden().stamp(kOwnStamp).cards({kNumber34, kNumber57}).cards({}).cards({kNumber14});

  struct Case {
    const char* name;
    std::optional<Bytes> file;  // none: no file at all
    const char* told;           // a piece of what the player reads; null: nothing
  };
  const Case cases[] = {
      {"cut by one byte", Bytes(own.begin(), own.end() - 1), "is damaged"},
      {"another installation's", Bytes(Golden().stamp(kForeignStamp).cards({kNumber34}).cards({}).cards({})),
       "another installation"},
      {"a count past the end of the file", Bytes(Golden().stamp(kOwnStamp).u16(40).card(kNumber34)), "is damaged"},
      {"missing", std::nullopt, nullptr},
  };
  // The notice outlives every case: the loops below keep calling it.
  std::vector<std::string> told;
  archive.SetPlayerNotice([&told](std::string_view text) { told.emplace_back(text); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    os::DeleteFile(path);
    os::DeleteFile(path + ".bak");
    if (c.file) PutFile("deck.vdc", *c.file);
    told.clear();
    slots[0] = {};

    EXPECT_EQ(archive.LoadDeckFileChecked(path, kOwnStamp), 0);
    EXPECT_EQ(slots[0], trimmedStarter);
    EXPECT_EQ(FileBytes("deck.vdc"), starterFile);
    if (!c.file) {
      EXPECT_FALSE(os::FileExists(path + ".bak"));
      EXPECT_TRUE(told.empty());
      continue;
    }
    EXPECT_EQ(FileBytes("deck.vdc.bak"), *c.file);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(c.told), std::string::npos) << told[0];
    EXPECT_NE(told[0].find(ShownPath(path + ".bak")), std::string::npos) << told[0];
  }

  // A second unusable file does not overwrite the first backup.
  told.clear();
  for (const std::ptrdiff_t cut : {1, 2}) {
    PutFile("deck.vdc", Bytes(own.begin(), own.end() - cut));
    EXPECT_EQ(archive.LoadDeckFileChecked(path, kOwnStamp), 0);
  }
  EXPECT_EQ(FileBytes("deck.vdc.bak"), Bytes(own.begin(), own.end() - 1));
  EXPECT_EQ(FileBytes("deck.vdc.2.bak"), Bytes(own.begin(), own.end() - 2));
  ASSERT_EQ(told.size(), 2u);
  EXPECT_NE(told[1].find(ShownPath(path + ".2.bak")), std::string::npos) << told[1];
}

// Another installation's deck of 40 cards (94 bytes) that cannot be replaced
// after all: the old file stays as it was, no backup of it is left behind,
// and the player reads both that it was left and that the deck could not be
// saved, naming the file.
TEST_F(DeckFileTest, AnOwnDeckThatCannotBeKeptOrOverwrittenIsLeftAsItWas) {
  Golden other;
  other.stamp(kForeignStamp).u16(40);
  for (int i = 0; i < 40; ++i) other.card(kNumber34);
  other.cards({}).cards({});
  const Bytes file = other;
  const std::string path = tmp.Program("deck.vdc");
  struct Case {
    const char* name;
    bool backupNamesTaken;  // every backup name is taken: nothing can be kept
    DeckRecord starter;
  };
  DeckRecord bigStarter;
  for (int i = 0; i < 30; ++i) bigStarter.main[bigStarter.main_count++] = kIndex34;  // 74 bytes
  const Case cases[] = {
      {"no backup name left", true, MakeDeck({kIndex34, kIndex57, kIndex1210}, {}, {})},
      {"a full disk: the backup is made, the new deck does not fit", false, bigStarter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutFile("deck.vdc", file);
    for (int n = 1; n <= 100; ++n) {
      const std::string backup = path + (n == 1 ? std::string(".bak") : "." + std::to_string(n) + ".bak");
      if (c.backupNamesTaken) {
        os::CreateFolder(backup);
      } else {
        std::filesystem::remove(*os::ToHostPath(backup));
      }
    }
    rules.starter = c.starter;
    SaveArchive run(cards, rules, slots);  // a new run of the game
    std::vector<std::string> told;
    run.SetPlayerNotice([&](std::string_view text) { told.emplace_back(text); });
    {
      os::ScopedFileSizeLimit fullDisk(64);
      EXPECT_EQ(run.LoadDeckFileChecked(path, kOwnStamp), 0);
    }
    EXPECT_EQ(slots[0], rules.starter) << "the game goes on with the starter deck";
    EXPECT_EQ(FileBytes("deck.vdc"), file);
    EXPECT_FALSE(os::FileExists(path + ".bak"));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("left as it was"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("could not be saved to \"" + ShownPath(path) + "\""), std::string::npos) << told[0];
    // The rest of the run holds the starter deck: told once, the file left.
    slots[0] = {};
    EXPECT_EQ(run.LoadDeckFileChecked(path, kOwnStamp), 0);
    EXPECT_EQ(slots[0], rules.starter);
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(FileBytes("deck.vdc"), file);
  }
}

// The player's own deck that cannot be written is held for the rest of the
// run: every load of the own deck gives it back in place of the file, until
// a write of it succeeds. Other paths read their files.
TEST_F(DeckFileTest, AnOwnDeckThatCannotBeWrittenIsHeldUntilAWriteSucceeds) {
  const std::string path = tmp.Program("deck.vdc");
  PutFile("deck.vdc", kSmallDeckFile);
  DeckRecord built;
  for (int i = 0; i < 40; ++i) built.main[built.main_count++] = i % 2 == 0 ? kIndex34 : kIndex57;
  slots[0] = built;
  {
    os::ScopedFileSizeLimit fullDisk(16);
    EXPECT_NE(archive.WriteOwnDeckFile(path, kOwnStamp), 0);
  }
  EXPECT_TRUE(archive.HoldsUnsavedOwnDeck());
  EXPECT_EQ(FileBytes("deck.vdc"), kSmallDeckFile) << "the file stays as it was";
  slots[0] = {};
  EXPECT_EQ(archive.LoadDeckFileChecked(path, kOwnStamp), 0);
  EXPECT_EQ(slots[0], built) << "the deck built this run, not the file";
  PutFile("other.vdc", kSmallDeckFile);
  EXPECT_EQ(archive.LoadDeckFileChecked(tmp.Program("other.vdc"), kOwnStamp), ERR_DECK_RULES);
  EXPECT_EQ(slots[0], kSmallDeck);
  // A card the collection lost meanwhile is trimmed from the held deck too.
  rules.not_owned = {kIndex57};
  EXPECT_EQ(archive.LoadDeckFileChecked(path, kOwnStamp), ERR_DECK_RULES);
  EXPECT_EQ(slots[0].main_count, 20);
  rules.not_owned = {};
  // Written at last: the file is read again.
  slots[0] = built;
  EXPECT_EQ(archive.WriteOwnDeckFile(path, kOwnStamp), 0);
  EXPECT_FALSE(archive.HoldsUnsavedOwnDeck());
  PutFile("deck.vdc", kSmallDeckFile);
  EXPECT_EQ(archive.LoadDeckFileChecked(path, kOwnStamp), ERR_DECK_RULES);
  EXPECT_EQ(slots[0], kSmallDeck);
}

TEST_F(DeckFileTest, ImportingAnotherInstallationsDeckNeedsForeignFilesAllowed) {
  PutFile("other.vdc", Golden().stamp(kForeignStamp).cards({kNumber34}).cards({}).cards({}));
  EXPECT_EQ(archive.ReadDeckFile(SaveArchive::kLocalDeck, tmp.Program("other.vdc"), false, kOwnStamp),
            ERR_STAMP_MISMATCH);
  EXPECT_EQ(archive.LastResult(), ERR_STAMP_MISMATCH);
  EXPECT_EQ(slots[0], DeckRecord{});
  EXPECT_EQ(archive.ReadDeckFile(SaveArchive::kLocalDeck, tmp.Program("other.vdc"), true, kOwnStamp), 0);
  EXPECT_EQ(slots[0], MakeDeck({kIndex34}, {}, {}));
}

TEST_F(DeckFileTest, AMissingFileGivesTheFileLayersCodeAndLeavesTheArchiveEmptyInWriteMode) {
  const int result = archive.ReadDeckFile(SaveArchive::kOpponentDeck, tmp.Program("none.vdc"), false, kOwnStamp);
  EXPECT_EQ(result, kStreamNotFound);
  EXPECT_EQ(archive.LastResult(), kStreamNotFound);
  EXPECT_TRUE(archive.Archive().GetBytes().empty());
  EXPECT_TRUE(archive.Archive().IsWriting());
}

}  // namespace

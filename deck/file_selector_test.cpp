// The file selector over the built pictures of "deck_c/" and a temporary
// folder of files: its name handling, the pointer's parts, the list's keys
// and bar, and the confirm steps of every mode with the save archive's real
// deck files.
#include "deck/file_selector.h"

#include "shell/save/save_notices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "deck/deck_popups.h"
#include "deck/editor/editor_test_fixture.h"
#include "display/text/text_label.h"
#include "engine/state/card_db_lookup.h"
#include "platform/files/file_stream.h"
#include "platform/os/fake/temp_folder.h"
#include "platform/os/files.h"
#include "shell/language/language.h"
#include "shell/save/data_codec.h"
#include "shell/save/install_identity.h"
#include "shell/save/registry_store.h"
#include "shell/save/save_archive.h"
#include "shell/save/system_file.h"
#include "shell/sound/sound_requests.h"

namespace {

// These are key codes in the form Press and Key take; shift has no constant and appears as a plain
// 42 in the one test that holds it down.
constexpr std::uint8_t kEscape = 1;
constexpr std::uint8_t kEnter = 28;
constexpr std::uint8_t kUp = 200;
constexpr std::uint8_t kDown = 208;
constexpr std::uint8_t kLeft = 203;
constexpr std::uint8_t kRight = 205;
constexpr std::uint8_t kTab = 15;

// Ids as the sound request hook reports them, compared against the recorded list in sounds.
constexpr std::uint32_t kCancel = 0x10000002;
constexpr std::uint32_t kRefused = 0x10000003;

// Opening takes 11 updates of the counter and one more for the state.
constexpr int kOpenFrames = 12;

// The game's deck rules: the collection of the save block, run on deck slot 0.
class CollectionRules final : public DeckRules {
 public:
  // The global function of the same name takes no argument and works on deck slot 0, so the deck
  // is swapped into that slot, trimmed there and copied back out. The slot's own deck is put back
  // last, so a caller sees only its argument change.
  bool TrimDeckToCollection(DeckRecord& deck) override {
    const DeckRecord kept = g_DeckSlots[0];
    g_DeckSlots[0] = deck;
    // The leading :: is needed: inside the class the plain name finds this member and hides the
    // global function. The same holds for the copy limit below, which would otherwise call itself
    // without end.
    const bool removed = ::TrimDeckToCollection() != 0;
    deck = g_DeckSlots[0];
    g_DeckSlots[0] = kept;
    return removed;
  }
  int GetCardCopyLimit(std::uint16_t cardIndex) const override { return ::GetCardCopyLimit(cardIndex); }
  void SetupStarterDeck(DeckRecord&) override {}
};

// Builds the save objects the selector reaches through globals (registry, install identity, save
// archive), each over temporary folders, and drives the selector by simulated input. The fixture
// owns all of them; the globals only borrow the pointers between SetUp and TearDown.
class FileSelectorTest : public DeckEditorTest {
 protected:
  // The order follows the dependencies: the registry needs the settings store, and the identity is
  // loaded from the registry. The base fixture goes first, since the steps after it use what it
  // provides, such as the mouse and frame helpers.
  void SetUp() override {
    DeckEditorTest::SetUp();
    SetSoundRequestHook([this](std::uint32_t id, std::int32_t) { sounds.push_back(id); });
    settings = std::make_unique<os::SettingsStore>(settingsFolder.Host("settings"));
    registry = std::make_unique<RegistryStore>(*settings);
    g_Registry = registry.get();
    // This value names the folder that the default directory "." stands for, so files made with
    // Put are the ones a test's selector lists.
    ASSERT_EQ(registry->WriteString(kRegistrySystemKey, kRegCommonDir, folder.programPath()), 0);
    identity = std::make_unique<CInstallIdentity>(*registry, codec);
    ASSERT_EQ(identity->Load(), kIdentityOk);
    g_InstallIdentity = identity.get();
    archive = std::make_unique<SaveArchive>(cards, rules);
    g_SaveArchive = archive.get();
    // Each test starts with the pointer at the same spot, and the frame lets the move take effect
    // before a selector exists.
    MoveTo(700, 560);
    Frame();
  }
  // The selector goes first, while the globals still point at live objects. The globals are
  // cleared next because the fixture's members are destroyed only after TearDown returns. The
  // sound hook holds this fixture's address, so leaving it set would let a later sound write into
  // a destroyed vector.
  void TearDown() override {
    selector.reset();
    g_SaveArchive = nullptr;
    g_InstallIdentity = nullptr;
    g_Registry = nullptr;
    SetSoundRequestHook(nullptr);
    DeckEditorTest::TearDown();
  }

  // Creates a file in the listed folder. The content defaults to one byte, as most tests care only
  // about the name; an empty string makes a file of no bytes.
  void Put(const std::string& name, const std::string& bytes = "x") const {
    CFileStream().WriteToPath(folder.Program(name), bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  }
  // Replaces the selector, so references and child popup pointers from an earlier one are dead
  // after this call. The first Open gives the mode, position, folder and pattern, and the second,
  // without arguments, starts the opening. The names can be read straight after this, with no
  // frame run, but the popup is not yet open for input.
  CFileSelector& Make(int mode, std::string_view pattern = kDeckFilePattern, std::string_view directory = ".") {
    selector = std::make_unique<CFileSelector>(g_Mouse);
    selector->Open(mode, 400, 300, directory, pattern);
    selector->Open();
    return *selector;
  }
  // One frame of a deck screen.
  void Run(int frames = 1) {
    // Input is taken up by Frame before the tasks update, so a key or pointer move sent just
    // before Run is seen in that same frame. The selector is reached through the screen task group
    // and not called directly. The editor's HandleInput is not part of this; a test that needs the
    // editor to advance calls it itself.
    for (int i = 0; i < frames; ++i) {
      Frame();
      UpdateTasks(TASK_GROUP_SCREEN);
      DrawTasks(&Back(), TASK_GROUP_SCREEN);
    }
  }
  // Use this when a test needs a selector that accepts input. The state is checked with EXPECT
  // because an ASSERT cannot be used in a function that returns a value.
  CFileSelector& Opened(int mode, std::string_view pattern = kDeckFilePattern, std::string_view directory = ".") {
    Make(mode, pattern, directory);
    Run(kOpenFrames);
    EXPECT_EQ(selector->GetState(), POPUP_OPEN);
    return *selector;
  }
  // The callback makes the helper run whole frames, with task updates and drawing, so the selector
  // sees the key change. Click below does the same for the mouse button.
  void Press(std::uint8_t key) { PressWith(key, [this] { Run(); }); }
  void Click(int x, int y) { ClickWith(x, y, [this] { Run(); }); }
  // A point on a shown row of the list, and in the name box.
  Point RowPoint(int shownRow) const {
    // Rows are 17 pixels high, and the 8 puts the point in the middle of one: shown row 1 gives
    // kListTop + 25. The row counts from the top of the visible part, so in a list scrolled by 3
    // it would be the name at index 4.
    return {selector->GetOriginX() + 80, selector->GetOriginY() + CFileSelector::kListTop + 8 + 17 * shownRow};
  }
  void ClickButton(CButton& button) {
    int x = 0, y = 0;
    button.GetCentre(&x, &y);
    Click(x, y);
  }
  // Accepts the typed name with the OK button.
  void Accept(const std::string& name) {
    // Setting the text directly skips both typing and the list, so the name need not be listed and
    // no row gets selected by it.
    selector->NameBox().SetText(name);
    ClickButton(selector->OkButton());
  }
  // Answers the child popup shown with its first (0) or second button.
  void Answer(CPopup* child, std::size_t button) {
    // An ASSERT in a helper ends only the helper, so after a missing child the test itself carries
    // on with a recorded failure.
    ASSERT_NE(child, nullptr);
    // The child is itself a popup and needs its opening frames before a click counts. The longer
    // run afterwards lets it close and gives the selector two more frames to act on the answer.
    // The child pointer must not be used after this; ask the selector again.
    Run(kOpenFrames);
    ClickButton(static_cast<CDeckDialog*>(child)->GetButton(button));
    Run(kOpenFrames + 2);
  }
  // One notch of the wheel: up (away from the player) or down.
  void Wheel(int notches) {
    // The wheel distance, 120 for a notch, travels as a signed 16-bit value in the upper half of
    // the low 32 bits. For -1 notch, -120 becomes 65416 by the cast; without the narrowing first,
    // the sign bits would spread over the whole 64-bit value.
    Send(os::kMsgMouseWheel, static_cast<std::uint64_t>(static_cast<std::uint16_t>(120 * notches)) << 16);
  }
  // A 40-card deck of normal monsters, owned.
  void OwnedDeck(int first = 1) {
    // Twenty different cards at two copies each make the 40. Three copies of each are owned, so
    // the deck stays within the collection. The slot is emptied first because AddToMain appends to
    // it.
    const std::vector<int> normals = CardsOfKind(0, 20, first);
    g_DeckSlots[0] = {};
    for (int card : normals) {
      Own(card, 3);
      AddToMain(card);
      AddToMain(card);
    }
  }

  // The declaration order matters: members are destroyed in reverse, so the archive goes before
  // the rules and cards it was built with, and the identity before the codec and registry.
  os::ScopedTempFolder folder;
  // The settings live in a folder of their own, so their file never turns up in a listing of the
  // other folder.
  os::ScopedTempFolder settingsFolder;
  std::unique_ptr<os::SettingsStore> settings;
  std::unique_ptr<RegistryStore> registry;
  CDataCodec codec;
  std::unique_ptr<CInstallIdentity> identity;
  engine::DatabaseCardLookup cards;
  CollectionRules rules;
  std::unique_ptr<SaveArchive> archive;
  std::unique_ptr<CFileSelector> selector;
  // Every sound request since SetUp, in order. Tests clear it just before the step they check, so
  // sounds from opening the popup do not count.
  std::vector<std::uint32_t> sounds;
};

TEST(FileSelectorNames, StripToBaseName) {
  struct Case {
    std::string path;
    std::string base;
    int result;
  };
  // The result is the index of the first character after the last separator of either kind, and
  // the name loses its last extension only. In "Z:\x\deck.vdc" the last separator is at index 4,
  // so the result is 5. With no separator, or one only at index 0, the result is 0 and the text is
  // left whole, extension included. A dot in a folder name, as in "c.d\name", is not taken for an
  // extension.
  const Case cases[] = {
      {"a\\b.vdc", "b", 2},      {"Z:\\x\\deck.vdc", "deck", 5}, {"dir/x.y", "x", 4},
      {"dir/x.y.z", "x.y", 4},   {"dir/noext", "noext", 4},      {"c.d\\name", "name", 4},
      {"plain.vdc", "plain.vdc", 0}, {"\\lead.vdc", "\\lead.vdc", 0},
  };
  for (const Case& c : cases) {
    // The call edits its argument, so each case works on a copy and keeps the original for the
    // failure message.
    std::string path = c.path;
    EXPECT_EQ(CFileSelector::StripToBaseName(path), c.result) << c.path;
    EXPECT_EQ(path, c.base) << c.path;
  }
}

TEST_F(FileSelectorTest, ListsTheCommonFolderSortedWithoutCaseAndSkipsLongNames) {
  // The two long names lie on either side of the limit: 21 characters are left out, 20 are kept.
  // The .vdr file fails the pattern.
  for (const char* name : {"delta.vdc", "Alpha.vdc", "charlie.vdc", "BRAVO.vdc", "twenty_one_characters.vdc",
                           "exactly_twenty_chars.vdc", "other.vdr"}) {
    Put(name);
  }
  // A folder whose name fits the pattern must still not be listed as a deck file.
  ASSERT_TRUE(os::CreateFolder(folder.Program("folder.vdc")));
  Make(FILE_MODE_DECK_IMPORT);
  EXPECT_EQ(selector->GetDirectory(), folder.programPath());
  EXPECT_EQ(selector->GetNames(),
            (std::vector<std::string>{"Alpha", "BRAVO", "charlie", "delta", "exactly_twenty_chars"}));
  EXPECT_EQ(selector->GetNameWidths().size(), 5u);
  EXPECT_FALSE(selector->List().IsBarEnabled());
}

// A folder of more names than the list holds is listed up to its bound (the
// first by name), and names the list cannot hold are left out: the player is
// told both over the open selector, and the selector stays for a choice.
TEST_F(FileSelectorTest, AListingCutAtItsBoundOrLeavingLongNamesOutSaysSo) {
  // The numbers start at 10000 so that all have five digits and name order equals number order;
  // the last one kept is then 10000 + bound - 1.
  const std::size_t bound = CFileSelector::kMaxListedNames;
  for (std::size_t i = 0; i < bound + 5; ++i) Put("deck" + std::to_string(10000 + i) + ".vdc", "");
  // This name sorts after all the "deck" names, so it lies beyond the cut as well, and it must
  // still be reported as too long.
  Put("twenty_one_characters.vdc");
  // This folder would sort ahead of every file, so it would show up as the first name if folders
  // were let in.
  ASSERT_TRUE(os::CreateFolder(folder.Program("a folder")));
  Opened(FILE_MODE_DECK_IMPORT);
  ASSERT_EQ(selector->GetNames().size(), bound);
  EXPECT_EQ(selector->GetNames().front(), "deck10000");
  EXPECT_EQ(selector->GetNames().back(), "deck" + std::to_string(10000 + bound - 1));
  // The warning comes up only once the selector is open, so one more frame is run before looking
  // for it.
  Run();
  auto* warning = dynamic_cast<CWarningPopup*>(selector->GetWarning());
  ASSERT_NE(warning, nullptr);
  const std::string expected = JoinSentences(
      {NoticeText(notice_text::kListingCut, {std::to_string(bound), ShownPath(folder.programPath())}),
       NoticeText(notice_text::kNamesTooLongLeftOut, {std::to_string(CFileSelector::kMaxNameLength)})});
  EXPECT_EQ(warning->GetText(), OnScreenText(expected) + "<HR>");
  Answer(warning, 0);
  EXPECT_EQ(selector->GetWarning(), nullptr);
  EXPECT_EQ(selector->GetState(), POPUP_OPEN) << "the selector stays for a choice";
  // The folders of the same folder, all of them, and nothing said.
  Opened(FILE_MODE_FOLDER, "*");
  // Nearly all entries here are files, more than the bound and one of them too long, yet neither
  // notice appears: files count for nothing in a folder listing.
  EXPECT_EQ(selector->GetNames(), std::vector<std::string>{"a folder"});
  Run();
  EXPECT_EQ(selector->GetWarning(), nullptr);
}

TEST_F(FileSelectorTest, WithoutTheRegistryValueTheSaveFilesFolderIsListed) {
  Put("mine.vdc");
  // With the value emptied, the folder has to come from elsewhere: the path of the system file,
  // less its file name.
  ASSERT_EQ(registry->WriteString(kRegistrySystemKey, kRegCommonDir, ""), 0);
  SystemFile system(codec, *identity);
  system.SetPath(folder.programPath() + "\\system.dat");
  // The global points at a local object, so it has to be cleared before the test ends. No ASSERT
  // stands between here and the clearing, which could return early and leave the pointer behind.
  g_SystemFile = &system;
  // An empty folder (a trunk's collection without its folder) is "." too.
  for (std::string_view directory : {std::string_view("."), std::string_view("")}) {
    Make(FILE_MODE_DECK_IMPORT, kDeckFilePattern, directory);
    EXPECT_EQ(selector->GetDirectory(), folder.programPath());
    EXPECT_EQ(selector->GetNames(), std::vector<std::string>{"mine"});
  }
  // The last case names its folder outright and so needs no system file. Its trailing backslash is
  // dropped from the stored directory.
  g_SystemFile = nullptr;
  // A folder given with its separator lists the same.
  Make(FILE_MODE_DECK_IMPORT, kDeckFilePattern, folder.programPath() + "\\");
  EXPECT_EQ(selector->GetDirectory(), folder.programPath());
  EXPECT_EQ(selector->GetNames(), std::vector<std::string>{"mine"});
}

TEST_F(FileSelectorTest, NameExists) {
  Put("deck.vdc");
  Make(FILE_MODE_DECK_EXPORT);
  struct Case {
    const char* typed;
    int exists;
  };
  // The result has three values: 2 for an empty box, 1 for a listed name in any case, 0 for an
  // unlisted one. "decks" and "dec" show that whole names are compared, not beginnings.
  for (const Case& c : {Case{"", 2}, Case{"DECK", 1}, Case{"deck", 1}, Case{"Deck", 1}, Case{"decks", 0},
                        Case{"dec", 0}}) {
    selector->NameBox().SetText(c.typed);
    EXPECT_EQ(selector->NameExists(), c.exists) << c.typed;
  }
  // The listed spelling names the file.
  selector->NameBox().SetText("DECK");
  // The path is joined with "/" and carries no extension. An unlisted name is used as typed, and
  // an empty one leaves just the folder and the separator.
  EXPECT_EQ(selector->GetFullPath(), folder.programPath() + "/deck");
  selector->NameBox().SetText("new");
  EXPECT_EQ(selector->GetFullPath(), folder.programPath() + "/new");
  selector->NameBox().SetText("");
  EXPECT_EQ(selector->GetFullPath(), folder.programPath() + "/");
}

TEST_F(FileSelectorTest, HitAreaAndRowUnderPointerAtTheEdges) {
  for (int i = 0; i < 9; ++i) Put("file" + std::to_string(i) + ".vdc");
  Make(FILE_MODE_DECK_IMPORT);
  const int x = selector->GetOriginX(), y = selector->GetOriginY();
  struct Case {
    int px, py, area;
  };
  // Coordinates are offsets from the selector's origin. Both ends of the list belong to it: x from
  // 61 to 287 and y from 77 to 177. The name box still counts at x 408 and no longer at 409.
  const Case cases[] = {
      {x + 60, y + 100, FILE_AREA_NONE},  {x + 61, y + 100, FILE_AREA_LIST}, {x + 287, y + 100, FILE_AREA_LIST},
      {x + 288, y + 100, FILE_AREA_NONE}, {x + 100, y + 76, FILE_AREA_NONE}, {x + 100, y + 77, FILE_AREA_LIST},
      {x + 100, y + 177, FILE_AREA_LIST}, {x + 100, y + 178, FILE_AREA_NONE}, {x + 61, y + 192, FILE_AREA_NAME},
      {x + 408, y + 204, FILE_AREA_NAME}, {x + 409, y + 198, FILE_AREA_NONE}, {x + 300, y + 191, FILE_AREA_NONE},
  };
  for (const Case& c : cases) {
    MoveTo(c.px, c.py);
    Frame();
    EXPECT_EQ(selector->HitArea(), c.area) << c.px - x << "," << c.py - y;
  }
  // Rows: 17 pixels each from the list's top, clamped to the names.
  const std::pair<int, int> rows[] = {{77, 0}, {92, 0}, {93, 1}, {177, 5}, {60, 0}, {400, 8}};
  for (const auto& [py, row] : rows) {
    MoveTo(x + 100, y + py);
    Frame();
    EXPECT_EQ(selector->RowUnderPointer(), row) << py;
  }
  // The scroll position is added to the shown row: y 93 is shown row 1, and 3 + 1 = 4.
  selector->List().SetScrollPos(3);
  MoveTo(x + 100, y + 93);
  Frame();
  EXPECT_EQ(selector->RowUnderPointer(), 4);
  ASSERT_TRUE(selector->FileUnderPointer().has_value());
  EXPECT_EQ(*selector->FileUnderPointer(), "file4");
  // x 300 is right of the list, so there is no name although the height matches a row. Code that
  // needs a real hit has to ask for the name or the area, not for the row.
  MoveTo(x + 300, y + 93);
  Frame();
  EXPECT_FALSE(selector->FileUnderPointer().has_value());

  // An empty list: row 0, and no name.
  Make(FILE_MODE_DECK_IMPORT, "*.none");
  MoveTo(selector->GetOriginX() + 100, selector->GetOriginY() + 150);
  Frame();
  EXPECT_EQ(selector->HitArea(), FILE_AREA_LIST);
  EXPECT_EQ(selector->RowUnderPointer(), 0);
  EXPECT_FALSE(selector->FileUnderPointer().has_value());
}

TEST_F(FileSelectorTest, MeasureNameTakesOffOneForEachRunOfSpaces) {
  Make(FILE_MODE_DECK_IMPORT);
  for (const char* name : {"deck", "a b", "a  b", "a b c", " lead", "two   runs  here"}) {
    CTextLabel label;
    // The reference label needs the same face and size as the selector's own measuring, or the
    // widths could not be compared.
    label.SetFace(FontSizeForLanguage(0));
    label.SetFontSize(14);
    label.SetText(name);
    int w = 0, h = 0;
    label.Measure(w, h);
    int runs = 0;
    // Counts a space only where a run begins, so "a  b" has one run and "a b c" has two. The test
    // for i == 0 comes first, so a leading space counts as a run and nothing before the text is
    // read.
    for (std::size_t i = 0; name[i] != '\0'; ++i) runs += name[i] == ' ' && (i == 0 || name[i - 1] != ' ');
    // One is always taken off, plus one for each run: "deck" is w - 1, "a  b" is w - 2 and "a b c"
    // is w - 3.
    EXPECT_EQ(selector->MeasureName(name), w - runs - 1) << name;
  }
  EXPECT_GT(selector->MeasureName("abcd"), selector->MeasureName("ab"));
}

TEST_F(FileSelectorTest, SixNamesDisableTheBarAndSevenScrollByOne) {
  for (int i = 0; i < 6; ++i) Put("f" + std::to_string(i) + ".vdc");
  Make(FILE_MODE_DECK_IMPORT);
  EXPECT_FALSE(selector->List().IsBarEnabled());
  // The folder is read when a selector is made, so a new one is opened to pick up the seventh
  // name.
  Put("f6.vdc");
  Opened(FILE_MODE_DECK_IMPORT);
  ASSERT_TRUE(selector->List().IsBarEnabled());
  EXPECT_EQ(selector->List().GetMinimum(), 0);
  // Six rows fit, so the largest scroll position is the number of names less six, here 7 - 6 = 1.
  EXPECT_EQ(selector->List().GetMaximum(), 1);
  // The wheel over the frame scrolls one row, not past the end.
  MoveTo(selector->GetOriginX() + 100, selector->GetOriginY() + 100);
  Run();
  Wheel(-1);
  Run();
  EXPECT_EQ(selector->List().GetScrollPos(), 1);
  Wheel(-1);
  Run();
  EXPECT_EQ(selector->List().GetScrollPos(), 1);
  Wheel(1);
  Run();
  EXPECT_EQ(selector->List().GetScrollPos(), 0);
}

TEST_F(FileSelectorTest, TheListsKeysMoveTheSelectionAndCopyTheName) {
  // The padding to two digits makes name order equal row number, so row 6 is "f06".
  for (int i = 0; i < 15; ++i) Put("f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".vdc");
  Opened(FILE_MODE_DECK_IMPORT);
  EXPECT_EQ(selector->GetSelectedRow(), -1);
  Press(kUp);
  EXPECT_EQ(selector->GetSelectedRow(), -1) << "up with nothing selected selects nothing";
  Press(kDown);
  EXPECT_EQ(selector->GetSelectedRow(), 0) << "down with nothing selected selects the first row";
  EXPECT_EQ(selector->NameBox().GetText(), "f00");
  Press(kUp);
  EXPECT_EQ(selector->GetSelectedRow(), 0) << "up on the first row keeps it";
  // Right and left move by a page of six rows, and the list scrolls only as far as needed. From 0
  // to 6 it scrolls to 1, showing rows 1 to 6. Two more pages would reach 18 but stop at 14, with
  // scroll 14 - 5 = 9. Left then gives 8, just above the visible part, so the scroll becomes 8.
  Press(kRight);
  EXPECT_EQ(selector->GetSelectedRow(), 6);
  EXPECT_EQ(selector->List().GetScrollPos(), 1) << "the list follows the selection";
  EXPECT_EQ(selector->NameBox().GetText(), "f06");
  Press(kRight);
  Press(kRight);
  EXPECT_EQ(selector->GetSelectedRow(), 14) << "the last row stops the page";
  EXPECT_EQ(selector->List().GetScrollPos(), 9);
  Press(kLeft);
  EXPECT_EQ(selector->GetSelectedRow(), 8);
  EXPECT_EQ(selector->List().GetScrollPos(), 8);
  EXPECT_EQ(selector->NameBox().GetText(), "f08");
  // The pointer glides to the selected row.
  Run(20);
  EXPECT_EQ(Pointer().y, selector->GetOriginY() + 93);
}

TEST_F(FileSelectorTest, TabStepsThroughThePartsAndShiftTabBack) {
  Put("one.vdc");
  Opened(FILE_MODE_DECK_EXPORT);
  EXPECT_EQ(selector->GetFocus(), FILE_FOCUS_LIST);
  EXPECT_FALSE(selector->NameBox().IsActive());
  // Four presses go once round and end at the list again. The name box is active only while it has
  // the focus, so the box is checked at each stop.
  const int order[] = {FILE_FOCUS_NAME, FILE_FOCUS_OK, FILE_FOCUS_CANCEL, FILE_FOCUS_LIST};
  for (int focus : order) {
    Press(kTab);
    EXPECT_EQ(selector->GetFocus(), focus);
    EXPECT_EQ(selector->NameBox().IsActive(), focus == FILE_FOCUS_NAME);
  }
  // Shift has to stay down across the whole press of Tab, so it is sent as separate down and up
  // events. From the list, going back wraps round to Cancel.
  Key(42, true);  // shift
  Press(kTab);
  Key(42, false);
  EXPECT_EQ(selector->GetFocus(), FILE_FOCUS_CANCEL);
  Run(20);
  int x = 0, y = 0;
  selector->CancelButton().GetCentre(&x, &y);
  EXPECT_EQ(Pointer().x, x);
  EXPECT_EQ(Pointer().y, y);
  // With a button in focus the arrow keys move between the buttons, while the same key in the list
  // turns a page.
  Press(kRight);
  EXPECT_EQ(selector->GetFocus(), FILE_FOCUS_OK);
}

TEST_F(FileSelectorTest, AClickPicksANameAndADoubleClickAcceptsIt) {
  Put("alpha.vdr");
  Put("beta.vdr");
  Opened(FILE_MODE_REPLAY_LOAD, kReplayFilePattern);
  const Point row1 = RowPoint(1);
  // A single click only selects the row and copies its name; the selector stays open.
  Click(row1.x, row1.y);
  EXPECT_EQ(selector->GetSelectedRow(), 1);
  EXPECT_EQ(selector->NameBox().GetText(), "beta");
  EXPECT_EQ(selector->GetState(), POPUP_OPEN);
  // The second click of a double click.
  Left(true);
  Run();
  Left(false);
  Run(2);
  EXPECT_EQ(selector->GetState(), POPUP_CLOSING_CHOICE);
  Run(kOpenFrames);
  EXPECT_EQ(selector->GetState(), POPUP_CLOSED);
  EXPECT_FALSE(selector->IsCancelled());
  EXPECT_EQ(selector->GetFullPath(), folder.programPath() + "/beta");
}

TEST_F(FileSelectorTest, CancelIsRefusedWhileOpeningButSounds) {
  // Make is used instead of Opened because the popup has to be still opening: with the single
  // frame and the two of the right click, only 3 of the 12 frames have run.
  Make(FILE_MODE_REPLAY_LOAD, kReplayFilePattern);
  Run();
  sounds.clear();
  Right(true);
  Run();
  Right(false);
  Run();
  EXPECT_EQ(selector->GetState(), POPUP_OPENING);
  Run(kOpenFrames);
  Press(kEscape);
  EXPECT_EQ(selector->GetState(), POPUP_CLOSING_CANCEL);
  // The list covers both the right click and the Escape, and holds exactly one cancel sound for
  // the two together.
  EXPECT_EQ(sounds, std::vector<std::uint32_t>{kCancel});
  Run(kOpenFrames);
  EXPECT_EQ(selector->GetState(), POPUP_CLOSED);
  EXPECT_TRUE(selector->IsCancelled());
}

TEST_F(FileSelectorTest, AnEmptyNameIsRefused) {
  Opened(FILE_MODE_DECK_EXPORT);
  sounds.clear();
  // The list has the focus and no row is selected, so the name box is empty. Enter then plays the
  // refusal and the confirm steps do not begin: the step stays 0.
  Press(kEnter);
  EXPECT_EQ(sounds, std::vector<std::uint32_t>{kRefused});
  EXPECT_EQ(selector->GetStep(), 0);
  EXPECT_EQ(selector->GetState(), POPUP_OPEN);
}

// Modes 3 and 5: a listed name closes with the path; another does nothing.
TEST_F(FileSelectorTest, ReplayLoadAndFolderModesReportTheChoice) {
  Put("duel.vdr");
  Opened(FILE_MODE_REPLAY_LOAD, kReplayFilePattern);
  // No file of this name exists, so the selector warns and returns to step 0 once the warning is
  // answered, ready for another name.
  Accept("unlisted");
  Run(2);
  EXPECT_EQ(selector->GetState(), POPUP_OPEN);
  EXPECT_NE(selector->GetWarning(), nullptr) << "a file that is not there is told";
  Answer(selector->GetWarning(), 0);
  EXPECT_EQ(selector->GetStep(), 0);
  // Typed in capitals, the name still matches the listed file, and the path below carries the
  // listed spelling.
  Accept("DUEL");
  Run(kOpenFrames);
  EXPECT_EQ(selector->GetState(), POPUP_CLOSED);
  EXPECT_FALSE(selector->IsCancelled());
  EXPECT_EQ(selector->GetFullPath(), folder.programPath() + "/duel");

  ASSERT_TRUE(os::CreateFolder(folder.Program("trunk.one")));
  // Folders whose names begin with a dot are left out of the list, and so is the replay file from
  // above. The part after a dot is kept in a folder's name, as "trunk.one" shows.
  ASSERT_TRUE(os::CreateFolder(folder.Program(".hidden")));
  ASSERT_TRUE(os::CreateFolder(folder.Program("Other")));
  Opened(FILE_MODE_FOLDER, "*");
  EXPECT_EQ(selector->GetNames(), (std::vector<std::string>{"Other", "trunk.one"})) << "folders only, whole names";
  Press(kDown);
  Press(kDown);
  EXPECT_EQ(selector->NameBox().GetText(), "trunk.one");
  Press(kEnter);
  Run(kOpenFrames);
  EXPECT_EQ(selector->GetState(), POPUP_CLOSED);
  EXPECT_FALSE(selector->IsCancelled());
  EXPECT_EQ(selector->GetFullPath(), folder.programPath() + "/trunk.one");
}

// Each mode's frame carries its own title: the folder choice is not titled
// as the replay load it otherwise looks like, and its list is titled and
// explained as one of folders (the frames differ in the title band across
// the top and in the list's title and hints, nowhere below them).
TEST_F(FileSelectorTest, TheFolderChoiceHasATitleOfItsOwn) {
  // Rows of the mode's frame picture.
  const auto band = [this](int mode, int top, int bottom) {
    Make(mode, "*", ".");
    CImage* frame = selector->FrameImage();
    std::vector<ColorRef> pixels;
    if (frame == nullptr) return pixels;
    int w = 0, h = 0;
    frame->GetSize(&w, &h);
    CSurface copy;
    copy.Create(w, h, false);
    copy.Blt(frame, 0, 0);
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < w; ++x) pixels.push_back(copy.GetPixel(x, y));
    }
    return pixels;
  };
  const auto folderTitle = band(FILE_MODE_FOLDER, 0, 46);
  // A missing picture gives an empty list, and two empty lists would satisfy the equality check at
  // the end, so the picture is required here.
  ASSERT_FALSE(folderTitle.empty());
  EXPECT_NE(folderTitle, band(FILE_MODE_REPLAY_LOAD, 0, 46)) << "the titles";
  EXPECT_NE(band(FILE_MODE_FOLDER, 52, 72), band(FILE_MODE_REPLAY_LOAD, 52, 72)) << "the list's title";
  EXPECT_NE(band(FILE_MODE_FOLDER, 84, 122), band(FILE_MODE_REPLAY_LOAD, 84, 122)) << "what to pick";
  EXPECT_EQ(band(FILE_MODE_FOLDER, 126, 200), band(FILE_MODE_REPLAY_LOAD, 126, 200)) << "the same frame below them";
}

// Mode 4: a new name closes at once; an existing one asks first.
TEST_F(FileSelectorTest, ReplaySaveAsksBeforeOverwriting) {
  Put("kept.vdr");
  Opened(FILE_MODE_REPLAY_SAVE, kReplayFilePattern);
  // The match ignores case, so "Kept" counts as the existing file and brings up the question.
  Accept("Kept");
  Run();
  ASSERT_NE(selector->GetQuestion(), nullptr);
  // Button 1 is no: the selector stays open, and it counts as cancelled for as long as no choice
  // has been made. Button 0, used below, is yes and closes it with the path.
  Answer(selector->GetQuestion(), 1);
  EXPECT_EQ(selector->GetQuestion(), nullptr);
  EXPECT_EQ(selector->GetState(), POPUP_OPEN);
  EXPECT_TRUE(selector->IsCancelled());
  Accept("kept");
  Run();
  Answer(selector->GetQuestion(), 0);
  Run(kOpenFrames + 2);
  EXPECT_EQ(selector->GetState(), POPUP_CLOSED);
  EXPECT_FALSE(selector->IsCancelled());
  EXPECT_EQ(selector->GetFullPath(), folder.programPath() + "/kept");

  Opened(FILE_MODE_REPLAY_SAVE, kReplayFilePattern);
  Accept("fresh");
  Run(kOpenFrames + 2);
  EXPECT_EQ(selector->GetState(), POPUP_CLOSED);
  EXPECT_FALSE(selector->IsCancelled());
  EXPECT_EQ(selector->GetFullPath(), folder.programPath() + "/fresh");
}

TEST_F(FileSelectorTest, ExportWritesANewFileAndShowsTheNotice) {
  OwnedDeck();
  Editor().InitLists(EDIT_MODE_BUILD, true);
  Opened(FILE_MODE_DECK_EXPORT);
  Accept("mine");
  Run();
  ASSERT_NE(selector->GetNotice(), nullptr);
  // The file is already written when the notice comes up; the notice reports the result and does
  // not wait for leave to write.
  EXPECT_TRUE(os::FileExists(folder.Program("mine.vdc")));
  Run();
  // The pointer still rests on the OK button from the click in Accept, so the button would be
  // hovered if it were still taking the pointer.
  EXPECT_FALSE(selector->OkButton().IsHovered()) << "the buttons rest under the notice";
  Answer(selector->GetNotice(), 0);
  Run(kOpenFrames + 2);
  EXPECT_EQ(selector->GetState(), POPUP_CLOSED);

  // Read back, it is the deck.
  const DeckRecord exported = g_DeckSlots[0];
  // The slot is emptied before reading, so the comparison below can succeed only with what the
  // file holds.
  g_DeckSlots[0] = {};
  ASSERT_EQ(archive->ReadDeckFile(SaveArchive::kLocalDeck, folder.Program("mine.vdc"), false, identity->identity()),
            0);
  EXPECT_EQ(g_DeckSlots[0].main_count, exported.main_count);
  EXPECT_TRUE(std::equal(exported.main.begin(), exported.main.begin() + exported.main_count,
                         g_DeckSlots[0].main.begin()));
}

TEST_F(FileSelectorTest, ExportOverAnExistingFileAsksFirst) {
  OwnedDeck();
  Editor().InitLists(EDIT_MODE_BUILD, true);
  Put("old.vdc", "old bytes");
  Opened(FILE_MODE_DECK_EXPORT);
  // "OLD" is matched to the listed "old", so the export asks before it writes. The old file has 9
  // bytes, and its size is how the test tells whether anything was written.
  Accept("OLD");
  Run();
  ASSERT_NE(selector->GetQuestion(), nullptr);
  Answer(selector->GetQuestion(), 1);
  EXPECT_EQ(selector->GetState(), POPUP_OPEN);
  EXPECT_EQ(selector->GetStep(), 0);
  EXPECT_EQ(os::FileSize(folder.Program("old.vdc")).value_or(0), 9u) << "no: nothing written";

  Accept("OLD");
  Run();
  Answer(selector->GetQuestion(), 0);
  ASSERT_NE(selector->GetNotice(), nullptr);
  EXPECT_GT(os::FileSize(folder.Program("old.vdc")).value_or(0), 9u) << "yes: the listed file was written";
  std::vector<std::string> files;
  for (const os::FolderEntry& entry : os::ListFolder(folder.programPath()).value_or(std::vector<os::FolderEntry>{})) {
    files.push_back(entry.name);
  }
  // Exactly one entry shows that the write made no second file named "OLD.vdc" and left no other
  // file behind.
  EXPECT_EQ(files, std::vector<std::string>{"old.vdc"}) << "in the listed spelling";
  Answer(selector->GetNotice(), 0);
  Run(kOpenFrames + 2);
  EXPECT_EQ(selector->GetState(), POPUP_CLOSED);
}

TEST_F(FileSelectorTest, AFailedExportWarnsAndStaysOpen) {
  Opened(FILE_MODE_DECK_EXPORT);
  int writes = 0;
  // Takes the place of the real file calls: the first function reads, the second writes, and 0
  // means success. The 5 makes the write fail without needing a folder that cannot be written.
  selector->SetDeckFileAccess({nullptr, [&writes](const std::string&) {
                                 ++writes;
                                 return 5;
                               }});
  Accept("cannot");
  Run();
  // The failing write is tried once and not repeated in later frames while the warning is up.
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(selector->GetNotice(), nullptr);
  auto* warning = dynamic_cast<CWarningPopup*>(selector->GetWarning());
  ASSERT_NE(warning, nullptr);
  EXPECT_NE(warning->GetText().find("\"" + ShownPath(folder.programPath() + "\\cannot.vdc") + "\""), std::string::npos)
      << warning->GetText();
  // The warning takes the keys: Escape closes it, not the selector.
  Run(kOpenFrames);
  Press(kEscape);
  Run(kOpenFrames + 2);
  EXPECT_EQ(selector->GetWarning(), nullptr);
  EXPECT_EQ(selector->GetStep(), 0);
  EXPECT_EQ(selector->GetState(), POPUP_OPEN);
}

// Every read result of an import: 0 closes and flips the rows; the others
// warn; 11 (the deck was trimmed) then closes with the gather.
TEST_F(FileSelectorTest, ImportResultsTable) {
  Put("file.vdc");
  OwnedDeck();
  Editor().InitLists(EDIT_MODE_BUILD, true);
  struct Case {
    int result;
    bool warns;
    bool closes;
    int replaceState;
  };
  // The columns are the read result, whether a warning shows, whether the selector closes, and the
  // editor's replace state afterwards: 10 for the flip, 1 for the gather, 0 for none. Only 0 and
  // 11 close; after any other result the player can choose again.
  const Case cases[] = {{0, false, true, 10}, {10, true, false, 0}, {11, true, true, 1}, {12, true, false, 0},
                        {1, true, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    // The replace state, undo ring and cursors are set up afresh for each case, so the checks
    // below see what this import did and not what the previous case left.
    Editor().StartReplaceAnimation(0);
    Editor().Undo().Push({{1}, DECK_ROW_TRUNK, DECK_ROW_MAIN});
    Editor().SetCursorRow(DECK_ROW_SIDE);
    Editor().SetAreaCursor(1, 4);
    Opened(FILE_MODE_DECK_IMPORT);
    std::string readPath;
    selector->SetDeckFileAccess({[&](const std::string& path) {
                                   readPath = path;
                                   return c.result;
                                 },
                                 nullptr});
    Accept("FILE");
    Run();
    // The reader gets the full path with a backslash, the listed spelling and the extension,
    // unlike GetFullPath, which uses "/" and adds no extension.
    EXPECT_EQ(readPath, folder.programPath() + "\\file.vdc");
    // These resets are checked for every result, so they happen even when the import fails.
    EXPECT_EQ(Editor().Undo().Back(), nullptr) << "the undo ring is emptied";
    EXPECT_EQ(Editor().GetCursorRow(), DECK_ROW_MAIN);
    EXPECT_EQ(Editor().GetAreaCursor(1), 0);
    EXPECT_EQ(selector->GetWarning() != nullptr, c.warns);
    if (c.warns) Answer(selector->GetWarning(), 0);
    Run(kOpenFrames + 4);
    EXPECT_EQ(selector->GetState() == POPUP_CLOSED, c.closes);
    // Run does not call the editor's HandleInput, so the state can still be read here as the
    // import set it.
    EXPECT_EQ(Editor().GetReplaceState(), c.replaceState);
  }
}

TEST_F(FileSelectorTest, TheWarningsOfAnImportCarryTheirTexts) {
  Put("file.vdc");
  const std::pair<int, unsigned> cases[] = {
      {10, CFileSelector::kTextImportForeign}, {11, CFileSelector::kTextImportTrimmed}, {3, CFileSelector::kTextImportFailed}};
  for (const auto& [result, text] : cases) {
    Opened(FILE_MODE_DECK_IMPORT);
    // The lambda takes its own copy of the result, so the stored function does not depend on the
    // loop's variables.
    selector->SetDeckFileAccess({[result = result](const std::string&) { return result; }, nullptr});
    Accept("file");
    Run();
    auto* warning = dynamic_cast<CWarningPopup*>(selector->GetWarning());
    ASSERT_NE(warning, nullptr) << result;
    // The text, naming the file chosen by its path on the system.
    const std::string path = ShownPath(folder.programPath() + "\\file.vdc");
    EXPECT_EQ(warning->GetText(), OnScreenText(NoticeText(text, {path})) + "<HR>") << result;
    EXPECT_NE(warning->GetText().find(path), std::string::npos) << result;
  }
}

// A typed name that is not in the list, in every mode that reads what it
// names: taken when the file (the folder) is there after all, otherwise the
// selector says why not -- naming the path -- and stays open for another.
TEST_F(FileSelectorTest, AnUnlistedNameIsTakenWhenItIsThereAndOtherwiseToldWhyNot) {
  // Folders named like deck and replay files are not listed, but typing "shelf" leads to their
  // paths once the extension is added.
  ASSERT_TRUE(os::CreateFolder(folder.Program("shelf.vdc")));
  ASSERT_TRUE(os::CreateFolder(folder.Program("shelf.vdr")));
  Put("loose");
  const struct {
    int mode;
    std::string_view pattern;
    const char* typed;
    const char* madeAfterListing;  // a file or folder that appears once the list is made
    unsigned told;                 // 0: taken
    const char* named;             // the path the warning names
  } cases[] = {
      {FILE_MODE_DECK_IMPORT, kDeckFilePattern, "gone", nullptr, notice_text::kFileNotFound, "gone.vdc"},
      {FILE_MODE_DECK_IMPORT, kDeckFilePattern, "shelf", nullptr, notice_text::kFileIsAFolder, "shelf.vdc"},
      {FILE_MODE_DECK_IMPORT, kDeckFilePattern, "late", "late.vdc", 0, nullptr},
      {FILE_MODE_REPLAY_LOAD, kReplayFilePattern, "gone", nullptr, notice_text::kFileNotFound, "gone.vdr"},
      {FILE_MODE_REPLAY_LOAD, kReplayFilePattern, "shelf", nullptr, notice_text::kFileIsAFolder, "shelf.vdr"},
      {FILE_MODE_REPLAY_LOAD, kReplayFilePattern, "late", "late.vdr", 0, nullptr},
      {FILE_MODE_FOLDER, "*", "nowhere", nullptr, notice_text::kFolderNotFound, "nowhere"},
      {FILE_MODE_FOLDER, "*", "loose", nullptr, notice_text::kFolderIsAFile, "loose"},
      {FILE_MODE_FOLDER, "*", "later", "later/", 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.typed);
    Opened(c.mode, c.pattern);
    int reads = 0;
    // Counts the calls and returns 0, a successful read, so a case fails only through the
    // selector's own check of the path.
    selector->SetDeckFileAccess({[&reads](const std::string&) { return ++reads, 0; }, nullptr});
    // Made after the selector has read its folder and before the name is accepted, so the name is
    // unlisted but the path exists.
    if (c.madeAfterListing != nullptr) {
      const std::string made = c.madeAfterListing;
      // A trailing slash in the table asks for a folder; it is cut off before the folder is made.
      if (made.ends_with("/")) {
        ASSERT_TRUE(os::CreateFolder(folder.Program(made.substr(0, made.size() - 1))));
      } else {
        Put(made);
      }
    }
    Accept(c.typed);
    Run();
    if (c.told == 0) {
      EXPECT_EQ(selector->GetWarning(), nullptr);
      Run(kOpenFrames);
      EXPECT_EQ(selector->GetState(), POPUP_CLOSED);
      // Only an import reads the file itself. The replay and folder modes just report the path,
      // which is checked below.
      EXPECT_EQ(reads, c.mode == FILE_MODE_DECK_IMPORT ? 1 : 0);
      if (c.mode != FILE_MODE_DECK_IMPORT) {
        EXPECT_FALSE(selector->IsCancelled());
        EXPECT_EQ(selector->GetFullPath(), folder.programPath() + "/" + c.typed);
      }
      continue;
    }
    auto* warning = dynamic_cast<CWarningPopup*>(selector->GetWarning());
    ASSERT_NE(warning, nullptr);
    const std::string path = ShownPath(folder.programPath() + "\\" + c.named);
    EXPECT_EQ(warning->GetText(), OnScreenText(NoticeText(c.told, {path})) + "<HR>");
    // The path is checked before the reader is called, so a name that is refused is never read.
    EXPECT_EQ(reads, 0);
    Answer(selector->GetWarning(), 0);
    EXPECT_EQ(selector->GetState(), POPUP_OPEN) << "open for another name";
    EXPECT_EQ(selector->GetStep(), 0);
    EXPECT_TRUE(selector->IsCancelled());
  }
}

// A listed deck file that cannot be opened is told as such, not as damaged.
TEST_F(FileSelectorTest, AnImportedFileThatVanishedIsToldAsNotFound) {
  Put("file.vdc");
  Opened(FILE_MODE_DECK_IMPORT);
  // The file is deleted during the read, so it was listed and present when chosen but is gone when
  // the result is handled. That leads to the text for a missing file instead of the general import
  // failure.
  selector->SetDeckFileAccess({[](const std::string& path) {
                                 os::DeleteFile(path);
                                 return kStreamNotFound;
                               },
                               nullptr});
  Accept("file");
  Run();
  auto* warning = dynamic_cast<CWarningPopup*>(selector->GetWarning());
  ASSERT_NE(warning, nullptr);
  const std::string path = ShownPath(folder.programPath() + "\\file.vdc");
  EXPECT_EQ(warning->GetText(), OnScreenText(NoticeText(notice_text::kFileNotFound, {path})) + "<HR>");
}

// Choosing a deck or replay file to write, the selector clears its folder of
// what an interrupted write of such a file left there, and of nothing else
// (the folder may be one of the player's own).
TEST_F(FileSelectorTest, ChoosingWhereToWriteSweepsOnlyTheTemporaryFilesOfItsKind) {
  for (const char* name : {".deck.vdc.0A1B2C3D.tmp", ".duel.vdr.0A1B2C3D.tmp", ".notes.txt.0A1B2C3D.tmp", "keep.tmp"}) {
    Put(name);
  }
  // Opening the selector is enough to clear the folder; no name has to be accepted. An export
  // removes only the leftover with .vdc before its final parts, and the replay one stays until the
  // replay save opens.
  Opened(FILE_MODE_DECK_EXPORT);
  EXPECT_FALSE(os::FileExists(folder.Program(".deck.vdc.0A1B2C3D.tmp")));
  EXPECT_TRUE(os::FileExists(folder.Program(".duel.vdr.0A1B2C3D.tmp")));
  Opened(FILE_MODE_REPLAY_SAVE, kReplayFilePattern);
  EXPECT_FALSE(os::FileExists(folder.Program(".duel.vdr.0A1B2C3D.tmp")));
  EXPECT_TRUE(os::FileExists(folder.Program(".notes.txt.0A1B2C3D.tmp")));
  // The ending .tmp alone does not make a file a leftover, and neither does the full form of the
  // name when the kind is another, as with the notes file.
  EXPECT_TRUE(os::FileExists(folder.Program("keep.tmp")));
}

TEST_F(FileSelectorTest, ImportOfARealFileRebuildsTheRowsByTheFlip) {
  OwnedDeck(1);
  DeckRecord other = {};
  // Forty entries of cards from another range, all owned in three copies, so reading the deck back
  // gives no reason to trim it.
  for (int card : CardsOfKind(0, 20, 300)) {
    Own(card, 3);
    other.main[other.main_count++] = static_cast<std::uint16_t>(card);
    other.main[other.main_count++] = static_cast<std::uint16_t>(card);
  }
  const DeckRecord mine = g_DeckSlots[0];
  // WriteDeckFile is given no deck and writes the one in slot 0, so the other deck is swapped in
  // for the call. The player's own is put back before InitLists, so the editor starts from the old
  // rows.
  g_DeckSlots[0] = other;
  ASSERT_EQ(archive->WriteDeckFile(SaveArchive::kLocalDeck, folder.Program("other.vdc"), identity->identity()), 0);
  g_DeckSlots[0] = mine;
  Editor().InitLists(EDIT_MODE_BUILD, true);
  Opened(FILE_MODE_DECK_IMPORT);
  Accept("other");
  Run();
  // The deck record is replaced at once, while the rows on screen change only as the flip runs.
  EXPECT_EQ(Editor().GetReplaceState(), 10);
  EXPECT_EQ(g_DeckSlots[0].main_count, other.main_count);
  Run(kOpenFrames);
  EXPECT_EQ(selector->GetState(), POPUP_CLOSED);
  // The editor advances the flip through HandleInput, so the loop calls it each frame. The limit
  // of 200 makes a flip that never ends fail the check below instead of hanging the test.
  for (int i = 0; i < 200 && Editor().GetReplaceState() != 0; ++i) {
    Frame();
    Editor().HandleInput();
    UpdateTasks(TASK_GROUP_SCREEN);
  }
  EXPECT_EQ(Editor().GetReplaceState(), 0);
  std::vector<int> rows = SpriteCards(DECK_ROW_MAIN);
  std::vector<int> expected(other.main.begin(), other.main.begin() + other.main_count);
  // Both lists are sorted because only the cards and their number of copies have to agree, not
  // their order in the row.
  std::sort(rows.begin(), rows.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(rows, expected);
}

}  // namespace

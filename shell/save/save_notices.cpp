/*
 * Builds the messages the player reads when something goes wrong with files, sound or the screen.
 * A notice starts as an id, which NoticeText looks up through card_get_dlg_text, with the English
 * table below as the fallback, and then fills with values such as a path. FailedSaveNotice chooses
 * its ids by what was being saved and by whether a folder stands at the path, and joins the
 * sentences. OnScreenText is the last step, from UTF-8 to the text code page.
 */
#include "shell/save/save_notices.h"

#include <algorithm>
#include <iterator>

#include "engine/cards/card_db.h"
#include "platform/os/codepage.h"
#include "platform/os/files.h"

namespace notice_text {
namespace {

struct EnglishText {
  unsigned id;
  std::string_view text;
};

// NoticeText passes the same ids to card_get_dlg_text, so an entry and the dialog text of its
// number must say the same thing. Marks are filled by position: 4300 takes a number and then a
// folder, 4153 the settings file and then the place the record came from. Rewording that swaps two
// marks would swap their values.
constexpr EnglishText kEnglish[] = {
    {4137, "The file \"%s\" could not be read. It may be damaged, or it may not be a file of this game."},
    {4138, "Some cards of the deck \"%s\" are not in your collection or break the deck rules, so they were taken out."},
    {4139, "The deck file \"%s\" was made by another copy of the game and cannot be loaded here."},
    {4140, "The replay could not be saved to \"%s\". Check that its folder can be written to and has room left."},
    {4141, "The replay \"%s\" could not be played. The file may be damaged, may not be a replay, or may come from a newer version of the game."},
    {4142, "The replay \"%s\" was recorded by another copy of the game and cannot be played here."},
    {4143, "The deck could not be saved to \"%s\". Check that its folder can be written to and has room left."},
    {4144, "The progress file \"%s\" is damaged."},
    {4145, "The progress file \"%s\" was made by another installation of the game."},
    {4146, "The progress file \"%s\" is missing."},
    {4147, "The progress file \"%s\" could not be read."},
    {4148, "The game goes on with the copy kept before its last save, \"%s\"."},
    {4149, "No earlier copy could be read, so the game starts again with the starter collection and the default settings. If you have a copy of your own of the progress file, quit the game and put it back in its place."},
    {4150, "The file as it was is kept as \"%s\"."},
    {4151, "The file was left as it was, and nothing is saved over it."},
    {4152, "Your progress could not be saved to \"%s\". Check that its folder can be written to and has room left. The game goes on with what it holds now and saves it again at the next change."},
    {4153, "The installation record in the settings file \"%s\" was missing or damaged. It was taken back from \"%s\", so your progress and your decks stay yours."},
    {4154, "%d lines of the settings file \"%s\" could not be read and were left out; the other settings were kept."},
    {4155, "The settings file \"%s\" could not be written. Check that its folder can be written to. The game goes on; your progress is kept in its own files."},
    {4156, "The installation record in the settings file \"%s\" is damaged, and no saved progress was found to take it back from. The game stops so that none of your files is replaced. Put back a copy of the settings file, or remove its \"flcrc\" line to start with a new record."},
    {4157, "The saved deck \"%s\" is damaged, so the starter deck takes its place."},
    {4158, "The saved deck \"%s\" was made by another installation of the game, so the starter deck takes its place."},
    {4159, "The saved deck \"%s\" could not be read, so the starter deck takes its place."},
    {4160, "The kept file can be imported again on the deck construction screen."},
    {4161, "Your deck \"%s\" was replaced by the starter deck of the new collection."},
    {4162, "Your deck could not be saved to \"%s\". Check that its folder can be written to and has room left."},
    {4163, "No sound device could be opened, so the game goes on without sound. Check the sound settings of your system and start the game again to hear it."},
    {4164, "The game's data could not be loaded from \"%s\". Install the game again, or build it again, so that its data folder is complete."},
    {4165, "The settings file \"%s\" could not be read, so the game starts with its default settings; your progress is kept in its own files."},
    {4166, "One line of the settings file \"%s\" could not be read and was left out; the other settings were kept."},
    {4167, "Your deck stays as it is on this screen."},
    {4168, "The game keeps your deck as you built it for as long as it runs, and tries again to save it each time you leave deck construction."},
    {4169, "Your deck \"%s\" breaks the deck rules, so the duel could not start. Put it right on the deck construction screen."},
    {4170, "The opponent's deck \"%s\" could not be read, so the duel could not start. Install the game again, or build it again, so that its data folder is complete."},
    {4171, "The game's screen could not be set up in its window."},
    {4172, "The desktop shows %d-bit colours, and the game draws in 16, 24 or 32 bits: start the desktop with more colours, or start the game on another display."},
    {4180, "Your deck could not be saved to \"%s\" before the game ended, so the deck you built in this run is lost; the file keeps what it held before."},
    {4181, "Your progress could not be saved to \"%s\" before the game ended, so what changed since its last save (cards won, duel results, options) is lost; the file keeps what it held before."},
    {4182, "The file \"%s\" was not found."},
    {4183, "\"%s\" is a folder, not a file."},
    {4184, "The file \"%s\" could not be opened: the system does not let the game read it. Check its permissions."},
    {4185, "The replay \"%s\" could not be played: it is damaged, or it is not a replay."},
    {4186, "The replay \"%s\" was recorded by a newer version of the game and cannot be played here."},
    {4187, "There is no folder \"%s\". Pick a folder from the list, or type the name of one that is there."},
    {4188, "\"%s\" is a file, not a folder. Pick a folder from the list, or type the name of one."},
    {4300, "Only the first %d names of \"%s\" are listed: the folder holds more. Type the name of one that is not listed."},
    {4301, "Names longer than %d characters are not listed (the name box takes no more): give such a file or folder a "
           "shorter name to choose it here."},
    {4302, "Nothing is saved over the folder: move it out of the way, and your deck is saved there again."},
    {4303, "The starter deck could not be saved to \"%s\" before the game ended. You built no deck in this run, so "
           "nothing is lost."},
    {4304, "%d more files of the game's data are missing or damaged as well; standard error names each of them."},
    {4305, "One more file of the game's data is missing or damaged as well; standard error names it."},
    {4306, "The game's data folder \"%s\" is missing. Install the game again, or build it again."},
    {4307, "The file \"%s\" of the game's data is missing."},
    {4308, "The file \"%s\" of the game's data is damaged."},
    {4309, "The file \"%s\" of the game's data is larger than any file the game installs, so it is not read."},
    {4310, "Install the game again, or build it again, so that its data folder is complete."},
    {4311, "The list of the game's installed files \"%s\" is missing or empty, so the game cannot tell whether its "
           "other files are as they were installed."},
    {4312, "Nothing is saved over a folder: choose another name."},
    {4313, "Your deck could not be saved there before the game ended, so the deck you built in this run is lost."},
    {4314, "Your progress could not be saved there: move the folder out of the way, and it is saved there at the next "
           "change. The game goes on with what it holds now."},
    {4315, "Your progress could not be saved there before the game ended, so what changed since its last save (cards "
           "won, duel results, options) is lost."},
    {4316, "The game starts with its default settings; your progress is kept in its own files."},
    {4317, "The folder was moved to \"%s\", and the settings are kept in a new file in its place."},
    {4318, "The settings could not be saved there: move the folder out of the way, and they are saved there at the "
           "next change. The game goes on; your progress is kept in its own files."},
    {4319, "The game starts with your settings as they were before their last change, kept in \"%s\"; your progress "
           "is kept in its own files."},
};

}  // namespace

// Takes the first entry with the id, so a second one with the same number would never be found. An
// unknown id gives an empty view and, through NoticeText, an empty notice.
std::string_view English(unsigned id) {
  const auto* found =
      std::find_if(std::begin(kEnglish), std::end(kEnglish), [id](const EnglishText& t) { return t.id == id; });
  return found == std::end(kEnglish) ? std::string_view() : found->text;
}

// Reads the ids from the table itself, so a new entry is included without a second list to keep
// up.
std::vector<unsigned> AllIds() {
  std::vector<unsigned> ids;
  for (const EnglishText& t : kEnglish) ids.push_back(t.id);
  return ids;
}

}  // namespace notice_text

// Where the conversion to a host path gives nothing, the program path is shown as it is, so the
// notice still names the file. The result is for display; the file checks here take the program
// path.
std::string ShownPath(std::string_view programPath) {
  return os::ToHostPath(programPath).value_or(std::string(programPath));
}

namespace {

// While set, NoticeText does not ask card_get_dlg_text at all. It is read anew for each notice, so
// a change leaves finished texts alone.
bool g_englishNotices = false;

}  // namespace

void SetEnglishNotices(bool on) { g_englishNotices = on; }

// Copies the chosen text and replaces each %s or %d by the next of `values`. Both marks act alike,
// since the values are strings already. In English, id 4300 with 50 and decks begins: Only the
// first 50 names of "decks" are listed. Spare values are ignored, and other percent signs are
// copied. The scan runs over the text and not over the output, so a path that itself contains %s
// goes in unchanged and uses up no further value.
std::string NoticeText(unsigned id, std::initializer_list<std::string_view> values) {
  const char* table = g_englishNotices ? nullptr : card_get_dlg_text(id);
  // A null or empty dialog text falls back to the English entry. Otherwise it is decoded to UTF-8
  // before the scan, where the byte of a percent sign cannot be part of a longer character.
  const std::string text = table != nullptr && table[0] != '\0' ? os::DecodeToUtf8(os::TextCodePage(), table)
                                                                  : std::string(notice_text::English(id));
  std::string out;
  auto value = values.begin();
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The length is tested before the next character is read, so a percent sign at the very end is
    // ordinary text.
    const bool mark = text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == 'd');
    if (!mark) {
      out.push_back(text[i]);
      continue;
    }
    // When the values have run out, the mark is dropped and nothing takes its place.
    if (value != values.end()) out += *value++;
    ++i;
  }
  return out;
}

// Finds the cause by trying to open the file; an empty result means that it opened. The contents
// are not looked at, so a damaged file also gives an empty result. The folder test comes first so
// that a folder is named as one and not as a file that failed to open.
std::string FileAccessNotice(std::string_view programPath) {
  if (os::FolderExists(programPath)) return NoticeText(notice_text::kFileIsAFolder, {ShownPath(programPath)});
  os::File file;
  switch (file.Open(programPath, os::FileMode::kRead)) {
    case os::FileStatus::kOk: return {};
    case os::FileStatus::kNotFound: return NoticeText(notice_text::kFileNotFound, {ShownPath(programPath)});
    default: return NoticeText(notice_text::kFileNotOpened, {ShownPath(programPath)});
  }
}

// The reverse of the decoding in NoticeText, so it belongs after filling and joining.
std::string OnScreenText(std::string_view utf8) { return os::EncodeFromUtf8(os::TextCodePage(), utf8); }

namespace {

// The words of each failed save: as a rule (the file could not be written:
// check its folder), and where a folder stands in the file's place (after
// kFileIsAFolder, which names that cause first); then what follows either
// way (0: nothing). A text's "%s" takes the file's path.
struct FailedSaveWords {
  FailedSave save;
  unsigned rule;
  unsigned overFolder;
  unsigned then;
};

}  // namespace

// Gives one to three sentences. An exported deck with a folder in its place gets three:
// kFileIsAFolder, kNothingSavedOverAFolder and kDeckStaysOnScreen. The disk is asked when the
// notice is built and not when the save failed, so a folder removed in between leads to the
// ordinary rule. A kind of save without a row in the table gives an empty notice.
std::string FailedSaveNotice(FailedSave save, std::string_view programPath) {
  using namespace notice_text;
  // Each text gets the path as its only value, so a second mark in one would come out blank. The
  // starter deck at quit has the same text in both columns; over a folder it simply follows the
  // sentence that names the folder.
  static constexpr FailedSaveWords kFailedSaves[] = {
      {FailedSave::kOwnDeckAtStart, kDeckNotSaved, kNothingSavedOverFolder, 0},
      {FailedSave::kOwnDeckOnLeaving, kDeckFileNotSaved, kNothingSavedOverFolder, kDeckKeptForTheRun},
      {FailedSave::kExportedDeck, kDeckFileNotSaved, kNothingSavedOverAFolder, kDeckStaysOnScreen},
      {FailedSave::kReplay, kReplayNotSaved, kNothingSavedOverAFolder, 0},
      {FailedSave::kProgress, kProgressNotSaved, kProgressNotSavedThere, 0},
      {FailedSave::kOwnDeckAtQuit, kDeckLostAtQuit, kDeckLostThereAtQuit, 0},
      {FailedSave::kStarterDeckAtQuit, kStarterDeckNotSavedAtQuit, kStarterDeckNotSavedAtQuit, 0},
      {FailedSave::kProgressAtQuit, kProgressLostAtQuit, kProgressLostThereAtQuit, 0},
      {FailedSave::kSettings, kSettingsNotWritten, kSettingsNotSavedThere, 0},
  };
  const auto* words = std::find_if(std::begin(kFailedSaves), std::end(kFailedSaves),
                                   [save](const FailedSaveWords& w) { return w.save == save; });
  if (words == std::end(kFailedSaves)) return {};
  const std::string path = ShownPath(programPath);
  std::vector<std::string> sentences;
  // Asks with the program path; `path` was converted for display and goes only into the texts.
  if (os::FolderExists(programPath)) {
    sentences.push_back(NoticeText(kFileIsAFolder, {path}));
    sentences.push_back(NoticeText(words->overFolder, {path}));
  } else {
    sentences.push_back(NoticeText(words->rule, {path}));
  }
  if (words->then != 0) sentences.push_back(NoticeText(words->then, {path}));
  return JoinSentences(sentences);
}

namespace {

// Empty parts are skipped before a separator is added, so "A", an empty part and "B" joined by a
// space give "A B" with a single space. Only empty parts, or none, give an empty string.
std::string Join(const std::vector<std::string>& parts, std::string_view between) {
  std::string out;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!out.empty()) out += between;
    out += part;
  }
  return out;
}

}  // namespace

// Japanese sentences follow each other without a space.
std::string JoinSentences(const std::vector<std::string>& sentences) {
  return Join(sentences, os::TextCodePage() == os::CodePage::kJapanese ? "" : " ");
}

// An optional notice that came back empty can be passed in as it is and leaves no gap.
std::string JoinParagraphs(const std::vector<std::string>& paragraphs) { return Join(paragraphs, "\n\n"); }

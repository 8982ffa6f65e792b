// The texts the player reads about the save data, the settings and the
// installation: which file, what became of it, what the player can do. They
// come from the game's text table in the language in use, turned into UTF-8
// for the message box, with the files named by their real (host) paths. The
// English texts stand here too, for the notices shown when the text table
// itself cannot be loaded.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace notice_text {

// Text ids of the game text table.
inline constexpr unsigned kFileNotRead = 4137;
inline constexpr unsigned kDeckTrimmed = 4138;
inline constexpr unsigned kDeckFileForeign = 4139;
inline constexpr unsigned kReplayNotSaved = 4140;
inline constexpr unsigned kReplayNotPlayed = 4141;
inline constexpr unsigned kReplayForeign = 4142;
inline constexpr unsigned kDeckFileNotSaved = 4143;
inline constexpr unsigned kProgressDamaged = 4144;
inline constexpr unsigned kProgressForeign = 4145;
inline constexpr unsigned kProgressMissing = 4146;
inline constexpr unsigned kProgressUnreadable = 4147;
inline constexpr unsigned kProgressFromPrevious = 4148;
inline constexpr unsigned kProgressStartedAgain = 4149;
inline constexpr unsigned kFileKeptAs = 4150;
inline constexpr unsigned kFileLeftAsItWas = 4151;
inline constexpr unsigned kProgressNotSaved = 4152;
inline constexpr unsigned kIdentityTakenBack = 4153;
inline constexpr unsigned kSettingsLinesLeftOut = 4154;
inline constexpr unsigned kSettingsNotWritten = 4155;
inline constexpr unsigned kIdentityDamaged = 4156;
inline constexpr unsigned kDeckDamaged = 4157;
inline constexpr unsigned kDeckForeign = 4158;
inline constexpr unsigned kDeckUnreadable = 4159;
inline constexpr unsigned kDeckCanBeImported = 4160;
inline constexpr unsigned kDeckReplacedWithCollection = 4161;
inline constexpr unsigned kDeckNotSaved = 4162;
inline constexpr unsigned kNoSoundDevice = 4163;
inline constexpr unsigned kDataMissing = 4164;
inline constexpr unsigned kSettingsUnreadable = 4165;
inline constexpr unsigned kSettingsLineLeftOut = 4166;  // one line; kSettingsLinesLeftOut for more
inline constexpr unsigned kDeckStaysOnScreen = 4167;
inline constexpr unsigned kDeckKeptForTheRun = 4168;
inline constexpr unsigned kDuelDeckBreaksRules = 4169;
inline constexpr unsigned kDuelDeckNotRead = 4170;
inline constexpr unsigned kScreenNotSetUp = 4171;
inline constexpr unsigned kDesktopColoursTooFew = 4172;  // its depth, when below 16 bits
inline constexpr unsigned kDeckLostAtQuit = 4180;
inline constexpr unsigned kProgressLostAtQuit = 4181;
inline constexpr unsigned kFileNotFound = 4182;
inline constexpr unsigned kFileIsAFolder = 4183;
inline constexpr unsigned kFileNotOpened = 4184;
inline constexpr unsigned kReplayDamaged = 4185;
inline constexpr unsigned kReplayNewer = 4186;
inline constexpr unsigned kFolderNotFound = 4187;
inline constexpr unsigned kFolderIsAFile = 4188;
inline constexpr unsigned kListingCut = 4300;           // the most listed, the folder
inline constexpr unsigned kNamesTooLongLeftOut = 4301;  // the longest name listed
inline constexpr unsigned kNothingSavedOverFolder = 4302;
inline constexpr unsigned kStarterDeckNotSavedAtQuit = 4303;
inline constexpr unsigned kMoreDataFilesDamaged = 4304;  // how many more (kOneMoreDataFileDamaged for one)
inline constexpr unsigned kOneMoreDataFileDamaged = 4305;
inline constexpr unsigned kDataFolderMissing = 4306;
inline constexpr unsigned kDataFileMissing = 4307;
inline constexpr unsigned kDataFileDamaged = 4308;
inline constexpr unsigned kDataFileTooLarge = 4309;
inline constexpr unsigned kInstallAgain = 4310;
inline constexpr unsigned kDataListMissing = 4311;
inline constexpr unsigned kNothingSavedOverAFolder = 4312;
inline constexpr unsigned kDeckLostThereAtQuit = 4313;
inline constexpr unsigned kProgressNotSavedThere = 4314;
inline constexpr unsigned kProgressLostThereAtQuit = 4315;
inline constexpr unsigned kSettingsDefaultsInstead = 4316;
inline constexpr unsigned kFolderMovedTo = 4317;
inline constexpr unsigned kSettingsNotSavedThere = 4318;
inline constexpr unsigned kSettingsFromPrevious = 4319;  // the earlier copy's path

// The English text of an id above, or empty.
std::string_view English(unsigned id);
// Every id above.
std::vector<unsigned> AllIds();

}  // namespace notice_text

// A path as the player finds it on the system: the host form of a program
// path (program paths that name nothing on the host stay as they are).
std::string ShownPath(std::string_view programPath);

// The text of `id` in the language in use (English when the table has none)
// as UTF-8, its "%s" and "%d" marks replaced by `values` in order.
std::string NoticeText(unsigned id, std::initializer_list<std::string_view> values = {});
// On: the notices are the English texts that stand here, whatever the text
// table holds (for a run whose start found the table itself damaged).
void SetEnglishNotices(bool on);

// A notice (UTF-8) in the text code page, for the game's own text boxes
// (the deck screens' and menus' warning popup) rather than the message box.
std::string OnScreenText(std::string_view utf8);

// What the file system says of a file the game could not read: empty when
// the file is there and can be opened (its content was what was refused),
// else the sentence that says what is wrong -- not found, a folder, not
// allowed to be read -- naming the file.
std::string FileAccessNotice(std::string_view programPath);

// The saves the player is told of when they fail.
enum class FailedSave {
  kOwnDeckAtStart,     // the own deck file written as the game starts
  kOwnDeckOnLeaving,   // the own deck file, on leaving deck construction
  kExportedDeck,       // a deck file exported through the file selector
  kReplay,             // a replay file
  kProgress,           // the progress file
  kOwnDeckAtQuit,      // the deck built in the run, tried once more at the end
  kStarterDeckAtQuit,  // the starter deck that stood in for the run, the same
  kProgressAtQuit,     // the progress, the same
  kSettings,           // the settings file
};
// What the player reads when the save to `programPath` failed (UTF-8): when
// a folder stands where the file belongs, that cause and what to do about
// it; otherwise the save's own words, which advise checking the folder's
// permissions and room. The file is named either way.
std::string FailedSaveNotice(FailedSave save, std::string_view programPath);

// Sentences joined into one paragraph, and paragraphs into one notice.
std::string JoinSentences(const std::vector<std::string>& sentences);
std::string JoinParagraphs(const std::vector<std::string>& paragraphs);

// The language of the run, chosen once at start-up: the region file gives the
// default (a command-line switch may override it), and the choice decides the
// engine's card and dialog texts, the code page the text layer reads them in,
// the letter put into localized data paths, the voice folder and a larger
// font in Japanese. Also the values fixed by the edition: the opponent
// character whose voices the game carries and the version derived from it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/cards/card_files.h"
#include "platform/os/codepage.h"

// By language index (LANG_JAPANESE ... LANG_SPANISH): the voice-folder names,
// whose first letters are the language letters of localized paths.
inline constexpr std::array<std::string_view, LANG_COUNT> kLanguageNames = {
    "Japanese", "English", "German", "French", "Italian", "Spanish"};

// By opponent character: the folder of the character's voices.
inline constexpr std::array<std::string_view, 3> kCharacterFolders = {"Tavo", "Morek", "Pell"};

// The region file beside the data; its first byte's high nibble modulo 6 is
// the default language.
inline constexpr std::string_view kRegionFile = "Region.dat";
// The bytes of it the format uses (the rest is never read, however long).
inline constexpr std::uint32_t kRegionFileUsedBytes = 1;
// The file whose presence marks a voice folder as installed.
inline constexpr std::string_view kVoiceMarkerFile = "dummy.txt";

// Reads the region file and stores its language (English when the file cannot
// be read) with SetLanguageIndex; returns it.
int ReadRegionFile();

// Makes the language current: its index, its text code page, the engine's
// language tables and the path letters (the language's first letter, then
// 'e'). A language whose tables do not load gives way to English, and an
// index outside 0-5 counts as English. False when no tables loaded at all.
bool SelectLanguage(int language);

// Japanese text is read in code page 932, every other language in 1252.
os::CodePage TextCodePageForLanguage(int language);

// Two points larger in Japanese, the size itself otherwise.
int FontSizeForLanguage(int size);

// "Audio/" + the opponent character's folder + "/" + the language name
// (Audio/Pell/English in this edition); English for an index outside 0-5.
std::string GetVoiceFolder(int language);

// The voice folder to open: the first of the six, from the current language
// on in index order, that holds the marker file; when none does, the last one
// tried (the language before the current one).
std::string FindVoiceFolder();

// Opens the sound system on FindVoiceFolder(); the result of OpenSound.
bool OpenVoiceSound();

// The format version of replays and duel set-ups this edition writes:
// 1100 + 100 x the opponent character (1300).
std::uint32_t GetEditionVersion();

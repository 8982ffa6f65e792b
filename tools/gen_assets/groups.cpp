/*
 * A group's name picks one build step: the table pairs each prefix with a function, and BuildGroup
 * takes the entry whose prefix matches, checks the rest of the name as a relative path, and hands
 * it over with the source and data folders. The small functions in between bring the art, card,
 * sound, voice, music and deck builders to one signature, so that one table can hold them.
 * Messages gather in the caller's list, and false tells the caller that the group failed.
 */
#include "tools/gen_assets/groups.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "tools/gen_assets/art_folder.h"
#include "tools/gen_assets/card_set.h"
#include "tools/gen_assets/cpu_decks.h"
#include "tools/gen_assets/generated_files.h"
#include "tools/gen_assets/language_words.h"
#include "tools/gen_assets/music.h"
#include "tools/gen_assets/sound_effects.h"
#include "tools/gen_assets/voice_lines.h"

namespace {

// Holds for a name that stays below the folder it is joined to. "a/b" passes; "a//b" fails on the
// empty part between the slashes, and "../a" on its first part.
bool IsPlainRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  std::size_t at = 0;
  // The last component ends at path.size(), which moves the start one past it and ends the loop:
  // for "a/b" the start goes 0, 2, 4.
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(at, end - at);
    // A backslash would add a separator of its own, since JoinProgramPath joins with one, and a
    // colon could name a drive.
    if (part.empty() || part == "." || part == ".." || part.find_first_of("\\:") != std::string_view::npos)
      return false;
    at = end + 1;
  }
  return true;
}

// The word tables are read before the art, so a mistake in any language's table fails the group
// even if its pictures use no words.
bool BuildArtGroup(std::string_view name, const GroupPaths& paths, std::vector<std::string>* errors) {
  const std::string relative(name);
  const auto languages = ReadLanguageWords(paths.sourceRoot, errors);
  if (!languages) return false;
  const auto files = BuildArtFolder(JoinProgramPath(paths.sourceRoot, "art/" + relative), errors, &*languages);
  // WriteFilesBelow runs only once the whole folder has been built, so an error in one source
  // leaves the data tree untouched.
  return files && WriteFilesBelow(JoinProgramPath(paths.dataFolder, "Vask/" + relative), *files, errors);
}

bool BuildSoundGroup(std::string_view name, const GroupPaths& paths, std::vector<std::string>* errors) {
  return BuildSoundEffectGroup(name, paths.sourceRoot, paths.dataFolder, errors);
}

bool BuildVoiceLinesGroup(std::string_view name, const GroupPaths& paths, std::vector<std::string>* errors) {
  return BuildVoiceGroup(name, paths.sourceRoot, paths.dataFolder, errors);
}

bool BuildMusicPieceGroup(std::string_view name, const GroupPaths& paths, std::vector<std::string>* errors) {
  return BuildMusicGroup(name, paths.sourceRoot, paths.dataFolder, errors);
}

// "Region.dat" at the data root: its first byte holds the default
// language's index in its upper four bits.
bool BuildRegionGroup(std::string_view name, const GroupPaths& paths, std::vector<std::string>* errors) {
  constexpr std::array<std::string_view, 6> kLanguages = {"Japanese", "English", "German",
                                                          "French",   "Italian", "Spanish"};
  // The position in this list is the index that gets written, so the order is part of the file's
  // format. "English" is at 1 and gives the byte 0x10.
  const auto found = std::find(kLanguages.begin(), kLanguages.end(), name);
  if (found == kLanguages.end()) {
    errors->push_back("\"" + std::string(name) +
                      "\" is no language: one of Japanese, English, German, French, Italian, Spanish");
    return false;
  }
  const auto index = static_cast<std::uint8_t>(found - kLanguages.begin());
  return WriteFile(JoinProgramPath(paths.dataFolder, "Region.dat"), {static_cast<std::uint8_t>(index << 4)}, errors);
}

bool BuildDecksGroup(std::string_view name, const GroupPaths& paths, std::vector<std::string>* errors) {
  return BuildDeckGroup(name, paths.sourceRoot, paths.dataFolder, errors);
}

bool BuildCardGroup(std::string_view name, const GroupPaths& paths, std::vector<std::string>* errors) {
  return BuildCardSet(JoinProgramPath(paths.sourceRoot, "art"), std::string(name), paths.dataFolder, errors);
}

// A new kind needs just a row here, as the usage text and BuildGroup both read this table. No
// prefix is the start of another, so the order of the rows does not affect the match.
constexpr GroupKind kGroupKinds[] = {
    {"art/", "an art folder below data/art/: its layout scripts and pictures", BuildArtGroup},
    {"cards/", "a card picture set (card or mini) from data/art/ and the compiled card tables", BuildCardGroup},
    {"sound/", "a group of sound effects: the recipes data/sound/effects/NAME.txt", BuildSoundGroup},
    {"voice/", "a character's voice lines (Pell): data/sound/voices.tsv in the voice of data/sound/voice/",
     BuildVoiceLinesGroup},
    {"music/", "a piece of music: the note text data/sound/music/NAME.txt", BuildMusicPieceGroup},
    {"decks/", "the computer's decks (cpu or full) from data/decks/ and the compiled card tables", BuildDecksGroup},
    {"region/", "Region.dat naming the default language (English)", BuildRegionGroup},
};

}  // namespace

// The span points at an array that lives as long as the program, so callers may keep it.
std::span<const GroupKind> GroupKinds() { return kGroupKinds; }

bool BuildGroup(std::string_view group, const GroupPaths& paths, std::vector<std::string>* errors) {
  for (const GroupKind& kind : kGroupKinds) {
    // substr stops at the end of a short name, so "art" without its slash compares unequal and
    // ends in the message below the loop.
    if (group.substr(0, kind.prefix.size()) != kind.prefix) continue;
    const std::string_view name = group.substr(kind.prefix.size());
    if (!IsPlainRelativePath(name)) {
      errors->push_back("\"" + std::string(group) + "\": the name after " + std::string(kind.prefix) +
                        " must be a relative path of plain folder names");
      return false;
    }
    return kind.build(name, paths, errors);
  }
  errors->push_back("\"" + std::string(group) + "\" is no group: it must start with one of the kinds' prefixes");
  return false;
}

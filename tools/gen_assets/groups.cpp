#include "tools/gen_assets/groups.h"

#include "tools/gen_assets/art_folder.h"
#include "tools/gen_assets/card_set.h"
#include "tools/gen_assets/generated_files.h"
#include "tools/gen_assets/sound_effects.h"
#include "tools/gen_assets/voice_lines.h"

namespace {

bool IsPlainRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(at, end - at);
    if (part.empty() || part == "." || part == ".." || part.find_first_of("\\:") != std::string_view::npos)
      return false;
    at = end + 1;
  }
  return true;
}

bool BuildArtGroup(std::string_view name, const GroupPaths& paths, std::vector<std::string>* errors) {
  const std::string relative(name);
  const auto files = BuildArtFolder(JoinProgramPath(paths.sourceRoot, "art/" + relative), errors);
  return files && WriteFilesBelow(JoinProgramPath(paths.dataFolder, "Vask/" + relative), *files, errors);
}

bool BuildSoundGroup(std::string_view name, const GroupPaths& paths, std::vector<std::string>* errors) {
  return BuildSoundEffectGroup(name, paths.sourceRoot, paths.dataFolder, errors);
}

bool BuildVoiceLinesGroup(std::string_view name, const GroupPaths& paths, std::vector<std::string>* errors) {
  return BuildVoiceGroup(name, paths.sourceRoot, paths.dataFolder, errors);
}

bool BuildCardGroup(std::string_view name, const GroupPaths& paths, std::vector<std::string>* errors) {
  return BuildCardSet(JoinProgramPath(paths.sourceRoot, "art"), std::string(name), paths.dataFolder, errors);
}

constexpr GroupKind kGroupKinds[] = {
    {"art/", "an art folder below data/art/: its layout scripts and pictures", BuildArtGroup},
    {"cards/", "a card picture set (card or mini) from data/art/ and the compiled card tables", BuildCardGroup},
    {"sound/", "a group of sound effects: the recipes data/sound/effects/NAME.txt", BuildSoundGroup},
    {"voice/", "a character's voice lines (Pell): data/sound/voices.tsv in the voice of data/sound/voice/",
     BuildVoiceLinesGroup},
};

}  // namespace

std::span<const GroupKind> GroupKinds() { return kGroupKinds; }

bool BuildGroup(std::string_view group, const GroupPaths& paths, std::vector<std::string>* errors) {
  for (const GroupKind& kind : kGroupKinds) {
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

// gen_assets GROUP SOURCE_ROOT OUT_DATA_FOLDER [RECORD]
//   builds one group of the game's data from the authored sources (data/)
//   into the data tree; the groups are listed by running it without
//   arguments. RECORD: the build's record of the files it wrote.
// gen_assets --record RECORD DATA_FOLDER PATH...
//   writes the build's record of files another tool wrote (paths below the
//   data folder; a folder stands for every file below it).
// gen_assets --repair STEPS DATA_FOLDER
// gen_assets --check STEPS DATA_FOLDER
//   finds the files of the data tree that are not as the build's records say
//   (the list of steps: a record and a witness a line); --repair renews the
//   witness of each step that must run again, --check fails.
// gen_assets --sheet OUT.png DATA_FOLDER
//   writes the contact sheet of a built data tree and lists its sounds with
//   their lengths and levels.
// gen_assets --sound-sheet OUT.png DATA_FOLDER
//   draws the spectrogram of every sound of a built data tree.
// gen_assets --deck-codes FULL_DECKS.tsv OUT.h
//   writes the header of the full-mode deck codes (only when it changes).
// gen_assets --contents STEPS DATA_FOLDER
//   writes the list of the files the data tree installs (Vask/contents.lst),
//   which the game checks its data against when it starts: the files below
//   Vask that the build's records hold (a file no step made is named and
//   left out).
#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "platform/files/installed_files.h"
#include "platform/os/files.h"
#include "tools/gen_assets/contact_sheet.h"
#include "tools/gen_assets/cpu_decks.h"
#include "tools/gen_assets/data_record.h"
#include "tools/gen_assets/generated_files.h"
#include "tools/gen_assets/groups.h"
#include "tools/gen_assets/sound_sheet.h"
#include "tools/tool_paths.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: gen_assets GROUP SOURCE_ROOT OUT_DATA_FOLDER [RECORD]\n"
               "       gen_assets --record RECORD DATA_FOLDER PATH...\n"
               "       gen_assets --repair STEPS DATA_FOLDER\n"
               "       gen_assets --check STEPS DATA_FOLDER\n"
               "       gen_assets --sheet OUT.png DATA_FOLDER\n"
               "       gen_assets --sound-sheet OUT.png DATA_FOLDER\n"
               "       gen_assets --deck-codes FULL_DECKS.tsv OUT.h\n"
               "       gen_assets --contents STEPS DATA_FOLDER\n"
               "groups:\n");
  for (const GroupKind& kind : GroupKinds()) {
    std::fprintf(stderr, "  %.*s...  %.*s\n", static_cast<int>(kind.prefix.size()), kind.prefix.data(),
                 static_cast<int>(kind.describes.size()), kind.describes.data());
  }
  return 2;
}

// The written files that lie below the data folder, as paths below it.
std::vector<std::string> BelowDataFolder(const std::string& dataFolder, const std::vector<std::string>& written) {
  const std::string prefix = JoinProgramPath(dataFolder, "");
  std::vector<std::string> paths;
  for (const std::string& file : written) {
    if (!file.starts_with(prefix) || file.size() == prefix.size()) continue;
    std::string path = file.substr(prefix.size());
    std::replace(path.begin(), path.end(), '\\', '/');
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
  }
  return paths;
}

int Report(const char* what, bool ok, const std::vector<std::string>& errors) {
  for (const std::string& error : errors) std::fprintf(stderr, "gen_assets: %s\n", WithHostPaths(error).c_str());
  if (!ok) {
    std::fprintf(stderr, "gen_assets: %s failed\n", what);
    return 1;
  }
  return 0;
}

// The arguments STEPS DATA_FOLDER: the build's steps as their list names
// them, and the data folder (program path).
struct StepsOfTree {
  std::vector<RecordedStep> steps;
  std::string data;
};
// Nothing, with the exit status in `status`, when they cannot be had.
std::optional<StepsOfTree> ReadStepsOfTree(const char* stepsList, const char* dataFolder, int* status) {
  const auto list = ProgramPathOfArgument(stepsList);
  const auto data = ProgramPathOfArgument(dataFolder);
  if (!list || !data) {
    *status = Usage();
    return std::nullopt;
  }
  std::vector<std::string> errors;
  const auto text = ReadSourceFile(*list, &errors);
  auto steps = text ? ParseRecordedSteps(*text) : std::nullopt;
  if (!steps) {
    *status = Report("the list of the build's steps", false, errors);
    return std::nullopt;
  }
  return StepsOfTree{std::move(*steps), *data};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--sheet") {
    const auto data = ProgramPathOfArgument(argv[3]);
    if (!data) return Usage();
    std::vector<std::string> errors;
    const bool ok = WriteContactSheet(*data, argv[2], &errors);
    if (ok) std::printf("gen_assets: contact sheet %s\n", argv[2]);
    const auto sounds = ListSounds(*data, &errors);
    if (sounds) std::printf("%s", SoundListing(*sounds).c_str());
    return Report("the contact sheet", ok && sounds, errors);
  }
  if (argc == 4 && std::string(argv[1]) == "--sound-sheet") {
    const auto data = ProgramPathOfArgument(argv[3]);
    if (!data) return Usage();
    std::vector<std::string> errors;
    const auto sounds = ListSounds(*data, &errors);
    const bool ok = sounds && WriteSoundSheet(*sounds, argv[2], &errors);
    if (ok) std::printf("%sgen_assets: sound sheet %s\n", SoundListing(*sounds).c_str(), argv[2]);
    return Report("the sound sheet", ok, errors);
  }
  if (argc == 4 && std::string(argv[1]) == "--deck-codes") {
    const auto table = ProgramPathOfArgument(argv[2]);
    const auto header = ProgramPathOfArgument(argv[3]);
    if (!table || !header) return Usage();
    std::vector<std::string> errors;
    return Report("the deck codes", WriteFullDeckCodes(*table, *header, &errors), errors);
  }
  if (argc == 4 && std::string(argv[1]) == "--contents") {
    int status = 0;
    const auto tree = ReadStepsOfTree(argv[2], argv[3], &status);
    if (!tree) return status;
    std::vector<std::string> leftOut;
    const auto files = RecordedInstalledFiles(tree->steps, tree->data, &leftOut);
    for (const std::string& file : leftOut) {
      std::fprintf(stderr, "data: %s is in no record of the build: no step made it, so it is left out of the list\n",
                   file.c_str());
    }
    const std::string text = files ? FormatInstalledList(*files) : std::string();
    const std::string list = tree->data + "\\" + std::string(kInstalledListPath);
    const bool ok = files && os::WriteFileAtomically(list, std::span(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                                      text.size()));
    return Report("the list of the installed files", ok, {});
  }
  if (argc >= 4 && std::string(argv[1]) == "--record") {
    const auto record = ProgramPathOfArgument(argv[2]);
    const auto data = ProgramPathOfArgument(argv[3]);
    if (!record || !data) return Usage();
    std::vector<std::string> errors;
    const bool ok = WriteDataRecord(*record, *data, {argv + 4, argv + argc}, &errors);
    return Report("the build's record", ok, errors);
  }
  if (argc == 4 && (std::string(argv[1]) == "--repair" || std::string(argv[1]) == "--check")) {
    int status = 0;
    const auto tree = ReadStepsOfTree(argv[2], argv[3], &status);
    if (!tree) return status;
    // Repairing, a changed file is no failure: the build makes it again.
    const bool repair = std::string(argv[1]) == "--repair";
    const bool whole = CheckRecordedSteps(tree->steps, tree->data, repair);
    return whole || repair ? 0 : 1;
  }
  if ((argc != 4 && argc != 5) || argv[1][0] == '-') return Usage();
  const auto source = ProgramPathOfArgument(argv[2]);
  const auto data = ProgramPathOfArgument(argv[3]);
  const auto record = argc == 5 ? ProgramPathOfArgument(argv[4]) : std::optional<std::string>(std::string());
  if (!source || !data || !record) return Usage();
  std::vector<std::string> errors;
  bool ok = BuildGroup(argv[1], {*source, *data}, &errors);
  if (ok && !record->empty()) ok = WriteDataRecord(*record, *data, BelowDataFolder(*data, TakeWrittenFiles()), &errors);
  return Report(argv[1], ok, errors);
}

// gen_assets GROUP SOURCE_ROOT OUT_DATA_FOLDER
//   builds one group of the game's data from the authored sources (data/)
//   into the data tree; the groups are listed by running it without
//   arguments.
// gen_assets --sheet OUT.png DATA_FOLDER
//   writes the contact sheet of a built data tree and lists its sounds with
//   their lengths and levels.
// gen_assets --sound-sheet OUT.png DATA_FOLDER
//   draws the spectrogram of every sound of a built data tree.
// gen_assets --deck-codes FULL_DECKS.tsv OUT.h
//   writes the header of the full-mode deck codes (only when it changes).
// gen_assets --contents DATA_FOLDER
//   writes the list of the files the data tree installs (Vask/contents.lst),
//   which the game checks its data against when it starts.
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "platform/files/installed_files.h"
#include "platform/os/files.h"
#include "tools/gen_assets/contact_sheet.h"
#include "tools/gen_assets/cpu_decks.h"
#include "tools/gen_assets/groups.h"
#include "tools/gen_assets/sound_sheet.h"
#include "tools/tool_paths.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: gen_assets GROUP SOURCE_ROOT OUT_DATA_FOLDER\n"
               "       gen_assets --sheet OUT.png DATA_FOLDER\n"
               "       gen_assets --sound-sheet OUT.png DATA_FOLDER\n"
               "       gen_assets --deck-codes FULL_DECKS.tsv OUT.h\n"
               "       gen_assets --contents DATA_FOLDER\n"
               "groups:\n");
  for (const GroupKind& kind : GroupKinds()) {
    std::fprintf(stderr, "  %.*s...  %.*s\n", static_cast<int>(kind.prefix.size()), kind.prefix.data(),
                 static_cast<int>(kind.describes.size()), kind.describes.data());
  }
  return 2;
}

int Report(const char* what, bool ok, const std::vector<std::string>& errors) {
  for (const std::string& error : errors) std::fprintf(stderr, "gen_assets: %s\n", error.c_str());
  if (!ok) {
    std::fprintf(stderr, "gen_assets: %s failed\n", what);
    return 1;
  }
  return 0;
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
  if (argc == 3 && std::string(argv[1]) == "--contents") {
    const auto data = ProgramPathOfArgument(argv[2]);
    if (!data) return Usage();
    const auto files = ListInstalledFiles(*data);
    const std::string text = files ? FormatInstalledList(*files) : std::string();
    const std::string list = *data + "\\" + std::string(kInstalledListPath);
    const bool ok = files && os::WriteFileAtomically(list, std::span(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                                      text.size()));
    return Report("the list of the installed files", ok, {});
  }
  if (argc != 4 || argv[1][0] == '-') return Usage();
  const auto source = ProgramPathOfArgument(argv[2]);
  const auto data = ProgramPathOfArgument(argv[3]);
  if (!source || !data) return Usage();
  std::vector<std::string> errors;
  const bool ok = BuildGroup(argv[1], {*source, *data}, &errors);
  return Report(argv[1], ok, errors);
}

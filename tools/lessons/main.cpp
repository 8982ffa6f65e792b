// build_lesson: plays a lesson script's duel headless and writes it as a
// lesson replay, the guide's commands put in at the script's marks.
//
//   build_lesson SCRIPT OUT.vdr [--data FOLDER] [--list]
//
// The card tables are read from --data, else $ZANTRI_DATA_DIR, else the data
// tree beside the program. --list prints the lesson's events, one a line
// (index, player, name, parameters), for placing the marks. Exits 0 when the
// replay was written, 1 when the script or its duel fails, 2 for bad
// arguments.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/cards/card_db.h"
#include "engine/cards/card_files.h"
#include "engine/state/card_db_lookup.h"
#include "shell/save/save_archive.h"
#include "tools/lessons/lesson_script.h"
#include "tools/open_deck_rules.h"
#include "tools/tool_paths.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: build_lesson SCRIPT OUT.vdr [--data FOLDER] [--list]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const char* script_path = argv[1];
  const char* out_path = argv[2];
  bool list = false, data_given = std::getenv("ZANTRI_DATA_DIR") != nullptr;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--data" && i + 1 < argc) {
      card_set_data_folder(argv[++i]);
      data_given = true;
    } else if (arg == "--list") {
      list = true;
    } else {
      return usage();
    }
  }
  if (!data_given) {
    if (const auto beside = DataFolderBesideTool()) card_set_data_folder(*beside);
  }
  if (!card_db_load_language(1)) {
    std::fprintf(stderr, "build_lesson: the card tables cannot be read (set --data or ZANTRI_DATA_DIR)\n");
    return 2;
  }
  static const engine::DatabaseCardLookup cards;

  std::ifstream in(script_path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "build_lesson: cannot read %s\n", script_path);
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> errors;
  const auto script = lessons::parse_lesson(text, cards, &errors);
  if (!script) {
    for (const std::string& e : errors) std::fprintf(stderr, "%s:%s\n", script_path, WithHostPaths(e).c_str());
    return 1;
  }
  const lessons::BuiltLesson built = lessons::build_lesson(*script, cards);
  if (list) {
    const auto& events = built.log.empty() ? built.played : built.log;
    for (std::size_t i = 0; i < events.size(); ++i) {
      const engine::DuelEvent& e = events[i];
      std::printf("%4zu p%d %-18s %5u %5u %5u\n", i, engine::event_player(e),
                  lessons::event_name_of(engine::event_code(e)).c_str(), e.param1, e.param2, e.param3);
    }
  }
  if (!built.failure.empty()) {
    std::fprintf(stderr, "%s: %s\n", script_path, WithHostPaths(built.failure).c_str());
    return 1;
  }

  const auto program_path = ProgramPathOfArgument(out_path);
  if (!program_path) return usage();
  OpenDeckRules rules;
  DeckSlots slots{script->decks[0], script->decks[1]};
  SaveArchive archive(cards, rules, slots);
  for (const engine::DuelEvent& event : built.log) archive.AppendReplayRecord(event);
  ReplayHeader header;
  header.local_side = 0;
  header.first_player = static_cast<std::uint32_t>(script->first);
  header.random_seed = script->seed;
  if (archive.WriteReplayFile(*program_path, InstallStamp{}, header) != 0) {
    std::fprintf(stderr, "build_lesson: cannot write %s\n", out_path);
    return 1;
  }
  return 0;
}

// compile_cards SOURCE_FOLDER OUT_DATA_FOLDER: compiles data/cards/ into the
// card tables under OUT_DATA_FOLDER/Vask/bin#/.
#include <iostream>

#include "tools/compile_cards/card_compiler.h"
#include "tools/tool_paths.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: compile_cards SOURCE_FOLDER OUT_DATA_FOLDER\n";
    return 2;
  }
  std::vector<std::string> errors;
  // Tables are written only if the folder compiled. Both steps share `errors`, so the exit code is
  // read from it last: 0 without errors, 1 with some, 2 for wrong usage.
  if (const auto files = compile_card_folder(argv[1], errors)) write_card_tables(argv[2], *files, errors);
  for (const auto& e : errors) std::cerr << "compile_cards: " << WithHostPaths(e) << '\n';
  return errors.empty() ? 0 : 1;
}

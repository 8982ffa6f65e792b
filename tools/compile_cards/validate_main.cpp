// validate_cards [DATA_FOLDER [STAMP]]: checks the compiled card tables under
// DATA_FOLDER/Vask/bin#/ (the data tree beside the program when none is
// named) against the rules, and that every card in every language has a text
// that says what it does; writes STAMP when they pass.
#include <fstream>
#include <iostream>

#include "tools/compile_cards/card_rules_check.h"
#include "tools/tool_paths.h"

int main(int argc, char** argv) {
  if (argc > 3) {
    std::cerr << "usage: validate_cards [DATA_FOLDER [STAMP]]\n";
    return 2;
  }
  const auto beside = DataFolderBesideTool();
  if (argc < 2 && !beside) {
    std::cerr << "validate_cards: no data folder named and none beside the program\n";
    return 2;
  }
  card_set_data_folder(argc >= 2 ? argv[1] : *beside);
  CardDatabase db;
  const auto problems = check_card_rules(db);
  for (const auto& p : problems) std::cerr << "validate_cards: " << WithHostPaths(p) << '\n';
  if (!problems.empty()) return 1;
  if (argc == 3) std::ofstream(argv[2]) << "card tables valid\n";
  return 0;
}

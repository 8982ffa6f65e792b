// validate_cards DATA_FOLDER [STAMP]: checks the compiled card tables under
// DATA_FOLDER/Vask/bin#/ against the rules; writes STAMP when they pass.
#include <fstream>
#include <iostream>

#include "tools/compile_cards/card_rules_check.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: validate_cards DATA_FOLDER [STAMP]\n";
    return 2;
  }
  card_set_data_folder(argv[1]);
  CardDatabase db;
  const auto problems = check_card_rules(db);
  for (const auto& p : problems) std::cerr << "validate_cards: " << p << '\n';
  if (!problems.empty()) return 1;
  if (argc == 3) std::ofstream(argv[2]) << "card tables valid\n";
  return 0;
}

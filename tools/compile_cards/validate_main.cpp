// validate_cards [DATA_FOLDER [STAMP]]: checks the compiled card tables under
// DATA_FOLDER/Vask/bin#/ (the data tree beside the program when none is
// named) against the rules, and that every card of the rule table has a text
// of its own; writes STAMP when they pass.
#include <fstream>
#include <iostream>

#include <vector>

#include "effects/cards/card_rule_table.h"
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
  auto problems = check_card_rules(db);
  std::vector<std::uint16_t> ruled;
  for (const auto& record : effects::card_rule_table().records()) ruled.push_back(static_cast<std::uint16_t>(record.card_id));
  for (auto& p : check_rule_texts(db, ruled)) problems.push_back(std::move(p));
  for (const auto& p : problems) std::cerr << "validate_cards: " << p << '\n';
  if (!problems.empty()) return 1;
  if (argc == 3) std::ofstream(argv[2]) << "card tables valid\n";
  return 0;
}

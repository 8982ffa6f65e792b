// What the duel fuzz targets share: the card tables of the build, loaded
// once, and a deck rule set that keeps whatever a file names.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/cards/card_files.h"
#include "shell/save/save_archive.h"
#include "sim/duel_sim.h"

namespace duel_fuzz {

inline void Check(bool holds, const std::string& what = {}) {
  if (holds) return;
  if (!what.empty()) std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

// The card tables of the build folder (ZANTRI_DATA_DIR when set).
inline void LoadCards() {
  static const bool loaded = [] {
#ifdef ZANTRI_FUZZ_DATA_DIR
    if (std::getenv("ZANTRI_DATA_DIR") == nullptr) card_set_data_folder(ZANTRI_FUZZ_DATA_DIR);
#endif
    return duel_sim::load_cards();
  }();
  Check(loaded, "no card tables");
}

class KeepAllDeckRules final : public DeckRules {
 public:
  bool TrimDeckToCollection(DeckRecord&) override { return false; }
  int GetCardCopyLimit(std::uint16_t) const override { return 3; }
  void SetupStarterDeck(DeckRecord&) override {}
};

}  // namespace duel_fuzz

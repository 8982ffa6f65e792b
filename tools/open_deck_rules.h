// The deck rules of the tools: decks ignore the collection, so only cards
// that name no card or may not be played are dropped.
#pragma once

#include <cstdint>

#include "shell/save/save_archive.h"

class OpenDeckRules final : public DeckRules {
 public:
  bool TrimDeckToCollection(DeckRecord&) override { return false; }
  int GetCardCopyLimit(std::uint16_t) const override { return 3; }
  void SetupStarterDeck(DeckRecord&) override {}
};

// Deck files for the seeds of the deck fuzz targets: an empty deck, one with
// partners and a card not owned, and another installation's with a forbidden
// and an unknown card.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/save/save_test_fixture.h"

namespace save_test {

inline std::vector<std::vector<std::uint8_t>> DeckFileSeeds() {
  return {
      Golden().stamp(kOwnStamp).cards({}).cards({}).cards({}),
      Golden().stamp(kOwnStamp).cards({kNumber34, kNumber2034, kNumber57}).cards({kNumber14}).cards({kNumber1210}),
      Golden().stamp(kForeignStamp).cards({kForbidden336, kNumber34, kUnknownNumber}).cards({kNumber14}).cards({}),
  };
}

}  // namespace save_test

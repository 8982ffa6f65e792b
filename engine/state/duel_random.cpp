/*
 * Maps one generator draw onto 0..n-1, by remainder for older duel versions and by scaling for
 * newer ones.
 */
#include "engine/state/duel_random.h"

#include "engine/state/duel_records.h"

namespace engine {

int duel_rand_below(DuelRecords& rec, int n) {
  if (n <= 0) return 0;
  const int r = rec.random.draw();
  if (rec.setup.version < kOldDuelVersion) return r % n;
  // The product is taken in 64 bits because n * r can exceed an int.
  const int scaled = static_cast<int>(static_cast<long long>(n) * r / 32767);
  return scaled >= n ? n - 1 : scaled;
}

}  // namespace engine

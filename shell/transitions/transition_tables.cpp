/*
 * Fills the random byte table once, from the shell generator seeded with 0, after the cosine table
 * has been built.
 */
#include "shell/transitions/transition_tables.h"

#include "blit/polygon/cos_table.h"
#include "platform/app/random.h"

std::uint8_t g_TransitionRandomTable[256];

void EnsureTransitionTables() {
  BuildCosTable();
  static const bool built = [] {
    ShellSrand(0);
    for (std::uint8_t& entry : g_TransitionRandomTable) entry = static_cast<std::uint8_t>(ShellRand() & 0xFF);
    return true;
  }();
  (void)built;
}

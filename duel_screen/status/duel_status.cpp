/*
 * Owns the two life-point counters and the phase indicator of a duel and routes each presentation
 * to the one it concerns.
 */
#include "duel_screen/status/duel_status.h"

#include "engine/flow/duel_setup.h"
#include "engine/state/duel.h"

namespace duel_screen {

// m_tables is declared before m_counters, so it exists before the counters take their reference to
// it and is destroyed after them; reordering the members would break that.
CDuelStatus::CDuelStatus(const CBoardGeometry& geometry, const engine::DuelSetupRecord& setup)
    : m_counters{std::make_unique<CLifePointCounter>(0, geometry, m_tables, &setup),
                 std::make_unique<CLifePointCounter>(1, geometry, m_tables, &setup)},
      m_indicator(setup.first_player, setup.local_side) {}

void CDuelStatus::ShowLifePoints(const engine::Duel& duel) {
  for (int p = 0; p < 2; ++p) Counter(p).SetLifePoints(duel.rec.player(p).life_points);
}

bool CDuelStatus::Present(const engine::Presentation& what) {
  using engine::Show;
  switch (what.kind) {
    case Show::LifePointsChange: Counter(what.player).ShowChange(what.a, what.b, true); return true;
    case Show::LifePointsRoll: Counter(what.player).RollTo(what.a); return true;
    case Show::PhaseIndicator: m_indicator.ShowPhase(what.player, what.a); return true;
    default: return false;
  }
}

}  // namespace duel_screen

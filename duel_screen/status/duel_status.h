// The duel's standing beside the board: the two life-point counters and the
// phase indicator with its banner, as the duel scene keeps them, and the
// engine's presentations that reach them.
#pragma once

#include <array>
#include <memory>

#include "duel_screen/status/life_point_counter.h"
#include "duel_screen/status/phase_indicator.h"
#include "engine/flow/screen_port.h"

namespace duel_screen {

class CDuelStatus {
 public:
  CDuelStatus(const CBoardGeometry& geometry, const engine::DuelSetupRecord& setup);

  // The counters show the duel's life points at once.
  void ShowLifePoints(const engine::Duel& duel);
  // LifePointsChange, LifePointsRoll and PhaseIndicator;
  // false for any other kind.
  bool Present(const engine::Presentation& what);

  bool IsLifeCounterBusy(int player) const { return m_counters[player & 1]->IsBusy(); }
  bool IsPhaseBannerBusy() const { return m_indicator.IsBusy(); }

  CLifePointCounter& Counter(int player) { return *m_counters[player & 1]; }
  const CLifePointCounter& Counter(int player) const { return *m_counters[player & 1]; }
  CPhaseIndicator& Indicator() { return m_indicator; }
  const CPhaseIndicator& Indicator() const { return m_indicator; }

 private:
  CLifePanelTables m_tables;
  std::array<std::unique_ptr<CLifePointCounter>, 2> m_counters;
  CPhaseIndicator m_indicator;
};

}  // namespace duel_screen

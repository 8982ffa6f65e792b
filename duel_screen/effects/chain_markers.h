// Chain markers: while a chain is built, every card whose activation joins it
// gets a marker over its zone, a ring that spins up with the link number
// under it; when the link resolves, the ring spins down and the number grows
// and fades. The markers live in the scene's CChainMarkers list, outside the
// running-effect list; the engine adds them as links join and waits while
// one is busy (arriving or leaving; a marker at rest is not).
//
// All markers share "duel/chain/chain.txt": 0 the digits 0-9 side by side in
// equal cells, 1-25 the frames of the ring spinning up.
#pragma once

#include <cstdint>

#include "duel_screen/board_geometry.h"
#include "card_view/shared_layout.h"
#include "shell/core/task.h"

namespace duel_screen {

class CChainMarker : public CTask {
 public:
  // Later links sort above earlier ones.
  static constexpr std::int32_t kSortKeyBase = 288;
  static constexpr int kRest = 128;
  static constexpr int kEnd = 192;
  static constexpr int kRingFrames = 25;

  // A marker of the link over the zone (location = zone, index 0) of the
  // player.
  CChainMarker(const CBoardGeometry& geometry, int player, int zone, int link);

  // Arriving or leaving.
  bool IsBusy() const override;
  void Update() override;
  void Draw(CImage* target) override;

  void Leave() { m_leaving = true; }
  bool IsLeaving() const { return m_leaving; }
  int GetLink() const { return m_link; }
  int GetPlayer() const { return m_word & 1; }
  int GetZone() const { return (m_word >> 1) & 0x1F; }
  int GetCounter() const { return m_t; }
  // Golden frames draw a marker at a chosen count.
  void SetCounter(int t) { m_t = t; }

  // How many markers hold the shared table (it is loaded while any does).
  static int TableHolders();

 private:
  // The ring frame and the digits at the scale (16.16 of the cell) and alpha.
  void DrawRing(CImage& target, int frame, ScreenPoint at);
  void DrawDigits(CImage& target, ScreenPoint at, int scale16, int alpha);

  const CBoardGeometry& m_geometry;
  int m_t = 0;
  int m_link = 0;
  bool m_leaving = false;
  std::uint16_t m_word = 0;
  CSharedLayoutHold m_pictures;
};

class CChainMarkers : public CTaskList {
 public:
  static constexpr int kSoundAdd = 30;

  explicit CChainMarkers(const CBoardGeometry& geometry) : m_geometry(geometry) {}

  // A new marker for the link over the zone (effect 30); false, making
  // nothing, when a marker of that link number lives already.
  bool AddChainMarker(int player, int zone, int link);
  // The link's marker leaves; with link 0, the first marker still standing
  // at the player's zone. Nothing when none matches.
  void RemoveChainMarker(int player, int zone, int link);
  bool IsChainMarkerBusy() const { return AnyBusy(); }

  // The living marker of a link, null without one.
  CChainMarker* Find(int link) const;

 private:
  const CBoardGeometry& m_geometry;
};

}  // namespace duel_screen

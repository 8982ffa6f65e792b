/*
 * Shows a duelist's life points as a panel and pops each change up over the board. ShowChange
 * stores the amount and restarts the pop, RollTo supplies the total, and Update first runs the pop
 * to its end and then moves the shown number towards that total. Draw only reads this state: the
 * pop appears while m_pending is not zero, and the panel follows m_shown. Both counters share the
 * picture tables passed in, which must outlive them.
 */
#include "duel_screen/status/life_point_counter.h"

#include <algorithm>
#include <cstdlib>

#include "display/image.h"
#include "display/table_picture.h"
#include "engine/flow/duel_setup.h"
#include "shell/core/stage.h"
#include "shell/sound/sound_requests.h"

namespace duel_screen {

namespace {

constexpr const char* kPanelList = "duel/life/lifepoint.txt";
constexpr const char* kMarkList = "duel/life/match.txt";
constexpr std::int32_t kSortKey = 384;
constexpr int kPopStep = 8;
constexpr int kLossSound = 9;
constexpr int kGainSound = 31;
constexpr int kFullBar = 8000;
constexpr int kPanelDigitCells = 10;
// The pop's place when no zone is given: the middle of the spell row.
constexpr int kPopLocation = 5;
constexpr int kPopIndex = 2;

// The pictures of "duel/life/lifepoint.txt" by side.
enum : int { kDigits = 0, kFrame = 1, kBack = 3, kBar = 5 };
// Of "duel/life/match.txt".
enum : int { kNotPlayed = 0, kCurrent = 1, kCurrentAlternate = 2, kResults = 3 };
constexpr int kMatchDuels = 3;
constexpr int kBlinkFrames = 16;

// Unpacks x * 1000 + y, so 12345 gives x 12 and y 345; y must stay below 1000.
ScreenPoint PlaceOf(int packed) { return {packed / 1000, packed % 1000}; }

// A number packing x * 1000000 + y on the other side's panel * 1000 + y on
// the local side's.
ScreenPoint SidePlaceOf(int packed, int side) {
  // 20015420 gives x 20, with y 15 on the other side's panel and 420 on the local side's.
  return {packed / 1000000, side != 0 ? packed / 1000 % 1000 : packed % 1000};
}

// One roll step: 100 while 100 or more remain, then 10, then 1.
int RollStep(int remaining) {
  // 1234 goes in 12 steps of 100, 3 of 10 and 4 of 1; the step never exceeds what remains, so a
  // roll cannot overshoot.
  const int size = std::abs(remaining);
  const int step = size >= 100 ? 100 : size > 9 ? 10 : size > 0 ? 1 : 0;
  return remaining < 0 ? -step : step;
}

}  // namespace

CLifePanelTables::CLifePanelTables() {
  m_panels.SetColorKey(255, 0, 255);
  m_panels.LoadFromDataFolder(kPanelList);
  m_marks.SetColorKey(255, 0, 255);
  m_marks.LoadFromDataFolder(kMarkList);
}

int MatchMarkPicture(int t, int side, int duelCount, const std::uint8_t* results, bool blink) {
  if (duelCount < 1 || duelCount > kMatchDuels || t < 0 || t >= kMatchDuels) return kNotPlayed;
  if (t + 1 > duelCount) return kNotPlayed;
  const int result = results[t];
  // A known result wins over the current-duel mark. Each result has two pictures, one per side: a
  // loss on the other side's panel is 3 + 1 + 2 * 1 = 6.
  if (result >= engine::MATCH_WON && result <= engine::MATCH_DRAW) return kResults + side + 2 * (result - 1);
  if (t + 1 < duelCount) return kNotPlayed;
  return blink ? kCurrentAlternate : kCurrent;
}

CLifePointCounter::CLifePointCounter(int player, const CBoardGeometry& geometry, CLifePanelTables& tables,
                                     const engine::DuelSetupRecord* setup)
    : CTask(TASK_GROUP_SCREEN), m_player(player & 1), m_geometry(geometry), m_tables(tables), m_setup(setup) {
  SetSortKey(kSortKey);
}

void CLifePointCounter::SetLifePoints(int value) {
  m_shown = std::clamp(value, 0, kMostLifePoints);
  m_pending = 0;
  m_held = false;
  m_pop = kPopRest;
  m_target = -1;
}

void CLifePointCounter::ShowChange(int amount, int zone, bool hold) {
  // Tested before the hold, so amount 0 clears a held change too.
  if (amount == 0) {
    ClearPending();
    return;
  }
  // The new amount and zone are discarded here and no sound plays; the held change keeps its pop.
  if (m_held) {
    m_held = false;
    return;
  }
  // A roll still running ends at its total.
  if (m_target >= 0) m_shown = m_target;
  m_target = -1;
  m_pending = amount;
  m_zone = zone;
  m_held = hold;
  m_pop = 0;
  PlaySound(EffectRequest(amount < 0 ? kLossSound : kGainSound), 0);
}

void CLifePointCounter::ClearPending() {
  m_pending = 0;
  m_held = false;
  m_pop = kPopRest;
  if (m_target >= 0) m_shown = m_target;
  m_target = -1;
}

void CLifePointCounter::RollTo(int total) {
  m_held = false;
  m_target = std::clamp(total, 0, kMostLifePoints);
  // A total without a change shown (nothing popped) still rolls there.
  if (m_pending == 0) m_pending = m_target - m_shown;
  // With nothing to roll the amount is dropped at once, though a pop under way still keeps the
  // counter busy to its end.
  if (m_shown == m_target) {
    m_pending = 0;
    m_target = -1;
  }
}

// A held change that has finished popping and has no total yet does not count as busy.
bool CLifePointCounter::IsBusy() const { return m_pop < kPopRest || m_target >= 0; }

void CLifePointCounter::Update() {
  if (m_pop < kPopRest) {
    m_pop += kPopStep;
  } else if (m_target >= 0) {
    const int step = RollStep(m_target - m_shown);
    m_shown = std::clamp(m_shown + step, 0, kMostLifePoints);
    // The popped amount shrinks with the roll. When life points stop at 0 some can be left over:
    // -1000 from 500 still has -500 here, so reaching the total clears it.
    m_pending -= step;
    if (m_shown == m_target) {
      m_pending = 0;
      m_target = -1;
    }
  }
}

int CLifePointCounter::Side() const { return m_player == (m_geometry.GetLocalSide() & 1) ? 0 : 1; }

void CLifePointCounter::Draw(CImage* target) {
  if (target == nullptr) return;
  if (m_pending != 0) DrawPop(target);
  DrawPanel(target);
}

void CLifePointCounter::DrawPop(CImage* target) {
  CDigitFont font;
  font.SetFromTable(m_tables.Fonts(), m_pending < 0 ? kFontLoss : kFontGain);
  if (!font.HasPicture()) return;
  const ScreenPoint centre = m_zone >= 0 ? m_geometry.GetCardScreenPos(m_player, m_zone, 0)
                                         : m_geometry.GetCardScreenPos(m_player, kPopLocation, kPopIndex);
  const int width = font.GetNumberWidth(m_pending, true, 0);
  font.DrawPop(target, centre.x + width / 2, centre.y - font.GetHeight() / 2, m_pending, m_pop * 2, m_pending > 0, 0);
}

void CLifePointCounter::DrawPanel(CImage* target) {
  CLocalizedImageTable& panels = m_tables.Panels();
  const int s = Side();
  if (CImage* back = TablePicture(panels, kBack + s)) {
    const ScreenPoint at = PlaceOf(panels.GetValue(kBack + s));
    target->Blt(back, at.x, at.y);
  }
  if (CImage* bar = TablePicture(panels, kBar + s)) {
    int w = 0, h = 0;
    bar->GetSize(&w, &h);
    // A bar 168 wide shows 84 at 4000 life points; below 48 the division gives 0 and the bar is
    // not drawn.
    const int shownWidth = std::min(m_shown, kFullBar) * w / kFullBar;
    const ScreenPoint at = PlaceOf(panels.GetValue(kBar + s));
    const Rect part{0, 0, shownWidth, h};
    if (shownWidth > 0) target->Blt(bar, at.x, at.y, &part);
  }
  CDigitFont digits(TablePicture(panels, kDigits), kPanelDigitCells);
  if (digits.HasPicture()) {
    const ScreenPoint at = SidePlaceOf(panels.GetValue(kDigits), s);
    digits.DrawRight(target, at.x, at.y - digits.GetHeight(), m_shown, false, 0);
  }
  if (m_setup != nullptr && engine::is_match_duel(m_setup->mode)) DrawMatchMarks(target);
  if (CImage* frame = TablePicture(panels, kFrame + s)) {
    const ScreenPoint at = PlaceOf(panels.GetValue(kFrame + s));
    target->BltKeyed(frame, at.x, at.y);
  }
}

void CLifePointCounter::DrawMatchMarks(CImage* target) {
  CLocalizedImageTable& marks = m_tables.Marks();
  const int s = Side();
  const ScreenPoint at = SidePlaceOf(marks.GetValue(kNotPlayed), s);
  const int bottoms = marks.GetValue(kCurrent);
  // Two decimal digits per band: 204060 gives bottoms 20, 40 and 60, and each band starts where
  // the previous one ended.
  const int bandBottom[kMatchDuels] = {bottoms / 10000 % 100, bottoms / 100 % 100, bottoms % 100};
  const engine::MatchRecord& match = m_setup->match;
  const bool blink = (g_FrameCounter / kBlinkFrames) % 2 != 0;
  int top = 0;
  for (int t = 0; t < kMatchDuels; ++t) {
    const int bottom = bandBottom[t];
    const int picture = MatchMarkPicture(t, s, match.duel_count, match.duel_results.data(), blink);
    if (CImage* mark = TablePicture(marks, picture); mark != nullptr && bottom > top) {
      int w = 0, h = 0;
      mark->GetSize(&w, &h);
      const Rect band{0, top, w, bottom};
      target->BltKeyed(mark, at.x, at.y + top, &band);
    }
    // Advances even when no mark was drawn, so the later bands keep their place.
    top = bottom;
  }
}

}  // namespace duel_screen

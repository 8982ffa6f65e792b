/*
 * Draws the column of phase buttons and the banner that announces a phase or a change of turn
 * player. CPhaseIndicator::ShowPhase starts the banner: for the same player the phase name comes
 * at once, for the other player a turn change comes first, and Update announces the stored phase
 * when the button switch is over. Banner and indicator are separate tasks with counters of their
 * own, both advanced by CounterStep. Pointer input goes through PickPhaseByPointer, which sets the
 * hover that the next Draw uses up, so it has to be called again for each frame.
 */
#include "duel_screen/status/phase_indicator.h"

#include <algorithm>
#include <cstdlib>

#include "display/surface.h"
#include "display/table_picture.h"
#include "display/transform/sprite_transform.h"
#include "duel_screen/effects/effect_task.h"
#include "engine/actions/battle.h"
#include "shell/sound/sound_requests.h"

namespace duel_screen {

namespace {

constexpr const char* kBannerList = "duel/phase_name/phase_name.txt";
constexpr const char* kIndicatorList = "duel/phase/phase.txt";
constexpr std::int32_t kBannerSortKey = 1792;
constexpr std::int32_t kIndicatorSortKey = 240;
constexpr int kBattleSound = 17;
constexpr int kSwitchSound = 5;

// The banner's pictures.
constexpr int kOtherNames = 6;
constexpr int kBattleFrames = 12;
constexpr int kBattleFrameCount = 7;
constexpr int kTurnToOther = 26;
constexpr int kTurnToLocal = 36;
constexpr int kTurnFrames = 9;
// The banner's counts.
constexpr int kNameIn = 63;
constexpr int kNameFlash = 128;
constexpr int kNameEnd = 255;
constexpr int kTurnIn = 63;
constexpr int kTurnFaceOn = 320;
constexpr int kTurnEnd = 383;

// The indicator's pictures: the buttons, then the two sets of switch strips.
constexpr int kSwitchStrips = 6;
constexpr int kSwitchCells = 8;
constexpr int kHitWidth = 29;
constexpr int kHitTop = 3;
constexpr int kHitBottom = 56;
constexpr int kHoverLight = 64;
constexpr int kSwitchStep = 8;

// +8 per frame, +4 through the battle caption's clash.
int CounterStep(int phase, int counter) {
  // At 8 per frame the counts from 64 to 128 take 8 frames, at 4 they take 16. The banner and the
  // indicator both use this, so the indicator stays busy through the whole clash.
  return phase == kBattlePhaseNumber && counter >= 64 && counter < 128 ? 4 : 8;
}

// Null for a null image or one that is not a CSurface; the callers then skip the drawing.
CSurface* SurfaceOf(CImage* image) { return dynamic_cast<CSurface*>(image); }

// A phase name's words stand above its rule (from y 72 down); a gap between
// words is a run of clear columns there at least this wide, wider than
// the gaps between the letters of a word.
constexpr int kWordsBottom = 70;
constexpr int kWordGap = 8;

bool ClearColumn(CImage& picture, int x, int rows) {
  for (int y = 0; y < rows; ++y) {
    if (picture.GetAlpha(x, y) != 0) return false;
  }
  return true;
}

}  // namespace

int PhaseNameCut(CImage* caption) {
  if (caption == nullptr) return 0;
  int w = 0, h = 0;
  caption->GetSize(&w, &h);
  const int rows = std::min(h, kWordsBottom);
  int cut = 0;
  int gapStart = -1;
  bool inked = false;
  for (int x = 0; x < w; ++x) {
    if (ClearColumn(*caption, x, rows)) {
      // Clear columns before the first ink are margin, not a gap; those after the last ink never
      // close one.
      if (inked && gapStart < 0) gapStart = x;
      continue;
    }
    // Ink after a gap: the gap lay between two words when it is wide.
    if (gapStart >= 0 && x - gapStart >= kWordGap) {
      // Ink to column 79 and again from 100 gives a gap of 20 columns and a cut at 90. Of several
      // gaps the one nearest the middle of the picture wins, the left one on a tie; 0 means none
      // was found.
      const int middle = (gapStart + x) / 2;
      if (cut == 0 || std::abs(middle - w / 2) < std::abs(cut - w / 2)) cut = middle;
    }
    gapStart = -1;
    inked = true;
  }
  return cut;
}

namespace {

void BltAlphaOrKeyed(CImage* target, CImage* picture, int x, int y, int alpha, const Rect* part = nullptr) {
  if (alpha >= 255) {
    target->BltKeyed(picture, x, y, part);
  } else if (alpha > 0) {
    target->BltAlphaKeyed(picture, x, y, alpha, part);
  }
}

}  // namespace

// ---- the banner ---------------------------------------------------------------

CPhaseNameBanner::CPhaseNameBanner(int localSide) : CTask(TASK_GROUP_SCREEN), m_localSide(localSide & 1) {
  SetSortKey(kBannerSortKey);
  m_table.SetColorKey(255, 0, 255);
  m_table.LoadFromDataFolder(kBannerList);
}

void CPhaseNameBanner::ShowPhase(int player, int phase) {
  if (phase < 0 || phase >= kPhaseCount) return;
  m_player = player & 1;
  m_phase = phase;
  m_counter = 0;
  // Found once here because the search reads pixels column by column; m_cut belongs to this
  // caption and side.
  m_cut = PhaseNameCut(TablePicture(m_table, m_phase + kOtherNames * Side()));
  if (phase == kBattlePhaseNumber) PlaySound(EffectRequest(kBattleSound), 0);
}

void CPhaseNameBanner::ShowTurnChange(int player) {
  m_player = player & 1;
  m_phase = kTurnChange;
  m_counter = 0;
}

void CPhaseNameBanner::Finish() {
  m_phase = -1;
  m_turnFrame = -1;
  m_table.UnloadByLevel(kAllLevels);
}

void CPhaseNameBanner::Update() {
  if (m_phase == -1) return;
  m_counter += CounterStep(m_phase, m_counter);
  // A phase name ends after 32 updates, or 40 for the battle phase, a turn change after 48.
  if (m_counter > (m_phase == kTurnChange ? kTurnEnd : kNameEnd)) Finish();
}

void CPhaseNameBanner::Draw(CImage* target) {
  if (target == nullptr || m_phase == -1) return;
  if (m_phase == kTurnChange) {
    DrawTurnChange(target);
  } else {
    DrawPhaseName(target);
  }
}

void CPhaseNameBanner::DrawPhaseName(CImage* target) {
  const int c = m_counter;
  CImage* caption = TablePicture(m_table, m_phase + kOtherNames * Side());
  if (caption == nullptr) return;
  int w = 0, h = 0;
  caption->GetSize(&w, &h);
  const int x = kCentre.x - w / 2;
  const int y = kCentre.y - h / 2;
  if (c <= kNameIn) {
    // The caption's two parts, cut between its words, converge as they fade
    // in: the left part from the left, the right part from the right, apart
    // until they meet, so that no letter is ever drawn over another, nor
    // torn. A name of one word fades in whole.
    const int offset = m_cut > 0 ? static_cast<int>((64LL * Cos(2 * c)) >> 16) : 0;
    const int cut = m_cut > 0 ? m_cut : w;
    const Rect left{0, 0, cut, h};
    const Rect right{cut, 0, w, h};
    BltAlphaOrKeyed(target, caption, x - offset, y, 3 * c, &left);
    if (cut < w) BltAlphaOrKeyed(target, caption, x + cut + offset, y, 3 * c, &right);
  } else if (c <= kNameFlash) {
    // Seven clash pictures of 8 counts each replace the battle caption for counts 64 to 119; from
    // 120 the caption itself is drawn.
    const int frame = (c - 64) / 8;
    if (m_phase == kBattlePhaseNumber && frame < kBattleFrameCount) {
      if (CImage* clash = TablePicture(m_table, kBattleFrames + kBattleFrameCount * Side() + frame)) {
        int cw = 0, ch = 0;
        clash->GetSize(&cw, &ch);
        target->BltKeyed(clash, kCentre.x - cw / 2, kCentre.y - ch / 2);
      }
      return;
    }
    target->BltKeyed(caption, x, y);
    // Falls from 128 at count 64 to 0 at count 128.
    const int flash = (-2 * c) & 255;
    if (CSurface* surface = SurfaceOf(target); surface != nullptr && flash != 0)
      surface->AddKeyedAlpha(caption, x, y, flash);
  } else {
    BltAlphaOrKeyed(target, caption, x, y, Cos(c - 128) >> 8);
  }
}

void CPhaseNameBanner::DrawTurnChange(CImage* target) {
  CSurface* surface = SurfaceOf(target);
  if (surface == nullptr) return;
  const int c = m_counter;
  const int base = Side() != 0 ? kTurnToOther : kTurnToLocal;
  int picture = base;
  int angle = 0;
  if (c <= kTurnIn) {
    // The caption turns in from angle 128 to face-on, and after kTurnFaceOn turns away through
    // negative angles.
    angle = 2 * (64 - c);
  } else if (c <= kTurnFaceOn) {
    // One picture per 16 counts from 64; the ninth is reached at 192 and held to 320.
    picture = base + 1 + std::min((c - 64) / 16, kTurnFrames - 1);
    // Frees the frame just passed, so only one of the frames drawn in this stage stays loaded at a
    // time.
    if (picture != m_turnFrame && m_turnFrame >= 0) m_table.Unload(m_turnFrame);
    m_turnFrame = picture;
  } else {
    picture = base + kTurnFrames;
    angle = 2 * (kTurnFaceOn - c);
  }
  if (CSurface* caption = SurfaceOf(TablePicture(m_table, picture)))
    BltPerspectiveTurn(surface, caption, kCentre.x, kCentre.y, angle);
}

// ---- the indicator --------------------------------------------------------------

CPhaseIndicator::CPhaseIndicator(int firstPlayer, int localSide)
    : CTask(TASK_GROUP_SCREEN), m_banner(localSide), m_localSide(localSide & 1), m_player(firstPlayer & 1) {
  SetSortKey(kIndicatorSortKey);
  m_table.SetColorKey(255, 0, 255);
  m_table.LoadFromDataFolder(kIndicatorList);
}

void CPhaseIndicator::ShowPhase(int player, int phase) {
  player &= 1;
  if (player == m_player) {
    m_banner.ShowPhase(player, phase);
    m_phase = phase;
    m_phaseCounter = 0;
    return;
  }
  // The phase name has to wait: m_phase only records it until Update has finished the switch.
  // m_player already names the new player meanwhile, which DrawSwitch relies on.
  m_switchCounter = 0;
  m_banner.ShowTurnChange(player);
  PlaySound(EffectRequest(kSwitchSound), 0);
  m_player = player;
  m_phase = phase;
}

bool CPhaseIndicator::IsBusy() const { return m_switchCounter < kSwitchEnd || m_phaseCounter < 128; }

void CPhaseIndicator::Update() {
  if (m_switchCounter < kSwitchEnd) {
    m_switchCounter += kSwitchStep;
    if (m_switchCounter >= kSwitchEnd) {
      m_switchCounter = kSwitchEnd;
      for (int i = 0; i < 2 * kSwitchStrips; ++i) m_table.Unload(kPhaseCount + i);
      if (m_phase >= 0) {
        m_banner.ShowPhase(m_player, m_phase);
        m_phaseCounter = 0;
      }
    }
    return;
  }
  m_phaseCounter += CounterStep(m_phase, m_phaseCounter);
  // Wraps to kPhaseRest rather than 0, so the pulse in Draw repeats.
  if (m_phaseCounter >= 1024) m_phaseCounter = kPhaseRest;
}

ScreenPoint CPhaseIndicator::ButtonPlace(int button) {
  const int packed = m_table.GetValue(button);
  return {packed / 1000, packed % 1000};
}

ScreenPoint CPhaseIndicator::ButtonCentre(int button) {
  const ScreenPoint at = ButtonPlace(button);
  return {at.x + kHitWidth / 2, at.y + (kHitTop + kHitBottom) / 2};
}

ScreenPoint CPhaseIndicator::ButtonTop(int button) {
  const ScreenPoint at = ButtonPlace(button);
  return {at.x + kHitWidth / 2, at.y + kHitTop};
}

void CPhaseIndicator::DrawButton(CImage* target, int button, int row, bool lit, int alpha) {
  CImage* picture = TablePicture(m_table, button);
  if (picture == nullptr) return;
  int w = 0, h = 0;
  picture->GetSize(&w, &h);
  // The picture is a grid of two by two: unlit left and lit right, one row per side. Despite its
  // name, quarter is half the height.
  const int half = w / 2;
  const int quarter = h / 2;
  const ScreenPoint at = ButtonPlace(button);
  const Rect part{lit ? half : 0, row * quarter, lit ? w : half, (row + 1) * quarter};
  BltAlphaOrKeyed(target, picture, at.x, at.y, alpha, &part);
}

void CPhaseIndicator::DrawSwitch(CImage* target) {
  const int s = Side();
  for (int i = 0; i < kPhaseCount; ++i) {
    // Button i starts to flip at count 64 + 24 * i, so button 5 at 184, and then moves on one cell
    // every 16 counts up to the last. Before its start it shows the old side's row, 1 - s.
    const int g = m_switchCounter - 24 * i - 64;
    if (g < 0) {
      DrawButton(target, i, 1 - s, false, 255);
      continue;
    }
    CImage* strip = TablePicture(m_table, i + kPhaseCount + kSwitchStrips * s);
    if (strip == nullptr) continue;
    int w = 0, h = 0;
    strip->GetSize(&w, &h);
    const int cell = w / kSwitchCells;
    const int step = std::min(g / 16, kSwitchCells - 1);
    const ScreenPoint at = ButtonPlace(i);
    const Rect part{step * cell, 0, (step + 1) * cell, h};
    target->BltKeyed(strip, at.x, at.y, &part);
  }
}

void CPhaseIndicator::Draw(CImage* target) {
  const int hover = m_hover;
  m_hover = -1;
  if (target == nullptr) return;
  if (m_switchCounter < kSwitchEnd) {
    DrawSwitch(target);
    return;
  }
  const int s = Side();
  for (int i = 0; i < kPhaseCount; ++i) {
    // The unlit button lies beneath, so that a lit one with partial alpha blends with it.
    DrawButton(target, i, s, false, 255);
    if (i == m_phase) {
      const int c = m_phaseCounter;
      int alpha = 255;
      if (c < 128) {
        alpha = 2 * c;
      } else if (c >= kPhaseRest && c <= 767) {
        // Pulses between 255 and 127; after count 767 the button stays fully lit until the counter
        // wraps.
        alpha = 127 + ((std::abs(Cos((c - kPhaseRest) / 2)) * 128) >> 16);
      }
      DrawButton(target, i, s, true, alpha);
    } else if (i == hover) {
      const ScreenPoint at = ButtonPlace(i);
      // One more row than kHitBottom because ButtonAt counts that row in and a Rect's bottom edge
      // is left out.
      const Rect box{at.x, at.y + kHitTop, at.x + kHitWidth, at.y + kHitBottom + 1};
      if (CSurface* surface = SurfaceOf(target))
        surface->AddFill(MakeColorRef(kHoverLight, kHoverLight, kHoverLight), &box);
    }
  }
}

int CPhaseIndicator::ButtonAt(ScreenPoint pointer) {
  const int dx = pointer.x - ButtonPlace(0).x;
  if (dx < 0 || dx >= kHitWidth) return -1;
  for (int i = 0; i < kPhaseCount; ++i) {
    const int dy = pointer.y - ButtonPlace(i).y;
    if (dy >= kHitTop && dy <= kHitBottom) return i;
  }
  return -1;
}

int CPhaseIndicator::PickPhaseByPointer(engine::Duel& duel, ScreenPoint pointer, bool leftPressed) {
  m_hover = -1;
  if (IsBusy()) return -1;
  const int hit = ButtonAt(pointer);
  if (hit < 0) return -1;
  // The battle phase can be picked only from phase 2 and when an attack is possible, button 4 only
  // from the battle phase, button 5 from any phase.
  const bool battleFromMain = hit == kBattlePhaseNumber && m_phase == 2;
  const bool legal = (battleFromMain && engine::battle_can_attack(duel, m_player) != 0) ||
                     (hit == 4 && m_phase == kBattlePhaseNumber) || hit == 5;
  if (!legal) {
    // Only a refused battle click is remembered, with its phase, so that RefusedButton can tell
    // when it no longer applies.
    if (battleFromMain && leftPressed) {
      m_refused = hit;
      m_refusedPhase = m_phase;
    }
    return -1;
  }
  m_hover = hit;
  return leftPressed ? m_hover : -1;
}

int CPhaseIndicator::RefusedButton(ScreenPoint pointer) {
  // Leaving the button or a new phase ends the refusal for good; returning to the button does not
  // bring it back.
  if (m_refused >= 0 && (m_phase != m_refusedPhase || ButtonAt(pointer) != m_refused)) m_refused = -1;
  return m_refused;
}

}  // namespace duel_screen

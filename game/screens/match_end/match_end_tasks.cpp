/*
 * Shows the end of a duel or match through three independent tasks: a result picture that fades, a
 * blinking marker with words, and a panel holding one mark per duel. Their constructors load a
 * layout table and their destructors unload it; Update moves counters forward and Draw derives
 * positions and alpha from them. The match panel is a phase machine: it slides in and blinks the
 * newest mark, then ends on a confirm if the match is undecided. A decided match goes on to the
 * result picture and its own wait, and a won one fades out after the confirm.
 */
#include "game/screens/match_end/match_end_tasks.h"

#include <algorithm>
#include <string>

#include "blit/polygon/cos_table.h"
#include "display/image.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "engine/cards/card_db.h"
#include "platform/app/random.h"
#include "platform/input/action_map.h"
#include "shell/input/game_input.h"
#include "shell/input/game_mouse.h"
#include "game/screens/tutorial/tutorial_popup.h"

namespace match_end {

namespace {

constexpr const char* kResultLayout = "duel/effect/duelend.txt";
constexpr const char* kMatchLayout = "duel/match/match.txt";

// The words of the panel's wait (game texts): the duel that comes next
// ("%d" its number), the match over, and how to go on.
constexpr unsigned kNextDuelText = 363;
constexpr unsigned kMatchOverText = 364;
constexpr unsigned kGoOnText = 365;
// The words of the broken link's wait: the duel ended without a result.
constexpr unsigned kEndedWithoutAResultText = 373;

// A null text becomes an empty string, because building a std::string from a null pointer is
// undefined.
std::string GameText(unsigned id) {
  const char* text = card_get_dlg_text(id);
  return text != nullptr ? text : "";
}

// cos and sin of an angle in 512ths of a turn, 16.16.
std::int32_t Cos(std::int32_t angle) {
  BuildCosTable();
  return CosOfAngle(angle);
}
// A quarter turn is 128 steps, so the sine is the cosine 128 steps back. Angles below 128
// therefore reach CosOfAngle as negative numbers.
std::int32_t Sin(std::int32_t angle) { return Cos(angle - 128); }

// Where a picture of size `size` starts when its anchor stands at `at`.
Point AnchoredCorner(int anchor, Size size, Point at) {
  switch (anchor) {
    case ANCHOR_CENTRE: return {at.x - size.width / 2, at.y - size.height / 2};
    case ANCHOR_TOP_RIGHT: return {at.x - size.width, at.y};
    case ANCHOR_BOTTOM_LEFT: return {at.x, at.y - size.height};
    case ANCHOR_BOTTOM_RIGHT: return {at.x - size.width, at.y - size.height};
    default: return at;
  }
}

// The anchor comes from the layout data. A value outside the known ones falls back to top left,
// which AnchoredCorner handles in its default case.
int KnownAnchor(std::int32_t anchor) {
  switch (anchor) {
    case ANCHOR_CENTRE:
    case ANCHOR_TOP_RIGHT:
    case ANCHOR_BOTTOM_LEFT:
    case ANCHOR_BOTTOM_RIGHT: return anchor;
    default: return ANCHOR_TOP_LEFT;
  }
}

}  // namespace

// ---- The result image ----------------------------------------------------------

CResultImageTask::CResultImageTask(int slot) : CTask(TASK_GROUP_SCREEN), m_slot(slot) {
  SetSortKey(kSortKey);
  m_layout.LoadFromDataFolder(kResultLayout);
}

CResultImageTask::~CResultImageTask() { m_layout.UnloadByLevel(kAllLevels); }

// A broken link outranks the duel result. Otherwise the low two bits of the result choose the
// picture, and anything that is neither won nor drawn counts as lost. Surrender makes no
// difference to a draw.
int CResultImageTask::SlotOf(int duelResult, bool linkBroken, bool surrendered) {
  if (linkBroken) return kSlotLinkBroken;
  switch (duelResult & 3) {
    case engine::MATCH_WON: return duel_screen::ResultPictureOf(kSlotWon, surrendered);
    case engine::MATCH_DRAW: return kSlotDraw;
    default: return duel_screen::ResultPictureOf(kSlotLost, surrendered);
  }
}

// The picture stands at its current alpha until m_started is set. Draw uses kFadeEnd - m_fade as
// alpha, so the task ends as that reaches zero or would go below it.
void CResultImageTask::Update() {
  if (!m_started) return;
  m_fade += kFadeStep;
  if (m_fade >= kFadeEnd) Kill();
}

CImage* CResultImageTask::GetPicture() { return TablePicture(m_layout, m_slot); }

void CResultImageTask::Draw(CImage* target) {
  if (target == nullptr || m_slot < 0 || m_slot >= m_layout.GetCount()) return;
  target->DrawAnchored(GetPicture(), kCentreX, kCentreY, ANCHOR_CENTRE, kFadeEnd - m_fade);
}

// ---- The continue marker -------------------------------------------------------

CContinueMarkerTask::CContinueMarkerTask() : CTask(TASK_GROUP_SCREEN) {
  SetSortKey(kSortKey);
  m_parts.LoadFromDataFolder(kTutorialPopupLayout);
  m_words.SetWords(GameText(kEndedWithoutAResultText), GameText(kGoOnText));
}

CContinueMarkerTask::~CContinueMarkerTask() { m_parts.UnloadByLevel(kAllLevels); }

Point CContinueMarkerTask::GetCorner() {
  // Half the marker's width is taken off so that it stands centred on kCentreX, whatever size the
  // loaded parts have.
  return {kCentreX - CTutorialPopup::MarkerSize(m_parts).width / 2, kTop};
}

void CContinueMarkerTask::Update() { m_blink = (m_blink + 1) % CTutorialPopup::kBlinkPeriod; }

void CContinueMarkerTask::Draw(CImage* target) {
  const Point corner = GetCorner();
  CTutorialPopup::DrawMarker(target, m_parts, m_blink, corner.x, corner.y);
  m_words.Draw(target, kWordsCentre);
}

// ---- The match overlay ---------------------------------------------------------

MatchMarkLayout MatchMarkLayout::FromNumbers(std::int32_t anchor, std::int32_t x, std::int32_t y, std::int32_t step,
                                             std::int32_t offset) {
  MatchMarkLayout layout;
  layout.first = {x, y};
  // Two distances are packed into one number, in thousands and remainder. A step of 12034 means 34
  // across and 12 down; an offset of 5012 means 5 to the left and 12 down.
  layout.step = {step % 1000, step / 1000};
  layout.offset = {-(offset / 1000), offset % 1000};
  layout.anchor = KnownAnchor(anchor);
  return layout;
}

CMatchOverlayTask::CMatchOverlayTask(const engine::MatchRecord& match) : CTask(TASK_GROUP_SCREEN), m_match(match) {
  SetSortKey(kSortKey);
  m_layout.SetColorKey(255, 0, 255);
  m_layout.LoadFromDataFolder(kMatchLayout);
  // The values stored beside five of the pictures double as the mark layout: anchor, x, y, step
  // and offset, in that order. A slot beyond the end of the table reads as 0.
  const auto number = [this](int slot) { return slot < m_layout.GetCount() ? m_layout.GetValue(slot) : 0; };
  m_marks = MatchMarkLayout::FromNumbers(number(kSlotPanel), number(kSlotWonSecond), number(kSlotLost),
                                         number(kSlotLostSecond), number(kSlotDrawn));
  // The marks of the duels played so far go into the panel once.
  CImage* panel = Picture(kSlotPanel);
  m_panelHeight = PictureSize(panel).height;
  // The count is capped by the size of the result array, so a larger duel_count cannot index past
  // its end.
  const int played = std::min<int>(m_match.duel_count, static_cast<int>(m_match.duel_results.size()));
  for (int duel = 0; duel < played; ++duel) {
    // The marks are painted into the loaded panel picture itself, so they move and fade with it.
    // The origin is zero here because mark positions are relative to the panel's top left corner.
    DrawMark(panel, {0, 0}, duel, m_match.duel_results[static_cast<std::size_t>(duel)], kFullAlpha);
  }
}

CMatchOverlayTask::~CMatchOverlayTask() { m_layout.UnloadByLevel(kAllLevels); }

CImage* CMatchOverlayTask::Picture(int slot) {
  if (slot < 0 || slot >= m_layout.GetCount()) return nullptr;
  return TablePicture(m_layout, slot);
}

void CMatchOverlayTask::DrawPicture(CImage* target, int slot, Point at, int alpha) {
  CImage* picture = Picture(slot);
  if (picture == nullptr || target == nullptr) return;
  const Point corner = AnchoredCorner(m_marks.anchor, PictureSize(picture), at);
  // Full alpha takes the opaque path. A lower alpha needs a CSurface; on another kind of target
  // the picture is left out.
  if (alpha >= kFullAlpha) {
    target->DrawOpaque(picture, corner.x, corner.y);
  } else if (auto* surface = dynamic_cast<CSurface*>(target)) {
    surface->AddKeyedAlpha(picture, corner.x, corner.y, alpha);
  }
}

void CMatchOverlayTask::DrawMark(CImage* target, Point origin, int duel, int result, int alpha) {
  const Point point = m_marks.PointOf(duel);
  const Point at{origin.x + point.x, origin.y + point.y};
  const Point second{at.x + m_marks.offset.x, at.y + m_marks.offset.y};
  switch (result & 3) {
    case engine::MATCH_WON:
      DrawPicture(target, kSlotWon, at, alpha);
      DrawPicture(target, kSlotWonSecond, second, alpha);
      break;
    case engine::MATCH_LOST:
      DrawPicture(target, kSlotLost, at, alpha);
      DrawPicture(target, kSlotLostSecond, second, alpha);
      break;
    case engine::MATCH_DRAW:
      // A draw has a single picture, set halfway along the offset between the two pictures of a
      // win or loss. An offset of -5, 12 gives -2, 6, since the division drops the fraction.
      DrawPicture(target, kSlotDrawn, {at.x + m_marks.offset.x / 2, at.y + m_marks.offset.y / 2}, alpha);
      break;
    default: break;
  }
}

bool CMatchOverlayTask::IsWaiting() const {
  if (m_phase == kPhaseStand) return true;
  // An undecided match waits at the end of the marks phase, where the counter rests at
  // kPhaseFrames. A decided one moves on from there without waiting.
  return m_phase == kPhaseMarks && m_counter >= kPhaseFrames && m_match.result == engine::MATCH_NONE;
}

void CMatchOverlayTask::UpdateWords() {
  if (!IsWaiting()) {
    m_words.SetWords({}, {});
    return;
  }
  std::string what = GameText(m_match.result == engine::MATCH_NONE ? kNextDuelText : kMatchOverText);
  // The number shown is that of the coming duel: with one duel played it reads 2. A text without
  // "%d" stays as it is.
  if (const auto at = what.find("%d"); at != std::string::npos) what.replace(at, 2, std::to_string(m_match.duel_count + 1));
  m_words.SetWords(what, GameText(kGoOnText));
}

bool CMatchOverlayTask::ConfirmPressed() const {
  return (g_Mouse != nullptr && g_Mouse->LeftPressed()) || (g_Input != nullptr && g_Input->IsPressed(kActionDecide));
}

void CMatchOverlayTask::NextPhase(int phase) {
  m_phase = phase;
  m_counter = 0;
}

// Four angle steps per frame make a quarter turn in 32 frames. Sliding in, the sine lifts alpha
// from 0 to full; fading out, the cosine takes it from full to 0. The clamp keeps alpha from going
// negative if the angle passes the quarter turn.
int CMatchOverlayTask::GetAlpha() const {
  switch (m_phase) {
    case kPhaseSlideIn: return std::max(0, (kFullAlpha * Sin(4 * m_counter)) >> 16);
    case kPhaseFadeOut: return std::max(0, (kFullAlpha * Cos(4 * m_counter)) >> 16);
    default: return kFullAlpha;
  }
}

int CMatchOverlayTask::GetResultScale() const {
  // 1.5 at the phase's start, 1 from its eighth frame on.
  if (m_phase != kPhaseResult) return 256;
  // The scale is in 256ths. At frame 4 it is 384 - 128 * 4 / 8 = 320, or 1.25 times the natural
  // size.
  return 384 - 128 * std::min(m_counter, 8) / 8;
}

Point CMatchOverlayTask::GetPanelCentre() const {
  Point centre{kCentreX + m_shake.x, kCentreY + m_shake.y};
  if (m_phase == kPhaseSlideIn) {
    // At counter 0 the sine is 0 and the panel stands its full height above its place. It comes to
    // rest as the sine nears 65536.
    centre.y -= (m_panelHeight * (65536 - Sin(4 * m_counter))) >> 16;
  } else if (m_phase >= kPhaseResult) {
    const Point result = GetResultCentre();
    // The panel sinks by half of what the result picture rises, so the two move apart. The
    // comparison relies on the stand and fade-out phases being numbered after kPhaseResult.
    centre.y += (kCentreY - result.y) / 2;
  }
  return centre;
}

Point CMatchOverlayTask::GetResultCentre() const {
  int rise = 0;
  // The rise begins after frame 16 and takes 15 frames: frame 17 gives a fifteenth of kRise and
  // frame 31 all of it. Later phases hold the full rise.
  if (m_phase == kPhaseResult && m_counter > 16) rise = kRise * std::min(m_counter - 16, 15) / 15;
  if (m_phase > kPhaseResult) rise = kRise;
  return {kCentreX, kCentreY - rise};
}

void CMatchOverlayTask::Update() {
  // Clearing the shake first limits it to the frames that set it again below.
  m_shake = {0, 0};
  switch (m_phase) {
    case kPhaseSlideIn:
      if (++m_counter >= kPhaseFrames) NextPhase(kPhaseMarks);
      break;
    case kPhaseMarks:
      // The counter stops at kPhaseFrames instead of starting a new phase, and IsWaiting reads
      // that resting value to show the words.
      if (m_counter < kPhaseFrames) {
        ++m_counter;
      } else if (m_match.result != engine::MATCH_NONE) {
        NextPhase(kPhaseResult);
      } else if (ConfirmPressed()) {
        Kill();
      }
      break;
    case kPhaseResult:
      if (++m_counter >= kPhaseFrames) {
        NextPhase(kPhaseStand);
      } else if (m_counter >= 8 && m_counter <= 16) {
        // The remainder runs over 2 * radius + 1 values and is then shifted to centre on zero: a
        // radius of 3 turns 0 to 6 into -3 to 3.
        const auto jitter = [] { return static_cast<int>(g_Random.Next() % (2 * kShakeRadius + 1)) - kShakeRadius; };
        m_shake.x = jitter();
        m_shake.y = jitter();
      }
      break;
    case kPhaseStand:
      if (!ConfirmPressed()) break;
      if (m_match.result == engine::MATCH_WON) {
        NextPhase(kPhaseFadeOut);
      } else {
        Kill();
      }
      break;
    case kPhaseFadeOut:
      if (++m_counter >= kPhaseFrames) Kill();
      break;
    default: Kill(); break;
  }
  // This runs after the phase step, so the words match the phase just entered and vanish in the
  // same update that leaves a wait.
  UpdateWords();
}

void CMatchOverlayTask::Draw(CImage* target) {
  CImage* panel = Picture(kSlotPanel);
  if (target == nullptr || panel == nullptr) return;
  const int alpha = GetAlpha();
  const Point centre = GetPanelCentre();
  const Size size = PictureSize(panel);
  const Point corner{centre.x - size.width / 2, centre.y - size.height / 2};
  // Decorations go down before the panel, which therefore covers them where they overlap. Their
  // number packs the shift from the panel's corner: 20015 means 20 right and 15 up.
  for (int slot : {kSlotDecoration, kSlotDecoration2}) {
    CImage* decoration = Picture(slot);
    if (decoration == nullptr) continue;
    const std::int32_t number = m_layout.GetValue(slot);
    target->Draw(decoration, corner.x + number / 1000, corner.y - number % 1000, alpha);
  }
  target->DrawAnchored(panel, centre.x, centre.y, ANCHOR_CENTRE, alpha);
  m_words.Draw(target, kWordsCentre);
  const int played = m_match.duel_count;
  // Bit 2 of the counter makes the newest mark blink, four frames on and four off. The glow is
  // laid over the mark already painted into the panel.
  if (m_phase == kPhaseMarks && m_counter < kPhaseFrames && (m_counter & 4) == 0 && played > 0 &&
      played <= static_cast<int>(m_match.duel_results.size())) {
    DrawMark(target, corner, played - 1, m_match.duel_results[static_cast<std::size_t>(played - 1)], kGlowAlpha);
  }
  if (m_phase < kPhaseResult) return;
  // The result pictures follow one another in the order of the match results. Picture gives null
  // for a slot outside the table, and the next check drops results outside won to draw.
  CImage* result = Picture(kSlotMatchWon - 1 + static_cast<int>(m_match.result));
  if (result == nullptr || m_match.result < engine::MATCH_WON || m_match.result > engine::MATCH_DRAW) return;
  const Size natural = PictureSize(result);
  const int scale = GetResultScale();
  // The corner is worked out from the scaled size, so the picture shrinks about its centre. At
  // scale 384 a width of 200 becomes 300 and starts 150 left of the centre.
  const Size scaled{natural.width * scale / 256, natural.height * scale / 256};
  const Point at = GetResultCentre();
  target->Draw(result, at.x - scaled.width / 2, at.y - scaled.height / 2, alpha, nullptr,
               scale == 256 ? nullptr : &scaled);
}

}  // namespace match_end

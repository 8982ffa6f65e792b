/*
 * Shows one board picture as the screen's background and carries a change to another on two
 * tracks: a wipe painted on a private copy of the old board, and a timed effect that opens a
 * picture over the centre. SetFieldKind starts both. Update only moves the wipe's timer; Draw
 * paints the strokes and makes the swap, so a change needs Draw calls to finish. The glow counters
 * and the flash request also move on in Draw, with or without a target.
 */
#include "duel_screen/field/duel_field.h"

#include <algorithm>

#include "blit/polygon/cos_table.h"
#include "display/image.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "display/transform/screen_effects.h"
#include "display/transform/sprite_transform.h"
#include "shell/core/stage.h"
#include "shell/sound/sound_requests.h"

namespace duel_screen {

namespace {

constexpr const char* kBoardList = "duel/field/field.txt";
constexpr const char* kZoneList = "duel/effect/chinka.txt";
constexpr int kRingOuter = 4;
constexpr int kRingInner = 5;
constexpr int kOpaque = 256;
constexpr std::int32_t kScaleOne = 65536;
constexpr int kGlowLast = 7;

int BoardEntry(int kind) { return 2 * kind + 2; }
int ChangeEntry(int kind) { return 2 * kind + 1; }

std::int32_t CosAt(int angle) {
  BuildCosTable();
  return CosOfAngle(angle);
}

}  // namespace

// ---- the change effect
// ---------------------------------------------------------

CFieldChangeEffect::CFieldChangeEffect(CImageTableBase& boards) : CTask(TASK_GROUP_SCREEN), m_boards(boards) {
  SetSortKey(kSortKey);
  SetAlive(false);
}

void CFieldChangeEffect::Start(int kind) {
  m_kind = kind;
  m_t = 0;
  SetAlive(true);
}

void CFieldChangeEffect::Update() {
  if (m_t == 0 && m_kind != 0) m_boards.Acquire(ChangeEntry(m_kind), -1);
  m_t += kStep;
  if (m_t < kEnd) return;
  if (m_kind != 0) m_boards.Unload(ChangeEntry(m_kind));
  Kill();
}

void CFieldChangeEffect::Draw(CImage* target) {
  if (m_t < kOpenFrom || m_t >= kEnd) return;
  if (m_kind == 0) {
    // Kind 0 ends here at step 384: the step jumps to kEnd and the next Update kills the effect.
    // This comes before the null checks so that undrawn frames end it just as early.
    m_t = kEnd;
    return;
  }
  CImage* picture = TablePicture(m_boards, ChangeEntry(m_kind));
  if (target == nullptr || picture == nullptr) return;
  const int c = m_t - kOpenFrom;
  const int d = c < 64 ? c : c <= 192 ? 64 : c - 128;
  int w = 0, h = 0;
  picture->GetSize(&w, &h);
  // With 512 to a full turn, g rises from 0 to 65536 at d 64 and falls again; it drives both
  // height and opacity. e runs from 65536 through 0 towards -65536, so the width goes from w / 2
  // (127 - 63 = 64 of 128) through w to nearly 1.5 w: the picture keeps widening while it closes.
  const std::int32_t e = CosAt(2 * d);
  const std::int32_t g = CosAt(2 * d - 128);
  if (g >= kScaleOne) {
    target->Blt(picture, kCentreX - w / 2, kCentreY - h / 2);
    return;
  }
  if (g < 256) return;
  const Size size{(127 - ((e - 1) >> 10)) * w / 128, static_cast<int>((static_cast<std::int64_t>(g) * h) >> 16)};
  if (size.width <= 0 || size.height <= 0) return;
  target->BltAlpha(picture, kCentreX - size.width / 2, kCentreY - size.height / 2, g >> 8, nullptr, &size);
}

// ---- the field
// -----------------------------------------------------------------

ScreenPoint CDuelField::FieldWipePoint(int step) {
  constexpr int kLeft = 65, kTop = 72, kCell = 50, kCells = 9;
  if (step < 0) return {kLeft, kTop};
  // Even steps lie on the top and then the right edge, odd steps on the left and then the bottom
  // edge. Step 16 has h 8 and gives (65 + 50 * 9, 72) = (515, 72); step 18 has h 9 and has turned
  // the corner to (515, 122).
  const int h = step / 2;
  if (step % 2 != 0) return {kLeft + kCell * std::max(0, h - kCells), kTop + kCell * std::min(h, kCells)};
  return {kLeft + kCell * std::min(h + 1, kCells), kTop + kCell * std::max(0, h - 8)};
}

CDuelField::CDuelField(const CBoardGeometry& geometry)
    : CTask(TASK_GROUP_SCREEN), m_geometry(geometry), m_change(m_boards) {
  SetSortKey(kSortKey);
  m_boards.LoadFromDataFolder(kBoardList);
  m_zones.SetColorKey(255, 0, 255);
  m_zones.LoadFromDataFolder(kZoneList);
}

CImage* CDuelField::BoardPicture(int kind) { return TablePicture(m_boards, BoardEntry(kind)); }

bool CDuelField::HasBoard() { return BoardPicture(m_shownKind) != nullptr; }

void CDuelField::SetFieldKind(int kind) {
  if (kind == m_targetKind) return;
  // A kind without a board (a replay's field code past the kinds) keeps the
  // board shown.
  if (kind < 0 || BoardEntry(kind) >= m_boards.GetCount() || BoardPicture(kind) == nullptr) return;
  m_targetKind = kind;
  // The working copy stays, so a change during a wipe strokes the new board over the half-wiped
  // picture.
  m_timer = 0;
  m_change.Start(kind);
  PlaySound(EffectRequest(kChangeSound), 0);
}

void CDuelField::SetFieldZoneFlash(int player, int zone) { m_flash = ((zone & 0xFF) << 8) | (player & 0xFF); }

void CDuelField::SetFieldFlag(std::uint32_t mask) {
  for (int j = 0; j < kGlowZones; ++j) {
    const std::uint32_t field = 7u << (3 * j);
    if ((mask >> j) & 1) {
      // Each zone has three bits of m_glow. A counter already running is left alone, so repeating
      // a mask does not restart the glow.
      if ((m_glow & field) == 0) m_glow |= 1u << (3 * j);
    } else {
      m_glow &= ~field;
    }
  }
}

void CDuelField::Update() {
  if (m_shownKind != m_targetKind) m_timer += kStep;
}

bool CDuelField::Wipe(CImage* target) {
  if (m_work == nullptr) {
    CImage* shown = BoardPicture(m_shownKind);
    if (shown != nullptr) m_work = Clone(*shown);
    if (m_work == nullptr) return false;
  }
  CImage* next = BoardPicture(m_targetKind);
  if (next != nullptr) {
    // One timer step is 0.75 of a stroke, so strokes may repeat but none is skipped: timers 8, 16,
    // 24, 32 and 40 give b 0, 1, 2, 3 and 3. A skipped stroke would leave a strip of the old board
    // on the copy.
    const int b = m_timer * kWipeStrokes / kWipeEnd;
    const ScreenPoint from = FieldWipePoint(b - 1), to = FieldWipePoint(b);
    BltThickLine(m_work.get(), next, Point{from.x, from.y}, Point{to.x, to.y}, kWipeWidth);
  }
  if (target != nullptr) target->Blt(m_work.get(), kBoardX, kBoardY);
  return true;
}

void CDuelField::Swap() {
  if (m_shownKind != m_targetKind) m_boards.Unload(BoardEntry(m_shownKind));
  m_work.reset();
  m_timer = 0;
  m_shownKind = m_targetKind;
}

void CDuelField::Draw(CImage* target) {
  if (m_timer > 0 && m_timer < kWipeEnd) {
    // Without a screen (frames run undrawn) or a copy, the new board stands
    // at once.
    if (target == nullptr || !Wipe(target)) Swap();
  } else if (m_timer >= kWipeEnd) {
    Swap();
  } else if (m_shownKind == m_targetKind) {
    // Changed back to the shown board before the wipe began.
    m_work.reset();
  }
  // Swap sets the timer to 0, so the frame that ends the wipe already draws the new board here.
  if (m_timer == 0 && target != nullptr) {
    DrawBackdrop(m_backdrop, target, BoardPicture(m_shownKind), kBoardX, kBoardY);
  }
  DrawGlows(target);
  DrawFlash(target);
}

void CDuelField::DrawGlows(CImage* target) {
  for (int j = 0; j < kGlowZones; ++j) {
    const int c = GetGlowCounter(j);
    if (c == 0) continue;
    if (target != nullptr) {
      const ScreenPoint p = m_geometry.GetZoneScreenPosRaised(j / 5, j % 5);
      target->DrawAnchored(TablePicture(m_zones, c / 2), p.x, p.y, ANCHOR_CENTRE, kOpaque);
    }
    // Stopping at 7 keeps the addition from carrying into the next zone's three bits.
    if (c < kGlowLast) m_glow += 1u << (3 * j);
  }
}

void CDuelField::DrawFlash(CImage* target) {
  if (m_flash < 0) return;
  const int player = m_flash & 0xFF, zone = (m_flash >> 8) & 0xFF;
  m_flash = -1;
  ++m_flashedFrames;
  auto* surface = dynamic_cast<CSurface*>(target);
  if (surface == nullptr) return;
  const ScreenPoint p = m_geometry.GetZoneScreenPosRaised(player, zone);
  const auto frame = static_cast<std::int32_t>(g_FrameCounter);
  if (auto* inner = dynamic_cast<CSurface*>(TablePicture(m_zones, kRingInner)))
    BltRotoZoomKeyed(surface, inner, p.x, p.y, -4 * frame, kScaleOne, kScaleOne);
  if (auto* outer = dynamic_cast<CSurface*>(TablePicture(m_zones, kRingOuter)))
    BltRotoZoomKeyed(surface, outer, p.x, p.y, -8 * frame, kScaleOne, kScaleOne);
}

}  // namespace duel_screen

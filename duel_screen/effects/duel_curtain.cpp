/*
 * Moves the curtain one step per Draw between progress 0 (open) and 256 (closed). Close and Open
 * only set the target; the next Draw takes it over as the state and, from rest, StartClosing or
 * StartOpening copies the screen into the stage layers. For the kinds that move, later draws
 * combine the two layers until progress reaches its end. Draw must come after the rest of the
 * frame, since it copies what is on the screen.
 */
#include "duel_screen/effects/duel_curtain.h"

#include "display/surface.h"
#include "display/table_picture.h"
#include "display/transform/screen_effects.h"
#include "shell/core/stage.h"

namespace duel_screen {

namespace {

constexpr int kHalfDark = 128;

CDuelCurtain* g_activeCurtain = nullptr;

bool IsInstant(int kind) { return kind == CURTAIN_INSTANT_DARK || kind == CURTAIN_INSTANT; }
bool IsSpotlight(int kind) { return kind == CURTAIN_SPOT_DISC || kind == CURTAIN_SPOT_RECT; }
bool Darkens(int kind) { return kind != CURTAIN_BAND && kind != CURTAIN_INSTANT && kind != CURTAIN_PICTURE; }

void Copy(CImage* to, CImage* from) {
  if (to != nullptr && from != nullptr) to->Blt(from, 0, 0);
}

void Darken(CImage* picture) {
  if (auto* surface = dynamic_cast<CSurface*>(picture)) surface->Fade(kHalfDark);
}

}  // namespace

CDuelCurtain* ActiveDuelCurtain() { return g_activeCurtain; }
void SetActiveDuelCurtain(CDuelCurtain* curtain) { g_activeCurtain = curtain; }

bool CDuelCurtain::Close(int kind, int speed) {
  // Tests the state of the last Draw, so a second call before the next Draw replaces the first
  // one's kind and speed.
  if (m_state != 0) return false;
  m_target = 1;
  m_kind = kind;
  m_speed = speed;
  return true;
}

bool CDuelCurtain::CloseOnSpot(int kind, int x, int y, int a, int b) {
  // The spot is stored only once the close is accepted, so a refused call cannot shift a spotlight
  // already in place.
  if (!Close(kind)) return false;
  m_x = x;
  m_y = y;
  m_a = a;
  m_b = b;
  return true;
}

bool CDuelCurtain::CloseOnPicture(CImageTableBase* table) {
  if (!Close(table != nullptr ? CURTAIN_PICTURE : CURTAIN_BAND_DARK)) return false;
  // Kept as a bare pointer and read at the next Draw, so the table must live until then.
  m_pictures = table;
  return true;
}

CImage* CDuelCurtain::Layer(int index) const { return m_stage != nullptr ? m_stage->GetLayer(index) : nullptr; }

void CDuelCurtain::Draw(CImage* screen) {
  m_state = m_target;
  CImage* before = screen != nullptr ? Layer(kStageOldScreenLayer) : nullptr;
  CImage* closed = screen != nullptr ? Layer(kStageNewScreenLayer) : nullptr;
  if (m_target == 1 && m_progress == 0) return StartClosing(screen);
  if (m_target == 0 && m_progress == kClosed) return StartOpening(screen);
  if (m_progress == m_target * kClosed) return;

  if (screen != nullptr) DrawMoving(screen, before, closed);
  if (m_target == 1) {
    m_progress += m_speed;
    if (m_progress >= kClosed) {
      m_progress = kClosed;
      // The spot goes into the closed layer only now: during the movement that layer is the dark
      // ground under the shrinking spot, and afterwards whoever shows the layer shows the spot
      // too.
      if (IsSpotlight(m_kind)) DrawSpotlight(closed, before, kClosed);
    }
  } else {
    m_progress -= m_speed;
    if (m_progress <= 0) m_progress = 0;
  }
}

void CDuelCurtain::StartClosing(CImage* screen) {
  CImage* closed = screen != nullptr ? Layer(kStageNewScreenLayer) : nullptr;
  Copy(closed, screen);
  if (Darkens(m_kind)) Darken(closed);
  if (IsInstant(m_kind)) {
    m_progress = kClosed;
    return;
  }
  // Instant kinds have returned by now, so the old-screen layer keeps what it held.
  if (screen != nullptr) Copy(Layer(kStageOldScreenLayer), screen);
  if (m_kind == CURTAIN_PICTURE && m_pictures != nullptr) {
    if (CImage* picture = TablePicture(*m_pictures, 0); picture != nullptr && closed != nullptr)
      closed->DrawOpaque(picture, 0, 0);
    m_pictures->Unload(0);
  }
  // Half a step first: at speed 32 the moving draws show 16, 48 and so on to 240, and the next
  // sum, 272, is cut to 256. Opening mirrors this from 240 down to 16.
  m_progress += m_speed / 2;
}

void CDuelCurtain::StartOpening(CImage* screen) {
  if (IsInstant(m_kind)) {
    m_progress = 0;
    return;
  }
  if (screen != nullptr) Copy(Layer(kStageNewScreenLayer), screen);
  m_progress -= m_speed / 2;
}

void CDuelCurtain::DrawMoving(CImage* screen, CImage* before, CImage* closed) {
  if (before == nullptr || closed == nullptr) return;
  switch (m_kind) {
    case CURTAIN_BAND_DARK:
    case CURTAIN_BAND:
    case CURTAIN_PICTURE: BltBandReveal(screen, closed, before, 0, 0, m_progress); break;
    case CURTAIN_SPOT_DISC:
    case CURTAIN_SPOT_RECT:
      Copy(screen, closed);
      DrawSpotlight(screen, before, m_progress);
      break;
    default: break;  // the instant kinds never move
  }
}

void CDuelCurtain::DrawSpotlight(CImage* screen, CImage* bright, int zoom) const {
  if (screen == nullptr || bright == nullptr) return;
  if (m_kind == CURTAIN_SPOT_DISC) {
    BltDisc(screen, bright, m_x, m_y, m_a, zoom);
  } else {
    BltZoomRect(screen, bright, m_x, m_y, m_a, m_b, zoom);
  }
}

CCurtainCloseEffect::CCurtainCloseEffect(const DuelEffectContext& context)
    : CDuelEffectTask(context, TASK_GROUP_OVERLAY, kSortKey, {}, false) {
  if (context.curtain != nullptr) context.curtain->Close(CURTAIN_BAND_DARK);
}

}  // namespace duel_screen

/*
 * Both banners keep time inside Draw, where each call moves the counter m_t before anything is
 * drawn. Static helpers turn that counter into an alpha or a top edge. The automatic caption loops
 * for good, while the LAN one asks its callback for the current wait and runs its counter up or
 * down to match.
 */
#include "duel_screen/effects/caption_banners.h"

#include <algorithm>
#include <utility>

#include "display/table_picture.h"
#include "engine/flow/net.h"

namespace duel_screen {

namespace {

constexpr const char* kLayout = "duel/effect/layerfont.txt";
constexpr int kAutoCaption = 0;
constexpr int kLanCaption = 1;
// The automatic duel's caption: its lower right corner this far from the
// screen's.
constexpr int kRight = 788;
constexpr int kBottom = 588;
// The LAN caption is centred over the board.
constexpr int kBoardCentreX = 525;

}  // namespace

CAutoDuelBanner::CAutoDuelBanner(const DuelEffectContext& context)
    : CDuelEffectTask(context, TASK_GROUP_POINTER, 0, kLayout, true) {}

// Cos has 512 steps to a turn and gives 65536 for one. Alpha rises from 0 at t 0 to 256 at 64,
// holds through 192, then falls; t 32 gives 181.
int CAutoDuelBanner::BlinkAlpha(int t) {
  if (t <= 63) return Cos(2 * t - 128) >> 8;
  if (t < 193) return 256;
  return Cos(2 * t + 128) >> 8;
}

void CAutoDuelBanner::Draw(CImage* target) {
  m_t = (m_t + 4) & 255;
  CImage* caption = Picture(kAutoCaption);
  if (target == nullptr || caption == nullptr) return;
  const Size size = PictureSize(caption);
  const int alpha = BlinkAlpha(m_t);
  if (alpha > 0) target->Draw(caption, kRight - size.width, kBottom - size.height, alpha);
}

bool LanCaptionWanted(const engine::Duel& duel, bool anyEffectBusy) {
  return engine::net_peer_is_acting(duel) && !anyEffectBusy;
}

CLanDuelBanner::CLanDuelBanner(const DuelEffectContext& context, std::function<LanWait()> wait)
    : CDuelEffectTask(context, TASK_GROUP_POINTER, 0, kLayout, true), m_source(std::move(wait)) {}

int CLanDuelBanner::CaptionTop(int t, int height) {
  // At t 224 the cosine is 0 and the caption sits just above the screen at -height; at 256 it
  // rests at 16.
  return (Cos((8 * t - 1792) / 2 - 128) * (height + 16) >> 16) - height;
}

void CLanDuelBanner::Draw(CImage* target) {
  LanWait wait = m_source ? m_source() : LanWait{};
  m_shown = !wait.what.empty();
  // The caption slides up with the words of the wait that was.
  if (m_shown) m_wait = std::move(wait);
  // Counting from 0, a wait first reaches kFirstDrawn on its 57th frame, at 228, so shorter ones
  // show nothing.
  m_t = std::clamp(m_t + (m_shown ? 4 : -4), 0, 256);
  if (m_t < kFirstDrawn || target == nullptr) return;
  CImage* caption = Picture(kLanCaption);
  if (m_wait.rivalPlays && caption != nullptr) {
    const Size size = PictureSize(caption);
    target->DrawOpaque(caption, kBoardCentreX - size.width / 2, CaptionTop(m_t, size.height));
  }
  // The words vanish as soon as the wait ends; only the caption slides back.
  if (!m_shown) return;
  if (m_plaque.GetWhat() != m_wait.what || m_plaque.GetHow() != m_wait.how) m_plaque.SetWords(m_wait.what, m_wait.how);
  m_plaque.Draw(target, {CPickWords::kCentre.x, CPickWords::kCentre.y});
}

}  // namespace duel_screen

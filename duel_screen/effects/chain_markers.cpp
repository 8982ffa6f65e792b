/*
 * Draws the numbered ring that marks a chain link and runs its life from one counter. Update
 * advances m_t by 4 up to 128, where the marker rests; Leave lets it run on to 192, where the task
 * kills itself. Draw derives ring frame, digit scale and alpha from m_t alone, so any count can be
 * drawn by itself. The list finds its markers by link number, or by player and zone, and passes
 * over dead ones.
 */
#include "duel_screen/effects/chain_markers.h"

#include <algorithm>

#include "display/image.h"
#include "shell/sound/sound_requests.h"

namespace duel_screen {

namespace {

constexpr char kChainList[] = "duel/chain/chain.txt";
constexpr int kDigitsPicture = 0;
constexpr int kDigitCells = 10;
constexpr int kStep = 4;
// The ring stands above the zone's centre, the number below it.
constexpr int kRingRise = 16;
constexpr int kDigitsDrop = 22;

}  // namespace

CChainMarker::CChainMarker(const CBoardGeometry& geometry, int player, int zone, int link)
    : CTask(TASK_GROUP_SCREEN),
      m_geometry(geometry),
      m_link(link),
      m_word(static_cast<std::uint16_t>((zone & 0x1F) << 1 | (player & 1) | 0x8000)),
      m_pictures(kChainList, {.acquireAll = true}) {
  SetSortKey(kSortKeyBase + link);
}

int CChainMarker::TableHolders() { return CSharedLayoutHold::Holders(kChainList); }

bool CChainMarker::IsBusy() const { return IsAlive() && (m_leaving || m_t != kRest); }

void CChainMarker::Update() {
  // Leaving during the arrival does not cut it short: the count passes 128 without resting.
  if (m_leaving || m_t < kRest) m_t += kStep;
  if (m_t >= kEnd) Kill();
}

void CChainMarker::Draw(CImage* target) {
  // At count 0 the ring frame would be 0, which is the digits picture.
  if (target == nullptr || m_t == 0) return;
  const ScreenPoint at = m_geometry.GetCardScreenPos(GetPlayer(), GetZone(), 0);
  if (m_t <= kRest) {
    DrawRing(*target, std::min(m_t / kStep, kRingFrames), at);
    // The number shrinks from twice its size while it fades in, in the last
    // 16 frames of the arrival.
    const int g = std::max(m_t / kStep - 16, 0);
    // At count 96, g is 8: scale 24/16 and alpha 128.
    DrawDigits(*target, at, 32 - g, 16 * g);
  } else {
    const int u = (m_t - kRest) / kStep;
    // The floor of 1 keeps the last step, u = 15, off picture 0.
    DrawRing(*target, u < 15 ? 15 - u : 1, at);
    DrawDigits(*target, at, u + 16, 16 * (16 - u));
  }
}

void CChainMarker::DrawRing(CImage& target, int frame, ScreenPoint at) {
  CImage* ring = m_pictures.Picture(frame);
  if (ring == nullptr) return;
  int w = 0, h = 0;
  ring->GetSize(&w, &h);
  target.DrawOpaque(ring, at.x - w / 2, at.y - h / 2 - kRingRise);
}

void CChainMarker::DrawDigits(CImage& target, ScreenPoint at, int scale16, int alpha) {
  CImage* digits = m_pictures.Picture(kDigitsPicture);
  if (digits == nullptr || alpha <= 0) return;
  int w = 0, h = 0;
  digits->GetSize(&w, &h);
  const int cw = w / kDigitCells;
  const Size size{cw * scale16 / 16, h * scale16 / 16};
  if (cw <= 0 || size.width <= 0 || size.height <= 0) return;
  // The units first, each further digit one cell to the left.
  unsigned rest = m_link < 0 ? 0u : static_cast<unsigned>(m_link);
  int x = at.x;
  // The body runs at least once, so link 0 shows a 0. For link 12 the 2 is centred on at.x and the
  // 1 sits one unscaled cell to its left, so the spacing holds while the digits change size.
  do {
    const int d = static_cast<int>(rest % 10);
    const Rect cell{cw * d, 0, cw * (d + 1), h};
    target.Draw(digits, x - size.width / 2, at.y - size.height / 2 + kDigitsDrop, alpha, &cell, &size);
    x -= cw;
    rest /= 10;
  } while (rest != 0);
}

bool CChainMarkers::AddChainMarker(int player, int zone, int link) {
  // A marker still leaving counts too, so its link number is refused, without a sound, until it
  // has ended.
  if (Find(link) != nullptr) return false;
  Add(new CChainMarker(m_geometry, player, zone, link));
  PlaySound(EffectRequest(kSoundAdd), 0);
  return true;
}

void CChainMarkers::RemoveChainMarker(int player, int zone, int link) {
  for (std::size_t i = 0; i < Size(); ++i) {
    auto* marker = dynamic_cast<CChainMarker*>((*this)[i]);
    if (marker == nullptr || !marker->IsAlive() || marker->IsLeaving()) continue;
    const bool match = link != 0 ? marker->GetLink() == link
                                 : marker->GetPlayer() == (player & 1) && marker->GetZone() == zone;
    if (match) {
      marker->Leave();
      return;
    }
  }
}

CChainMarker* CChainMarkers::Find(int link) const {
  for (std::size_t i = 0; i < Size(); ++i) {
    auto* marker = dynamic_cast<CChainMarker*>((*this)[i]);
    if (marker != nullptr && marker->IsAlive() && marker->GetLink() == link) return marker;
  }
  return nullptr;
}

}  // namespace duel_screen

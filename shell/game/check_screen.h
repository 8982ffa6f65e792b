// The check screen that the stand-in frame loop shows until the game's own
// screens run: the backdrop, the emblem drawn keyed, the moon's glow blended
// by its alpha, three large cards standing on the stage and a small card
// turning and zooming in a corner, a new card on every turn. Everything it
// shows comes from the generated data: "Vask/y/check/check.txt" (slots 0
// backdrop, 1 emblem, 2 glow) and the two card picture lists.
#pragma once

#include <cstdint>
#include <vector>

#include "blit/core/geometry.h"
#include "platform/files/image_table.h"

class CImage;
class CSurface;

// Where the check screen puts its pictures: the tests compare screenshots
// with the pictures at these places.
namespace check_layout {
inline constexpr int kEmblemX = 18;
inline constexpr int kEmblemY = 14;
// The glow is centred on the backdrop's moon.
inline constexpr int kMoonX = 400;
inline constexpr int kMoonY = 250;
// Three large cards (180 x 262) side by side on the stage.
inline constexpr int kCardCount = 3;
inline constexpr int kCardIndexes[kCardCount] = {88, 1, 264};
inline constexpr int kCardX[kCardCount] = {118, 310, 502};
inline constexpr int kCardY = 300;
// The turning small card: its centre, its zoom (16.16) and the frames of one turn.
inline constexpr int kSmallCardX = 716;
inline constexpr int kSmallCardY = 86;
inline constexpr int kSmallCardZoom = 0x18000;
inline constexpr int kFramesPerTurn = 128;
}  // namespace check_layout

class CCheckScreen {
 public:
  // Loads the pictures through the current display: 0, or 1 when a script
  // or a picture the screen needs does not load.
  int Load();
  // Draws frame `frame` of the screen over all of the target.
  void Draw(CSurface& target, std::uint32_t frame);
  // The areas whose pixels change from frame to frame (the breathing glow
  // and the turning card); everything else stays as frame 0 drew it.
  std::vector<Rect> MovingAreas();

 private:
  void DrawSmallCard(CSurface& target, std::uint32_t frame);

  CLocalizedImageTable m_check;
  CLocalizedImageTable m_cards;
  CLocalizedImageTable m_smallCards;
  int m_smallCardCount = 0;
};

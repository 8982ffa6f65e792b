// The pictures a screen draws first, beneath everything else (a board, a
// column beside it), drawn again each frame only where something else was
// drawn over them since the frame before. The screen opens and closes each
// frame, and draws each such picture through Draw:
//
//   m_backdrop.BeginFrame(target);
//   ...m_backdrop.Draw(target, board, x, y)... and everything drawn over it
//   m_backdrop.EndFrame(target);
//
// While the frame is open, what is drawn into the display's back buffer
// other than the backdrop is noted; a backdrop picture drawn at the same
// place and in the same order as in the frame before, with the same pixels
// (the same surface, nothing drawn into it since), and on a back buffer the
// display kept since (CThreadDisplay::KeepsPicture), is drawn only where
// something else was drawn in the frame before or so far in this one.
// Everywhere else the back buffer holds it already, so the picture is the
// same as if it were drawn whole. Any other target is drawn as asked.
#pragma once

#include <cstdint>
#include <vector>

#include "blit/core/geometry.h"
#include "display/dirty_rect_list.h"

class CImage;
class CSurface;

class CKeptBackdrop {
 public:
  // The rectangles noted of what was drawn over the backdrop in a frame: a
  // few more than the display keeps, so that the board's parts stay apart.
  static constexpr int kNotedRects = 12;

  void BeginFrame(CImage* target);
  void Draw(CImage* target, CImage* picture, int x, int y);
  void EndFrame(CImage* target);
  // The next frame draws the backdrop whole.
  void Forget() { m_noted = false; }

 private:
  struct Layer {
    CImage* picture = nullptr;
    std::uint64_t drawCount = 0;
    Rect place;
    friend bool operator==(const Layer&, const Layer&) = default;
  };
  void DrawWithin(CImage* picture, const Rect& place, const Rect& where);

  CSurface* m_back = nullptr;
  CDirtyRectList* m_displayRecord = nullptr;
  CDirtyRectList m_over{kNotedRects};
  std::vector<Rect> m_overBefore;
  std::vector<Layer> m_layers;
  std::vector<Layer> m_layersBefore;
  bool m_noted = false;
  bool m_kept = false;
  std::uint64_t m_drawCount = 0;
};

// Draws the picture through the backdrop, or plainly without one.
void DrawBackdrop(CKeptBackdrop* backdrop, CImage* target, CImage* picture, int x, int y);

// The software cursor: draws the game's own pointer image over every
// finished frame and hides the system pointer while it does.
#pragma once

#include "platform/app/linked_ptr.h"
#include "platform/app/main_window.h"

// The image operations the cursor needs. The display's images implement it;
// the display calls CSoftCursor::OnPostDraw with its back buffer once per
// presented frame, after everything else is drawn.
class CCursorImage {
 public:
  virtual ~CCursorImage() = default;
  virtual void GetSize(int* width, int* height) const = 0;
  // Draws `source` whole at (x, y), unscaled and unclipped: a keyed copy, or
  // an alpha blend for a source with alpha.
  virtual void DrawOpaque(CCursorImage* source, int x, int y) = 0;
};

struct CursorRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

class CSoftCursor {
 public:
  // Takes the current application's window.
  CSoftCursor();
  virtual ~CSoftCursor();
  CSoftCursor(const CSoftCursor&) = delete;
  CSoftCursor& operator=(const CSoftCursor&) = delete;

  // Enables the cursor with this image and hot spot.
  void SetImage(const CLinkedPtr<CCursorImage>& image, int hotX, int hotY);
  // The system pointer is shown exactly while the cursor is disabled.
  void SetEnabled(bool enabled);
  // On a change, asks the window to show or hide the system pointer.
  void SetSystemCursorVisible(bool visible);
  // Draws the cursor onto the finished frame, or shows the system pointer
  // where the software one must not be drawn.
  virtual void OnPostDraw(CCursorImage* target);

  bool enabled() const { return enabled_ != 0; }
  bool systemCursorShown() const { return systemCursorShown_ != 0; }
  const CursorRect& lastRect() const { return lastRect_; }

 protected:
  // For a cursor that draws pictures of its own kind: the hot spot and size
  // of the picture it will draw; enables the cursor.
  void SetShape(int hotX, int hotY, int width, int height);
  // Where the picture goes for a pointer at (pointerX, pointerY): false, with
  // the system pointer shown, where the software one must not be drawn; else
  // the system pointer is hidden, the picture's rectangle recorded, and its
  // top-left corner stored in x, y.
  bool PlaceCursor(int pointerX, int pointerY, int* x, int* y);

  int hotX_ = 0;
  int hotY_ = 0;
  std::uint8_t enabled_ = 0;
  std::uint8_t systemCursorShown_ = 1;
  CLinkedPtr<CCursorImage> image_;
  WindowHandle window_ = nullptr;
  CursorRect lastRect_;
  int width_ = 0;
  int height_ = 0;
};

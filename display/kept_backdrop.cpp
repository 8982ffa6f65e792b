/*
 * Redraws background pictures only where something covered them, by swapping the back buffer's
 * draw record. BeginFrame puts m_over in place of the display's record, so ordinary drawing is
 * noted there; Draw switches to the display's record for its own blits and back again; EndFrame
 * restores it and saves the frame's rectangles and layers for the next comparison. Each frame
 * therefore needs BeginFrame, the Draw calls and EndFrame in that order.
 */
#include "display/kept_backdrop.h"

#include "display/image.h"
#include "display/surface.h"
#include "display/thread_display.h"

void CKeptBackdrop::BeginFrame(CImage* target) {
  CThreadDisplay* display = ThreadDisplay();
  CSurface* back = display != nullptr ? &display->GetBackBuffer() : nullptr;
  m_back = back != nullptr && target == static_cast<CImage*>(back) ? back : nullptr;
  m_layers.clear();
  m_over.Clear();
  if (m_back == nullptr) {
    // A frame on another target breaks the chain, so the next one on the back buffer draws its
    // pictures whole.
    m_noted = false;
    return;
  }
  m_kept = m_noted && display->KeepsPicture(m_drawCount);
  m_displayRecord = m_back->GetDrawRecord();
  m_back->SetDrawRecord(&m_over);
}

void CKeptBackdrop::Draw(CImage* target, CImage* picture, int x, int y) {
  if (target == nullptr || picture == nullptr) return;
  if (m_back == nullptr || target != static_cast<CImage*>(m_back)) {
    target->Blt(picture, x, y);
    return;
  }
  int w = 0, h = 0;
  picture->GetSize(&w, &h);
  const auto* source = dynamic_cast<const CSurface*>(picture);
  const Layer layer{picture, source != nullptr ? source->DrawCount() : 0, Rect{x, y, x + w, y + h}};
  const std::size_t index = m_layers.size();
  // Layers are matched by position in the drawing order, so a picture added or left out early in
  // the frame makes the ones after it draw whole, unless an equal layer stood at the same index.
  const bool same = m_kept && source != nullptr && index < m_layersBefore.size() && m_layersBefore[index] == layer;
  // An earlier layer under this one counts as drawn over where they meet.
  for (const Layer& below : m_layers) {
    const Rect meet = Intersect(below.place, layer.place);
    if (!meet.IsEmpty()) m_over.Add(meet.left, meet.top, meet.right, meet.bottom, kNotedRects);
  }
  m_layers.push_back(layer);
  // The picture's own blits must not land in m_over, or the next frame would take the backdrop
  // itself for something drawn over it.
  m_back->SetDrawRecord(m_displayRecord);
  if (!same) {
    target->Blt(picture, x, y);
  } else {
    for (const Rect& r : m_overBefore) DrawWithin(picture, layer.place, r);
    for (const Rect& r : m_over.Rects()) DrawWithin(picture, layer.place, r);
  }
  m_back->SetDrawRecord(&m_over);
}

void CKeptBackdrop::DrawWithin(CImage* picture, const Rect& place, const Rect& where) {
  const Rect r = Intersect(place, where);
  if (r.IsEmpty()) return;
  // Moves r into the picture's coordinates: with place.left = 100 and r.left = 130, copying starts
  // at column 30 of the picture.
  const Rect source{r.left - place.left, r.top - place.top, r.right - place.left, r.bottom - place.top};
  m_back->Blt(picture, r.left, r.top, &source);
}

void CKeptBackdrop::EndFrame(CImage* target) {
  if (m_back == nullptr || target != static_cast<CImage*>(m_back)) return;
  m_back->SetDrawRecord(m_displayRecord);
  if (m_displayRecord != nullptr) {
    // The display's record missed everything noted in m_over while the frame was open, so it is
    // handed over here.
    for (const Rect& r : m_over.Rects()) m_displayRecord->Add(r.left, r.top, r.right, r.bottom, m_displayRecord->Capacity());
  }
  m_overBefore.assign(m_over.Rects().begin(), m_over.Rects().end());
  m_layersBefore.swap(m_layers);
  m_drawCount = m_back->DrawCount();
  m_noted = true;
  m_back = nullptr;
}

void DrawBackdrop(CKeptBackdrop* backdrop, CImage* target, CImage* picture, int x, int y) {
  if (backdrop != nullptr) {
    backdrop->Draw(target, picture, x, y);
  } else if (target != nullptr && picture != nullptr) {
    target->Blt(picture, x, y);
  }
}

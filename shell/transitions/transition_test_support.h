// Fixtures of the transition tests: a headless 32-bit display, pictures whose
// pixels name their own place, and a target that records every piece drawn.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/headless_display.h"
#include "display/surface.h"
#include "platform/app/application.h"
#include "platform/app/random.h"
#include "shell/transitions/transition.h"

namespace transition_test {

// The surface's pixel word at (x, y) (XRGB8888 and ARGB8888 surfaces).
inline std::uint32_t& Word(CSurface& s, int x, int y) {
  return reinterpret_cast<std::uint32_t*>(s.GetPixelBuffer().Row(y))[x];
}

// A w x h surface (w, h > 0) of the display's format, or its alpha companion,
// filled by word(x, y).
inline std::unique_ptr<CSurface> MakeSurface(int w, int h, bool alpha,
                                             const std::function<std::uint32_t(int, int)>& word) {
  auto s = std::make_unique<CSurface>();
  EXPECT_EQ(s->Create(w, h, alpha), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) Word(*s, x, y) = word(x, y);
  }
  return s;
}

// Pixel words that name the picture's pixel they came from: bit 23 set,
// the row in bits 12-22, the column in bits 0-11. The background is 0.
inline std::uint32_t PlaceCode(int x, int y) {
  return 0x800000u | static_cast<std::uint32_t>(y) << 12 | static_cast<std::uint32_t>(x);
}
inline bool IsPicture(std::uint32_t word) { return (word & 0x800000u) != 0; }
inline int CodeX(std::uint32_t word) { return static_cast<int>(word & 0xFFF); }
inline int CodeY(std::uint32_t word) { return static_cast<int>((word >> 12) & 0x7FF); }

// What a transition left on a target that started empty.
struct Drawn {
  int result = 0;
  int w = 0;
  int h = 0;
  std::vector<std::uint32_t> words;  // colour bits only

  std::uint32_t At(int x, int y) const { return words[static_cast<std::size_t>(y) * w + x]; }
  bool Shown(int x, int y) const { return IsPicture(At(x, y)); }
  bool NothingShown() const {
    for (std::uint32_t word : words) {
      if (IsPicture(word)) return false;
    }
    return true;
  }
  friend bool operator==(const Drawn&, const Drawn&) = default;
};

class TransitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(display.SetMode(64, 48, PF_XRGB8888), 0);
    // Building the tables reseeds the generator; done first, so that the
    // seeds the tests set hold.
    EnsureTransitionTables();
  }

  // Draws effect `id` of a place-coded w x h picture at (x, y) of an empty
  // target (by default the picture's size), the generator seeded with 1.
  Drawn DrawCoded(int id, int progress, int w, int h, int x = 0, int y = 0, int targetW = 0, int targetH = 0) {
    auto image = MakeSurface(w, h, false, PlaceCode);
    auto target = MakeSurface(targetW ? targetW : w, targetH ? targetH : h, false, [](int, int) { return 0u; });
    ShellSrand(1);
    Drawn d;
    d.result = DrawTransition(id, target.get(), image.get(), x, y, progress, 0, 0, nullptr);
    target->GetSize(&d.w, &d.h);
    for (int ty = 0; ty < d.h; ++ty) {
      for (int tx = 0; tx < d.w; ++tx) d.words.push_back(Word(*target, tx, ty) & 0xFFFFFF);
    }
    return d;
  }

  ScopedThreadContext context;
  CHeadlessDisplay display;
};

// An image that draws nothing: as a target it checks every piece handed to
// it against the picture's bounds, and records mosaics and inversions.
class RecordingTarget : public CImage {
 public:
  RecordingTarget(int w, int h) : m_w(w), m_h(h) {}

  // The picture the pieces must come from.
  int pictureW = 0;
  int pictureH = 0;
  int pieces = 0;
  std::vector<std::string> faults;
  std::vector<std::pair<int, Rect>> mosaics;  // step, area
  std::vector<Rect> inversions;

  int BltKeyed(CImage* src, int, int, const Rect* r, const Size* s, const Rect*) override { return Note(src, r, s); }
  int Blt(CImage* src, int, int, const Rect* r, const Size* s, const Rect*) override { return Note(src, r, s); }
  int BltWeightedKeyed(CImage* src, int, int, std::uint32_t, std::uint32_t, const Rect* r, const Size* s,
                       const Rect*) override {
    return Note(src, r, s);
  }
  int BltWeighted(CImage* src, int, int, std::uint32_t, std::uint32_t, const Rect* r, const Size* s,
                  const Rect*) override {
    return Note(src, r, s);
  }
  int BltSrcAlphaWeighted(CImage* src, int, int, std::uint32_t, std::uint32_t, const Rect* r, const Size* s,
                          const Rect*) override {
    return Note(src, r, s);
  }
  int BltSrcAlpha(CImage* src, int, int, const Rect* r, const Size* s, const Rect*) override {
    return Note(src, r, s);
  }
  int DrawSrcAlpha(CImage* src, int, int, int) override { return Note(src, nullptr, nullptr); }
  int Mosaic(int step, const Rect* rect) override {
    mosaics.emplace_back(step, rect ? *rect : Rect{});
    return 0;
  }
  int Invert(const Rect* rect) override {
    inversions.push_back(rect ? *rect : Rect{});
    return 0;
  }
  void GetSize(int* w, int* h) const override { *w = m_w, *h = m_h; }
  bool IsLoaded() const override { return false; }
  int Clear(const Rect*) override { return 0; }
  int Load(const std::string&, int) override { return 1; }
  void Release() override {}
  int SetColorKeyRgb(int, int, int) override { return 0; }
  int SetColorKeyAt(int, int) override { return 0; }

 private:
  int Note(CImage* src, const Rect* r, const Size* s) {
    ++pieces;
    int w = 0, h = 0;
    if (src) src->GetSize(&w, &h);
    if (w != pictureW || h != pictureH) return Fault("a source other than the picture");
    if (r != nullptr && (r->left < 0 || r->top < 0 || r->right > w || r->bottom > h || r->IsEmpty())) {
      return Fault("source {" + std::to_string(r->left) + "," + std::to_string(r->top) + "," +
                   std::to_string(r->right) + "," + std::to_string(r->bottom) + "} outside the picture");
    }
    if (s != nullptr && (s->width <= 0 || s->height <= 0)) return Fault("an empty destination size");
    return 0;
  }
  int Fault(const std::string& what) {
    if (faults.size() < 5) faults.push_back(what);
    return 0;
  }
  int m_w, m_h;
};

// A picture of a given size that is only ever read through GetSize.
class SizedPicture : public RecordingTarget {
 public:
  SizedPicture(int w, int h) : RecordingTarget(w, h) {}
};

}  // namespace transition_test

#include "display/transform/screen_effects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <random>
#include <vector>

#include "blit/core/operations.h"
#include "display/headless_display.h"
#include "display/surface.h"
#include "platform/app/application.h"

namespace {

// One image operation as a recording image saw it.
struct Call {
  enum Op { kBlt, kBltKeyed, kBltAlpha, kBltAlphaKeyed, kClear } op = kBlt;
  const CImage* src = nullptr;
  int x = 0, y = 0;
  std::optional<Rect> srcRect;
  std::optional<Rect> clip;
  int alpha = -1;  // the blends only
  friend bool operator==(const Call&, const Call&) = default;
};

std::ostream& operator<<(std::ostream& out, const std::optional<Rect>& r) {
  if (!r) return out << "none";
  return out << "{" << r->left << "," << r->top << "," << r->right << "," << r->bottom << "}";
}

std::ostream& operator<<(std::ostream& out, const Call& c) {
  static const char* const kNames[] = {"Blt", "BltKeyed", "BltAlpha", "BltAlphaKeyed", "Clear"};
  return out << kNames[c.op] << "(src " << c.src << " at " << c.x << "," << c.y << " rect " << c.srcRect << " clip "
             << c.clip << " alpha " << c.alpha << ")";
}

// An image of a given size that draws nothing and records every copy, blend
// and clear made on it; as a source it is only asked its size.
class RecordingImage : public CImage {
 public:
  RecordingImage(int w, int h) : m_w(w), m_h(h) {}

  std::vector<Call> calls;
  int result = 0;  // what every operation answers

  int Blt(CImage* src, int x, int y, const Rect* r, const Size*, const Rect* clip) override {
    return Note({Call::kBlt, src, x, y, Opt(r), Opt(clip)});
  }
  int BltKeyed(CImage* src, int x, int y, const Rect* r, const Size*, const Rect* clip) override {
    return Note({Call::kBltKeyed, src, x, y, Opt(r), Opt(clip)});
  }
  int BltAlpha(CImage* src, int x, int y, int alpha, const Rect* r, const Size*, const Rect* clip) override {
    return Note({Call::kBltAlpha, src, x, y, Opt(r), Opt(clip), alpha});
  }
  int BltAlphaKeyed(CImage* src, int x, int y, int alpha, const Rect* r, const Size*, const Rect* clip) override {
    return Note({Call::kBltAlphaKeyed, src, x, y, Opt(r), Opt(clip), alpha});
  }
  int Clear(const Rect* r) override { return Note({Call::kClear, nullptr, 0, 0, Opt(r), std::nullopt}); }
  void GetSize(int* w, int* h) const override { *w = m_w, *h = m_h; }

  int BltWeightedKeyed(CImage*, int, int, std::uint32_t, std::uint32_t, const Rect*, const Size*,
                       const Rect*) override {
    return Unexpected();
  }
  int BltWeighted(CImage*, int, int, std::uint32_t, std::uint32_t, const Rect*, const Size*, const Rect*) override {
    return Unexpected();
  }
  int DrawSrcAlpha(CImage*, int, int, int) override { return Unexpected(); }
  int Mosaic(int, const Rect*) override { return Unexpected(); }
  int Invert(const Rect*) override { return Unexpected(); }
  bool IsLoaded() const override { return false; }
  int Load(const std::string&, int) override { return 1; }
  void Release() override {}
  int SetColorKeyRgb(int, int, int) override { return 0; }
  int SetColorKeyAt(int, int) override { return 0; }

 private:
  static std::optional<Rect> Opt(const Rect* r) { return r ? std::optional<Rect>(*r) : std::nullopt; }
  int Note(const Call& call) {
    calls.push_back(call);
    return result;
  }
  int Unexpected() {
    ADD_FAILURE() << "an operation the effects do not use";
    return 1;
  }
  int m_w, m_h;
};

Call BltRows(const CImage* src, int x, int y, Rect rows) { return {Call::kBlt, src, x, y, rows, std::nullopt}; }
Call BltWhole(const CImage* src, int x, int y) { return {Call::kBlt, src, x, y, std::nullopt, std::nullopt}; }
Call Keyed(const CImage* src, int x, int y, Rect rect) { return {Call::kBltKeyed, src, x, y, rect, std::nullopt}; }
Call InPlace(const CImage* src, Rect clip) { return {Call::kBlt, src, 0, 0, std::nullopt, clip}; }
Call Blend(const CImage* src, int x, int y, int alpha, Rect rect) {
  return {Call::kBltAlpha, src, x, y, rect, std::nullopt, alpha};
}

void ExpectCalls(const std::vector<Call>& got, const std::vector<Call>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "call " << i;
}

// ---- The calls each effect makes ------------------------------------------

TEST(ScreenEffectCalls, BandRevealOpensFromTheMiddleWithSoftEdges) {
  RecordingImage a(800, 600), b(800, 600);
  const struct {
    int progress;
    std::vector<Call> copies;
    int aboveFarRow;  // the soft edge's row at alpha 0 above the band
    int belowFarRow;
  } cases[] = {
      {128,
       {BltRows(&b, 5, 7, {0, 0, 800, 150}), BltRows(&a, 5, 157, {0, 150, 800, 450}),
        BltRows(&b, 5, 457, {0, 450, 800, 600})},
       118, 481},
      // No band, but the soft edges still show a across the middle.
      {0, {BltRows(&b, 5, 7, {0, 0, 800, 300}), BltRows(&b, 5, 307, {0, 300, 800, 600})}, 268, 331},
  };
  for (const auto& c : cases) {
    RecordingImage dst(800, 600);
    EXPECT_EQ(BltBandReveal(&dst, &a, &b, 5, 7, c.progress), 0);
    std::vector<Call> want = c.copies;
    for (int i = 0; i < 32; ++i) {
      const int above = c.aboveFarRow + i, below = c.belowFarRow - i;
      want.push_back(Blend(&a, 5, 7 + above, 8 * i, {0, above, 800, above + 1}));
      want.push_back(Blend(&a, 5, 7 + below, 8 * i, {0, below, 800, below + 1}));
    }
    SCOPED_TRACE(c.progress);
    ExpectCalls(dst.calls, want);
  }
}

TEST(ScreenEffectCalls, BandRevealOutsideItsRange) {
  RecordingImage a(800, 600), b(800, 600), dst(800, 600);
  dst.result = 2;
  EXPECT_EQ(BltBandReveal(&dst, &a, &b, 5, 7, -1), 0);
  EXPECT_TRUE(dst.calls.empty());
  // 256 and above: the plain copy of a, whose result comes back.
  EXPECT_EQ(BltBandReveal(&dst, &a, &b, 5, 7, 256), 2);
  EXPECT_EQ(BltBandReveal(&dst, &a, &b, 5, 7, 1000), 2);
  ExpectCalls(dst.calls, {BltWhole(&a, 5, 7), BltWhole(&a, 5, 7)});
  // Soft-edge rows beyond the picture are skipped: a 40-row picture at
  // progress 0 has only rows 0..19 above and 39..20 below the middle.
  RecordingImage small(10, 40), out(10, 40);
  BltBandReveal(&out, &small, &small, 0, 0, 0);
  ASSERT_EQ(out.calls.size(), 2u + 2 * 20);
  EXPECT_EQ(out.calls[2], Blend(&small, 0, 0, 8 * 12, {0, 0, 10, 1}));
  EXPECT_EQ(out.calls[3], Blend(&small, 0, 39, 8 * 12, {0, 39, 10, 40}));
}

TEST(ScreenEffectCalls, DiscCopiesTwoSpansPerRowDownToTheCentre) {
  RecordingImage src(800, 600), dst(800, 600);
  EXPECT_EQ(BltDisc(&dst, &src, 100, 100, 10, 256), 0);
  // Rows 90..100 and their widths: 2 sqrt(100 - (y - 100)^2), truncated.
  const int widths[] = {0, 8, 12, 14, 16, 17, 18, 19, 19, 19, 20};
  std::vector<Call> want;
  for (int i = 0; i <= 10; ++i) {
    const int y = 90 + i, w = widths[i], left = 100 - w / 2;
    want.push_back(InPlace(&src, {left, y, left + w, y + 1}));
    want.push_back(InPlace(&src, {left, 200 - y, left + w, 201 - y}));
  }
  ExpectCalls(dst.calls, want);
  // The worked spans: row 91 is columns 96..103, the centre row 90..109.
  EXPECT_EQ(dst.calls[2].clip, (Rect{96, 91, 104, 92}));
  EXPECT_EQ(dst.calls[20].clip, (Rect{90, 100, 110, 101}));
}

TEST(ScreenEffectCalls, DiscEdgeCases) {
  RecordingImage src(800, 600);
  {
    // Zoom 0: the circle of radius 500 around the screen's centre, rows
    // -200..300; the rows above 0 and their mirrors below 600 cannot show
    // and are not walked.
    RecordingImage dst(800, 600);
    BltDisc(&dst, &src, 100, 100, 10, 0);
    ASSERT_EQ(dst.calls.size(), 2u * 301);
    EXPECT_EQ(dst.calls[0].clip, (Rect{0, 0, 800, 1}));
    EXPECT_EQ(dst.calls[1].clip, (Rect{0, 600, 800, 601}));
    EXPECT_EQ(dst.calls.back().clip, (Rect{-100, 300, 900, 301}));
  }
  {
    // A diameter of -2 draws nothing; -1 walks one empty centre row.
    RecordingImage dst(800, 600);
    BltDisc(&dst, &src, 100, 100, -1, 256);  // D = -2
    EXPECT_TRUE(dst.calls.empty());
    BltDisc(&dst, &src, 100, 100, -501, 128);  // D = -1
    ASSERT_EQ(dst.calls.size(), 2u);
    EXPECT_TRUE(dst.calls[0].clip->IsEmpty());
  }
  {
    // A huge disc walks only the destination's rows, each span covering it.
    RecordingImage dst(800, 600);
    BltDisc(&dst, &src, 400, 300, 2000000000, 256);
    ASSERT_EQ(dst.calls.size(), 2u * 301);
    EXPECT_EQ(dst.calls.front().clip->top, 0);
    EXPECT_LE(dst.calls.front().clip->left, 0);
    EXPECT_GE(dst.calls.front().clip->right, 800);
    EXPECT_EQ(dst.calls.front().clip->bottom - dst.calls.front().clip->top, 1);
  }
  {
    // A disc far away walks nothing at all.
    RecordingImage dst(800, 600);
    BltDisc(&dst, &src, 400, 2000000000, 1000000, 256);
    EXPECT_TRUE(dst.calls.empty());
  }
}

TEST(ScreenEffectCalls, ZoomedRectangleInterpolatesToTheScreen) {
  RecordingImage src(800, 600);
  const struct {
    int zoom;
    Rect clip;
  } cases[] = {{256, {50, 60, 150, 140}}, {128, {25, 30, 475, 370}}, {0, {0, 0, 800, 600}}};
  for (const auto& c : cases) {
    RecordingImage dst(800, 600);
    EXPECT_EQ(BltZoomRect(&dst, &src, 100, 100, 50, 40, c.zoom), 0);
    ExpectCalls(dst.calls, {InPlace(&src, c.clip)});
  }
}

// The strips of the worked line (10, 10)-(20, 13), width 4.
std::vector<Call> WorkedLineStrips(const CImage* src) {
  const int rows[] = {10, 10, 11, 11, 11, 11, 12, 12, 12, 13, 13};
  std::vector<Call> want;
  for (int x = 10; x <= 20; ++x) want.push_back(InPlace(src, {x - 2, rows[x - 10], x + 2, rows[x - 10] + 1}));
  return want;
}

TEST(ScreenEffectCalls, ThickLineStripsInBothDirections) {
  RecordingImage src(800, 600);
  for (const auto& [from, to] : {std::pair{Point{10, 10}, Point{20, 13}}, std::pair{Point{20, 13}, Point{10, 10}}}) {
    RecordingImage dst(800, 600);
    EXPECT_EQ(BltThickLine(&dst, &src, from, to, 4), 0);
    ExpectCalls(dst.calls, WorkedLineStrips(&src));
  }
  // A single point: one strip. Width 5 is as wide as 4.
  RecordingImage dst(800, 600);
  BltThickLine(&dst, &src, {30, 40}, {30, 40}, 5);
  ExpectCalls(dst.calls, {InPlace(&src, {28, 40, 32, 41})});
  // A steep line is walked along y, one strip per row; dx = dy too.
  dst.calls.clear();
  BltThickLine(&dst, &src, {12, 20}, {10, 22}, 4);
  ExpectCalls(dst.calls, {InPlace(&src, {10, 20, 14, 21}), InPlace(&src, {9, 21, 13, 22}),
                          InPlace(&src, {8, 22, 12, 23})});
}

// The line walked point by point, every strip drawn.
void ReferenceThickLine(const std::function<void(const Rect&)>& copy, Point from, Point to, int width) {
  const int dx = std::abs(to.x - from.x), dy = std::abs(to.y - from.y), hw = width / 2;
  if (dx > dy) {
    if (from.x > to.x) std::swap(from, to);
    const int s = to.y >= from.y ? 1 : -1;
    int err = dx / 2, y = from.y;
    for (int x = from.x; x <= to.x; ++x) {
      copy({x - hw, y, x + hw, y + 1});
      err -= dy;
      if (err < 0) err += dx, y += s;
    }
  } else {
    if (from.y > to.y) std::swap(from, to);
    const int s = to.x >= from.x ? 1 : -1;
    int err = dy / 2, x = from.x;
    for (int y = from.y; y <= to.y; ++y) {
      copy({x - hw, y, x + hw, y + 1});
      err -= dx;
      if (err < 0) err += dy, x += s;
    }
  }
}

TEST(ScreenEffectCalls, ThickLineMatchesThePointByPointWalk) {
  RecordingImage src(100, 80);
  std::mt19937 random(48);
  std::uniform_int_distribution<int> inside(10, 70), anywhere(-300, 400), narrow(0, 20), wide(0, 500);
  for (int n = 0; n < 400; ++n) {
    // Lines whose strips all lie inside the destination: the same calls.
    const Point from{inside(random), inside(random)}, to{inside(random), inside(random)};
    const int width = narrow(random);
    RecordingImage dst(100, 80), reference(100, 80);
    BltThickLine(&dst, &src, from, to, width);
    if (width >= 2) {
      ReferenceThickLine([&](const Rect& r) { reference.Blt(&src, 0, 0, nullptr, nullptr, &r); }, from, to, width);
    }
    ExpectCalls(dst.calls, reference.calls);
    if (HasFailure()) {
      ADD_FAILURE() << "line " << from.x << "," << from.y << " - " << to.x << "," << to.y << " width " << width;
      return;
    }
  }
  // Anywhere and of any width: the same pixels, on a covered-area map.
  for (int n = 0; n < 400; ++n) {
    const Point from{anywhere(random), anywhere(random)}, to{anywhere(random), anywhere(random)};
    const int width = n % 2 ? narrow(random) : wide(random);
    std::vector<bool> got(100 * 80), want(100 * 80);
    auto mark = [](std::vector<bool>& map, const Rect& r) {
      for (int y = std::max(r.top, 0); y < std::min(r.bottom, 80); ++y) {
        for (int x = std::max(r.left, 0); x < std::min(r.right, 100); ++x) map[y * 100 + x] = true;
      }
    };
    RecordingImage dst(100, 80);
    BltThickLine(&dst, &src, from, to, width);
    for (const Call& c : dst.calls) mark(got, *c.clip);
    ReferenceThickLine([&](const Rect& r) { mark(want, r); }, from, to, width);
    ASSERT_EQ(got, want) << "line " << from.x << "," << from.y << " - " << to.x << "," << to.y << " width " << width;
    EXPECT_LE(dst.calls.size(), 100u + 80u + 2 * 500u);
  }
}

TEST(ScreenEffectCalls, ThickLineWithFarEndsWalksOnlyWhatCanShow) {
  RecordingImage src(800, 600);
  const struct {
    Point from, to;
    int width;
  } cases[] = {
      {{-2000000000, 300}, {2000000000, 310}, 64},
      {{400, -2000000000}, {410, 2000000000}, 64},
      {{-2000000000, -2000000000}, {2000000000, 2000000000}, 2000000000},
      {{-2147483647 - 1, 5}, {2147483647, 6}, 2147483647},
  };
  for (const auto& c : cases) {
    RecordingImage dst(800, 600);
    BltThickLine(&dst, &src, c.from, c.to, c.width);
    EXPECT_FALSE(dst.calls.empty());
    EXPECT_LE(dst.calls.size(), 800u + 2 * 64 + 600u);
  }
}

TEST(ScreenEffectCalls, SoftWipe) {
  RecordingImage src(200, 50);
  auto column = [&](int i, int alpha) {
    return Call{Call::kBltAlphaKeyed, &src, 3 + i, 4, Rect{i, 0, i + 1, 50}, std::nullopt, alpha};
  };
  {
    RecordingImage dst(800, 600);
    EXPECT_EQ(BltWipeSoft(&dst, &src, 3, 4, 128), 0);
    std::vector<Call> want{Keyed(&src, 3, 4, {0, 0, 75, 50})};
    for (int i = 75; i <= 124; ++i) want.push_back(column(i, (125 - i) * 255 / 50));
    ExpectCalls(dst.calls, want);
    EXPECT_EQ(dst.calls[1].alpha, 255);
    EXPECT_EQ(dst.calls[2].alpha, 249);
    EXPECT_EQ(dst.calls[49].alpha, 10);
    EXPECT_EQ(dst.calls[50].alpha, 5);
  }
  {
    RecordingImage dst(800, 600);
    BltWipeSoft(&dst, &src, 3, 4, 4);
    ExpectCalls(dst.calls, {column(0, 15), column(1, 10), column(2, 5)});
  }
  for (int progress : {256, 300}) {
    RecordingImage dst(800, 600);
    BltWipeSoft(&dst, &src, 3, 4, progress);
    ExpectCalls(dst.calls, {Keyed(&src, 3, 4, {0, 0, 200, 50})});
  }
  for (int progress : {0, -5}) {
    RecordingImage dst(800, 600);
    BltWipeSoft(&dst, &src, 3, 4, progress);
    EXPECT_TRUE(dst.calls.empty());
  }
  // Narrower than 4 pixels: no soft edge, and nothing divides by its width 0.
  RecordingImage thin(3, 50), dst(800, 600);
  BltWipeSoft(&dst, &thin, 0, 0, 128);
  BltWipeSoft(&dst, &thin, 0, 0, 255);
  ExpectCalls(dst.calls, {Keyed(&thin, 0, 0, {0, 0, 1, 50}), Keyed(&thin, 0, 0, {0, 0, 2, 50})});
}

TEST(ScreenEffectCalls, NullImagesAnswerOneAndDrawNothing) {
  RecordingImage dst(800, 600);
  EXPECT_EQ(BltBandReveal(&dst, nullptr, &dst, 0, 0, 10), kBlitNoPixels);
  EXPECT_EQ(BltDisc(nullptr, &dst, 0, 0, 10, 10), kBlitNoPixels);
  EXPECT_EQ(BltZoomRect(&dst, nullptr, 0, 0, 10, 10, 10), kBlitNoPixels);
  EXPECT_EQ(BltThickLine(&dst, nullptr, {}, {}, 4), kBlitNoPixels);
  EXPECT_EQ(BltWipeSoft(nullptr, &dst, 0, 0, 10), kBlitNoPixels);
  ImageHandle shown, work;
  EXPECT_EQ(DrawFadeHalves(&dst, shown, work, nullptr, 10, false), kBlitNoPixels);
  EXPECT_TRUE(dst.calls.empty());
}

TEST(ScreenEffectCalls, FadeHalvesWithoutAScreenMakesNoLayerAndDrawsNothing) {
  ScopedThreadContext context;  // no display: no image can be made
  RecordingImage dst(800, 600), src(800, 600);
  ImageHandle shown, work;
  EXPECT_EQ(DrawFadeHalves(&dst, shown, work, &src, 100, false), kBlitNoPixels);
  EXPECT_EQ(DrawFadeHalves(&dst, shown, work, &src, 0, true), kBlitNoPixels);
  EXPECT_TRUE(dst.calls.empty());
  EXPECT_FALSE(shown);
  EXPECT_FALSE(work);
}

// ---- Pixels, on the display's 32-bit and 16-bit formats -------------------

constexpr ColorRef kRed = 0x0000FF;  // 0x00BBGGRR
constexpr ColorRef kBlue = 0xFF0000;
constexpr ColorRef kGreen = 0x00FF00;
constexpr ColorRef kBlack = 0;

int Channel(ColorRef c, int shift) { return static_cast<int>(c >> shift & 0xFF); }

// Colours equal to within `tolerance` per channel (the 16-bit formats lose bits).
::testing::AssertionResult Near(ColorRef got, ColorRef want, int tolerance) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(Channel(got, shift) - Channel(want, shift)) > tolerance) {
      return ::testing::AssertionFailure() << std::hex << "#" << got << " is not #" << want;
    }
  }
  return ::testing::AssertionSuccess();
}

class ScreenEffectPixels : public ::testing::TestWithParam<PixelFormat> {
 protected:
  void SetUp() override { ASSERT_EQ(display.SetMode(800, 600, GetParam()), 0); }

  std::unique_ptr<CSurface> Filled(int w, int h, ColorRef colour) {
    auto s = std::make_unique<CSurface>();
    EXPECT_EQ(s->Create(w, h, false), 0);
    s->SetClearColor(colour);
    s->Clear();
    s->SetClearColor(kBlack);  // what the effects' own clears give
    return s;
  }
  // Within a channel step of the format (exact for 32 bits).
  int Tolerance() const { return GetParam() == PF_RGB565 ? 8 : 0; }
  // Blends weigh 16-bit pixels in sixteenths.
  int BlendTolerance() const { return GetParam() == PF_RGB565 ? 20 : 2; }
  ::testing::AssertionResult Shows(CSurface& s, int x, int y, ColorRef want) {
    return Near(s.GetPixel(x, y), want, Tolerance()) << " at " << std::dec << x << "," << y;
  }
  void ExpectShown(CSurface& s, std::initializer_list<std::pair<int, int>> points, ColorRef want) {
    for (const auto& [x, y] : points) EXPECT_TRUE(Shows(s, x, y, want));
  }

  ScopedThreadContext context;
  CHeadlessDisplay display;
};

TEST_P(ScreenEffectPixels, BandReveal) {
  auto a = Filled(800, 600, kRed), b = Filled(800, 600, kBlue), dst = Filled(800, 600, kBlack);
  BltBandReveal(dst.get(), a.get(), b.get(), 0, 0, 128);
  EXPECT_TRUE(Shows(*dst, 10, 100, kBlue));
  EXPECT_TRUE(Shows(*dst, 10, 118, kBlue));  // alpha 0
  EXPECT_TRUE(Shows(*dst, 10, 150, kRed));
  EXPECT_TRUE(Shows(*dst, 10, 300, kRed));
  EXPECT_TRUE(Shows(*dst, 10, 449, kRed));
  EXPECT_TRUE(Shows(*dst, 10, 550, kBlue));
  // Half way along the soft edge (alpha 128) the two meet half way.
  EXPECT_TRUE(Near(dst->GetPixel(400, 134), 0x7F0080, BlendTolerance()));
  EXPECT_TRUE(Near(dst->GetPixel(400, 465), 0x7F0080, BlendTolerance()));
  // Next to the band the edge is nearly a (alpha 248).
  EXPECT_TRUE(Near(dst->GetPixel(400, 149), 0x0700F8, BlendTolerance()));

  // A picture a smaller than b: only what a has is drawn from it.
  auto smallA = Filled(200, 300, kGreen), out = Filled(800, 600, kBlack);
  BltBandReveal(out.get(), smallA.get(), b.get(), 0, 0, 200);
  ExpectShown(*out, {{100, 200}}, kGreen);
  ExpectShown(*out, {{100, 400}, {500, 200}}, kBlack);
  ExpectShown(*out, {{500, 50}}, kBlue);
}

TEST_P(ScreenEffectPixels, DiscAndZoomedRectangle) {
  auto src = Filled(800, 600, kRed);
  auto dst = Filled(800, 600, kBlack);
  BltDisc(dst.get(), src.get(), 100, 100, 10, 256);
  ExpectShown(*dst, {{100, 100}, {96, 91}, {103, 91}, {90, 100}, {109, 100}, {100, 109}}, kRed);
  ExpectShown(*dst, {{95, 91}, {104, 91}, {100, 90}, {89, 100}, {110, 100}, {100, 110}}, kBlack);
  // Zoom 0 covers the whole screen, corners included.
  dst = Filled(800, 600, kBlack);
  BltDisc(dst.get(), src.get(), 100, 100, 10, 0);
  ExpectShown(*dst, {{0, 0}, {799, 0}, {0, 599}, {799, 599}, {400, 300}}, kRed);

  dst = Filled(800, 600, kBlack);
  BltZoomRect(dst.get(), src.get(), 100, 100, 50, 40, 128);
  ExpectShown(*dst, {{25, 30}, {474, 369}}, kRed);
  ExpectShown(*dst, {{24, 30}, {475, 369}, {25, 370}}, kBlack);
}

TEST_P(ScreenEffectPixels, ThickLine) {
  auto src = Filled(800, 600, kRed);
  auto dst = Filled(800, 600, kBlack);
  BltThickLine(dst.get(), src.get(), {20, 13}, {10, 10}, 4);
  ExpectShown(*dst, {{8, 10}, {12, 10}, {10, 11}, {16, 11}, {14, 12}, {19, 12}, {17, 13}, {21, 13}}, kRed);
  ExpectShown(*dst, {{7, 10}, {13, 10}, {9, 11}, {17, 11}, {22, 13}, {15, 9}, {15, 14}}, kBlack);
}

TEST_P(ScreenEffectPixels, SoftWipeKeepsTheKeyTransparent) {
  auto src = Filled(200, 50, kRed);
  // A key-coloured block in the solid part and one in the soft edge.
  src->SetColorKey(kGreen);
  src->SetClearColor(kGreen);
  const Rect solidHole{10, 10, 20, 20}, softHole{100, 10, 110, 20};
  src->Clear(&solidHole);
  src->Clear(&softHole);
  auto dst = Filled(800, 600, kBlue);
  BltWipeSoft(dst.get(), src.get(), 300, 200, 128);
  EXPECT_TRUE(Shows(*dst, 300, 200, kRed));
  EXPECT_TRUE(Shows(*dst, 374, 249, kRed));
  EXPECT_TRUE(Shows(*dst, 375, 220, kRed));  // alpha 255
  EXPECT_TRUE(Shows(*dst, 315, 215, kBlue));  // keyed
  EXPECT_TRUE(Shows(*dst, 405, 215, kBlue));  // keyed
  // Column 100 at alpha 127: half way.
  EXPECT_TRUE(Near(dst->GetPixel(400, 230), 0x80007F, BlendTolerance()));
  EXPECT_TRUE(Shows(*dst, 425, 220, kBlue));  // beyond the front
  EXPECT_TRUE(Shows(*dst, 299, 220, kBlue));
}


TEST_P(ScreenEffectPixels, FadeHalvesShowsTheLastCompletePictureEveryFrame) {
  auto src = Filled(800, 600, 0xFFFFFF), dst = Filled(800, 600, kRed);
  ImageHandle shown, work;
  // The title's fade: the level steps every second frame, 16 steps over 32
  // frames, the two halves alternating.
  auto levelOf = [](int frame) { return (frame * 4 / 8) * 255 / 15; };
  for (int frame = 0; frame < 32; ++frame) {
    const bool second = frame % 2 == 1;
    EXPECT_EQ(DrawFadeHalves(dst.get(), shown, work, src.get(), levelOf(frame), second), 0);
    // After an odd frame this frame's picture is complete; after an even
    // one dst still shows the last pair's.
    const int showing = second ? levelOf(frame) : (frame == 0 ? 0 : levelOf(frame - 1));
    auto faded = Filled(800, 600, kBlack);
    faded->Blt(src.get(), 0, 0);
    faded->Fade(showing);
    const ColorRef want = faded->GetPixel(0, 0);
    SCOPED_TRACE(frame);
    for (const auto& [x, y] : {std::pair{0, 0}, {799, 299}, {0, 300}, {799, 599}}) {
      EXPECT_EQ(dst->GetPixel(x, y), want) << x << "," << y;
    }
  }
  EXPECT_EQ(dst->GetPixel(400, 300), src->GetPixel(400, 300));
  // The layers were made as the stage makes them.
  ASSERT_TRUE(shown && work);
  int w = 0, h = 0;
  shown->GetSize(&w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_EQ(shown->GetKind(), IMAGE_KIND_SURFACE);
  EXPECT_FALSE(shown->HasAlpha());
}

TEST_P(ScreenEffectPixels, FadeHalvesAtTheEnds) {
  auto src = Filled(800, 600, kRed), dst = Filled(800, 600, kBlue);
  ImageHandle shown, work;
  // Full brightness with secondHalf also fills the shown layer.
  EXPECT_EQ(DrawFadeHalves(dst.get(), shown, work, src.get(), 256, true), 0);
  EXPECT_TRUE(Shows(*dst, 5, 5, kRed));
  CImage* const shownLayer = shown.get();
  // Level 0 without secondHalf clears only dst.
  DrawFadeHalves(dst.get(), shown, work, src.get(), 0, false);
  EXPECT_TRUE(Shows(*dst, 5, 5, kBlack));
  auto probe = Filled(800, 600, kBlue);
  probe->Blt(shown.get(), 0, 0);
  EXPECT_TRUE(Shows(*probe, 5, 5, kRed));
  // With secondHalf the shown layer is cleared too, so the next faded
  // frames start from black.
  DrawFadeHalves(dst.get(), shown, work, src.get(), 0, true);
  probe->Blt(shown.get(), 0, 0);
  EXPECT_TRUE(Shows(*probe, 5, 5, kBlack));
  DrawFadeHalves(dst.get(), shown, work, src.get(), 128, false);
  EXPECT_TRUE(Shows(*dst, 5, 5, kBlack));
  EXPECT_EQ(shown.get(), shownLayer) << "layers are made once";
}

INSTANTIATE_TEST_SUITE_P(Formats, ScreenEffectPixels, ::testing::Values(PF_XRGB8888, PF_RGB565),
                         [](const auto& info) { return info.param == PF_RGB565 ? "Rgb565" : "Xrgb8888"; });

}  // namespace

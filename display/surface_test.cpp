/*
 * Exercises surfaces against a headless display: what storage each screen mode gives them, how
 * pixels, keys and alpha read back, and which operation a drawing call ends in. The fixture
 * empties the operation table and installs only a reference copy and clear, so a call that needs
 * another operation fails or reaches a recorder the test put there. Calling Mode a second time is
 * what starts a restore: a surface alive then may be kept, converted, loaded again or recreated
 * cleared, and the later tests tell these apart by pixel values and load counts.
 */
#include "display/surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "blit/core/colour_convert.h"
#include "blit/core/operations.h"
#include "blit/testbench/reference_ops.h"
#include "display/headless_display.h"

namespace {

constexpr PixelFormat kDisplayFormats[] = {PF_PAL8,   PF_RGB565,   PF_RGB555,  PF_RGB888,
                                           PF_BGR888, PF_XRGB8888, PF_XBGR8888};

// A headless display with the reference copy and clear in the operation
// table and no other family.
class SurfaceTest : public ::testing::Test {
 protected:
  // Runs after the display member is built, so it also empties what was in the table by then. The
  // reference operations go in last, or the loops would remove them.
  void SetUp() override {
    for (int op = 0; op < static_cast<int>(BlitOp::Count); ++op) SetBlitOperation(static_cast<BlitOp>(op), nullptr);
    for (int op = 0; op < static_cast<int>(FillOp::Count); ++op) SetFillOperation(static_cast<FillOp>(op), nullptr);
    blittest::InstallReferenceBlitters();
  }
  // Removes the two operations SetUp installed; a test that adds others has to take them out
  // itself.
  void TearDown() override {
    SetBlitOperation(BlitOp::Blt, nullptr);
    SetFillOperation(FillOp::Clear, nullptr);
  }
  void Mode(std::int32_t format) { ASSERT_EQ(display.SetMode(64, 48, format), 0); }

  ScopedThreadContext context;
  CHeadlessDisplay display;
};

// A surface whose file loads are counted and succeed with a 3 x 2 picture.
class FileSurface : public CSurface {
 public:
  int loads = 0;
  int restored = 0;
  std::vector<std::string>* order = nullptr;
  // Replaces the file reading inside Load. It makes real storage for the current screen mode, so a
  // restore can be checked without any file.
  int LoadFile(const std::string& name, int) override {
    ++loads;
    if (order) order->push_back(name);
    return CreateEx(3, 2, false, false);
  }
  int OnRestored() override { return ++restored, 0; }
};

std::uint32_t RawPixel(const CSurface& s, int x, int y) {
  const PixelBuffer& p = s.GetPixelBuffer();
  std::uint32_t v = 0;
  std::memcpy(&v, p.Row(y) + x * BytesPerPixel(s.GetFormat()), BytesPerPixel(s.GetFormat()));
  return v;
}

// Writes straight into the buffer, without Lock, clipping or colour conversion: v must already be
// in the surface's format, and x and y inside it.
void SetRawPixel(CSurface& s, int x, int y, std::uint32_t v) {
  const PixelBuffer& p = s.GetPixelBuffer();
  std::memcpy(p.Row(y) + x * BytesPerPixel(s.GetFormat()), &v, BytesPerPixel(s.GetFormat()));
}

TEST_F(SurfaceTest, CreateWithoutSizeFails) {
  Mode(PF_RGB565);
  CSurface s;
  EXPECT_EQ(s.Create(0, 10, false), 1);
  EXPECT_EQ(s.GetFormat(), PF_NONE);
  EXPECT_EQ(s.Clear(), 1);
}

TEST_F(SurfaceTest, EightBitScreensUseRgb555Buffers) {
  Mode(PF_PAL8);
  CSurface s;
  ASSERT_EQ(s.Create(100, 50, false), 0);
  EXPECT_EQ(s.GetFormat(), PF_RGB555);
  EXPECT_EQ(s.GetPixelBuffer().pitch, 200);
  EXPECT_EQ(display.GetBackBuffer().GetFormat(), PF_RGB555);
  EXPECT_EQ(display.GetPrimary().GetFormat(), PF_PAL8);
  EXPECT_EQ(display.GetPrimary().GetPixel(3, 3), 0u);  // palette pixels read 0
}

TEST_F(SurfaceTest, AlphaSurfacesUseTheCompanion) {
  const std::pair<PixelFormat, PixelFormat> cases[] = {
      {PF_PAL8, PF_RGB555A4},    {PF_RGB565, PF_RGB565A4},   {PF_RGB555, PF_RGB555A4}, {PF_RGB888, PF_ARGB8888},
      {PF_XRGB8888, PF_ARGB8888}, {PF_BGR888, PF_ABGR8888}, {PF_XBGR8888, PF_ABGR8888}};
  for (auto [screen, companion] : cases) {
    Mode(screen);
    CSurface s;
    ASSERT_EQ(s.Create(5, 5, true), 0);
    EXPECT_EQ(s.GetFormat(), companion);
    EXPECT_TRUE(s.HasAlpha());
    // 5 pixels at 4 bytes: the 16-bit companions also take a 32-bit word, with the colour in the
    // low half and the alpha above it.
    EXPECT_EQ(s.GetPixelBuffer().pitch, 20);
  }
}

TEST_F(SurfaceTest, ClearColourFillsEveryFormat) {
  for (PixelFormat screen : kDisplayFormats) {
    for (bool alpha : {false, true}) {
      Mode(screen);
      CSurface s;
      ASSERT_EQ(s.Create(7, 3, alpha), 0);
      ASSERT_EQ(s.SetClearColor(0x00FFFFFF), 0);
      ASSERT_EQ(s.Clear(), 0);
      // White goes through the format and back first, since a 5-bit channel returns 0xF8 rather
      // than 0xFF.
      const ColorRef white = NativeToColor(s.GetFormat(), ColorToNative(s.GetFormat(), 0x00FFFFFF));
      EXPECT_EQ(s.GetPixel(6, 2), white) << PixelFormatName(s.GetFormat());
      ASSERT_EQ(s.Create(7, 3, alpha), 0);
      EXPECT_EQ(s.GetClearColorNative(), 0u);
    }
  }
}

TEST_F(SurfaceTest, PixelsAndAlphaReadBack) {
  Mode(PF_RGB565);
  CSurface s;
  ASSERT_EQ(s.Create(4, 4, false), 0);
  EXPECT_EQ(s.GetPixel(4, 0), kNoColor);
  SetRawPixel(s, 1, 1, 0x07E0);
  // All six green bits set, 63 << 2 = 0xFC, in the middle byte of a 0x00BBGGRR colour.
  EXPECT_EQ(s.GetPixel(1, 1), 0x0000FC00u);
  EXPECT_EQ(s.GetAlpha(0, 0), 0);  // the key: the top-left pixel after the clear
  EXPECT_EQ(s.GetAlpha(1, 1), 255);
  EXPECT_EQ(s.GetAlpha(4, 1), 0);

  CSurface a;
  ASSERT_EQ(a.Create(2, 2, true), 0);
  SetRawPixel(a, 0, 0, 0x000F1234);
  // Only the four bits above the colour count: the 0xFF on top is ignored and 7 * 16 = 112.
  SetRawPixel(a, 1, 0, 0xFF071234);
  EXPECT_EQ(a.GetAlpha(0, 0), 240);
  EXPECT_EQ(a.GetAlpha(1, 0), 112);

  Mode(PF_XRGB8888);
  CSurface b;
  ASSERT_EQ(b.Create(2, 1, true), 0);
  SetRawPixel(b, 1, 0, 0x7F000000);
  EXPECT_EQ(b.GetAlpha(1, 0), 0x7F);
}

TEST_F(SurfaceTest, ColourKeys) {
  Mode(PF_XRGB8888);
  CSurface s;
  ASSERT_EQ(s.Create(3, 3, false), 0);
  EXPECT_EQ(s.GetColorKeyNative(), 0u);
  EXPECT_EQ(s.SetColorKeyRgb(0x11, 0x22, 0x33), 0);
  EXPECT_EQ(s.GetColorKeyNative(), 0x112233u);
  EXPECT_EQ(s.SetColorKey(kNoColor), -1);
  EXPECT_EQ(s.GetColorKeyNative(), 0x112233u);  // kept
  SetRawPixel(s, 2, 2, 0x00ABCDEF);
  EXPECT_EQ(s.SetColorKeyAt(2, 2), 0);
  EXPECT_EQ(s.GetColorKeyNative(), 0xABCDEFu);
  EXPECT_EQ(s.SetColorKeyAt(3, 0), -1);
  EXPECT_EQ(s.GetColorKeyNative(), 0xABCDEFu);
  EXPECT_EQ(s.SetClearColor(kNoColor), 1);
}

TEST_F(SurfaceTest, LockFailuresAndMissingSourcesDrawNothing) {
  Mode(PF_RGB565);
  CSurface dst, src;
  ASSERT_EQ(dst.Create(4, 4, false), 0);
  ASSERT_EQ(src.Create(4, 4, false), 0);
  EXPECT_EQ(dst.Blt(&src, 0, 0), 0);
  EXPECT_EQ(dst.Blt(nullptr, 0, 0), 1);
  src.SetLockFailsForTest(true);
  EXPECT_EQ(dst.Blt(&src, 0, 0), 1);
  src.SetLockFailsForTest(false);
  dst.SetLockFailsForTest(true);
  EXPECT_EQ(dst.Blt(&src, 0, 0), 1);
  EXPECT_EQ(dst.Clear(), 1);
  // A pixel that cannot be locked reads 0, unlike one outside the surface, which reads kNoColor.
  EXPECT_EQ(dst.GetPixel(0, 0), 0u);
  EXPECT_EQ(dst.GetAlpha(1, 1), 0);
}

TEST_F(SurfaceTest, FamiliesNotBuiltAnswerUnsupported) {
  Mode(PF_RGB565);
  CSurface dst, src;
  ASSERT_EQ(dst.Create(4, 4, false), 0);
  ASSERT_EQ(src.Create(4, 4, false), 0);
  // 2 means the table has no operation for the call; 1 is a call that fails for another reason,
  // such as a null source.
  EXPECT_EQ(dst.Add(&src, 0, 0), 2);
  EXPECT_EQ(dst.BltKeyed(&src, 0, 0), 2);
  EXPECT_EQ(dst.Fade(128), 2);
  // The polygon family always comes with the display: the 32-bit quads turn
  // through its cosine table.
  EXPECT_EQ(dst.BltWeighted(&src, 0, 0, 0, 0), 1);  // not offered by surfaces
  EXPECT_EQ(dst.NullBlt(&src, 0, 0, 0, nullptr, nullptr, nullptr), 0);
}

// The recorders are plain functions that capture nothing, so they share this global; the comma
// expression makes each answer 0 for success.
std::vector<std::string> g_calls;
int RecordAdd(const BlitArgs& a) { return g_calls.push_back("Add " + std::to_string(a.values[0])), 0; }
int RecordAddAlpha(const BlitArgs& a) { return g_calls.push_back("AddAlpha " + std::to_string(a.values[0])), 0; }
int RecordBlendKeyed(const BlitArgs& a) {
  return g_calls.push_back("BlendKeyed " + std::to_string(a.values[0])), 0;
}
int RecordBltKeyed(const BlitArgs& a) {
  return g_calls.push_back("BltKeyed key " + std::to_string(a.src.colorKey)), 0;
}
int RecordOpacity(const BlitArgs& a) {
  return g_calls.push_back("BlendSrcAlphaOpacity " + std::to_string(a.values[0])), 0;
}

TEST_F(SurfaceTest, OperationsReachTheirFamilies) {
  Mode(PF_XRGB8888);
  SetBlitOperation(BlitOp::Add, RecordAdd);
  SetBlitOperation(BlitOp::AddAlpha, RecordAddAlpha);
  SetBlitOperation(BlitOp::BlendKeyed, RecordBlendKeyed);
  SetBlitOperation(BlitOp::BltKeyed, RecordBltKeyed);
  SetBlitOperation(BlitOp::BlendSrcAlphaOpacity, RecordOpacity);
  CSurface dst, src, alpha;
  ASSERT_EQ(dst.Create(4, 4, false), 0);
  ASSERT_EQ(src.Create(4, 4, false), 0);
  ASSERT_EQ(alpha.Create(4, 4, true), 0);
  src.SetColorKeyRgb(1, 2, 3);
  g_calls.clear();
  dst.AddAlpha(&src, 0, 0, 0x1FF);  // low byte 255: the plain add
  dst.AddAlpha(&src, 0, 0, 100);
  // Draw picks by source and opacity: a keyed copy at 255, a keyed blend at 128, and for a source
  // with alpha the blend that also takes the opacity. The key recorded as 66051 is 0x010203, the
  // colour set above.
  dst.Draw(&src, 0, 0, 255);
  dst.Draw(&src, 0, 0, 128);
  dst.Draw(&alpha, 0, 0, 128);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Add 0", "AddAlpha 100", "BltKeyed key 66051", "BlendKeyed 128",
                                               "BlendSrcAlphaOpacity 128"}));
  // TearDown removes only the copy and the clear, so these have to go here.
  for (BlitOp op : {BlitOp::Add, BlitOp::AddAlpha, BlitOp::BlendKeyed, BlitOp::BltKeyed,
                    BlitOp::BlendSrcAlphaOpacity}) {
    SetBlitOperation(op, nullptr);
  }
}

TEST_F(SurfaceTest, LoadingANameThatIsNotDefinedChangesNothing) {
  Mode(PF_RGB565);
  CSurface s;
  ASSERT_EQ(s.Create(4, 4, false), 0);
  EXPECT_EQ(s.Load("#notdefined#", 0), 0);
  EXPECT_EQ(s.GetFormat(), PF_RGB565);
  EXPECT_EQ(s.Load("missing.bmp", 0), 1);
  EXPECT_EQ(s.GetFormat(), PF_RGB565);  // a failed load leaves the surface
}

TEST_F(SurfaceTest, RestoreAllAcrossAFormatChange) {
  Mode(PF_RGB565);
  CSurface kept, plain;
  FileSurface loaded;
  // `kept` and `plain` differ only in this flag, so the same pixel written to both tells a
  // converted surface from a recreated one.
  kept.SetKeepContents(true);
  ASSERT_EQ(kept.Create(4, 4, true), 0);
  ASSERT_EQ(plain.Create(4, 4, true), 0);
  ASSERT_EQ(loaded.Load("card.bmp", 0), 0);
  SetRawPixel(kept, 1, 2, 0x000FF800);   // opaque red
  SetRawPixel(plain, 1, 2, 0x000FF800);
  const int loadsBefore = loaded.loads;

  Mode(PF_XBGR8888);
  EXPECT_EQ(kept.GetFormat(), PF_ABGR8888);
  // Widening shifts the bits up: red 31 << 3 = 0xF8 and alpha 15 << 4 = 0xF0.
  EXPECT_EQ(RawPixel(kept, 1, 2), 0xF00000F8u);  // red in byte 0, alpha 15 widened
  EXPECT_EQ(plain.GetFormat(), PF_ABGR8888);
  EXPECT_EQ(RawPixel(plain, 1, 2), 0u);  // recreated cleared
  EXPECT_EQ(loaded.GetFormat(), PF_XBGR8888);
  EXPECT_EQ(loaded.loads, loadsBefore + 1);
  EXPECT_EQ(loaded.GetFileName(), "card.bmp");
  EXPECT_EQ(loaded.restored, 1);
  EXPECT_EQ(display.GetBackBuffer().GetFormat(), PF_XBGR8888);

  Mode(PF_BGR888);  // same companion: the alpha surfaces already fit
  // BGR888 and XBGR8888 share ABGR8888, so nothing is converted here; the opaque loaded surface
  // does change format and reads its file again.
  EXPECT_EQ(RawPixel(kept, 1, 2), 0xF00000F8u);
  EXPECT_EQ(loaded.loads, loadsBefore + 2);
}

// A surface rebuilt without its pixels is cleared with its clear colour in
// the new format, whichever format it had before.
TEST_F(SurfaceTest, RebuiltSurfaceTakesItsClearColourInTheNewFormat) {
  constexpr ColorRef kBlue = 0x00FF0000;  // 0x00BBGGRR
  for (const PixelFormat from : kDisplayFormats) {
    for (const PixelFormat to : kDisplayFormats) {
      if (from == to) continue;
      SCOPED_TRACE(testing::Message() << "from " << from << " to " << to);
      Mode(from);
      CSurface plain;
      ASSERT_EQ(plain.Create(4, 4, false), 0);
      ASSERT_EQ(plain.SetClearColor(kBlue), 0);
      ASSERT_EQ(plain.Clear(nullptr), 0);
      Mode(to);
      // Skips RGB555 to 8-bit. The other way round `from` is PF_PAL8 while the surface is RGB555,
      // so the checks run, and the blue painted before still satisfies them.
      if (plain.GetFormat() == from) continue;  // it already fits (8-bit and RGB555 share a buffer)
      EXPECT_EQ(plain.GetPixel(2, 2), plain.GetPixel(0, 0));
      EXPECT_EQ(RawPixel(plain, 2, 2), static_cast<std::uint32_t>(::ColorToNative(plain.GetFormat(), kBlue)));
      EXPECT_EQ(plain.GetClearColorNative(), RawPixel(plain, 2, 2));
    }
  }
}

// A surface that keeps its contents comes back from a round trip through
// 16 bits with its very colours, unless something was drawn into it meanwhile.
TEST_F(SurfaceTest, KeptContentsSurviveARoundTripThroughFewerBits) {
  constexpr std::uint32_t kPlum = 0x002A1641;  // no 16-bit form holds it exactly
  Mode(PF_XRGB8888);
  CSurface untouched, drawnInto;
  for (CSurface* s : {&untouched, &drawnInto}) {
    s->SetKeepContents(true);
    ASSERT_EQ(s->Create(3, 2, false), 0);
    SetRawPixel(*s, 1, 1, kPlum);
  }
  Mode(PF_RGB565);
  EXPECT_NE(RawPixel(untouched, 1, 1), kPlum & 0xFFFF);
  // One write to a different pixel is enough to give up the old colours of the whole surface, and
  // it goes through the raw buffer with no Lock to announce it.
  SetRawPixel(drawnInto, 0, 0, 0xFFFF);
  Mode(PF_RGB888);
  Mode(PF_XRGB8888);
  EXPECT_EQ(RawPixel(untouched, 1, 1), kPlum);
  // RGB565 keeps 0x2A >> 3 = 5, 0x16 >> 2 = 5 and 0x41 >> 3 = 8 of the plum; shifted back they are
  // 0x28, 0x14 and 0x40.
  EXPECT_EQ(RawPixel(drawnInto, 1, 1), 0x00281440u) << "what the 16-bit screen made of it";
  EXPECT_EQ(RawPixel(drawnInto, 0, 0), 0x00F8FCF8u);
}

TEST_F(SurfaceTest, RestoreFirstSurfacesComeFirstAndFitOnesStay) {
  Mode(PF_RGB565);
  std::vector<std::string> order;
  FileSurface later, first;
  later.order = first.order = &order;
  ASSERT_EQ(later.Load("later", 0), 0);
  // The second argument 1 asks for this surface to be restored ahead of those loaded with 0,
  // though it was loaded later.
  ASSERT_EQ(first.Load("first", 1), 0);
  order.clear();
  Mode(PF_XRGB8888);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "later"}));
}

TEST_F(SurfaceTest, KeyByPositionFollowsRestoredPixels) {
  Mode(PF_RGB565);
  CSurface s;
  s.SetKeepContents(true);
  ASSERT_EQ(s.Create(2, 2, false), 0);
  SetRawPixel(s, 0, 0, 0xF800);
  s.SetColorKeyAt(0, 0);
  Mode(PF_XRGB8888);
  // The key must match the restored pixel at (0, 0): red 31 << 3 = 0xF8 makes 0xF800 into
  // 0xF80000.
  EXPECT_EQ(s.GetColorKeyNative(), 0xF80000u);
}

TEST_F(SurfaceTest, CopyFailureFallsBackToRecreating) {
  Mode(PF_RGB565);
  CSurface s;
  s.SetKeepContents(true);
  ASSERT_EQ(s.Create(2, 2, false), 0);
  SetRawPixel(s, 1, 1, 0xFFFF);
  // Keeping contents needs the copy operation. Without it the surface still gets its new format,
  // but with cleared pixels.
  SetBlitOperation(BlitOp::Blt, nullptr);  // no copy family
  Mode(PF_XRGB8888);
  EXPECT_EQ(s.GetFormat(), PF_XRGB8888);
  EXPECT_EQ(RawPixel(s, 1, 1), 0u);
}

TEST_F(SurfaceTest, EveryDrawingIsCountedAndRecordedWhereItMayChangeTheSurface) {
  Mode(PF_XRGB8888);
  CSurface target, source;
  ASSERT_EQ(target.Create(64, 48, false), 0);
  ASSERT_EQ(source.Create(10, 8, false), 0);
  const Rect whole{0, 0, 64, 48};
  const Rect part{2, 2, 6, 5};
  const Size wider{20, 4};
  const Point triangle[] = {{0, 0}, {9, 0}, {0, 7}};
  // Expected rectangles are the destination cut to 64 x 48: the 10 x 8 source at (60, -3) covers
  // 60 to 70 by -3 to 5 and leaves {60, 0, 64, 5}; `part` is 4 x 3, so placed at (1, 1) it ends at
  // (5, 4). Calls with no operation installed, such as BltKeyed, are recorded all the same.
  const struct {
    std::string name;
    std::function<void()> draw;
    std::vector<Rect> recorded;  // nothing recorded: nothing can change
  } cases[] = {
      {"a copy", [&] { target.Blt(&source, 5, 6); }, {{5, 6, 15, 14}}},
      {"a copy cut to the surface", [&] { target.Blt(&source, 60, -3); }, {{60, 0, 64, 5}}},
      {"a copy of a source rectangle", [&] { target.BltKeyed(&source, 1, 1, &part); }, {{1, 1, 5, 4}}},
      {"a stretched copy", [&] { target.BltSrcAlpha(&source, 30, 40, nullptr, &wider); }, {{30, 40, 50, 44}}},
      {"a copy outside", [&] { target.Blt(&source, 100, 100); }, {}},
      {"a fill of a rectangle", [&] { target.AddFill(MakeColorRef(1, 2, 3), &part); }, {part}},
      {"a clear", [&] { target.Clear(); }, {whole}},
      {"a polygon", [&] { target.BltPolygon(&source, triangle, triangle, nullptr, 0, 3); }, {whole}},
      {"pixels locked from outside",
       [&] {
         // Whoever holds the lock may write anywhere, so the whole surface is recorded; the same
         // goes for a drawing context.
         target.Lock();
         target.Unlock();
       },
       {whole}},
      {"a drawing context", [&] { target.ReleaseDC(target.GetDC()); }, {whole}},
      {"reading a pixel", [&] { target.GetPixel(3, 3); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDirtyRectList record(kDisplayDirtyRects);
    target.SetDrawRecord(&record);
    const std::uint64_t before = target.DrawCount();
    c.draw();
    // Detached before `record` goes out of scope, so the target keeps no pointer to it.
    target.SetDrawRecord(nullptr);
    ASSERT_EQ(record.Count(), static_cast<int>(c.recorded.size()));
    for (std::size_t i = 0; i < c.recorded.size(); ++i) {
      const Rect& r = record.Rects()[i];
      EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
                (std::vector<int>{c.recorded[i].left, c.recorded[i].top, c.recorded[i].right, c.recorded[i].bottom}));
    }
    if (c.name == "reading a pixel") {
      EXPECT_EQ(target.DrawCount(), before);
    } else {
      // Holds for the copy that falls outside too: it is counted although it records nothing.
      EXPECT_GT(target.DrawCount(), before);
    }
  }
  const std::uint64_t sourceCount = source.DrawCount();
  target.Blt(&source, 0, 0);
  EXPECT_EQ(source.DrawCount(), sourceCount) << "a copy's source is only read";
}

}  // namespace

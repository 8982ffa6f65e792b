// Loading picture files into surfaces: every display format, the 8-bit
// screen, "zga" images with their alpha, the step codes, restoring after a
// mode change, and the surfaces as the image tables' and the cursor's images.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "blit/core/colour_convert.h"
#include "display/headless_display.h"
#include "display/picture.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "display/testing/picture_files.h"
#include "platform/files/file_stream.h"
#include "platform/files/image_table.h"
#include "platform/os/fake/temp_folder.h"

namespace {

using picturetest::BmpFile;
using picturetest::Bytes;
using picturetest::MakeBmp;
using picturetest::MakeZga;
using picturetest::Put32;

constexpr PixelFormat kLoadFormats[] = {PF_RGB565, PF_RGB555, PF_RGB888, PF_BGR888, PF_XRGB8888, PF_XBGR8888};

// Two columns, three rows, top row first (0x00RRGGBB).
const std::vector<std::uint32_t> kColours = {0xFF00FF, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x80C040};

// Shifts without masking, so it relies on MakeColorRef keeping the low byte of each argument:
// 0x123456 passes 0x12, 0x1234 and 0x123456 for 0x12, 0x34 and 0x56.
ColorRef RefOf(std::uint32_t rgb) { return MakeColorRef(rgb >> 16, rgb >> 8, rgb); }

// The colour as the format keeps it.
ColorRef InFormat(std::int32_t format, std::uint32_t rgb) {
  // Converting there and back drops the bits the format lacks: in RGB565, 0x123456 becomes 0x11AA
  // and returns as red 0x10, green 0x34, blue 0x50.
  return NativeToColor(format, static_cast<std::uint32_t>(ColorToNative(format, RefOf(rgb))));
}

// Copies only the pixel's own bytes into a zeroed word, so on a little-endian machine 16- and
// 24-bit pixels leave the upper bytes 0. x and y are not checked.
std::uint32_t RawPixel(const CSurface& s, int x, int y) {
  const PixelBuffer& p = s.GetPixelBuffer();
  std::uint32_t v = 0;
  std::memcpy(&v, p.Row(y) + x * BytesPerPixel(s.GetFormat()), BytesPerPixel(s.GetFormat()));
  return v;
}

class SurfaceLoadTest : public ::testing::Test {
 protected:
  void Mode(std::int32_t format) { ASSERT_EQ(display.SetMode(64, 48, format), 0); }
  // Writes the file in the test's folder and answers its program path.
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = folder.Program(name);
    CFileStream stream;
    EXPECT_EQ(stream.WriteVector(path, bytes), 0);
    return path;
  }
  std::string Picture() { return Write("picture.bmp", MakeBmp(BmpFile{2, 3, 24, {}, kColours})); }
  // Expects a surface two pixels wide: index 3 is pixel (1, 1). Colours are rounded to the
  // surface's own format, which on an 8-bit screen is not the screen's.
  void ExpectColours(CSurface& s, const std::vector<std::uint32_t>& colours) {
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(s.GetPixel(i % 2, i / 2), InFormat(s.GetFormat(), colours[i]))
          << PixelFormatName(s.GetFormat()) << " pixel " << i;
    }
  }

  // Members are built in this order and destroyed in reverse, so the display lives within the
  // thread context. Surfaces local to a test body are gone before all of them.
  ScopedThreadContext context;
  CHeadlessDisplay display;
  os::ScopedTempFolder folder;
};

TEST_F(SurfaceLoadTest, BitmapsLoadInEveryDisplayFormatKeyedByTheirTopLeftPixel) {
  const std::string path = Picture();
  for (const PixelFormat format : kLoadFormats) {
    Mode(format);
    CSurface s;
    ASSERT_EQ(s.Load(path, 0), 0) << PixelFormatName(format);
    EXPECT_EQ(s.GetFormat(), format);
    int w = 0, h = 0;
    s.GetSize(&w, &h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 3);
    EXPECT_FALSE(s.HasAlpha());
    EXPECT_TRUE(s.IsLoaded());
    EXPECT_EQ(s.GetFileName(), path);
    ExpectColours(s, kColours);
    EXPECT_EQ(s.GetColorKeyNative(), static_cast<std::uint32_t>(ColorToNative(format, RefOf(0xFF00FF))));
    EXPECT_EQ(s.GetAlpha(0, 0), 0);  // the key
    EXPECT_EQ(s.GetAlpha(1, 0), 255);
    if (format == PF_XRGB8888) {
      EXPECT_EQ(RawPixel(s, 1, 1) >> 24, 0u);  // no pad byte left
    }
  }
}

TEST_F(SurfaceLoadTest, ALoadedPictureIsLoadedAgainAfterAFormatChange) {
  Mode(PF_RGB565);
  CSurface s;
  ASSERT_EQ(s.Load(Picture(), 0), 0);
  EXPECT_EQ(s.GetPixel(1, 2), InFormat(PF_RGB565, 0x80C040));
  Mode(PF_XRGB8888);
  EXPECT_EQ(s.GetFormat(), PF_XRGB8888);
  // Index 3 shows the difference: 0x123456 widened from RGB565 would read 0x103450, while 0x80C040
  // fits RGB565 exactly and reads the same either way.
  ExpectColours(s, kColours);  // every bit of the file, not a widened copy
  EXPECT_EQ(s.GetPixel(1, 2), RefOf(0x80C040));
}

TEST_F(SurfaceLoadTest, OnAnEightBitScreenPicturesAreRgb555CopiesLoadedAgainLater) {
  Mode(PF_PAL8);
  const std::string path = Picture();
  CSurface s;
  ASSERT_EQ(s.Load(path, 0), 0);
  EXPECT_EQ(s.GetFormat(), PF_RGB555);
  EXPECT_FALSE(s.HasAlpha());
  ExpectColours(s, kColours);

  // Under an RGB555 screen the copy does not stand: the file is read again.
  std::vector<std::uint32_t> changed = kColours;
  // One changed pixel in the file tells a re-read from a kept copy, as the surface is RGB555
  // before and after.
  changed[3] = 0x00FFFF;
  Write("picture.bmp", MakeBmp(BmpFile{2, 3, 24, {}, changed}));
  Mode(PF_RGB555);
  EXPECT_EQ(s.GetFormat(), PF_RGB555);
  ExpectColours(s, changed);

  // A picture loaded on an RGB555 screen fits it.
  CSurface fits;
  ASSERT_EQ(fits.Load(path, 0), 0);
  // The file differs from the surface again, but the next mode equals the current one and the
  // surface was loaded for it, so its pixels must stay.
  Write("picture.bmp", MakeBmp(BmpFile{2, 3, 24, {}, kColours}));
  Mode(PF_RGB555);
  ExpectColours(fits, changed);
}

TEST_F(SurfaceLoadTest, LoadAsAlphaMakesAnOpaqueAlphaSurface) {
  Mode(PF_RGB565);
  CSurface s;
  s.SetLoadAsAlpha(true);
  ASSERT_EQ(s.Load(Picture(), 0), 0);
  EXPECT_EQ(s.GetFormat(), PF_RGB565A4);
  EXPECT_TRUE(s.HasAlpha());
  EXPECT_EQ(RawPixel(s, 1, 1), 0x000F0000u | 0x11AAu);  // 0x123456 in RGB565, alpha 15
  // In an opaque surface the top-left pixel would be the key and read 0; here the stored alpha
  // counts, 15 * 16 = 240.
  EXPECT_EQ(s.GetAlpha(0, 0), 240);
}

// Alpha 255, 16 and 15 in the top row, colours below.
std::vector<std::uint32_t> ZgaPixels() {
  // Each value is 0xAARRGGBB, two to a row. The top alphas sit on the edges of a four-bit alpha,
  // which divides by 16 and drops the rest.
  return {0xFFFF0000, 0x1000FF00, 0x0F0000FF, 0x80FFFFFF, 0x00000000, 0xC0123456};
}

TEST_F(SurfaceLoadTest, ZgaOnAnRgb565ScreenKeepsSixteenAlphaLevels) {
  Mode(PF_RGB565);
  CSurface s;
  ASSERT_EQ(s.Load(Write("glow.zga", MakeZga(2, 3, ZgaPixels(), true)), 0), 0);
  EXPECT_EQ(s.GetFormat(), PF_RGB565A4);
  EXPECT_TRUE(s.HasAlpha());
  EXPECT_EQ(RawPixel(s, 0, 0), 0x000FF800u);  // alpha 255 -> 15
  EXPECT_EQ(RawPixel(s, 1, 0), 0x000107E0u);  // alpha 16 -> 1
  EXPECT_EQ(RawPixel(s, 0, 1), 0x0000001Fu);  // alpha 15 -> 0
  EXPECT_EQ(RawPixel(s, 1, 1), 0x0008FFFFu);
  EXPECT_EQ(s.GetAlpha(1, 0), 16);
  EXPECT_EQ(s.GetColorKeyNative(), 0xF800u);  // the top-left colour
}

TEST_F(SurfaceLoadTest, ZgaBecomesTheAlphaCompanionOfEveryFormat) {
  // The upper-case extension must still be taken as a zga, and the pixels are stored unpacked
  // here, where the test above packs them.
  const std::string path = Write("GLOW.ZGA", MakeZga(2, 3, ZgaPixels(), false));
  const std::pair<PixelFormat, std::uint32_t> cases[] = {
      {PF_PAL8, 0x000C08CAu},      {PF_RGB555, 0x000C08CAu},    {PF_RGB565, 0x000C11AAu},
      {PF_RGB888, 0xC0123456u},    {PF_XRGB8888, 0xC0123456u},  {PF_BGR888, 0xC0563412u},
      {PF_XBGR8888, 0xC0563412u},
  };
  // The last pixel, 0xC0123456, has four different bytes, so a swapped channel shows. In RGB555A4
  // its alpha is 0xC0 / 16 = 0xC and its colour 2 << 10 | 6 << 5 | 10 = 0x08CA.
  for (const auto& [format, bottomRight] : cases) {
    Mode(format);
    CSurface s;
    ASSERT_EQ(s.Load(path, 0), 0) << PixelFormatName(format);
    EXPECT_EQ(s.GetFormat(), AlphaCompanion(format));
    EXPECT_TRUE(s.HasAlpha());
    EXPECT_EQ(RawPixel(s, 1, 2), bottomRight) << PixelFormatName(format);
  }
}

struct BrokenZga {
  const char* name;
  Bytes bytes;
  int code;
};

std::vector<BrokenZga> BrokenZgas() {
  const std::vector<std::uint32_t> pixels = ZgaPixels();
  // Overwrites one 32-bit header field of an otherwise good 2 x 3 file, so only that field can
  // cause the failure.
  auto lie = [&](bool packed, std::size_t at, std::uint32_t value) {
    Bytes b = MakeZga(2, 3, pixels, packed);
    Put32(b, at, value);
    return b;
  };
  Bytes shortHeader = MakeZga(2, 3, pixels, false);
  shortHeader.resize(picturetest::kZgaHeaderSize - 1);
  Bytes rawShort = MakeZga(2, 3, pixels, false);
  rawShort.pop_back();
  Bytes packedCut = MakeZga(2, 3, pixels, true);
  packedCut.pop_back();
  Bytes packedLong = MakeZga(2, 3, pixels, true);
  packedLong.insert(packedLong.end(), {0x01, 0x42});  // one more literal than the pixels
  // Code 2 is for impossible sizes, 3 for a header or data that do not fit them. 0xFFFFFFFE is -2
  // as a signed width. The pixels need 2 * 3 * 4 = 24 bytes, so lengths of 28 and 20 both fail; a
  // height of 4 would need 32 bytes, but the data unpacks to 24.
  return {
      {"header_cut", shortHeader, 3},
      {"width_zero", lie(false, picturetest::kZgaWidthAt, 0), 2},
      {"width_negative", lie(false, picturetest::kZgaWidthAt, 0xFFFFFFFE), 2},
      {"width_too_large", lie(false, picturetest::kZgaWidthAt, 16385), 2},
      {"height_too_large", lie(false, picturetest::kZgaHeightAt, 16385), 2},
      {"length_overlong", lie(false, picturetest::kZgaLengthAt, 2 * 3 * 4 + 4), 3},
      {"length_short", lie(false, picturetest::kZgaLengthAt, 2 * 3 * 4 - 4), 3},
      {"length_of_a_larger_picture", lie(true, picturetest::kZgaHeightAt, 4), 3},
      {"raw_data_short", rawShort, 3},
      {"packed_cut", packedCut, 3},
      {"packed_overlong", packedLong, 3},
  };
}

TEST_F(SurfaceLoadTest, DamagedZgaFilesFailWithTheirCodesAndLeaveTheSurface) {
  Mode(PF_XRGB8888);
  for (const BrokenZga& c : BrokenZgas()) {
    CSurface s;
    ASSERT_EQ(s.Create(5, 4, false), 0);
    EXPECT_EQ(s.Load(Write("broken.zga", c.bytes), 0), c.code) << c.name;
    EXPECT_EQ(s.GetFormat(), PF_XRGB8888) << c.name;
    EXPECT_FALSE(s.IsLoaded()) << c.name;
  }
  CSurface s;
  EXPECT_EQ(s.Load(folder.Program("missing.zga"), 0), 1);
  // Extra raw bytes after the pixels are not read.
  Bytes longer = MakeZga(2, 3, ZgaPixels(), false);
  longer.push_back(7);
  EXPECT_EQ(s.Load(Write("longer.zga", longer), 0), 0);
}

// Pictures whose steps fail on demand.
struct FailingPicture : CPicture {
  int failAt = 0;  // 3 size, 6 draw, 7 unload
  // Each override answers 1 at the chosen step and otherwise runs the real one, so the load
  // reaches that step normally.
  int GetSize(int* w, int* h) const override { return failAt == 3 ? 1 : CPicture::GetSize(w, h); }
  int Draw(CDrawContext& dc) const override { return failAt == 6 ? 1 : CPicture::Draw(dc); }
  int Unload() override { return failAt == 7 ? 1 : CPicture::Unload(); }
};

struct FailingFactory : CPictureFactory {
  int failAt = 0;
  std::unique_ptr<CPicture> CreatePicture() const override {
    auto p = std::make_unique<FailingPicture>();
    // Copied into each picture when it is made, so the factory's failAt must be set before the
    // Load.
    p->failAt = failAt;
    return p;
  }
};

TEST_F(SurfaceLoadTest, EachStepOfAPictureLoadHasItsCode) {
  Mode(PF_RGB565);
  const std::string path = Picture();
  CSurface s;
  EXPECT_EQ(s.Load(folder.Program("missing.bmp"), 0), 1);
  EXPECT_EQ(s.Load(Write("text.bmp", Bytes(100, 'x')), 0), 2);
  EXPECT_EQ(s.GetFormat(), PF_NONE);  // failed before the storage was made

  FailingFactory factory;
  // The factory pointer is global and this factory is local, so the old pointer must be put back
  // before the test ends. EXPECT_EQ in the loop carries on after a failure and so reaches that
  // line.
  const CPictureFactory* previous = std::exchange(g_PictureFactory, &factory);
  for (const int step : {3, 6, 7}) {
    factory.failAt = step;
    EXPECT_EQ(s.Load(path, 0), step);
  }
  g_PictureFactory = previous;

  s.SetLockFailsForTest(true);
  EXPECT_EQ(s.Load(path, 0), 5);
  s.SetLockFailsForTest(false);
  EXPECT_EQ(s.Load(path, 0), 0);

  // No display: no storage can be made.
  int withoutDisplay = -1;
  // The fixture's display is not found from another thread, so this surface has none. join() has
  // to come before withoutDisplay is read.
  std::thread([&] {
    CSurface lonely;
    withoutDisplay = lonely.Load(path, 0);
  }).join();
  EXPECT_EQ(withoutDisplay, 4);
}

TEST_F(SurfaceLoadTest, ADrawingContextIsLentOnce) {
  Mode(PF_RGB565);
  CSurface s;
  EXPECT_EQ(s.GetDC(), nullptr);  // no pixels
  ASSERT_EQ(s.Create(3, 2, false), 0);
  CDrawContext* dc = s.GetDC();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->format, PF_RGB565);
  EXPECT_EQ(dc->clip, (Rect{0, 0, 3, 2}));
  // A second request gets null until the first context is handed back. ReleaseDC accepts only the
  // pointer that was lent, and only once.
  EXPECT_EQ(s.GetDC(), nullptr);
  CDrawContext foreign;
  EXPECT_EQ(s.ReleaseDC(&foreign), 1);
  EXPECT_EQ(s.ReleaseDC(dc), 0);
  EXPECT_EQ(s.ReleaseDC(dc), 1);
  EXPECT_NE(s.GetDC(), nullptr);
}

TEST_F(SurfaceLoadTest, ImageTablesHoldSurfacesOfTheDisplay) {
  Mode(PF_RGB565);
  Picture();
  Write("glow.zga", MakeZga(2, 3, ZgaPixels(), true));
  CFileStream script;
  // The lines become entries 0, 1 and 2. The middle one loads no picture but keeps its place, so
  // glow.zga stays at 2 and index 3 is past the end.
  ASSERT_EQ(script.WriteLines(folder.Program("list.txt"), {"picture.bmp\r\n", "#notdefined#\r\n", "glow.zga\r\n"}), 0);
  CLocalizedImageTable table;
  ASSERT_EQ(table.Load(folder.Program("list.txt")), 0);
  CImage* picture = TablePicture(table, 0);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetKind(), IMAGE_KIND_SURFACE);
  EXPECT_FALSE(picture->HasAlpha());
  EXPECT_EQ(TablePicture(table, 1), nullptr);  // the empty name loads nothing
  EXPECT_NE(table.GetImage(1), nullptr);
  CImage* glow = TablePicture(table, 2);
  ASSERT_NE(glow, nullptr);
  EXPECT_TRUE(glow->HasAlpha());
  EXPECT_EQ(TablePicture(table, 3), nullptr);

  // A key given to the table replaces the top-left pixel.
  CLocalizedImageTable keyed;
  // Set before the table loads. Pure blue is 0x001F in RGB565, where the top-left pixel would have
  // given 0xF81F.
  keyed.SetColorKey(0, 0, 255);
  ASSERT_EQ(keyed.Load(folder.Program("list.txt")), 0);
  auto* surface = static_cast<CSurface*>(TablePicture(keyed, 0));
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->GetColorKeyNative(), 0x001Fu);
}

TEST(DisplayTableImages, LastAsLongAsTheDisplay) {
  ScopedThreadContext context;
  EXPECT_EQ(MakeTableImage(), nullptr);
  {
    CHeadlessDisplay display;
    // Declared after the display, so the image is destroyed first.
    std::unique_ptr<CTableImage> image(MakeTableImage());
    ASSERT_NE(image, nullptr);
    EXPECT_NE(dynamic_cast<CSurface*>(image.get()), nullptr);
  }
  EXPECT_EQ(MakeTableImage(), nullptr);
}

TEST_F(SurfaceLoadTest, TheCursorDrawsSurfacesKeyedOntoSurfaces) {
  Mode(PF_RGB565);
  CSurface target, pointer;
  ASSERT_EQ(target.Create(4, 4, false), 0);
  target.SetClearColor(RefOf(0x0000FF));
  target.Clear();
  ASSERT_EQ(pointer.Load(Picture(), 0), 0);
  CCursorImage& cursorTarget = target;
  CCursorImage& cursorPicture = pointer;
  int w = 0, h = 0;
  cursorPicture.GetSize(&w, &h);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 3);
  // Picture pixel (x, y) lands on (x + 1, y + 1): the key at (0, 0) leaves the blue at (1, 1), and
  // the last pixel (1, 2) goes to (2, 3). Despite its name the call honours the key.
  cursorTarget.DrawOpaque(&cursorPicture, 1, 1);
  EXPECT_EQ(target.GetPixel(1, 1), InFormat(PF_RGB565, 0x0000FF));  // the key is skipped
  EXPECT_EQ(target.GetPixel(2, 1), InFormat(PF_RGB565, 0x00FF00));
  EXPECT_EQ(target.GetPixel(2, 3), InFormat(PF_RGB565, 0x80C040));
}

}  // namespace

/*
 * Checks the 32-bit surface and the DIB bitmap by calling them directly: creating, filling, colour
 * key and alpha, drawing contexts, loading picture files and displacement. Most tests write pixels
 * through Row or a generated file, run one operation and compare the result with literal values,
 * read back by Pixels as one top-down list. The calls answer 0 for success, which includes drawing
 * nothing, and non-zero for failure. The loading tests share a fixture that writes their files
 * into a temporary folder.
 */
#include "display/surface32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/dib_bitmap.h"
#include "display/image32.h"
#include "display/testing/picture_files.h"
#include "platform/files/file_stream.h"
#include "platform/os/fake/temp_folder.h"

namespace {

using picturetest::BmpFile;
using picturetest::Bytes;
using picturetest::MakeBmp;
using picturetest::MakeZga;

// Goes through Row for each line, so the list has no padding whatever the pitch. A surface without
// pixels has size 0 x 0 and gives an empty list.
std::vector<std::uint32_t> Pixels(const CSurface32& s) {
  int w = 0, h = 0;
  s.GetSize(&w, &h);
  std::vector<std::uint32_t> out;
  for (int y = 0; y < h; ++y) out.insert(out.end(), s.Row(y), s.Row(y) + w);
  return out;
}

TEST(Surface32, CreateMakesAlignedPackedRowsOrNothing) {
  CSurface32Plain s;
  EXPECT_EQ(s.Create(0, 5), 1);
  // Starting at -1 shows that GetSize really writes the zeros of an empty surface.
  int w = -1, h = -1;
  s.GetSize(&w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s.GetBits(), nullptr);
  EXPECT_EQ(s.Create(5, -1), 1);

  // One surface is created again at each width. Only the start of the block must lie on 8 bytes:
  // at width 5 the pitch is 20, so the second row does not.
  for (int width = 1; width <= 9; ++width) {
    ASSERT_EQ(s.Create(width, 3), 0);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(s.GetBits()) % 8, 0u);
    EXPECT_EQ(s.GetPixelBuffer().pitch, width * 4);
    EXPECT_EQ(s.GetPixelBuffer().clip, (Rect{0, 0, width, 3}));
    EXPECT_EQ(s.Row(2), s.GetBits() + 2 * width);
  }
  s.Free();
  EXPECT_FALSE(s.GetPixelBuffer().valid);
  EXPECT_EQ(s.Fill(0, nullptr), 1);
}

TEST(Surface32, FillClearsAndStaysInsideTheBounds) {
  CSurface32Plain s;
  ASSERT_EQ(s.Create(4, 3), 0);
  // A non-zero fill first, so that the zeros checked below can only come from the default fill.
  ASSERT_EQ(s.Fill(0xDEADBEEF, nullptr), 0);
  ASSERT_EQ(s.Fill(kDefaultFill, nullptr), 0);  // -1: the default fill colour, 0
  EXPECT_EQ(Pixels(s), std::vector<std::uint32_t>(12, 0));

  // Cut to the 4 x 3 surface this leaves columns 0 and 1 of rows 1 and 2.
  const Rect partly{-2, 1, 2, 9};
  ASSERT_EQ(s.Fill(0x11, &partly), 0);
  EXPECT_EQ(Pixels(s), (std::vector<std::uint32_t>{0, 0, 0, 0, 0x11, 0x11, 0, 0, 0x11, 0x11, 0, 0}));
  const Rect outside{10, 10, 20, 20};
  EXPECT_EQ(s.Fill(0x22, &outside), 0);

  ASSERT_EQ(s.CreateCleared(2, 2), 0);
  EXPECT_EQ(Pixels(s), std::vector<std::uint32_t>(4, 0));
}

TEST(Surface32, KeyAndAlphaReadings) {
  CSurface32Plain s;
  ASSERT_EQ(s.Create(3, 1), 0);
  s.Row(0)[0] = 0x00FF00FF;  // the key colour with alpha 0
  s.Row(0)[1] = 0x01FF00FF;  // the key colour with alpha 1
  s.Row(0)[2] = 0x80123456;
  // Column 3 is one past the last, so no key is taken.
  EXPECT_EQ(s.SetColorKeyAt(3, 0), 1);
  EXPECT_EQ(s.SetColorKeyAt(2, 0), 0);
  EXPECT_EQ(s.GetColorKey(), 0x123456u);  // the alpha byte left out
  s.SetColorKeyRgb(0xFF, 0, 0xFF);
  EXPECT_EQ(s.GetColorKey(), 0xFF00FFu);

  // Without the alpha flag the alpha byte is not handed out: the key reads 0, other pixels 255,
  // and points outside the surface 0.
  EXPECT_FALSE(s.HasAlpha());
  EXPECT_EQ(s.GetAlpha(0, 0), 0);    // the key
  EXPECT_EQ(s.GetAlpha(1, 0), 255);  // its colour, but alpha 1: not the key
  EXPECT_EQ(s.GetAlpha(2, 0), 255);
  EXPECT_EQ(s.GetAlpha(-1, 0), 0);
  EXPECT_EQ(s.GetAlpha(0, 1), 0);

  *s.AlphaFlag() = 1;
  // With the flag set the same pixels answer with their own top byte.
  EXPECT_TRUE(s.HasAlpha());
  EXPECT_EQ(s.GetAlpha(1, 0), 1);
  EXPECT_EQ(s.GetAlpha(2, 0), 0x80);
  EXPECT_EQ(s.GetPixel(2, 0), 0x80123456u);
  EXPECT_EQ(s.GetPixel(3, 0), 0u);

  // With the top bytes gone, the first two pixels become the same value.
  s.ClearAlphaBytes();
  EXPECT_EQ(Pixels(s), (std::vector<std::uint32_t>{0xFF00FF, 0xFF00FF, 0x123456}));
}

TEST(Surface32, DrawingContextOnlyForSurfacesMadeForDrawing) {
  CSurface32Plain s;
  ASSERT_EQ(s.Create(2, 2), 0);
  EXPECT_EQ(s.GetDC(), nullptr);
  // Asking for a DIB section after Create is enough here: GetDC then gives a context over the
  // surface's current pixels.
  s.SetUseDibSection(true);
  CDrawContext* dc = s.GetDC();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->format, PF_XRGB8888);
  EXPECT_EQ(dc->pixels.bits, reinterpret_cast<std::uint8_t*>(s.GetBits()));
  s.Free();
  EXPECT_EQ(s.GetDC(), nullptr);
}

class Surface32Load : public ::testing::Test {
 protected:
  // Returns the full path for Load. A failed write is reported with EXPECT because ASSERT returns
  // without a value and cannot be used in a function that returns one.
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = folder.Program(name);
    CFileStream stream;
    EXPECT_EQ(stream.WriteVector(path, bytes), 0);
    return path;
  }
  os::ScopedTempFolder folder;
};

TEST_F(Surface32Load, ZgaInAnyCaseKeepsItsAlphaAndTakesItsTopLeftPixelAsKey) {
  const std::vector<std::uint32_t> pixels = {0x00FF00FF, 0x80FFFFFF, 0xFF102030, 0x01FF00FF};
  for (const bool packed : {false, true}) {
    CSurface32Plain s;
    ASSERT_EQ(s.Load(Write("Glow.ZGA", MakeZga(2, 2, pixels, packed)), 0), 0);
    EXPECT_TRUE(s.HasAlpha());
    EXPECT_TRUE(s.IsLoaded());
    EXPECT_EQ(Pixels(s), pixels);
    EXPECT_EQ(s.GetColorKey(), 0xFF00FFu);
    EXPECT_EQ(s.GetAlpha(1, 0), 0x80);
  }
}

TEST_F(Surface32Load, PicturesLoadWithoutAlphaInEitherStorage) {
  const std::vector<std::uint32_t> colours = {0x0000FF, 0x00FF00, 0xFF0000, 0x123456};
  const std::vector<std::uint32_t> palette = {0x0000FF, 0x00FF00, 0xFF0000, 0x123456};
  const std::string bits24 = Write("a.bmp", MakeBmp(BmpFile{2, 2, 24, {}, colours}));
  // A negative BMP height means the top row is stored first; the loaded pixels must still come out
  // in the same order as from the other two files.
  const std::string bits8 = Write("b.bmp", MakeBmp(BmpFile{2, -2, 8, palette, {0, 1, 2, 3}}));
  const std::string bits32 = Write("c.bmp", MakeBmp(BmpFile{2, 2, 32, {}, colours}));
  for (const bool dib : {false, true}) {
    for (const std::string& path : {bits24, bits8, bits32}) {
      CSurface32Plain s;
      s.SetUseDibSection(dib);
      ASSERT_EQ(s.Load(path, 0), 0) << path << (dib ? " dib" : " heap");
      EXPECT_FALSE(s.HasAlpha());
      EXPECT_TRUE(s.IsLoaded());
      EXPECT_EQ(Pixels(s), colours) << path;
      EXPECT_EQ(s.GetColorKey(), 0x0000FFu);
    }
  }
}

TEST_F(Surface32Load, FailuresLeaveItEmptyAndNotLoaded) {
  const std::string text = Write("text.bmp", Bytes(80, 'x'));
  const std::string missing = folder.Program("missing.bmp");
  for (const bool dib : {false, true}) {
    CSurface32Plain s;
    s.SetUseDibSection(dib);
    // Gives the surface pixels beforehand, so the null bits at the end show that failed loads do
    // not leave the old picture behind.
    ASSERT_EQ(s.Create(2, 2), 0);
    EXPECT_EQ(s.Load(missing, 0), 1);
    EXPECT_EQ(s.Load(text, 0), 1);
    EXPECT_FALSE(s.IsLoaded());
    EXPECT_EQ(s.GetBits(), nullptr);
  }
}

TEST_F(Surface32Load, DibBitmapsCopyOrDrawByDepth) {
  const std::vector<std::uint32_t> colours = {0x0000FF, 0x00FF00, 0xFF0000, 0x123456};
  const std::string path = Write("a.bmp", MakeBmp(BmpFile{2, 2, 24, {}, colours}));
  CDibBitmap dib;
  int w = 0, h = 0;
  EXPECT_EQ(dib.GetSize(&w, &h), 1);
  EXPECT_EQ(dib.GetDC(), nullptr);
  EXPECT_EQ(dib.Create(2, 2, 4), 1);  // no drawing format for 4 bits
  ASSERT_EQ(dib.Load(path, 32), 0);
  ASSERT_EQ(dib.GetSize(&w, &h), 0);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(dib.GetPitch(), 8);
  EXPECT_EQ(reinterpret_cast<std::uint32_t*>(dib.GetBits())[3], 0x123456u);

  // 24 bits: rows of six bytes padded to eight, drawn through the context.
  ASSERT_EQ(dib.Load(path, 24), 0);
  EXPECT_EQ(dib.GetPitch(), 8);
  // The second row starts at byte 8 and its second pixel three bytes later. Bytes run blue, green,
  // red, so 0x123456 is stored as 56, 34, 12.
  const std::uint8_t* second = dib.GetBits() + 8;
  EXPECT_EQ(second[3], 0x56);
  EXPECT_EQ(second[5], 0x12);
  EXPECT_EQ(dib.Load(path, 8), 4);  // a palette bitmap takes no colours
  EXPECT_EQ(dib.Load(folder.Program("missing.bmp"), 32), 1);
}

TEST(Surface32, DisplaceCopiesThroughItsMap) {
  CImage32 source;
  ASSERT_EQ(source.Create(3, 2, false), 0);
  for (int i = 0; i < 6; ++i) source.Surface().Row(i / 3)[i % 3] = 0x10 + static_cast<std::uint32_t>(i);
  std::vector<DisplaceOffset> rows[2] = {std::vector<DisplaceOffset>(3), std::vector<DisplaceOffset>(3)};
  const DisplaceOffset* map[2] = {rows[0].data(), rows[1].data()};
  CSurface32Plain target;
  ASSERT_EQ(target.CreateCleared(3, 2), 0);
  // The stub answers 0 yet leaves the target as it was.
  EXPECT_EQ(target.DisplaceStub(&source, map, 0, 0, nullptr, nullptr), 0);
  EXPECT_EQ(Pixels(target), std::vector<std::uint32_t>(6, 0));
  ASSERT_EQ(target.Displace(&source, map, 0, 0, nullptr, nullptr), 0);
  EXPECT_EQ(Pixels(target), (std::vector<std::uint32_t>{0x10, 0x11, 0x12, 0x13, 0x14, 0x15}));
  for (auto& row : rows) {
    for (auto& o : row) o.dx = 1;
  }
  // Each pixel now reads one column to its right. The last column would read column 3, outside the
  // source, and gets column 2 instead, hence 0x12 and 0x15 twice.
  ASSERT_EQ(target.Displace(&source, map, 0, 0, nullptr, nullptr), 0);
  EXPECT_EQ(Pixels(target), (std::vector<std::uint32_t>{0x11, 0x12, 0x12, 0x14, 0x15, 0x15}));
  EXPECT_EQ(target.Displace(nullptr, map, 0, 0, nullptr, nullptr), 1);
}

}  // namespace

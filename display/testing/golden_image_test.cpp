/*
 * Tests the golden hashes and their failure reports on a small surface whose fifteen pixels all
 * differ. One test draws the same colours in three display formats and expects one hash; the other
 * writes its own golden file, provokes each kind of failure and reads back the BMP left by a
 * mismatch.
 */
#include "display/testing/golden_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "display/headless_display.h"
#include "platform/app/application.h"

namespace {

class GoldenImageTest : public ::testing::Test {
 protected:
  // A 5 x 3 surface of the format with a colour per pixel.
  std::unique_ptr<CSurface> Picture(std::int32_t format) {
    EXPECT_EQ(display.SetMode(64, 48, format), 0);
    auto s = std::make_unique<CSurface>();
    EXPECT_EQ(s->Create(5, 3, false), 0);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x) {
        const Rect pixel{x, y, x + 1, y + 1};
        // Red grows with x and green with y, each reaching 160 at most, so swapped rows, columns
        // or channels change the picture.
        s->SetClearColor(MakeColorRef(40 * x, 80 * y, 200));
        s->Clear(&pixel);
      }
    }
    return s;
  }

  // Declared before the display, so it is constructed first and destroyed last.
  ScopedThreadContext context;
  CHeadlessDisplay display;
};

TEST_F(GoldenImageTest, TheHashFollowsTheColoursNotTheFormat) {
  auto xrgb = Picture(PF_XRGB8888);
  // Hashed before the next Picture call sets another display mode.
  const std::uint64_t hash = HashSurfaceColours(*xrgb);
  EXPECT_EQ(HashSurfaceColours(*Picture(PF_XBGR8888)), hash);
  EXPECT_EQ(HashSurfaceColours(*Picture(PF_RGB888)), hash);
  auto other = Picture(PF_XRGB8888);
  // The last pixel alone, (4, 2), changes from (160, 160, 200); one pixel must be enough to alter
  // the hash.
  const Rect corner{4, 2, 5, 3};
  other->SetClearColor(MakeColorRef(1, 2, 3));
  other->Clear(&corner);
  EXPECT_NE(HashSurfaceColours(*other), hash);
}

TEST_F(GoldenImageTest, AMismatchIsReportedWithItsPicture) {
  // While updating, Check reports no mismatch and Finish would rewrite the file, so nothing below
  // would hold.
  if (UpdatingGoldens()) GTEST_SKIP() << "goldens are being rewritten";
  const std::filesystem::path folder = std::filesystem::path("test_output") / "golden_image_test";
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "goldens.txt").string();
  auto picture = Picture(PF_XRGB8888);
  {
    // The enclosing block closes the stream, so the text is on disk before GoldenHashes reads it.
    std::ofstream out(file);
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(HashSurfaceColours(*picture)));
    out << "same " << hash << "\nother 0000000000000001\nunused 0000000000000002\n";
  }
  GoldenHashes goldens(file);
  goldens.Check("same", *picture);
  goldens.Check("other", *picture);
  goldens.Check("missing/name", *picture);
  const std::vector<std::string> failures = goldens.Finish();
  // "same" matches and adds nothing. Mismatches come first in the order checked, then "unused",
  // which Finish finds in the file but not among the checked names.
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_NE(failures[0].find("other: hash"), std::string::npos);
  EXPECT_NE(failures[1].find("missing/name: hash"), std::string::npos);
  EXPECT_NE(failures[2].find("unused"), std::string::npos);

  // The picture of a mismatch: a 24-bit BMP, bottom row first, blue first.
  std::ifstream bmp(std::filesystem::path("test_output") / "golden" / "missing_name.bmp", std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(bmp)), {});
  ASSERT_EQ(bytes.size(), 54u + 3 * 16u);  // rows of 15 bytes padded to 16
  EXPECT_EQ(bytes[0], 'B');
  // The low bytes of the little-endian width and height, enough for values below 256.
  EXPECT_EQ(bytes[18], 5);
  EXPECT_EQ(bytes[22], 3);
  EXPECT_EQ(bytes[28], 24);
  // Pixel (1, 2) is on the first row stored: red 40, green 160, blue 200.
  EXPECT_EQ(bytes[54 + 3], 200);
  EXPECT_EQ(bytes[54 + 4], 160);
  EXPECT_EQ(bytes[54 + 5], 40);
}

}  // namespace

/*
 * Tests the decisions the CImage base makes before any pixel is touched. RecordingImage overrides
 * the drawing operations to log their name, weights and position, so a test calls a base method
 * such as Draw on it and compares the log with the calls expected. Sources are RecordingImages
 * too, and supply only a size and an alpha flag. The last test checks the base's own answers where
 * nothing overrides them.
 */
#include "display/image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records which operation the base's dispatch reached, with its arguments.
class RecordingImage : public CImage {
 public:
  RecordingImage(int w, int h, bool alpha) : m_w(w), m_h(h), m_alpha(alpha) {}
  std::vector<std::string> calls;

  int BltKeyed(CImage*, int x, int y, const Rect*, const Size*, const Rect*) override {
    return Note("BltKeyed", x, y);
  }
  int Blt(CImage*, int x, int y, const Rect*, const Size*, const Rect*) override { return Note("Blt", x, y); }
  int BltWeightedKeyed(CImage*, int x, int y, std::uint32_t dw, std::uint32_t sw, const Rect*, const Size*,
                       const Rect*) override {
    // The destination weight is logged before the source weight, and the expected strings below
    // rely on that order.
    return Note("BltWeightedKeyed " + Hex(dw) + " " + Hex(sw), x, y);
  }
  int BltWeighted(CImage*, int x, int y, std::uint32_t dw, std::uint32_t sw, const Rect*, const Size*,
                  const Rect*) override {
    return Note("BltWeighted " + Hex(dw) + " " + Hex(sw), x, y);
  }
  int BltSrcAlphaWeighted(CImage*, int x, int y, std::uint32_t dw, std::uint32_t sw, const Rect*, const Size*,
                          const Rect*) override {
    return Note("BltSrcAlphaWeighted " + Hex(dw) + " " + Hex(sw), x, y);
  }
  int BltSrcAlpha(CImage*, int x, int y, const Rect*, const Size*, const Rect*) override {
    return Note("BltSrcAlpha", x, y);
  }
  int DrawSrcAlpha(CImage*, int, int, int) override { return 0; }
  int Mosaic(int, const Rect*) override { return 0; }
  int Invert(const Rect*) override { return 0; }
  void GetSize(int* w, int* h) const override { *w = m_w, *h = m_h; }
  bool IsLoaded() const override { return false; }
  bool HasAlpha() const override { return m_alpha; }
  int Clear(const Rect*) override { return 0; }
  int Load(const std::string&, int) override { return 0; }
  void Release() override {}
  int SetColorKeyRgb(int, int, int) override { return 0; }
  int SetColorKeyAt(int, int) override { return 0; }

 private:
  static std::string Hex(std::uint32_t v) {
    char text[16];
    // Pads to six digits, so a zero weight reads 000000 and has the same width as the others.
    std::snprintf(text, sizeof text, "%06X", v);
    return text;
  }
  int Note(const std::string& what, int x, int y) {
    calls.push_back(what + " @" + std::to_string(x) + "," + std::to_string(y));
    return 0;
  }
  int m_w, m_h;
  bool m_alpha;
};

TEST(CImage, DrawPicksTheOperationByAlpha) {
  RecordingImage target(10, 10, false), plain(4, 4, false), withAlpha(4, 4, true);
  target.Draw(&plain, 1, 2, 255);
  // Opacity 128 gives the source 0x80 in each channel and the destination the rest, 255 - 128 =
  // 127 = 0x7F.
  target.Draw(&plain, 1, 2, 128);
  target.Draw(&withAlpha, 1, 2, 128);
  // A value above 255 takes the unweighted operation, as 255 does for the plain source.
  target.Draw(&withAlpha, 1, 2, 300);
  EXPECT_EQ(target.calls, (std::vector<std::string>{"BltKeyed @1,2", "BltWeightedKeyed 7F7F7F 808080 @1,2",
                                                   "BltSrcAlphaWeighted 7F7F7F 808080 @1,2", "BltSrcAlpha @1,2"}));
}

TEST(CImage, ConstantAlphaUsesItsLowByte) {
  RecordingImage target(10, 10, false), src(4, 4, false);
  // 0x1FF has the low byte 0xFF, so the source gets full weight and the destination none; the 0
  // below gives the reverse.
  target.BltAlpha(&src, 0, 0, 0x1FF);
  target.BltAlphaKeyed(&src, 0, 0, 0);
  EXPECT_EQ(target.calls, (std::vector<std::string>{"BltWeighted 000000 FFFFFF @0,0",
                                                   "BltWeightedKeyed FFFFFF 000000 @0,0"}));
}

TEST(CImage, DrawAnchoredPlacesByAnchor) {
  RecordingImage target(100, 100, false), src(5, 3, false);
  // For the 5 x 3 source at (10, 10), anchor 0 centres it: 10 - (5 >> 1) = 8 and 10 - (3 >> 1) =
  // 9. Anchor 1 leaves the point as the top left corner, 2 subtracts the width, 3 the height, and
  // 4 both.
  for (int anchor = 0; anchor <= 4; ++anchor) EXPECT_EQ(target.DrawAnchored(&src, 10, 10, anchor, 255), 0);
  EXPECT_EQ(target.calls, (std::vector<std::string>{"BltKeyed @8,9", "BltKeyed @10,10", "BltKeyed @5,10",
                                                   "BltKeyed @10,7", "BltKeyed @5,7"}));
  EXPECT_EQ(target.DrawAnchored(&src, 10, 10, 5, 255), -2);
  EXPECT_EQ(target.DrawAnchored(nullptr, 10, 10, 0, 255), -1);
  // A negative size tells a shift from a division: -5 >> 1 is -3 and -3 >> 1 is -2, giving (3, 2),
  // where dividing by 2 would round towards zero and give (2, 1).
  RecordingImage odd(-5, -3, false);
  target.calls.clear();
  target.DrawAnchored(&odd, 0, 0, 0, 255);
  EXPECT_EQ(target.calls, (std::vector<std::string>{"BltKeyed @3,2"}));  // arithmetic shift
}

TEST(CImage, BaseAnswers) {
  RecordingImage image(4, 3, false);
  EXPECT_EQ(image.GetKind(), IMAGE_KIND_NONE);
  // In a 4 x 3 image x = 4 is one past the last column, so it answers 0 like the negative x below,
  // while (3, 2) is the last pixel inside and answers opaque.
  EXPECT_EQ(image.GetAlpha(4, 0), 0);
  EXPECT_EQ(image.GetAlpha(3, 2), 255);
  EXPECT_EQ(image.GetAlpha(-1, 0), 0);
  EXPECT_EQ(image.LoadPair("a", "b"), 1);
  EXPECT_EQ(image.Create(4, 4, false), 1);
  RecordingImage src(1, 1, true);
  // The qualified name bypasses the override in RecordingImage and reaches the base's own version.
  EXPECT_EQ(image.CImage::BltSrcAlpha(&src, 0, 0, nullptr, nullptr, nullptr), 0);
}

}  // namespace

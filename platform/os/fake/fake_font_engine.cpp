/*
 * Makes fonts whose glyphs are computed boxes. Open notes each request and returns a BoxFont, or
 * null while set to fail. A BoxFont fixes its metrics when it is made, and builds a glyph the
 * first time it is asked for.
 */
#include "platform/os/fake/fake_font_engine.h"

#include <algorithm>
#include <unordered_map>

namespace os {

namespace {

class BoxFont final : public Font {
 public:
  explicit BoxFont(const FontRequest& request)
      : bold_(request.weight >= 600) {
    const int h = request.height > 0 ? request.height : request.height < 0 ? -request.height : 16;
    metrics_.height = h;
    metrics_.ascent = h * 3 / 4;
    // Taken as the remainder so that ascent and descent add up to the height despite rounding: a
    // height of 15 gives 11 and 4.
    metrics_.descent = h - metrics_.ascent;
    metrics_.underlineTop = metrics_.ascent;
    metrics_.strikeOutTop = metrics_.ascent / 2;
  }

  const FontMetrics& Metrics() const override { return metrics_; }
  std::string FilePath() const override { return {}; }
  bool HasOwnGlyph(char32_t) override { return true; }

  int Advance(char32_t c) override {
    return (IsFullWidth(c) ? metrics_.height : metrics_.height / 2) + (bold_ ? 1 : 0);
  }

  const GlyphImage& Glyph(char32_t c, bool grey) override {
    // The lowest bit separates the two renderings of a character: 'A' (0x41) has key 0x82 in mono
    // and 0x83 in grey.
    const std::uint64_t key = static_cast<std::uint64_t>(c) << 1 | (grey ? 1 : 0);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    GlyphImage box;
    if (c != U' ') {
      // The lower limit matters for tiny fonts: at height 1 a half-width advance is 0, which would
      // make the width -1.
      box.width = std::max(1, Advance(c) - 1);
      box.height = std::max(1, metrics_.ascent);
      box.coverage.assign(static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height), 255);
      if (grey) {
        for (int row = 0; row < box.height; ++row) {
          for (int col = 0; col < box.width; ++col) {
            if (row == 0 || col == 0 || row == box.height - 1 || col == box.width - 1) {
              box.coverage[static_cast<std::size_t>(row) * box.width + col] = 128;
            }
          }
        }
      }
    }
    // An unordered_map doesn't move its elements when it grows, so references handed out earlier
    // stay valid as long as the font lives.
    return glyphs_.emplace(key, std::move(box)).first->second;
  }

 private:
  FontMetrics metrics_;
  bool bold_;
  std::unordered_map<std::uint64_t, GlyphImage> glyphs_;
};

}  // namespace

std::shared_ptr<Font> FakeFontEngine::Open(const FontRequest& request) {
  opened_.push_back(request);
  if (failing_) return nullptr;
  return std::make_shared<BoxFont>(request);
}

}  // namespace os

// The font engine: faces chosen by the names the game's texts use, sized by
// cell height, with their metrics, advances and glyph coverage. The FreeType
// engine (posix/) is the only code that reads font files; a fake engine
// (fake/) draws boxes with exact metrics for tests.
//
// Face names are the game's byte strings in the Japanese code page (the
// Gothic names are full-width there). "Courier New" is Liberation Mono,
// "Arial" Liberation Sans, the two Gothic names IPAGothic and IPAPGothic,
// "MS Mincho" and "MS PMincho" IPAMincho and IPAPMincho, and every other
// name DejaVu Sans. A leading "@" asks for the vertical form of the face.
// A character the face lacks is drawn from IPAGothic, then DejaVu Sans.
//
// Every font and every glyph rendered is cached (bounded), so opening the
// same font at every draw costs a lookup. The engines are used from one
// thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace os {

struct FontRequest {
  std::string face;  // code page 932 bytes; a leading "@" means vertical
  // > 0: the cell height (ascent + descent) in pixels; < 0: the em height;
  // 0: the engine's default.
  int height = 0;
  int weight = 400;  // 600 and above is bold
  bool italic = false;

  friend bool operator==(const FontRequest&, const FontRequest&) = default;
};

// Pixel metrics of a sized font. Positions are rows below the cell's top.
struct FontMetrics {
  int ascent = 0;
  int descent = 0;
  int height = 0;  // ascent + descent: one line's cell
  int underlineTop = 0;
  int underlineThickness = 1;
  int strikeOutTop = 0;
  int strikeOutThickness = 1;
};

// A glyph's coverage: width x height bytes, row after row, 0 (none) to 255
// (full); a mono glyph holds 0 and 255 only. (x, y) places its top-left
// corner relative to the pen position on the cell's top row.
struct GlyphImage {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> coverage;

  std::uint8_t At(int col, int row) const {
    return coverage[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(col)];
  }
};

class Font {
 public:
  virtual ~Font() = default;
  virtual const FontMetrics& Metrics() const = 0;
  // Whole pixels the pen moves after the character.
  virtual int Advance(char32_t c) = 0;
  // The character's coverage, grey (anti-aliased) or mono. The reference
  // stays valid until the next call on this font.
  virtual const GlyphImage& Glyph(char32_t c, bool grey) = 0;
  // The file of the face itself (empty for fakes).
  virtual std::string FilePath() const = 0;
  // Whether the face itself holds the character (else it is drawn from a
  // fallback face, or as the face's missing-glyph box).
  virtual bool HasOwnGlyph(char32_t c) = 0;
};

// The marks of a glyph: the separate parts of its ink (coverage of 128 and
// more, touching sideways or at a corner). "„" has two, "…" three.
int InkParts(const GlyphImage& glyph);

class FontEngine {
 public:
  virtual ~FontEngine() = default;
  // The font, or null when no face can be found or sized.
  virtual std::shared_ptr<Font> Open(const FontRequest& request) = 0;
};

// The engine in use: the FreeType engine unless a test installed another.
FontEngine& CurrentFontEngine();
// Installs an engine (not owned); null restores the FreeType engine.
void SetFontEngine(FontEngine* engine);

// The FreeType engine over the fonts that fontconfig finds.
std::unique_ptr<FontEngine> MakeFreeTypeFontEngine();

// True for the full-width characters that a vertical face turns: CJK
// ideographs, kana, full-width forms and the like.
bool IsFullWidth(char32_t c);

// For tests: an engine installed for one scope.
class ScopedFontEngine {
 public:
  explicit ScopedFontEngine(FontEngine& engine) { SetFontEngine(&engine); }
  ~ScopedFontEngine() { SetFontEngine(nullptr); }
  ScopedFontEngine(const ScopedFontEngine&) = delete;
  ScopedFontEngine& operator=(const ScopedFontEngine&) = delete;
};

}  // namespace os

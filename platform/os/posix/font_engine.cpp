// The font engine over FreeType, with fontconfig finding the files.
//
// A face file is opened once and kept; each sized font holds an FT_Size of
// its own on every face it uses (its own face and the two fallbacks), and
// activates it before each load. A positive height is the cell height of
// the face's Windows metrics (usWinAscent + usWinDescent); the fallbacks are
// set at the same em size and share the cell's baseline.
#include "platform/os/font_engine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/os/codepage.h"

namespace os {

namespace {

constexpr int kDefaultCellHeight = 16;
constexpr std::size_t kFontCacheSize = 32;
constexpr std::size_t kGlyphCacheSize = 2048;
constexpr std::size_t kAdvanceCacheSize = 4096;
// The slant of a face without an italic file: x += 0.207 y (16.16).
constexpr FT_Fixed kSlant = 0x0351F;

struct FaceAlias {
  std::string_view face;  // code page 932 bytes
  const char* family;
};
// The names the game's texts use, and the families installed for them.
constexpr FaceAlias kFaceAliases[] = {
    {"Courier New", "Liberation Mono"},
    {"Arial", "Liberation Sans"},
    {"\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e", "IPAGothic"},              // MS Gothic, full-width
    {"\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", "IPAPGothic"},     // MS PGothic
    {"MS Mincho", "IPAMincho"},
    {"MS PMincho", "IPAPMincho"},
};
constexpr const char* kDefaultFamily = "DejaVu Sans";
constexpr const char* kFallbackFamilies[] = {"IPAGothic", "DejaVu Sans"};

// Face names are equal when their bytes are, letters of the Western range
// compared without regard to case; the second byte of a double-byte
// character is compared as it stands.
bool SameFaceName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (IsLeadByte(CodePage::kJapanese, static_cast<std::uint8_t>(a[i])) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

const char* FamilyForFace(std::string_view face) {
  for (const FaceAlias& alias : kFaceAliases) {
    if (SameFaceName(face, alias.face)) return alias.family;
  }
  return kDefaultFamily;
}

// A face file found by fontconfig, and what must be synthesised on it
// (style the file lacks).
struct FaceChoice {
  std::string path;
  int index = 0;
  bool embolden = false;
  bool slant = false;
};

class FontConfig {
 public:
  FontConfig() : config_(FcInitLoadConfigAndFonts()) {}
  ~FontConfig() {
    if (config_ != nullptr) FcConfigDestroy(config_);
  }
  FontConfig(const FontConfig&) = delete;
  FontConfig& operator=(const FontConfig&) = delete;

  // The file of the family nearest that style. Nothing when fontconfig knows
  // no file of the family.
  std::optional<FaceChoice> Find(const std::string& family, bool bold, bool italic) {
    const std::string key = family + (bold ? "|b" : "|r") + (italic ? "i" : "u");
    if (auto it = found_.find(key); it != found_.end()) return it->second;
    std::optional<FaceChoice> choice = Match(family, bold, italic);
    found_.emplace(key, choice);
    return choice;
  }

 private:
  std::optional<FaceChoice> Match(const std::string& family, bool bold, bool italic) {
    if (config_ == nullptr) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config_, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return std::nullopt;

    std::optional<FaceChoice> choice;
    bool familyMatches = false;
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
      if (SameFaceName(reinterpret_cast<const char*>(name), family)) familyMatches = true;
    }
    FcChar8* file = nullptr;
    if (familyMatches && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FaceChoice c;
      c.path = reinterpret_cast<const char*>(file);
      FcPatternGetInteger(match, FC_INDEX, 0, &c.index);
      choice = c;
    }
    FcPatternDestroy(match);
    return choice;
  }

  FcConfig* config_;
  std::map<std::string, std::optional<FaceChoice>> found_;
};

// Scale of the cell: the face's Windows ascent and descent in font units.
struct CellUnits {
  long ascent = 0;
  long descent = 0;
};

CellUnits CellUnitsOf(FT_Face face) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    return {static_cast<long>(os2->usWinAscent), static_cast<long>(os2->usWinDescent)};
  }
  return {static_cast<long>(face->ascender), static_cast<long>(-face->descender)};
}

int RoundToInt(double v) { return static_cast<int>(std::lround(v)); }

// One face at one size: the size object, its synthesis flags.
struct SizedFace {
  FT_Face face = nullptr;
  FT_Size size = nullptr;
  bool embolden = false;
  bool slant = false;
};

class FreeTypeFont final : public Font {
 public:
  FreeTypeFont(std::vector<SizedFace> faces, FontMetrics metrics, bool vertical, std::string path)
      : faces_(std::move(faces)), metrics_(metrics), vertical_(vertical), path_(std::move(path)) {}
  ~FreeTypeFont() override {
    for (SizedFace& f : faces_) FT_Done_Size(f.size);
  }

  const FontMetrics& Metrics() const override { return metrics_; }
  std::string FilePath() const override { return path_; }
  bool HasOwnGlyph(char32_t c) override { return FT_Get_Char_Index(faces_.front().face, c) != 0; }

  int Advance(char32_t c) override {
    if (vertical_ && IsFullWidth(c)) return metrics_.height;
    if (auto it = advances_.find(c); it != advances_.end()) return it->second;
    if (advances_.size() >= kAdvanceCacheSize) advances_.clear();
    int advance = 0;
    const auto [face, index] = FaceFor(c);
    if (LoadOutline(*face, index, FT_LOAD_TARGET_NORMAL)) {
      advance = static_cast<int>((face->face->glyph->advance.x + 32) >> 6) + (face->embolden ? 1 : 0);
    }
    advances_.emplace(c, advance);
    return advance;
  }

  const GlyphImage& Glyph(char32_t c, bool grey) override {
    const std::uint64_t key = static_cast<std::uint64_t>(c) << 1 | (grey ? 1 : 0);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    if (glyphs_.size() >= kGlyphCacheSize) glyphs_.clear();
    GlyphImage image = Render(c, grey);
    if (vertical_ && IsFullWidth(c)) image = TurnInCell(image, c);
    return glyphs_.emplace(key, std::move(image)).first->second;
  }

 private:
  // The first face that has the character, else the font's own face.
  std::pair<SizedFace*, FT_UInt> FaceFor(char32_t c) {
    for (SizedFace& f : faces_) {
      if (const FT_UInt index = FT_Get_Char_Index(f.face, c); index != 0) return {&f, index};
    }
    return {&faces_.front(), 0};
  }

  static bool LoadOutline(const SizedFace& f, FT_UInt index, FT_Int32 target) {
    FT_Activate_Size(f.size);
    if (FT_Load_Glyph(f.face, index, FT_LOAD_NO_BITMAP | target) != 0) return false;
    FT_GlyphSlot slot = f.face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return true;
    if (f.embolden) FT_Outline_EmboldenXY(&slot->outline, 64, 0);
    if (f.slant) {
      FT_Matrix shear{0x10000, kSlant, 0, 0x10000};
      FT_Outline_Transform(&slot->outline, &shear);
    }
    return true;
  }

  // The parts of the glyph's outline that hold ink of their own: its outer
  // contours (the others are holes), told apart by their turn against the
  // outline's fill direction.
  static int OutlineParts(const SizedFace& f, FT_UInt index) {
    if (!LoadOutline(f, index, FT_LOAD_NO_HINTING)) return 0;
    FT_Outline& outline = f.face->glyph->outline;
    if (f.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return 0;
    const bool clockwiseFill = FT_Outline_Get_Orientation(&outline) == FT_ORIENTATION_TRUETYPE;
    int parts = 0;
    int first = 0;
    for (int contour = 0; contour < outline.n_contours; ++contour) {
      const int last = outline.contours[contour];
      double twiceArea = 0;
      for (int i = first; i <= last; ++i) {
        const FT_Vector& a = outline.points[i];
        const FT_Vector& b = outline.points[i == last ? first : i + 1];
        twiceArea += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
      }
      if (twiceArea != 0 && (twiceArea < 0) == clockwiseFill) ++parts;
      first = last + 1;
    }
    return parts;
  }

  GlyphImage Render(char32_t c, bool grey) {
    const auto [face, index] = FaceFor(c);
    const FT_Int32 target = grey ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
    GlyphImage image = RenderLoaded(*face, index, target, grey);
    if (!grey) {
      // At small sizes the face's own hinting may join the marks of a sign
      // in black and white (the two strokes of "“" became one lump that
      // read as "^"): the glyph is then drawn as the autohinter, the outline
      // unhinted or the light hinting draws it, whichever first keeps more of
      // its marks apart, in the same advance.
      int parts = InkParts(image);
      const int marks = OutlineParts(*face, index);
      const FT_Int32 others[] = {static_cast<FT_Int32>(target | FT_LOAD_FORCE_AUTOHINT),
                                 static_cast<FT_Int32>(target | FT_LOAD_NO_HINTING), FT_LOAD_TARGET_LIGHT};
      for (const FT_Int32 other : others) {
        if (parts >= marks) break;
        GlyphImage apart = RenderLoaded(*face, index, other, grey);
        if (const int apartParts = InkParts(apart); apartParts > parts) {
          image = std::move(apart);
          parts = apartParts;
        }
      }
    }
    if (image.y >= 0) return image;
    // Every text picture starts at its cell's top, so a glyph above the cell
    // loses its top rows. Hinting lifts the accents of capitals there at
    // small sizes: such a glyph is drawn from its outline as it stands, which
    // the face's ascent holds but for rounding, and a row or two the
    // rounding leaves above the cell moves it down onto the cell's top.
    GlyphImage unhinted = RenderLoaded(*face, index, target | FT_LOAD_NO_HINTING, grey);
    if (!unhinted.coverage.empty()) image = std::move(unhinted);
    image.y = std::max(image.y, 0);
    return image;
  }

  GlyphImage RenderLoaded(const SizedFace& face, FT_UInt index, FT_Int32 load, bool grey) {
    GlyphImage image;
    if (!LoadOutline(face, index, load)) return image;
    FT_GlyphSlot slot = face.face->glyph;
    if (FT_Render_Glyph(slot, grey ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return image;
    const FT_Bitmap& bitmap = slot->bitmap;
    image.x = slot->bitmap_left;
    image.y = metrics_.ascent - slot->bitmap_top;
    image.width = static_cast<int>(bitmap.width);
    image.height = static_cast<int>(bitmap.rows);
    image.coverage.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), 0);
    for (int row = 0; row < image.height; ++row) {
      const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
      std::uint8_t* dst = image.coverage.data() + static_cast<std::size_t>(row) * image.width;
      for (int col = 0; col < image.width; ++col) {
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
          dst[col] = (src[col >> 3] & (0x80 >> (col & 7))) != 0 ? 255 : 0;
        } else {
          dst[col] = src[col];
        }
      }
    }
    return image;
  }

  // A full-width character of a vertical face: centred in a square cell of
  // the line's height and turned a quarter counter-clockwise there, so that
  // it stands upright once the line is turned clockwise.
  GlyphImage TurnInCell(const GlyphImage& upright, char32_t c) {
    const int cell = metrics_.height;
    const auto [face, index] = FaceFor(c);
    int advance = 0;
    if (LoadOutline(*face, index, FT_LOAD_TARGET_NORMAL)) {
      advance = static_cast<int>((face->face->glyph->advance.x + 32) >> 6);
    }
    const int gx = upright.x + (cell - advance) / 2;
    GlyphImage turned;
    turned.width = upright.height;
    turned.height = upright.width;
    turned.x = upright.y;
    turned.y = cell - gx - upright.width;
    turned.coverage.assign(upright.coverage.size(), 0);
    for (int row = 0; row < upright.height; ++row) {
      for (int col = 0; col < upright.width; ++col) {
        turned.coverage[static_cast<std::size_t>(upright.width - 1 - col) * turned.width + row] =
            upright.At(col, row);
      }
    }
    return turned;
  }

  std::vector<SizedFace> faces_;
  FontMetrics metrics_;
  bool vertical_;
  std::string path_;
  std::unordered_map<char32_t, int> advances_;
  std::unordered_map<std::uint64_t, GlyphImage> glyphs_;
};

class FreeTypeEngine final : public FontEngine {
 public:
  FreeTypeEngine() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  ~FreeTypeEngine() override {
    fonts_.clear();
    for (auto& [key, face] : faces_) {
      if (face != nullptr) FT_Done_Face(face);
    }
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  FreeTypeEngine(const FreeTypeEngine&) = delete;
  FreeTypeEngine& operator=(const FreeTypeEngine&) = delete;

  std::shared_ptr<Font> Open(const FontRequest& request) override {
    for (auto it = fonts_.begin(); it != fonts_.end(); ++it) {
      if (it->first == request) {
        fonts_.splice(fonts_.begin(), fonts_, it);
        return fonts_.front().second;
      }
    }
    std::shared_ptr<Font> font = Make(request);
    if (font == nullptr) return nullptr;
    fonts_.emplace_front(request, font);
    if (fonts_.size() > kFontCacheSize) fonts_.pop_back();
    return font;
  }

 private:
  FT_Face FaceOf(const FaceChoice& choice) {
    const std::string key = choice.path + "#" + std::to_string(choice.index);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, choice.path.c_str(), choice.index, &face) != 0 || !FT_IS_SCALABLE(face)) {
      if (face != nullptr) FT_Done_Face(face);
      face = nullptr;
    }
    faces_.emplace(key, face);
    return face;
  }

  // The face sized to `em` pixels (26.6), or an empty SizedFace.
  static SizedFace SizeFace(FT_Face face, const FaceChoice& choice, FT_F26Dot6 em) {
    SizedFace sized{face, nullptr, choice.embolden, choice.slant};
    if (FT_New_Size(face, &sized.size) != 0) return SizedFace{};
    FT_Activate_Size(sized.size);
    if (FT_Set_Char_Size(face, 0, std::max<FT_F26Dot6>(em, 64), 72, 72) != 0) {
      FT_Done_Size(sized.size);
      return SizedFace{};
    }
    return sized;
  }

  std::shared_ptr<Font> Make(const FontRequest& request) {
    if (library_ == nullptr) return nullptr;
    std::string_view name = request.face;
    const bool vertical = !name.empty() && name.front() == '@';
    if (vertical) name.remove_prefix(1);
    const bool bold = request.weight >= 600;

    std::optional<FaceChoice> choice = fontconfig_.Find(FamilyForFace(name), bold, request.italic);
    if (!choice) choice = fontconfig_.Find(kDefaultFamily, bold, request.italic);
    if (!choice) return nullptr;
    FT_Face face = FaceOf(*choice);
    if (face == nullptr) return nullptr;
    // What the file itself lacks is synthesised (fontconfig may report the
    // style asked for on a file that does not have it).
    choice->embolden = bold && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
    choice->slant = request.italic && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0;

    // Cell height -> em: the Windows ascent and descent make the cell.
    const CellUnits cell = CellUnitsOf(face);
    const double units = static_cast<double>(cell.ascent + cell.descent);
    const double upem = face->units_per_EM;
    FontMetrics m;
    double em = 0;  // pixels
    if (request.height > 0) {
      m.height = request.height;
      em = request.height * upem / units;
      m.ascent = RoundToInt(cell.ascent * request.height / units);
      m.descent = m.height - m.ascent;
    } else {
      const int pixels = request.height < 0 ? -request.height : kDefaultCellHeight;
      em = pixels;
      m.ascent = RoundToInt(cell.ascent * em / upem);
      m.descent = RoundToInt(cell.descent * em / upem);
      m.height = m.ascent + m.descent;
    }
    const double scale = em / upem;
    m.underlineThickness = std::max(1, RoundToInt(face->underline_thickness * scale));
    m.underlineTop = std::clamp(m.ascent - RoundToInt(face->underline_position * scale) - m.underlineThickness / 2,
                                0, std::max(0, m.height - m.underlineThickness));
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
      m.strikeOutThickness = std::max(1, RoundToInt(os2->yStrikeoutSize * scale));
      m.strikeOutTop = m.ascent - RoundToInt(os2->yStrikeoutPosition * scale);
    } else {
      m.strikeOutThickness = m.underlineThickness;
      m.strikeOutTop = m.ascent - RoundToInt(m.ascent * 0.3);
    }

    const auto em26 = static_cast<FT_F26Dot6>(std::lround(em * 64));
    std::vector<SizedFace> faces;
    SizedFace own = SizeFace(face, *choice, em26);
    if (own.size == nullptr) return nullptr;
    faces.push_back(own);
    for (const char* family : kFallbackFamilies) {
      std::optional<FaceChoice> fallback = fontconfig_.Find(family, false, false);
      if (!fallback || fallback->path == choice->path) continue;
      FT_Face fallbackFace = FaceOf(*fallback);
      if (fallbackFace == nullptr) continue;
      // The fallback takes the style the font asked for by synthesis.
      fallback->embolden = bold;
      fallback->slant = request.italic;
      SizedFace sized = SizeFace(fallbackFace, *fallback, em26);
      if (sized.size != nullptr) faces.push_back(sized);
    }
    return std::make_shared<FreeTypeFont>(std::move(faces), m, vertical, choice->path);
  }

  FT_Library library_ = nullptr;
  FontConfig fontconfig_;
  std::map<std::string, FT_Face> faces_;
  std::list<std::pair<FontRequest, std::shared_ptr<Font>>> fonts_;
};

FontEngine* g_installed = nullptr;

}  // namespace

std::unique_ptr<FontEngine> MakeFreeTypeFontEngine() { return std::make_unique<FreeTypeEngine>(); }

FontEngine& CurrentFontEngine() {
  if (g_installed != nullptr) return *g_installed;
  // Made on first use, closed at exit.
  static const std::unique_ptr<FontEngine> engine = MakeFreeTypeFontEngine();
  return *engine;
}

void SetFontEngine(FontEngine* engine) { g_installed = engine; }

int InkParts(const GlyphImage& glyph) {
  const int w = glyph.width;
  const int h = glyph.height;
  if (w <= 0 || h <= 0 || glyph.coverage.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) return 0;
  std::vector<bool> seen(glyph.coverage.size(), false);
  std::vector<std::pair<int, int>> stack;
  int parts = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (seen[static_cast<std::size_t>(y) * w + x] || glyph.At(x, y) < 128) continue;
      ++parts;
      stack.emplace_back(x, y);
      seen[static_cast<std::size_t>(y) * w + x] = true;
      while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = px + dx;
            const int ny = py + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const std::size_t at = static_cast<std::size_t>(ny) * w + nx;
            if (seen[at] || glyph.At(nx, ny) < 128) continue;
            seen[at] = true;
            stack.emplace_back(nx, ny);
          }
        }
      }
    }
  }
  return parts;
}

bool IsFullWidth(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace os

/*
 * Reads pictures back from a built data tree and lays them out on one PNG. WriteContactSheet works
 * in two passes: the first loads the tables, checks the card entries and sums the sizes, the
 * second draws on a sheet of exactly that size. PlaceCards serves both passes, so measuring and
 * drawing share one layout.
 */
#include "tools/gen_assets/contact_sheet.h"

#include "tools/gen_assets/generated_pictures.h"
#include "tools/gen_assets/picture_files.h"
#include "tools/gen_assets/svg_render.h"

namespace {

constexpr int kGap = 8;
constexpr int kSheetCards = 40;
constexpr int kLargeColumns = 10;
constexpr int kSmallColumns = 20;
constexpr std::uint32_t kSheetBackground = 0xFF34363A;

// Squares of 8 pixels; Place passes coordinates within the picture, so the pattern starts at each
// picture's own corner.
std::uint32_t Checker(int x, int y) { return ((x / 8 + y / 8) & 1) ? 0xFF9A9A9A : 0xFF6A6A6A; }

// Straight-alpha source over the sheet; a keyed picture's key pixels show
// the checkerboard.
void Place(RgbaImage& sheet, const RgbaImage& picture, int left, int top, bool keyed, bool checker) {
  // The key colour is that of the top left pixel, compared without its alpha.
  const std::uint32_t key = picture.pixels.empty() ? 0 : RgbOf(picture.pixels[0]);
  for (int y = 0; y < picture.height && top + y < sheet.height; ++y) {
    for (int x = 0; x < picture.width && left + x < sheet.width; ++x) {
      const int sx = left + x;
      const int sy = top + y;
      const std::uint32_t under = checker ? Checker(x, y) : sheet.At(sx, sy);
      std::uint32_t p = picture.At(x, y);
      if (keyed && RgbOf(p) == key) {
        sheet.At(sx, sy) = under;
        continue;
      }
      const std::uint32_t a = AlphaOf(p);
      // Adding 127 rounds the division to the nearest value: 200 over 100 at alpha 128 gives 38427
      // / 255 = 150. Alpha 255 returns the source unchanged.
      auto mix = [a](std::uint32_t s, std::uint32_t d) { return (s * a + d * (255 - a) + 127) / 255; };
      sheet.At(sx, sy) = Argb(255, mix((p >> 16) & 0xFF, (under >> 16) & 0xFF), mix((p >> 8) & 0xFF, (under >> 8) & 0xFF),
                              mix(p & 0xFF, under & 0xFF));
    }
  }
}

// The back and cards spread evenly over the set's `count` entries (the
// back's included).
std::vector<int> SheetIndexes(int count) {
  std::vector<int> indexes{0};
  // With 800 entries the steps are 798 / 38 = 21, giving 1, 22, 43 and so on up to 799, the last
  // entry. A set of fewer than 40 entries repeats some indexes.
  for (int k = 0; k < kSheetCards - 1; ++k) indexes.push_back(1 + k * (count - 2) / (kSheetCards - 2));
  return indexes;
}

bool LoadTable(GeneratedTable& table, const std::string& dataFolder, const std::string& script,
               std::vector<std::string>* errors) {
  if (table.Load(dataFolder, script) != 0 || table.Count() == 0) {
    errors->push_back(script + ": does not load from " + dataFolder);
    return false;
  }
  return true;
}

// One card set's sheet entries in rows of `columns`, from `top`; the
// height they take, or -1 when an entry does not load.
int PlaceCards(RgbaImage* sheet, GeneratedTable& table, const std::string& script, int columns, int top,
               std::vector<std::string>* errors) {
  // Not checked here: the caller must have seen that entry 0 loads. Its size sets the cell for
  // every card.
  const DecodedPicture* back = table.Picture(0);
  const int w = back->Image().width;
  const int h = back->Image().height;
  const std::vector<int> indexes = SheetIndexes(table.Count());
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    const DecodedPicture* picture = table.Picture(indexes[i]);
    if (picture == nullptr) {
      errors->push_back(script + ": entry " + std::to_string(indexes[i]) + " does not load");
      return -1;
    }
    const int column = static_cast<int>(i) % columns;
    const int row = static_cast<int>(i) / columns;
    // Without a sheet this is the measuring pass, which still loads each chosen entry and reports
    // one that fails.
    if (sheet != nullptr) Place(*sheet, picture->Image(), kGap + column * (w + kGap), top + row * (h + kGap), false, false);
  }
  const int rows = (static_cast<int>(indexes.size()) + columns - 1) / columns;
  // Each row counts the gap below it: four rows of cards 262 high take 4 * 270 = 1080.
  return rows * (h + kGap);
}

}  // namespace

bool WriteContactSheet(const std::string& dataFolder, const std::string& pngPath, std::vector<std::string>* errors) {
  struct Set {
    const char* script;
    int columns;
    GeneratedTable table;
  };
  Set sets[] = {{"Vask/card/list_card.txt", kLargeColumns, {}}, {"Vask/mini/list_card.txt", kSmallColumns, {}}};
  GeneratedTable check;
  int width = 0;
  int height = kGap;
  for (Set& set : sets) {
    if (!LoadTable(set.table, dataFolder, set.script, errors)) return false;
    if (set.table.Picture(0) == nullptr) {
      errors->push_back(std::string(set.script) + ": the card back does not load");
      return false;
    }
    // Ten columns of cards 180 wide need 8 + 10 * 188 = 1888; the widest block decides the sheet.
    width = std::max(width, kGap + set.columns * (set.table.Picture(0)->Image().width + kGap));
    const int taken = PlaceCards(nullptr, set.table, set.script, set.columns, 0, errors);
    if (taken < 0) return false;
    height += taken;
  }
  if (!LoadTable(check, dataFolder, "Vask/y/check/check.txt", errors)) return false;
  int checkWidth = kGap;
  int checkHeight = 0;
  for (int slot = 0; slot < check.Count(); ++slot) {
    // A check picture that does not load is left out of the row, here and in the drawing loop
    // alike, so the measured width still fits.
    if (const DecodedPicture* picture = check.Picture(slot)) {
      checkWidth += picture->Image().width + kGap;
      checkHeight = std::max(checkHeight, picture->Image().height);
    }
  }
  RgbaImage sheet(std::max(width, checkWidth), height + checkHeight + kGap, kSheetBackground);

  int top = kGap;
  for (Set& set : sets) top += PlaceCards(&sheet, set.table, set.script, set.columns, top, errors);
  int left = kGap;
  for (int slot = 0; slot < check.Count(); ++slot) {
    const DecodedPicture* picture = check.Picture(slot);
    if (picture == nullptr) continue;
    const std::string name = check.Name(slot);
    const bool alpha = name.size() > 4 && name.substr(name.size() - 4) == ".zga";
    // Bitmaps keyed in the usual key colour are shown keyed.
    const bool keyed = !alpha && picture->TopLeftRgb() == kDefaultKeyRgb;
    Place(sheet, picture->Image(), left, top, keyed, alpha || keyed);
    left += picture->Image().width + kGap;
  }
  if (!WritePng(sheet, pngPath)) {
    errors->push_back(pngPath + ": cannot be written");
    return false;
  }
  return true;
}

#include "tools/gen_assets/contact_sheet.h"

#include "engine/cards/card_prop.h"
#include "tools/gen_assets/generated_pictures.h"
#include "tools/gen_assets/picture_files.h"
#include "tools/gen_assets/svg_render.h"

namespace {

constexpr int kGap = 8;
constexpr int kSheetCards = 40;
constexpr int kLargeColumns = 10;
constexpr int kSmallColumns = 20;
constexpr std::uint32_t kSheetBackground = 0xFF34363A;

std::uint32_t Checker(int x, int y) { return ((x / 8 + y / 8) & 1) ? 0xFF9A9A9A : 0xFF6A6A6A; }

// Straight-alpha source over the sheet; a keyed picture's key pixels show
// the checkerboard.
void Place(RgbaImage& sheet, const RgbaImage& picture, int left, int top, bool keyed, bool checker) {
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
      auto mix = [a](std::uint32_t s, std::uint32_t d) { return (s * a + d * (255 - a) + 127) / 255; };
      sheet.At(sx, sy) = Argb(255, mix((p >> 16) & 0xFF, (under >> 16) & 0xFF), mix((p >> 8) & 0xFF, (under >> 8) & 0xFF),
                              mix(p & 0xFF, under & 0xFF));
    }
  }
}

std::vector<int> SheetIndexes() {
  std::vector<int> indexes{0};
  for (int k = 0; k < kSheetCards - 1; ++k) indexes.push_back(1 + k * (CARD_INDEX_COUNT - 2) / (kSheetCards - 2));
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

}  // namespace

bool WriteContactSheet(const std::string& dataFolder, const std::string& pngPath, std::vector<std::string>* errors) {
  GeneratedTable large;
  GeneratedTable small;
  GeneratedTable check;
  if (!LoadTable(large, dataFolder, "Vask/card/list_card.txt", errors) ||
      !LoadTable(small, dataFolder, "Vask/mini/list_card.txt", errors) ||
      !LoadTable(check, dataFolder, "Vask/y/check/check.txt", errors)) {
    return false;
  }
  const DecodedPicture* largeBack = large.Picture(0);
  const DecodedPicture* smallBack = small.Picture(0);
  if (largeBack == nullptr || smallBack == nullptr) {
    errors->push_back("the card backs do not load");
    return false;
  }
  const int lw = largeBack->Image().width;
  const int lh = largeBack->Image().height;
  const int sw = smallBack->Image().width;
  const int sh = smallBack->Image().height;
  const int largeRows = (kSheetCards + kLargeColumns - 1) / kLargeColumns;
  const int smallRows = (kSheetCards + kSmallColumns - 1) / kSmallColumns;

  int checkWidth = kGap;
  int checkHeight = 0;
  for (int slot = 0; slot < check.Count(); ++slot) {
    if (const DecodedPicture* picture = check.Picture(slot)) {
      checkWidth += picture->Image().width + kGap;
      checkHeight = std::max(checkHeight, picture->Image().height);
    }
  }
  const int width = std::max({kGap + kLargeColumns * (lw + kGap), kGap + kSmallColumns * (sw + kGap), checkWidth});
  const int height = kGap + largeRows * (lh + kGap) + smallRows * (sh + kGap) + checkHeight + kGap;
  RgbaImage sheet(width, height, kSheetBackground);

  const std::vector<int> indexes = SheetIndexes();
  int top = kGap;
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    const DecodedPicture* picture = large.Picture(indexes[i]);
    if (picture == nullptr) {
      errors->push_back("Vask/card: entry " + std::to_string(indexes[i]) + " does not load");
      return false;
    }
    const int column = static_cast<int>(i) % kLargeColumns;
    const int row = static_cast<int>(i) / kLargeColumns;
    Place(sheet, picture->Image(), kGap + column * (lw + kGap), top + row * (lh + kGap), false, false);
  }
  top += largeRows * (lh + kGap);
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    const DecodedPicture* picture = small.Picture(indexes[i]);
    if (picture == nullptr) {
      errors->push_back("Vask/mini: entry " + std::to_string(indexes[i]) + " does not load");
      return false;
    }
    const int column = static_cast<int>(i) % kSmallColumns;
    const int row = static_cast<int>(i) / kSmallColumns;
    Place(sheet, picture->Image(), kGap + column * (sw + kGap), top + row * (sh + kGap), false, false);
  }
  top += smallRows * (sh + kGap);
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

// The generator's own pictures read back through the game's loaders: the
// layout scripts through the platform's image tables (so archives, "?"
// names and the pictures' folder resolve as in the game) and the files
// through CFileStream, decoded by picture_files.h. For the contact sheet and
// the tests, until the display reads pictures itself.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/files/image_table.h"
#include "platform/files/table_image.h"
#include "tools/gen_assets/rgba_image.h"

class DecodedPicture : public CTableImage {
 public:
  int Load(std::string_view fileName) override;
  int SetColorKeyRgb(int, int, int) override { return 0; }
  int Create(int, int, int) override { return 1; }

  const RgbaImage& Image() const { return image_; }
  // A keyed bitmap's key: its top-left pixel, as the game takes it.
  std::uint32_t TopLeftRgb() const { return image_.pixels.empty() ? 0 : RgbOf(image_.pixels[0]); }

 private:
  RgbaImage image_;
};

// A table whose pictures are DecodedPicture objects, loaded from a layout
// script below the data folder (program path), e.g. "Vask/card/list_card.txt".
class GeneratedTable {
 public:
  GeneratedTable();
  ~GeneratedTable();
  // 0 loaded; the table's own result otherwise.
  int Load(const std::string& dataFolder, const std::string& scriptPath);
  int Count() const { return table_.GetCount(); }
  const char* Name(int slot) const { return table_.GetName(slot); }
  // The number after the slot's name (0 when none).
  std::int32_t Value(int slot) const { return table_.GetValue(slot); }
  // The slot's picture, null when it did not load.
  const DecodedPicture* Picture(int slot);

 private:
  ScopedTableImageFactory factory_;
  CLocalizedImageTable table_;
};

// The picture an image table holds in a slot, and the hook through which the
// tables make one. The display implements both: its surfaces are table
// images, and it installs a factory that makes a surface of the display's
// pixel format. Until a factory is installed no picture can be made, and
// every image slot stays empty.
#pragma once

#include <functional>
#include <string_view>
#include <utility>

// The name a layout script gives a slot without a picture: loading it
// succeeds and leaves the image as it is.
inline constexpr std::string_view kEmptyPictureName = "#notdefined#";

class CTableImage {
 public:
  virtual ~CTableImage() = default;
  // Loads a picture file through CFileStream: 0 loaded, non-zero failed. The
  // image keeps the name so that it can be loaded again after a mode change.
  virtual int Load(std::string_view fileName) = 0;
  // The colour drawn as transparent: 0, or non-zero when the image cannot
  // represent it.
  virtual int SetColorKeyRgb(int red, int green, int blue) = 0;
  // Allocates width x height pixels: 0 on success.
  virtual int Create(int width, int height, int flags) = 0;
};

// Makes a new image that the caller owns, or null when none can be made.
using TableImageFactory = std::function<CTableImage*()>;

// Installs the factory (an empty one removes it) and returns the previous one.
TableImageFactory SetTableImageFactory(TableImageFactory factory);
// A new image from the installed factory; null without one.
CTableImage* MakeTableImage();

// Installs a factory for the lifetime of the object and puts the previous one back.
class ScopedTableImageFactory {
 public:
  explicit ScopedTableImageFactory(TableImageFactory factory) : previous_(SetTableImageFactory(std::move(factory))) {}
  ~ScopedTableImageFactory() { SetTableImageFactory(std::move(previous_)); }
  ScopedTableImageFactory(const ScopedTableImageFactory&) = delete;
  ScopedTableImageFactory& operator=(const ScopedTableImageFactory&) = delete;

 private:
  TableImageFactory previous_;
};

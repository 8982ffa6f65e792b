/*
 * Reads the wave files back from the effect and stream folders, decodes and measures them, and
 * shows the result as a text listing or as one PNG sheet. ListSounds must run first: both outputs
 * take its figures, and the sheet also draws from the decoded samples. The sheet is laid out
 * before it is drawn, because its height is known only once the cells are placed.
 */
#include "tools/gen_assets/sound_sheet.h"

#include <algorithm>

#include "platform/files/file_stream.h"
#include "platform/os/files.h"
#include "tools/gen_assets/generated_files.h"
#include "tools/gen_assets/sound_folders.h"
#include "tools/gen_assets/svg_render.h"

namespace {

constexpr int kGap = 6;
constexpr int kLabelHeight = 16;
constexpr int kSheetWidth = 1600;
constexpr int kLabelWidth = 260;
constexpr int kEffectHeight = 100;
constexpr int kStreamHeight = 140;
// Pixels a second: effects are drawn at one scale, streams at another.
constexpr double kEffectPixelsPerSecond = 250.0;
constexpr double kStreamPixelsPerSecond = 20.0;

// Escapes what would break element text. Quotes stay as they are, so the result does not suit an
// attribute value.
std::string EscapeXml(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

std::optional<RgbaImage> Label(const std::string& text, int width, std::vector<std::string>* errors) {
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(width) + "' height='" +
                          std::to_string(kLabelHeight) +
                          "'><text x='2' y='12' font-family='DejaVu Sans Mono' font-size='11' fill='#e8e8e8'>" +
                          EscapeXml(text) + "</text></svg>";
  std::string error;
  auto image = RenderSvg(svg, "label", &error);
  if (!image) errors->push_back(error);
  return image;
}

// Draws the picture over the sheet with its straight alpha, cut off at the right and bottom edges;
// left and top must not be negative. Adding 127 rounds to the nearest: 232 over 36 at alpha 128
// gives 134. The sheet stays opaque.
void Blend(RgbaImage& sheet, const RgbaImage& picture, int left, int top) {
  for (int y = 0; y < picture.height && top + y < sheet.height; ++y) {
    for (int x = 0; x < picture.width && left + x < sheet.width; ++x) {
      const std::uint32_t p = picture.At(x, y);
      const std::uint32_t a = AlphaOf(p);
      const std::uint32_t d = sheet.At(left + x, top + y);
      auto mix = [a](std::uint32_t s, std::uint32_t u) { return (s * a + u * (255 - a) + 127) / 255; };
      sheet.At(left + x, top + y) = Argb(255, mix((p >> 16) & 0xFF, (d >> 16) & 0xFF),
                                         mix((p >> 8) & 0xFF, (d >> 8) & 0xFF), mix(p & 0xFF, d & 0xFF));
    }
  }
}

}  // namespace

std::optional<std::vector<ListedSound>> ListSounds(const std::string& dataFolder, std::vector<std::string>* errors) {
  std::vector<ListedSound> sounds;
  for (const std::string& folder : {EffectFolderOf(kEditionCharacter), StreamFolderOf(kEditionCharacter)}) {
    const std::string path = JoinProgramPath(dataFolder, folder);
    // A missing folder is passed over, so a tree with only effects can be listed; a folder that
    // exists but cannot be listed ends the run.
    if (!os::FolderExists(path)) continue;
    const auto entries = os::ListFolder(path);
    if (!entries) {
      errors->push_back(path + ": cannot be listed");
      return std::nullopt;
    }
    for (const os::FolderEntry& entry : *entries) {
      if (entry.isFolder || !entry.name.ends_with(".wav")) continue;
      CFileStream stream;
      std::vector<std::uint8_t> bytes;
      const std::string file = JoinProgramPath(path, entry.name);
      std::string error;
      std::optional<PcmSound> sound;
      // When loading fails the decoder is not called and error stays empty, which the message
      // below turns into "cannot be read".
      if (stream.LoadToVector(file, bytes) == kStreamOk) sound = DecodeWav(bytes, &error);
      if (!sound) {
        errors->push_back(file + ": " + (error.empty() ? "cannot be read" : error));
        return std::nullopt;
      }
      ListedSound listed{folder, entry.name, std::move(*sound), {}};
      // Measured from listed.sound, because the local sound has been moved from by now.
      listed.figures = MeasureSound(listed.sound);
      sounds.push_back(std::move(listed));
    }
  }
  return sounds;
}

std::string SoundListing(const std::vector<ListedSound>& sounds) {
  std::string text;
  for (const ListedSound& listed : sounds) {
    std::string name = listed.name;
    // Pads short names so that the columns line up; the maximum keeps resize from cutting a longer
    // name.
    name.resize(std::max<std::size_t>(name.size(), 26), ' ');
    text += name + " " + std::to_string(listed.sound.channels) + "ch " + DescribeFigures(listed.figures) + "\n";
  }
  return text;
}

bool WriteSoundSheet(const std::vector<ListedSound>& sounds, const std::string& pngPath,
                     std::vector<std::string>* errors) {
  struct Cell {
    const ListedSound* sound;
    int left, top, width, height;
  };
  // Cells flow left to right in rows as tall as their tallest cell.
  std::vector<Cell> cells;
  int left = kGap, top = kGap, rowHeight = 0;
  for (const ListedSound& listed : sounds) {
    const bool stream = listed.folder == StreamFolderOf(kEditionCharacter);
    const double scale = stream ? kStreamPixelsPerSecond : kEffectPixelsPerSecond;
    // A 0.5 s effect is 125 pixels wide and a 60 s stream 1200. The lower limit keeps very short
    // sounds visible; a stream beyond about 79 s is squeezed into the sheet's width, since the
    // spectrogram spreads the whole sound over the width it gets.
    const int width = std::clamp(static_cast<int>(listed.figures.seconds * scale), 8, kSheetWidth - 2 * kGap);
    const int height = kLabelHeight + (stream ? kStreamHeight : kEffectHeight);
    // A narrow picture still takes up the label's width, or the next cell would cover its text.
    const int span = std::max(width, kLabelWidth);
    // The widest span is 1588, which from the left gap ends exactly at the limit of 1594, so a
    // cell that starts a row fits.
    if (left + span > kSheetWidth - kGap) {
      left = kGap;
      top += rowHeight + kGap;
      rowHeight = 0;
    }
    cells.push_back({&listed, left, top, width, height});
    left += span + kGap;
    rowHeight = std::max(rowHeight, height);
  }
  // Without sounds the sheet is just the two gaps high, 12 pixels.
  RgbaImage sheet(kSheetWidth, top + rowHeight + kGap, Argb(255, 0x24, 0x26, 0x2A));
  for (const Cell& cell : cells) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, " %.2fs %.0fdB", cell.sound->figures.seconds, cell.sound->figures.loudestDb);
    const auto label = Label(cell.sound->name + seconds, kLabelWidth, errors);
    if (!label) return false;
    Blend(sheet, *label, cell.left, cell.top);
    // The spectrogram's pixels have alpha 255, so blending copies them unchanged.
    Blend(sheet, Spectrogram(cell.sound->sound, cell.width, cell.height - kLabelHeight), cell.left,
          cell.top + kLabelHeight);
  }
  if (!WritePng(sheet, pngPath)) {
    errors->push_back(pngPath + ": cannot be written");
    return false;
  }
  return true;
}

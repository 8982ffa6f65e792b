/*
 * Reduces surfaces to hashes and compares them with a text file of expected ones. One locked walk
 * over the pixels, converted to a common colour form, serves both the hash and the BMP writer. A
 * GoldenHashes object loads its file when constructed, collects results through Check, and Finish
 * then either rewrites the file or answers the failures, so Finish comes after the last Check.
 */
#include "display/testing/golden_image.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "blit/core/colour_convert.h"
#include "platform/files/little_endian.h"

namespace {

// Calls f(x, y, colour) for every pixel, row by row; the pixels are read
// straight from the buffer (little-endian words of the format's size).
template <class F>
void ForEachColour(CSurface& surface, F&& f) {
  int w = 0, h = 0;
  surface.GetSize(&w, &h);
  // An empty surface or a failed lock makes no calls of f, so a hash over it keeps its starting
  // value.
  if (w <= 0 || h <= 0 || surface.Lock() != 0) return;
  const PixelBuffer& pixels = surface.GetPixelBuffer();
  const std::int32_t format = surface.GetFormat();
  const int bytes = BytesPerPixel(format);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = pixels.Row(y) + static_cast<std::ptrdiff_t>(x) * bytes;
      std::uint32_t native = 0;
      for (int i = 0; i < bytes; ++i) native |= static_cast<std::uint32_t>(p[i]) << (8 * i);
      f(x, y, NativeToColor(format, native));
    }
  }
  surface.Unlock();
}

}  // namespace

std::uint64_t HashSurfaceColours(CSurface& surface) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  ForEachColour(surface, [&](int, int, ColorRef colour) {
    // Only the three colour bytes enter the hash; the top byte of the word is left out.
    for (int byte = 0; byte < 3; ++byte) {
      hash ^= (colour >> (8 * byte)) & 0xFF;
      hash *= 0x100000001b3ull;
    }
  });
  return hash;
}

bool WriteSurfaceBmp(CSurface& surface, const std::string& path) {
  int w = 0, h = 0;
  surface.GetSize(&w, &h);
  if (w <= 0 || h <= 0) return false;
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes, and (15 + 3) &
  // ~3 gives 16.
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(w) * 3 + 3) & ~3u;
  const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(h);
  std::vector<std::uint8_t> file(54 + pixelBytes, 0);
  std::uint8_t* p = file.data();
  p[0] = 'B';
  p[1] = 'M';
  StoreLe32(p + 2, static_cast<std::uint32_t>(file.size()));
  StoreLe32(p + 10, 54);
  StoreLe32(p + 14, 40);
  StoreLe32(p + 18, static_cast<std::uint32_t>(w));
  StoreLe32(p + 22, static_cast<std::uint32_t>(h));
  StoreLe16(p + 26, 1);
  StoreLe16(p + 28, 24);
  StoreLe32(p + 34, pixelBytes);
  ForEachColour(surface, [&](int x, int y, ColorRef colour) {
    // The bottom row is stored first: with h = 3, y = 2 lands directly after the 54 header bytes
    // and y = 0 two rows further on.
    std::uint8_t* pixel = p + 54 + static_cast<std::size_t>(h - 1 - y) * rowBytes + 3 * static_cast<std::size_t>(x);
    pixel[0] = static_cast<std::uint8_t>(colour >> 16);  // blue
    pixel[1] = static_cast<std::uint8_t>(colour >> 8);
    pixel[2] = static_cast<std::uint8_t>(colour);
  });
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out);
}

GoldenHashes::GoldenHashes(std::string path) : m_path(std::move(path)) {
  std::ifstream in(m_path);
  // Taken before the loop, because reading to the end of the file leaves the stream in a failed
  // state.
  m_loaded = static_cast<bool>(in);
  std::string name, hex;
  while (in >> name >> hex) m_expected[name] = std::strtoull(hex.c_str(), nullptr, 16);
}

void GoldenHashes::Check(const std::string& name, CSurface& surface) {
  const std::uint64_t hash = HashSurfaceColours(surface);
  // Recorded before any comparison: an update run writes the file from this map, and a name that
  // mismatched must not be reported again as never drawn.
  m_seen[name] = hash;
  if (UpdatingGoldens()) return;
  const auto found = m_expected.find(name);
  if (found != m_expected.end() && found->second == hash) return;

  std::string fileName = name;
  for (char& c : fileName) {
    if (c == '/' || c == '\\') c = '_';
  }
  const std::filesystem::path folder = std::filesystem::path("test_output") / "golden";
  std::error_code error;
  // The error is not consulted: if the folder cannot be made, writing the picture fails too, and
  // the failure is still recorded, just without a picture path.
  std::filesystem::create_directories(folder, error);
  const std::string picture = (folder / (fileName + ".bmp")).string();
  const bool written = WriteSurfaceBmp(surface, picture);
  char line[160];
  std::snprintf(line, sizeof line, "%s: hash %016llx, expected %s", name.c_str(),
                static_cast<unsigned long long>(hash), found == m_expected.end() ? "none" : "another");
  // The path is appended outside the fixed buffer, so a long name that snprintf cuts short cannot
  // cut the path as well.
  m_failures.push_back(std::string(line) + (written ? " (picture: " + picture + ")" : ""));
}

std::vector<std::string> GoldenHashes::Finish(bool complete) {
  if (UpdatingGoldens()) {
    // Truncating drops every name this run did not check, so an update needs a run that draws all
    // the pictures of the file. The map's order sorts the lines.
    std::ofstream out(m_path, std::ios::trunc);
    for (const auto& [name, hash] : m_seen) {
      char text[32];
      std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
      out << name << ' ' << text << '\n';
    }
    if (!out) return {"cannot write " + m_path};
    return {};
  }
  std::vector<std::string> failures = m_failures;
  if (!m_loaded) failures.insert(failures.begin(), "no golden file at " + m_path + " (run with ZANTRI_UPDATE_GOLDENS=1)");
  // A run that draws only some of the pictures passes false, or each name it left out would count
  // as a failure.
  if (complete) {
    for (const auto& entry : m_expected) {
      if (!m_seen.contains(entry.first)) failures.push_back(entry.first + ": in the golden file but never drawn");
    }
  }
  return failures;
}

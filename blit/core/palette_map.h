// Maps RGB555 colours to indices of the system palette on 8-bit screens.
#pragma once

#include <cstdint>
#include <span>

struct PaletteEntry {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

// Indexed by an RGB555 value (red bits 10-14, green 5-9, blue 0-4).
extern std::uint8_t g_PaletteMap555[32768];

// For every RGB555 value, the first palette entry nearest to (r*8, g*8, b*8)
// by the sum of absolute channel differences. An empty palette leaves the map
// as it was. The display passes the system palette after every mode change.
void BuildPaletteMap(std::span<const PaletteEntry> palette);

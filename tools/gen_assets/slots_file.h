// The recipe of one layout script: an art folder's "slots.txt" (the script
// named after the folder) or "NAME.slots.txt" (the script NAME.txt).
//
// One line per slot, in slot order; empty lines and "//" comments are
// skipped:
//   NAME [NUMBER] KIND [cells=N] [key=#RRGGBB]
// NAME is the picture's file name as the script names it; its picture is
// drawn from NAME's stem + ".svg" beside the recipe. A "?" in NAME stands for
// the language letter: the fallback file with "e" is made. NUMBER goes into
// the script as it stands. KIND is opaque (24-bit bitmap), keyed (24-bit
// bitmap, transparent parts in the key colour, #FF00FF unless key= names
// another) or alpha (zga). cells=N makes a strip: the SVG drawn N times with
// {{cell}} = 0 .. N-1, side by side from the left. svg=STEM draws the
// picture from STEM.svg instead, so that one drawing serves many pictures;
// with=PREFIX gives the folder's words PREFIX.KEY to it as {{this.KEY}} (a
// prefix that names no word is an error); with=A+B gives A's words and then
// B's, which replace A's of the same key (a frame of an animation: the
// caption's words and the frame's own). KIND script makes no
// picture: NAME is another layout script of the same folder (made by its own
// recipe), which the game opens by that name. "#notdefined#" is the
// loader's empty entry and has no kind; a NAME given again without a kind
// names the picture made for its first line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/table_image.h"

enum class PictureKind { kNone, kOpaque, kKeyed, kAlpha };

struct SlotLine {
  int line = 0;  // in the recipe, 1-based
  std::string name;
  std::optional<std::int32_t> number;
  PictureKind kind = PictureKind::kNone;  // kNone: no picture of its own
  bool script = false;                    // NAME is a layout script of the folder
  int cells = 1;
  std::uint32_t keyRgb = 0xFF00FF;
  std::string svg;   // the drawing's stem; empty: the name's own
  std::string with;  // the words' prefix given as "this."; empty: none
};

inline constexpr char kFallbackLetter = 'e';

// Nothing and "label:line: ..." messages (all of them) for a bad recipe.
std::optional<std::vector<SlotLine>> ParseSlots(std::string_view text, std::string_view label,
                                                std::vector<std::string>* errors);

// The name with its "?" replaced by the letter.
std::string LocalizedName(std::string_view name, char letter);
// The name with its "?" replaced by the fallback letter.
std::string FallbackName(std::string_view name);

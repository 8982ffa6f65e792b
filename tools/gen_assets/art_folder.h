// An art folder: data/art/PATH/ makes Vask/PATH/, one layout script per
// recipe ("slots.txt" makes the script named after the folder,
// "NAME.slots.txt" makes NAME.txt) and the pictures the scripts name, drawn
// from the folder's SVG files. An optional "words.tsv" (KEY, tab, text per
// line) gives the SVGs the fields {{word.KEY}}; every SVG also has {{cell}}
// and {{cells}}.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/gen_assets/generated_files.h"
#include "tools/gen_assets/language_words.h"
#include "tools/gen_assets/rgba_image.h"
#include "tools/gen_assets/slots_file.h"
#include "tools/gen_assets/svg_template.h"

// The picture of one slot line: its SVG drawn once per cell, side by side.
std::optional<RgbaImage> RenderSlotPicture(std::string_view svg, std::string_view label, int cells,
                                           const TemplateFields& fields, std::string* error);

// The picture file of a slot line: the kind's rules applied and encoded.
std::optional<std::vector<std::uint8_t>> EncodeSlotPicture(RgbaImage image, const SlotLine& slot,
                                                           std::string_view label, std::string* error);

// Every file of the art folder (program path), paths relative to its output
// folder. Nothing when any recipe, picture or script has an error (all of
// them are reported). With the languages' words, a picture named with "?" is
// made in every language (language_words.h), except where it comes out as
// the English one (the game then falls back to that); without them only its
// fallback file, and no picture sees {{word.KEY}} fields but the folder's own.
std::optional<std::vector<GeneratedFile>> BuildArtFolder(const std::string& folder, std::vector<std::string>* errors,
                                                         const LanguageWords* languages = nullptr);

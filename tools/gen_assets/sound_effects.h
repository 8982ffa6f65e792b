// A group of sound effects: the recipe file data/sound/effects/NAME.txt
// makes one wave file per sound into the voice folder's effect bank,
// Audio/Pell/English/Internal/ (mono, 22,050 Hz, 16-bit).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/gen_assets/generated_files.h"

// The longest an effect may last.
inline constexpr double kLongestEffectSeconds = 3.0;

// The wave files of a recipe file's text; nothing and messages (all of
// them) for a bad recipe, a silent sound or one longer than 3 s.
std::optional<std::vector<GeneratedFile>> MakeSoundEffects(std::string_view text, std::string_view label,
                                                           std::vector<std::string>* errors);

bool BuildSoundEffectGroup(std::string_view name, const std::string& sourceRoot, const std::string& dataFolder,
                           std::vector<std::string>* errors);

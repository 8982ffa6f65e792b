/*
 * Turns one recipe text into finished wave files: the recipes are parsed, each is rendered to
 * 16-bit samples, checked for silence and length, and encoded. A failed check does not stop the
 * loop, so the other sounds are still checked, but a single failure withholds the whole group and
 * nothing is written.
 */
#include "tools/gen_assets/sound_effects.h"

#include <cstdio>

#include "tools/gen_assets/recipe_text.h"
#include "tools/gen_assets/sound_folders.h"
#include "tools/gen_assets/sound_synth.h"
#include "tools/gen_assets/wave_file.h"

std::optional<std::vector<GeneratedFile>> MakeSoundEffects(std::string_view text, std::string_view label,
                                                           std::vector<std::string>* errors) {
  const auto recipes = ParseSoundRecipes(text, label, errors);
  if (!recipes) return std::nullopt;
  std::vector<GeneratedFile> files;
  bool ok = true;
  for (const SoundRecipe& recipe : *recipes) {
    PcmSound sound;
    // Rendered at the rate held by the same PcmSound that is later measured and encoded, so length
    // and pitch agree with the file.
    sound.samples = ToPcm16(RenderSound(recipe, sound.rate, kLongestEffectSeconds));
    if (sound.samples.empty()) {
      errors->push_back(RecipeError(label, recipe.line, "\"" + recipe.name + "\" is silent"));
      ok = false;
    } else if (sound.Seconds() > kLongestEffectSeconds) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.2f", sound.Seconds());
      errors->push_back(RecipeError(label, recipe.line,
                                    "\"" + recipe.name + "\" lasts " + seconds + " s, longer than an effect may"));
      ok = false;
    }
    files.push_back({recipe.name, EncodeWav(sound)});
  }
  if (!ok) return std::nullopt;
  return files;
}

bool BuildSoundEffectGroup(std::string_view name, const std::string& sourceRoot, const std::string& dataFolder,
                           std::vector<std::string>* errors) {
  const std::string path = JoinProgramPath(sourceRoot, "sound/effects/" + std::string(name) + ".txt");
  const auto text = ReadSourceFile(path, errors);
  if (!text) return false;
  const auto files = MakeSoundEffects(*text, path, errors);
  // The test of files comes first, so a failed recipe is neither dereferenced nor written.
  return files && WriteFilesBelow(JoinProgramPath(dataFolder, EffectFolderOf(kEditionCharacter)), *files, errors);
}

// The sounds of a built data tree, for the eye: the listing that
// `gen_assets --sheet` prints (every effect and stream with its length and
// the figures of MeasureSound), and the sound sheet, one labelled
// spectrogram per sound.
#pragma once

#include <string>
#include <vector>

#include "tools/gen_assets/sound_analysis.h"
#include "tools/gen_assets/wave_file.h"

struct ListedSound {
  std::string folder;  // below the data folder, "/" separated
  std::string name;
  PcmSound sound;
  SoundFigures figures;
};

// Every wave file of the voice folder's effect bank and streams, in name
// order (a folder not built yet has none); nothing and messages when a
// folder or a file cannot be read.
std::optional<std::vector<ListedSound>> ListSounds(const std::string& dataFolder, std::vector<std::string>* errors);

// One line per sound.
std::string SoundListing(const std::vector<ListedSound>& sounds);

bool WriteSoundSheet(const std::vector<ListedSound>& sounds, const std::string& pngPath,
                     std::vector<std::string>* errors);

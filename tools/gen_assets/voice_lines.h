// The character's voice lines, spoken at build time by the speech
// synthesizer in one voice: data/sound/voice/Pell.voice (the synthesizer's
// voice definition), data/sound/voice/moods.tsv (per mood: words a minute,
// pitch and pitch range 0-99, loudness in dB) and data/sound/voices.tsv
// (per line: the file, its mood, where the game plays it, the words). Each
// line becomes a wave file of the effect bank, mono at 22,050 Hz, cleaned
// up, given a little room and brought to one loudness; the voice folder
// gets its marker file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/gen_assets/wave_file.h"

struct VoiceMood {
  int line = 0;
  std::string name;
  int wordsPerMinute = 160;
  int pitch = 50;
  int range = 50;
  double gainDb = 0.0;
};

struct VoiceLine {
  int line = 0;
  std::string file;
  const VoiceMood* mood = nullptr;
  std::string cue;
  std::string text;
};

// Nothing and "label:line: ..." messages (all of them) for a bad table.
std::optional<std::vector<VoiceMood>> ParseVoiceMoods(std::string_view text, std::string_view label,
                                                      std::vector<std::string>* errors);
// Every file name ends in .wav and is made once, every mood is one of
// `moods`, and no two lines say the same words.
std::optional<std::vector<VoiceLine>> ParseVoiceLines(std::string_view text, std::string_view label,
                                                      const std::vector<VoiceMood>& moods,
                                                      std::vector<std::string>* errors);

// The synthesizer's raw speech (16-bit at its own rate, 22,050 Hz) made
// into a voice line: the silence around it trimmed, rumble and hiss taken
// off, a small room added, its loudest moment brought to the same level as
// every other line's (moved by the mood's gain), never above -1.5 dB.
PcmSound FinishVoiceLine(const std::vector<std::int16_t>& speech, double gainDb);

// The group: the character's lines into the effect bank and the marker
// into the voice folder.
bool BuildVoiceGroup(std::string_view character, const std::string& sourceRoot, const std::string& dataFolder,
                     std::vector<std::string>* errors);

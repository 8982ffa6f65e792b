// Music from note text, played at build time by the General MIDI
// synthesizer over Debian's sound font (timgm6mb-soundfont) into a stereo
// 22,050 Hz stream. One file per piece, data/sound/music/NAME.txt ->
// Audio/Pell/English/Stream/NAME.wav.
//
// The header lines, before the first track:
//   tempo 120              quarter notes a minute
//   meter 4/4              the bar
//   key D major            the key signature (major or minor): its sharps
//                          or flats apply to every note without its own sign
//   form loop              the piece repeats: it lasts whole bars, every
//                          track as long as the others, and its end runs
//                          into its start (it is played twice and the second
//                          time kept, so that the notes and the room still
//                          sounding at the end carry over the seam)
//   form end tail=3        the piece plays once and rings out for 3 s
//   level -20              the loudness: the RMS level of the whole piece
//                          in dB (-20), its peak kept at -1 dB or below
//   room 0.5 0.3           the synthesizer's reverb: room size and level
//                          (0.5 0.25); chorus stays off
// Then tracks, each a header line and lines of notes:
//   track NAME program=N [volume=V] [pan=P] [reverb=R] [octave=O]
//                        [length=L] [velocity=V] [gate=G]
//   drums NAME [volume=V] [pan=P] [reverb=R] [length=L] [velocity=V]
// program is the General MIDI instrument (1-128); volume, pan and reverb
// are controller values (0-127); gate is how much of its length a note
// sounds (percent).
// Notes: a letter a-g, a sign (# or + sharp, - flat, = natural), a length
// (1 whole, 2, 4, 8, 16, 32, 64; 3, 6, 12, 24, 48 for triplets) with dots,
// ties "^8"; "r" a rest; "(c e g)4" a chord; "o4" sets the octave, ">" and
// "<" move it (inside a chord only for the chord); "l8" sets the length a
// note without one gets, "v90" the velocity, "q80" the gate; "{ ... }3"
// plays its notes three times; "|" closes a bar, and the bar must be full.
// Drum letters: k kick, s snare, x side stick, c clap, h closed hi-hat,
// p pedal hi-hat, o open hi-hat, y ride, z crash, t low tom, m middle tom,
// f high tom, b tambourine, w wood block, a shaker, i triangle (the
// timpani is an instrument: program 48).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/gen_assets/wave_file.h"

// Ticks of a whole note: every length and dot of the note text is a whole
// number of them.
inline constexpr std::int64_t kTicksPerWhole = 23040;

struct MusicNote {
  int channel = 0;
  int key = 60;
  int velocity = 100;
  std::int64_t start = 0;  // ticks
  std::int64_t end = 0;
};

struct MusicTrack {
  int line = 0;
  std::string name;
  bool drums = false;
  int channel = 0;
  int program = 1;  // 1-128
  int volume = 100;
  int pan = 64;
  int reverb = 40;
};

struct MusicPiece {
  double tempo = 120.0;
  int meterBeats = 4;
  int meterUnit = 4;
  bool loops = false;
  double tailSeconds = 0.0;
  double levelDb = -20.0;
  double roomSize = 0.5;
  double roomLevel = 0.25;
  std::vector<MusicTrack> tracks;
  std::vector<MusicNote> notes;
  std::int64_t length = 0;  // ticks: the longest track

  std::int64_t BarTicks() const { return kTicksPerWhole * meterBeats / meterUnit; }
  double SecondsPerTick() const { return 240.0 / tempo / static_cast<double>(kTicksPerWhole); }
};

// Nothing and "label:line: ..." messages (all of them) for bad note text.
std::optional<MusicPiece> ParseMusic(std::string_view text, std::string_view label, std::vector<std::string>* errors);

// Where Debian installs the General MIDI sound font.
inline constexpr const char* kSoundFontPath = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The piece played by the synthesizer over the sound font (a host path):
// stereo at 22,050 Hz, at the piece's loudness. Nothing and a message
// when the synthesizer or the sound font cannot be used.
std::optional<PcmSound> RenderMusic(const MusicPiece& piece, const std::string& soundFontHostPath, std::string* error);

bool BuildMusicGroup(std::string_view name, const std::string& sourceRoot, const std::string& dataFolder,
                     std::vector<std::string>* errors);

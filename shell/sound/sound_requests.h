// The game's sounds, asked for by 32-bit request ids: the top four bits tell
// the kind, the low bits index one of two built-in tables. Sound effects
// (kind 1) are decoded whole, once, from the voice folder's "Internal/"
// subfolder into a sound bank: opening checks every file, and the frames
// after it decode them a few at a time (an effect asked for sooner is decoded
// at once), so that the first frames do not wait for the whole bank. Music
// (kind 2) is streamed from its "Stream/"
// subfolder by one player at a time, the piece playing faded out before the
// next one starts. A 16-level master volume scales both, each sound has its
// own base volume, the music is muted while the window is inactive, and the
// main loop calls UpdateSound once per frame to run the fades.
//
// While sound is closed every call does nothing and answers as stated below,
// so the game runs the same without sound. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/media_player.h"

inline constexpr std::uint32_t SOUND_KIND_EFFECT = 0x10000000;
inline constexpr std::uint32_t SOUND_KIND_STREAM = 0x20000000;
inline constexpr std::uint32_t kSoundKindMask = 0xF0000000;

constexpr std::uint32_t EffectRequest(int index) { return SOUND_KIND_EFFECT + static_cast<std::uint32_t>(index); }
constexpr std::uint32_t StreamRequest(int index) { return SOUND_KIND_STREAM + static_cast<std::uint32_t>(index); }

struct SoundEffectRow {
  std::string file;
  int group = 1;
  int baseVolume = 127;  // 0-127
};

struct SoundStreamRow {
  std::string_view file;
  bool loops = false;
  int group = 2;
  int baseVolume = 127;
};

// The 110 effects and the 14 music streams, by index.
std::span<const SoundEffectRow> SoundEffectTable();
std::span<const SoundStreamRow> SoundStreamTable();

// Master volume by level 0-15.
inline constexpr int kMasterVolumeLevels = 16;
int MasterVolumeForLevel(int level);

// A volume 0-127 as an attenuation in hundredths of a decibel:
// v x 10000 / 127 - 10000 (0 is silence, 127 full); 0 for a value outside.
std::int32_t VolumeToAttenuation(int volume);

// Paths of the sound system (the folder, and every file under it) are at most
// this long; longer ones are refused.
inline constexpr std::size_t kSoundPathMax = 255;

// Opens the effects of folder + "/Internal/" (every one must be a
// well-formed wave file that a reader takes in a format the mixer plays) and
// the music of folder + "/Stream/" (read only when played; each piece is
// looked at now: one that no reader takes, or a wave file cut short, is
// named on standard error and in MusicNotPlayable). False when sound is
// already open, the folder is empty or too long, the sound device cannot be
// made or any effect fails; sound is then closed.
bool OpenSound(std::string_view folder);
// The effect or voice line (program path) that made the last OpenSound
// fail; empty when it was none of them.
const std::string& SoundFileNotOpened();
// The pieces of music (program paths) the last OpenSound found that will
// not play.
const std::vector<std::string>& MusicNotPlayable();
// Unloads everything and stops the music; true.
bool CloseSound();
bool IsSoundOpen();
// The frame's fades, restart guards and music changes; false while closed.
bool UpdateSound();

// A handle of the request (non-zero), or 0: sound closed, an unknown id, an
// effect refused by its restart guard or failing to play. An effect ignores
// the parameter; a stream request fades the music now playing out over that
// many frames first (at least 5).
using SoundHandle = std::uintptr_t;
SoundHandle PlaySound(std::uint32_t id, std::int32_t parameter = 0);

// Level 0-15 of the master table to the effects and the music; false while
// closed or for another level (the volume is then kept).
bool SetSoundVolume(int level);
// Mutes (off) or restores (on) the music; effects are not touched. False
// while closed.
bool SetSoundEnabled(bool on);
// Fade out, over the frames (at least 5), the music when its group is 1
// (resp. 2) and every playing effect of that group. False while closed.
bool FadeOutSoundGroup1(int frames);
bool FadeOutSoundGroup2(int frames);

// True while closed; an effect: not playing (false for an index outside the
// table); a stream: neither pending nor the current one still playing (false
// for an index outside the table); any other id: false.
bool IsSoundDone(std::uint32_t id);
// The effect's length in ms (0 for an index outside the table); -1 for
// another kind of id or while closed.
int GetEffectLengthMs(std::uint32_t id);

// Test and tooling hooks. The request hook sees every PlaySound call (id,
// parameter), also while sound is closed. The stream factory makes the music
// players (a streamed player by default; an empty function restores it).
using SoundRequestHook = std::function<void(std::uint32_t id, std::int32_t parameter)>;
void SetSoundRequestHook(SoundRequestHook hook);
using StreamPlayerFactory = std::function<std::unique_ptr<CMediaPlayer>()>;
void SetStreamPlayerFactory(StreamPlayerFactory factory);

#include "shell/sound/sound_requests.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "platform/audio/byte_source.h"
#include "platform/audio/sound.h"
#include "platform/audio/sound_device.h"
#include "platform/audio/stream_player.h"
#include "platform/files/little_endian.h"
#include "platform/files/paths.h"
#include "platform/os/files.h"

namespace {

constexpr std::uint32_t kEffectIndexMask = 0x00000FFF;
constexpr std::uint32_t kStreamIndexMask = 0x0FFFFFFF;
constexpr int kFullVolume = 127;
constexpr int kRestartGuardFrames = 5;
constexpr int kMinFadeFrames = 5;
// A fade takes a sound down to this attenuation, then stops it; a sound
// already below kStopAtOnceBelow is stopped without a fade.
constexpr std::int32_t kFadeFloor = -5000;
constexpr std::int32_t kStopAtOnceBelow = -4999;
// Opening the sound checks every effect file and decodes none of them: each
// frame then decodes effects of about this many bytes, in table order, and
// an effect asked for before its turn is decoded when it is asked for.
constexpr std::uint32_t kEffectBytesDecodedPerFrame = 256 * 1024;

struct Fade {
  int counter = 0;          // frames left; 0 when no fade runs
  std::int32_t step = 0;    // attenuation per frame
  bool Running() const { return counter != 0; }
};

// Starts fading a playing sound out over `frames` (at least 5): nothing when
// it is not playing or already fades out sooner; a sound that is almost
// silent already stops at once.
void FadeOutPlayer(CMediaPlayer& player, Fade& fade, int frames) {
  if (!player.IsPlaying()) return;
  if (fade.Running() && fade.counter < frames + 1) return;
  const std::int32_t attenuation = player.GetVolume();
  if (attenuation < kStopAtOnceBelow) {
    player.Stop();
    fade = {};
    return;
  }
  fade.counter = frames + 1;
  fade.step = (-attenuation + kFadeFloor) / frames;
}

// One frame of a running fade; true when the fade ended with it.
bool StepFade(CMediaPlayer& player, Fade& fade) {
  if (!fade.Running()) return false;
  player.SetVolume(std::clamp(player.GetVolume() + fade.step, kVolumeMin, kVolumeMax));
  return --fade.counter == 0;
}

struct EffectSlot {
  CSound* sound = nullptr;  // owned by the bank; null until decoded
  bool undecodable = false;  // its decoding failed (the file changed since opening)
  int group = 1;
  int baseVolume = kFullVolume;
  int restartGuard = 0;  // frames before the effect may start again
  Fade fade;
  std::int32_t lengthMs = 0;
};

struct EffectBank {
  std::vector<std::string> paths;
  std::vector<ResourceListEntry> entries;  // over paths, ended by an empty entry
  CSoundBank bank;
  std::vector<EffectSlot> slots;
  std::size_t nextToDecode = 0;
  int master = kFullVolume;

  std::int32_t Attenuation(const EffectSlot& slot) const {
    return VolumeToAttenuation(master * slot.baseVolume / kFullVolume);
  }
};

struct StreamSet {
  std::vector<std::string> paths;
  int master = kFullVolume;
  int enabled = kFullVolume;  // 0 while the window is inactive
  std::unique_ptr<CMediaPlayer> player;
  std::uint32_t currentId = 0;
  int group = 0;
  std::uint32_t pendingId = 0;  // 0: none
  Fade fade;

  std::int32_t Attenuation(std::uint32_t id) const {
    const SoundStreamRow& row = SoundStreamTable()[id & kStreamIndexMask];
    return VolumeToAttenuation(row.baseVolume * master / kFullVolume * enabled / kFullVolume);
  }
  void DropPlayer() {
    player.reset();
    currentId = 0;
    fade = {};
  }
};

struct SoundSystem {
  bool open = false;
  std::string folder;
  std::unique_ptr<CSound> deviceKeeper;  // holds the shared device while open
  std::unique_ptr<EffectBank> effects;
  std::unique_ptr<StreamSet> streams;
  SoundRequestHook requestHook;
  StreamPlayerFactory streamFactory;
  std::string fileNotOpened;  // of the last OpenSound
  std::vector<std::string> musicNotPlayable;
};

// Never destroyed: the sounds it may still hold at exit must not outlive the
// sound registry's own statics.
SoundSystem& Sound() {
  static SoundSystem* const system = new SoundSystem;
  return *system;
}

template <typename T>
SoundHandle HandleOf(const T& object) {
  return reinterpret_cast<SoundHandle>(&object);
}

void Report(const char* what, const std::string& path) { std::fprintf(stderr, "sound: %s %s\n", path.c_str(), what); }

bool FitsPathLimit(const std::string& path) {
  if (path.size() <= kSoundPathMax) return true;
  Report("is a path longer than 255 characters", path);
  return false;
}

// The length of a RIFF/WAVE file in ms: the "data" chunk's size over the
// "fmt " chunk's bytes per second, read from the chunk headers alone. Nothing
// for a file that is not RIFF, lacks either chunk, declares no byte rate or
// has a chunk running past its end.
std::optional<std::int32_t> WaveLengthMs(CByteSource& file) {
  const std::optional<std::uint64_t> size = file.Size();
  std::uint8_t riff[12];
  if (!size || *size < sizeof riff || file.Read(riff, sizeof riff) != sizeof riff || std::memcmp(riff, "RIFF", 4) != 0) {
    return std::nullopt;
  }
  std::optional<std::uint32_t> bytesPerSecond;
  std::optional<std::uint32_t> dataBytes;
  std::uint64_t at = sizeof riff;  // the next chunk
  std::uint64_t position = at;      // the file's read position
  while ((!bytesPerSecond || !dataBytes) && at + 8 <= *size) {
    if (at != position && !file.Seek(static_cast<std::int64_t>(at - position))) return std::nullopt;
    std::uint8_t header[8];
    if (file.Read(header, sizeof header) != sizeof header) return std::nullopt;
    position = at + sizeof header;
    const std::uint32_t chunkSize = LoadLe32(header + 4);
    if (position + chunkSize > *size) return std::nullopt;
    if (std::memcmp(header, "fmt ", 4) == 0) {
      std::uint8_t format[12];
      if (chunkSize < sizeof format || file.Read(format, sizeof format) != sizeof format) return std::nullopt;
      position += sizeof format;
      bytesPerSecond = LoadLe32(format + 8);
    } else if (std::memcmp(header, "data", 4) == 0) {
      dataBytes = chunkSize;
    }
    at += sizeof header + chunkSize + (chunkSize & 1);
  }
  if (!bytesPerSecond || !dataBytes || *bytesPerSecond == 0) return std::nullopt;
  const std::uint64_t ms = std::uint64_t{*dataBytes} * 1000 / *bytesPerSecond;
  return static_cast<std::int32_t>(std::min<std::uint64_t>(ms, std::numeric_limits<std::int32_t>::max()));
}

// Whether an effect file will load: a reader takes it and the mixer plays
// what the reader gives (the checks of a sound's loading, without reading
// its samples).
bool EffectFileLoads(const std::string& path) {
  AudioReaderPtr reader = CAudioReaderFactory().CreateReader(path);
  if (!reader) return false;
  const WAVEFORMATEX* format = reader->GetFormat();
  return format != nullptr && IsDecodableSound(*format, reader->GetTotalBytes());
}

std::unique_ptr<EffectBank> OpenEffectBank(const std::string& folder) {
  auto effects = std::make_unique<EffectBank>();
  const auto rows = SoundEffectTable();
  for (const SoundEffectRow& row : rows) {
    effects->paths.push_back(folder + row.file);
    if (!FitsPathLimit(effects->paths.back())) return nullptr;
  }
  constexpr std::int32_t kEffectLevel = 16;
  for (const std::string& path : effects->paths) effects->entries.push_back({path.c_str(), kEffectLevel});
  effects->entries.push_back({});
  effects->bank.SetEntries(effects->entries.data());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string& path = effects->paths[i];
    if (!EffectFileLoads(path)) {
      Report("does not load", path);
      Sound().fileNotOpened = path;
      return nullptr;
    }
    std::unique_ptr<CByteSource> file = OpenWaveStream(path);
    const std::optional<std::int32_t> length = file ? WaveLengthMs(*file) : std::nullopt;
    if (!length) {
      Report("is damaged", path);
      Sound().fileNotOpened = path;
      return nullptr;
    }
    EffectSlot& added = effects->slots.emplace_back();
    added.group = rows[i].group;
    added.baseVolume = rows[i].baseVolume;
    added.lengthMs = *length;
  }
  return effects;
}

// The effect's sound, decoded now when it is not yet; null when it cannot be.
CSound* DecodedEffect(EffectBank& effects, std::size_t index) {
  EffectSlot& slot = effects.slots[index];
  if (slot.sound != nullptr || slot.undecodable) return slot.sound;
  const int bankSlot = static_cast<int>(index);
  slot.sound = effects.bank.Acquire(bankSlot, kKeepLevel) == 0 ? effects.bank.GetSound(bankSlot) : nullptr;
  if (slot.sound == nullptr) {
    slot.undecodable = true;
    Report("does not load", effects.paths[index]);
    return nullptr;
  }
  slot.sound->SetVolume(effects.Attenuation(slot));
  return slot.sound;
}

// One frame's share of the decoding.
void DecodeSomeEffects(EffectBank& effects) {
  std::uint32_t decoded = 0;
  while (effects.nextToDecode < effects.slots.size() && decoded < kEffectBytesDecodedPerFrame) {
    EffectSlot& slot = effects.slots[effects.nextToDecode];
    const bool already = slot.sound != nullptr || slot.undecodable;
    CSound* sound = DecodedEffect(effects, effects.nextToDecode++);
    if (!already && sound != nullptr && sound->Buffer()) decoded += sound->Buffer()->GetSize();
  }
}

// Whether a piece of music will play: a reader takes it within the length
// the stream player plays, and a wave file holds its chunks whole (a file
// cut short, or one of other bytes, is found now rather than when it plays).
bool StreamFileLoads(const std::string& path) {
  AudioReaderPtr reader = CAudioReaderFactory().CreateReader(path);
  if (!reader || reader->GetTotalBytes() > CStreamPlayer::kMaxStreamBytes) return false;
  std::unique_ptr<CByteSource> file = OpenWaveStream(path);
  std::uint8_t riff[4] = {};
  if (!file || file->Read(riff, sizeof riff) != sizeof riff) return false;
  if (std::memcmp(riff, "RIFF", 4) != 0) return true;
  return file->Rewind() && WaveLengthMs(*file).has_value();
}

std::unique_ptr<StreamSet> OpenStreamSet(const std::string& folder) {
  auto streams = std::make_unique<StreamSet>();
  for (const SoundStreamRow& row : SoundStreamTable()) {
    streams->paths.push_back(folder + std::string(row.file));
    if (!FitsPathLimit(streams->paths.back())) return nullptr;
    if (!StreamFileLoads(streams->paths.back())) {
      const bool there = os::FileSize(NormalizePath(streams->paths.back())).has_value();
      Report(there ? "is damaged: it will not play" : "is missing: it will not play", streams->paths.back());
      Sound().musicNotPlayable.push_back(streams->paths.back());
    }
  }
  return streams;
}

bool FailOpening() {
  CloseSound();
  return false;
}

SoundHandle PlayEffect(EffectBank& effects, std::uint32_t index) {
  if (index >= effects.slots.size()) return 0;
  EffectSlot& slot = effects.slots[index];
  if (slot.restartGuard != 0) return 0;
  if (DecodedEffect(effects, index) == nullptr) return 0;
  if (slot.sound->IsPlaying()) {
    const bool endingFade = slot.fade.Running() && slot.fade.counter <= kMinFadeFrames;
    slot.sound->Stop();
    if (endingFade) {
      slot.fade = {};
      return 0;
    }
  }
  slot.restartGuard = kRestartGuardFrames;
  slot.fade = {};
  const std::int32_t attenuation = effects.Attenuation(slot);
  slot.sound->SetVolume(attenuation);
  if (slot.sound->Play() != 0 || slot.sound->SetVolume(attenuation) != 0) return 0;
  return HandleOf(slot);
}

SoundHandle RequestStream(StreamSet& streams, std::uint32_t index, int fadeFrames) {
  if (index >= streams.paths.size()) return 0;
  const std::uint32_t id = StreamRequest(static_cast<int>(index));
  if (streams.player && streams.currentId == id && streams.player->IsPlaying()) return HandleOf(streams);
  if (streams.player) FadeOutPlayer(*streams.player, streams.fade, fadeFrames);
  streams.pendingId = id;
  return HandleOf(streams);
}

std::unique_ptr<CMediaPlayer> MakeStreamPlayer() {
  const StreamPlayerFactory& factory = Sound().streamFactory;
  if (factory) return factory();
  return std::make_unique<CStreamSound>();
}

// Opens, loops as the table says, starts silent, then plays at its volume; a
// stream that fails any of it is dropped.
void StartStream(StreamSet& streams, std::uint32_t id) {
  streams.DropPlayer();
  const std::uint32_t index = id & kStreamIndexMask;
  const SoundStreamRow& row = SoundStreamTable()[index];
  std::unique_ptr<CMediaPlayer> player = MakeStreamPlayer();
  if (!player) return;
  if (player->Open(streams.paths[index]) != 0) {
    Report("does not open", streams.paths[index]);
    return;
  }
  player->SetLoop(row.loops);
  player->SetVolume(kVolumeMin);
  if (player->Play() != 0 || player->SetVolume(streams.Attenuation(id)) != 0) {
    Report("does not play", streams.paths[index]);
    player->Stop();
    return;
  }
  streams.player = std::move(player);
  streams.currentId = id;
  streams.group = row.group;
}

void UpdateEffects(EffectBank& effects) {
  for (EffectSlot& slot : effects.slots) {
    if (slot.restartGuard > 0) --slot.restartGuard;
    if (slot.sound != nullptr && StepFade(*slot.sound, slot.fade)) {
      slot.sound->Stop();
      slot.restartGuard = 0;
      slot.fade = {};
    }
  }
}

void UpdateStreams(StreamSet& streams) {
  if (streams.player && !streams.fade.Running() && !streams.player->IsPlaying()) {
    streams.DropPlayer();  // a piece that does not loop has ended
    return;
  }
  if (streams.pendingId != 0 && !streams.fade.Running()) {
    StartStream(streams, streams.pendingId);
    streams.pendingId = 0;
  }
  if (streams.player && StepFade(*streams.player, streams.fade)) {
    streams.player->Stop();
    streams.DropPlayer();
  }
}

bool FadeOutGroup(int group, int frames) {
  SoundSystem& sound = Sound();
  if (!sound.open) return false;
  frames = std::max(frames, kMinFadeFrames);
  StreamSet& streams = *sound.streams;
  if (streams.player && streams.group == group) FadeOutPlayer(*streams.player, streams.fade, frames);
  for (EffectSlot& slot : sound.effects->slots) {
    if (slot.group == group && slot.sound != nullptr) FadeOutPlayer(*slot.sound, slot.fade, frames);
  }
  return true;
}

}  // namespace

bool OpenSound(std::string_view folder) {
  const CSound deviceHolder;  // the shared device exists for the whole call
  SoundSystem& sound = Sound();
  if (sound.open) return false;
  sound.fileNotOpened.clear();
  sound.musicNotPlayable.clear();
  std::string kept(folder);
  if (!kept.empty() && (kept.back() == '/' || kept.back() == '\\')) kept.pop_back();
  if (kept.empty() || !FitsPathLimit(kept)) return FailOpening();
  if (g_SoundDeviceResult != 0) {
    std::fprintf(stderr, "sound: no sound device (%d)\n", g_SoundDeviceResult.load());
    return FailOpening();
  }
  sound.folder = kept;
  sound.effects = OpenEffectBank(kept + "/Internal/");
  if (!sound.effects) return FailOpening();
  sound.streams = OpenStreamSet(kept + "/Stream/");
  if (!sound.streams) return FailOpening();
  sound.deviceKeeper = std::make_unique<CSound>();
  sound.open = true;
  return true;
}

const std::string& SoundFileNotOpened() { return Sound().fileNotOpened; }
const std::vector<std::string>& MusicNotPlayable() { return Sound().musicNotPlayable; }

bool CloseSound() {
  SoundSystem& sound = Sound();
  sound.deviceKeeper.reset();
  sound.effects.reset();
  sound.streams.reset();
  sound.folder.clear();
  sound.open = false;
  return true;
}

bool IsSoundOpen() { return Sound().open; }

bool UpdateSound() {
  SoundSystem& sound = Sound();
  if (!sound.open) return false;
  UpdateEffects(*sound.effects);
  UpdateStreams(*sound.streams);
  DecodeSomeEffects(*sound.effects);
  return true;
}

SoundHandle PlaySound(std::uint32_t id, std::int32_t parameter) {
  SoundSystem& sound = Sound();
  if (sound.requestHook) sound.requestHook(id, parameter);
  if (!sound.open) return 0;
  switch (id & kSoundKindMask) {
    case SOUND_KIND_EFFECT:
      return PlayEffect(*sound.effects, id & kEffectIndexMask);
    case SOUND_KIND_STREAM:
      return RequestStream(*sound.streams, id & kStreamIndexMask, std::max(parameter, kMinFadeFrames));
    default:
      return 0;
  }
}

bool SetSoundVolume(int level) {
  SoundSystem& sound = Sound();
  if (!sound.open || level < 0 || level >= kMasterVolumeLevels) return false;
  const int master = MasterVolumeForLevel(level);
  EffectBank& effects = *sound.effects;
  effects.master = master;
  for (EffectSlot& slot : effects.slots) {
    if (slot.sound != nullptr) slot.sound->SetVolume(effects.Attenuation(slot));
  }
  StreamSet& streams = *sound.streams;
  streams.master = master;
  if (streams.player) streams.player->SetVolume(streams.Attenuation(streams.currentId));
  return true;
}

bool SetSoundEnabled(bool on) {
  SoundSystem& sound = Sound();
  if (!sound.open) return false;
  StreamSet& streams = *sound.streams;
  streams.enabled = on ? kFullVolume : 0;
  if (streams.player) streams.player->SetVolume(streams.Attenuation(streams.currentId));
  return true;
}

bool FadeOutSoundGroup1(int frames) { return FadeOutGroup(1, frames); }
bool FadeOutSoundGroup2(int frames) { return FadeOutGroup(2, frames); }

bool IsSoundDone(std::uint32_t id) {
  SoundSystem& sound = Sound();
  if (!sound.open) return true;
  switch (id & kSoundKindMask) {
    case SOUND_KIND_EFFECT: {
      const std::uint32_t index = id & kEffectIndexMask;
      const auto& slots = sound.effects->slots;
      return index < slots.size() && (slots[index].sound == nullptr || !slots[index].sound->IsPlaying());
    }
    case SOUND_KIND_STREAM: {
      StreamSet& streams = *sound.streams;
      if ((id & kStreamIndexMask) >= streams.paths.size()) return false;
      if (id == streams.pendingId) return false;
      return !(streams.player && id == streams.currentId && streams.player->IsPlaying());
    }
    default:
      return false;
  }
}

int GetEffectLengthMs(std::uint32_t id) {
  SoundSystem& sound = Sound();
  if (!sound.open || (id & kSoundKindMask) != SOUND_KIND_EFFECT) return -1;
  const std::uint32_t index = id & kEffectIndexMask;
  const auto& slots = sound.effects->slots;
  return index < slots.size() ? slots[index].lengthMs : 0;
}

void SetSoundRequestHook(SoundRequestHook hook) { Sound().requestHook = std::move(hook); }

void SetStreamPlayerFactory(StreamPlayerFactory factory) { Sound().streamFactory = std::move(factory); }

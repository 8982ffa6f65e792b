// The save block: everything the game remembers between runs apart from the
// deck files and the registry values, one 4,488-byte little-endian record
// that is the same in memory and inside the sealed system file. Fields sit at
// fixed offsets; the reserved bytes are zero after a reset and are carried
// through loads and saves unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "shell/save/le_bytes.h"

namespace save_field {
inline constexpr std::size_t kSoundVolume = 6;             // u16, volume x 16; 0 = sound off
inline constexpr std::size_t kColourDepth = 8;             // u16, 16/24/32 full screen, 0 windowed
inline constexpr std::size_t kCardsObtained = 10;          // u16, +1 per card copy added (wraps)
inline constexpr std::size_t kCardCounts = 12;             // 2048 x u16 collection words
inline constexpr std::size_t kRewardGauge = 4333;          // byte
inline constexpr std::size_t kStrictLimits = 4334;         // byte
inline constexpr std::size_t kLastResult = 4335;           // byte, 1 win, 2 otherwise
inline constexpr std::size_t kResultStreak = 4336;         // byte
inline constexpr std::size_t kProgressInitialised = 4337;  // byte
inline constexpr std::size_t kCpuLevelCopy = 4338;         // byte
inline constexpr std::size_t kCpuLevel = 4339;             // byte
inline constexpr std::size_t kFullMode = 4340;             // byte
inline constexpr std::size_t kResultCounts = 4344;         // 3 x u32
inline constexpr std::size_t kSignature = 4474;            // 8 bytes
inline constexpr std::size_t kFormatVersion = 4482;        // u16
inline constexpr std::size_t kChecksum = 4484;             // u16
}  // namespace save_field

inline constexpr std::size_t kSaveBlockSize = 4488;
inline constexpr std::size_t kCollectionSize = 2048;
inline constexpr std::size_t kResultCharacters = 3;
inline constexpr std::string_view SAVE_SIGNATURE = "ZANTRI01";
inline constexpr std::uint16_t SAVE_VERSION = 64421;
inline constexpr std::uint16_t kDefaultSoundVolume = 255;
inline constexpr std::uint16_t kDefaultColourDepth = 16;

struct SaveBlock {
  std::array<std::uint8_t, kSaveBlockSize> bytes{};

  std::uint16_t u16_at(std::size_t offset) const { return save_bytes::GetU16(bytes, offset); }
  void set_u16_at(std::size_t offset, std::uint16_t value) { save_bytes::PutU16(bytes, offset, value); }

  std::uint16_t sound_volume() const { return u16_at(save_field::kSoundVolume); }
  void set_sound_volume(std::uint16_t v) { set_u16_at(save_field::kSoundVolume, v); }
  std::uint16_t colour_depth() const { return u16_at(save_field::kColourDepth); }
  void set_colour_depth(std::uint16_t v) { set_u16_at(save_field::kColourDepth, v); }
  std::uint16_t cards_obtained() const { return u16_at(save_field::kCardsObtained); }
  void set_cards_obtained(std::uint16_t v) { set_u16_at(save_field::kCardsObtained, v); }

  // The collection word of a card index; 0 (and no change) outside the table.
  std::uint16_t card_count(std::size_t index) const {
    return index < kCollectionSize ? u16_at(save_field::kCardCounts + 2 * index) : 0;
  }
  void set_card_count(std::size_t index, std::uint16_t word) {
    if (index < kCollectionSize) set_u16_at(save_field::kCardCounts + 2 * index, word);
  }

  std::uint8_t& reward_gauge() { return bytes[save_field::kRewardGauge]; }
  std::uint8_t& strict_limits() { return bytes[save_field::kStrictLimits]; }
  std::uint8_t& last_result() { return bytes[save_field::kLastResult]; }
  std::uint8_t& result_streak() { return bytes[save_field::kResultStreak]; }
  std::uint8_t& progress_initialised() { return bytes[save_field::kProgressInitialised]; }
  std::uint8_t& cpu_level_copy() { return bytes[save_field::kCpuLevelCopy]; }
  std::uint8_t& cpu_level() { return bytes[save_field::kCpuLevel]; }
  std::uint8_t& full_mode() { return bytes[save_field::kFullMode]; }
  std::uint8_t strict_limits() const { return bytes[save_field::kStrictLimits]; }
  std::uint8_t cpu_level() const { return bytes[save_field::kCpuLevel]; }
  std::uint8_t full_mode() const { return bytes[save_field::kFullMode]; }

  // One duel record per opponent character; 0 (and no change) outside 0-2.
  std::uint32_t result_counts(std::size_t character) const {
    return character < kResultCharacters ? save_bytes::GetU32(bytes, save_field::kResultCounts + 4 * character) : 0;
  }
  void set_result_counts(std::size_t character, std::uint32_t v) {
    if (character < kResultCharacters) save_bytes::PutU32(bytes, save_field::kResultCounts + 4 * character, v);
  }

  std::uint16_t format_version() const { return u16_at(save_field::kFormatVersion); }
  std::uint16_t checksum() const { return u16_at(save_field::kChecksum); }
};

// The live save data of the run.
extern SaveBlock g_SaveBlock;

// All bytes 0, sound volume 255, colour depth 16, the signature.
void ResetSaveBlock(SaveBlock& block = g_SaveBlock);
void SetSaveSignature(SaveBlock& block = g_SaveBlock);
// Sets the format version, then the checksum over bytes 0-4483: the 16-bit
// words there plus the checksum add up to 0 modulo 65536.
void SealSaveBlock(SaveBlock& block = g_SaveBlock);
// The version is SAVE_VERSION and the checksum holds (the signature is not
// compared).
bool IsSaveBlockValid(const SaveBlock& block = g_SaveBlock);

// The CPU level as the level tables use it: cpu_level (a signed byte) plus 2
// in full mode, clamped into the tables' range (3-9 in full mode, 1-7
// otherwise), so a damaged or odd stored level never indexes outside them.
int EffectiveCpuLevel(const SaveBlock& block = g_SaveBlock);

// The current language index (beside the save data, not part of it):
// initially 1 (English).
std::uint16_t GetLanguageIndex();
void SetLanguageIndex(std::uint16_t index);
bool IsLanguageJapanese();

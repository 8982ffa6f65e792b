/*
 * Fills, seals and checks the save block. A reset leaves the format version and the checksum at
 * zero, so a block passes IsSaveBlockValid only after SealSaveBlock, and has to be sealed again
 * after later changes to the summed bytes.
 */
#include "shell/save/save_block.h"

#include <algorithm>

SaveBlock g_SaveBlock;

namespace {

std::uint16_t g_languageIndex = 1;

std::uint16_t WordSum(const SaveBlock& block) {
  std::uint32_t sum = 0;
  for (std::size_t offset = 0; offset < save_field::kChecksum; offset += 2) sum += block.u16_at(offset);
  return static_cast<std::uint16_t>(sum);
}

}  // namespace

void ResetSaveBlock(SaveBlock& block) {
  block.bytes.fill(0);
  block.set_sound_volume(kDefaultSoundVolume);
  block.set_colour_depth(kDefaultColourDepth);
  SetSaveSignature(block);
}

void SetSaveSignature(SaveBlock& block) {
  std::copy(SAVE_SIGNATURE.begin(), SAVE_SIGNATURE.end(), block.bytes.begin() + save_field::kSignature);
}

void SealSaveBlock(SaveBlock& block) {
  // The version comes first because WordSum covers it, at offset 4482.
  block.set_u16_at(save_field::kFormatVersion, SAVE_VERSION);
  block.set_u16_at(save_field::kChecksum, static_cast<std::uint16_t>(0x10000u - WordSum(block)));
}

bool IsSaveBlockValid(const SaveBlock& block) {
  return block.format_version() == SAVE_VERSION && static_cast<std::uint16_t>(WordSum(block) + block.checksum()) == 0;
}

int EffectiveCpuLevel(const SaveBlock& block) {
  const bool full = block.full_mode() != 0;
  // The stored byte is signed: 0xFF is -1, which full mode makes 1 and the clamp raises to 3.
  const int level = static_cast<std::int8_t>(block.cpu_level()) + (full ? 2 : 0);
  return full ? std::clamp(level, 3, 9) : std::clamp(level, 1, 7);
}

std::uint16_t GetLanguageIndex() { return g_languageIndex; }
void SetLanguageIndex(std::uint16_t index) { g_languageIndex = index; }
bool IsLanguageJapanese() { return g_languageIndex == 0; }

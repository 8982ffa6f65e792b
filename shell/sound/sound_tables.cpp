// The built-in tables of the sound requests.
#include <array>
#include <cstdio>
#include <vector>

#include "shell/sound/sound_requests.h"

namespace {

// One row of the fixed list below. BuildEffectTable adds the rows in list order and their position
// is the effect number, so inserting or moving one renumbers those after it.
struct NamedEffect {
  const char* file;
  int baseVolume;
};

// Effects 0-36: the interface and duel sounds.
constexpr std::array<NamedEffect, 37> kNamedEffects = {{
    {"cursor.wav", 122},       {"decide.wav", 116},           {"return.wav", 127},
    {"unable.wav", 127},       {"start.wav", 126},            {"turn_change.wav", 123},
    {"attack.wav", 125},       {"card_attacked_brake.wav", 123}, {"card_normal_brake.wav", 127},
    {"damage.wav", 127},       {"equip.wav", 127},            {"brandel.wav", 127},
    {"ikenie.wav", 123},       {"magic_active.wav", 122},     {"reborn.wav", 124},
    {"card_move.wav", 125},    {"card_open.wav", 127},        {"battle_turn.wav", 124},
    {"scene_change.wav", 124}, {"ormath_a1.wav", 127},        {"ormath_a2.wav", 127},
    {"ormath_a3.wav", 127},    {"ormath_a4.wav", 127},        {"ormath_a5.wav", 127},
    {"ormath_b.wav", 127},     {"ormath_c.wav", 127},         {"ormath_d.wav", 127},
    {"ormath_e.wav", 127},     {"dice.wav", 127},             {"coin.wav", 127},
    {"chain.wav", 125},        {"life_up.wav", 127},          {"fusion1.wav", 125},
    {"fusion2.wav", 127},      {"tesk.wav", 127},             {"tesk_all.wav", 127},
    {"ignore.wav", 125},
}};

// Effects 37-109: the character's voice lines 1-72 and 74 (there is no 73).
constexpr int kVoiceLineVolume = 123;
constexpr int kVoiceLines = 73;
constexpr int kLastVoiceLine = 74;

std::vector<SoundEffectRow> BuildEffectTable() {
  std::vector<SoundEffectRow> rows;
  rows.reserve(kNamedEffects.size() + kVoiceLines);
  for (const NamedEffect& effect : kNamedEffects) rows.push_back({effect.file, 1, effect.baseVolume});
  for (int line = 1; line <= kLastVoiceLine; ++line) {
    if (line == kLastVoiceLine - 1) continue;
    char name[16];
    std::snprintf(name, sizeof name, "Pell_%02d.wav", line);
    // The buffer lives for one pass only, so the row has to hold its own copy of the text.
    rows.push_back({name, 1, kVoiceLineVolume});
  }
  return rows;
}

// A file name does not identify a row: m_duel1.wav stands at 4 and 6 with different last values,
// and m_sum.wav at 11 and 12. Dropping a repeat would shift the rows after it.
constexpr std::array<SoundStreamRow, 14> kStreams = {{
    {"_Dummy.wav", false, 2, 127},
    {"m_menu.wav", true, 2, 127},
    {"m_jyank.wav", true, 2, 127},
    {"m_kaban.wav", true, 2, 122},
    {"m_duel1.wav", true, 2, 127},
    {"m_duel2.wav", true, 2, 125},
    {"m_duel1.wav", true, 2, 124},
    {"m_yuri.wav", true, 2, 127},
    {"m_furi.wav", true, 2, 125},
    {"m_win.wav", false, 2, 127},
    {"m_lose.wav", false, 2, 127},
    {"m_sum.wav", false, 2, 127},
    {"m_sum.wav", false, 2, 127},
    {"m_get.wav", false, 2, 127},
}};

constexpr std::array<int, kMasterVolumeLevels> kMasterVolumes = {0,   35,  65,  85,  95,  104, 107, 110,
                                                                 113, 115, 117, 119, 121, 123, 125, 127};

}  // namespace

std::span<const SoundEffectRow> SoundEffectTable() {
  // Built on the first call and kept until the program ends, so the returned span stays valid
  // between calls.
  static const std::vector<SoundEffectRow> rows = BuildEffectTable();
  return rows;
}

std::span<const SoundStreamRow> SoundStreamTable() { return kStreams; }

int MasterVolumeForLevel(int level) {
  // A level outside the table gives 0, the same as level 0.
  return level >= 0 && level < kMasterVolumeLevels ? kMasterVolumes[static_cast<std::size_t>(level)] : 0;
}

std::int32_t VolumeToAttenuation(int volume) {
  if (volume < 0 || volume > 127) return 0;
  // Multiplying first keeps the integer division from losing the fraction: 127 gives 0, 64 gives
  // 5039 - 10000 = -4961, and 0 gives -10000.
  return volume * 10000 / 127 - 10000;
}

// The fusion recipes: which monsters a fusion monster is made of. Plain
// constant data, also read by the card table validator.
#pragma once

#include <array>

#include "engine/state/card_word.h"

namespace effects {

using engine::u16;

struct FusionRecord2 {
  u16 fusion;
  u16 material1, material2;
};
struct FusionRecord3 {
  u16 fusion;
  u16 material1, material2, material3;
};

// Sorted by fusion number.
inline constexpr std::array<FusionRecord2, 52> g_FusionTable2{{
    {14, 141, 292},    {29, 23, 99},      {36, 37, 38},      {42, 159, 160},    {68, 3, 15},       {85, 4, 200},
    {91, 25, 90},      {114, 1, 103},     {132, 146, 209},   {167, 156, 199},   {188, 207, 281},   {214, 23, 243},
    {216, 21, 81},     {222, 386, 646},   {229, 188, 250},   {271, 12, 100},    {293, 171, 295},   {369, 411, 511},
    {384, 94, 119},    {388, 235, 279},   {408, 556, 560},   {426, 6, 602},     {436, 438, 542},   {457, 395, 536},
    {464, 537, 635},   {466, 124, 465},   {470, 148, 559},   {472, 150, 290},   {481, 569, 643},   {486, 64, 566},
    {494, 573, 611},   {507, 31, 416},    {508, 31, 80},     {520, 145, 580},   {530, 73, 432},    {532, 51, 479},
    {544, 9, 35},      {563, 35, 96},     {571, 634, 648},   {593, 5, 619},     {612, 424, 424},   {616, 429, 549},
    {617, 233, 298},   {638, 274, 444},   {706, 161, 174},   {712, 81, 711},    {812, 3, 760},     {1241, 746, 1240},
    {1334, 730, 1333}, {1404, 1403, 1402}, {1445, 1444, 1446}, {1526, 1523, 1525},
}};

// Fusion 379 has no materials: it can never be fusion summoned.
inline constexpr std::array<FusionRecord3, 3> g_FusionTable3{{
    {379, 0, 0, 0},
    {441, 392, 602, 625},
    {564, 473, 625, 645},
}};

// Second printings (n + 2000) fuse and serve as materials like n.
inline constexpr u16 kSecondPrintingOffset = 2000;
constexpr u16 first_printing(u16 number) {
  return number >= kSecondPrintingOffset ? static_cast<u16>(number - kSecondPrintingOffset) : number;
}

// A fusion monster's materials: count 2 or 3 (0 for a card of neither table),
// material numbers 0 where the recipe names none.
struct FusionRecipe {
  int count = 0;
  std::array<u16, 3> materials{};
};

constexpr FusionRecipe fusion_recipe(u16 card_number) {
  const u16 fusion = first_printing(card_number);
  for (const FusionRecord2& r : g_FusionTable2)
    if (r.fusion == fusion) return {2, {r.material1, r.material2, 0}};
  for (const FusionRecord3& r : g_FusionTable3)
    if (r.fusion == fusion) return {3, {r.material1, r.material2, r.material3}};
  return {};
}

// Whether a card of this number serves as the material; material 0 is never
// served.
constexpr bool fusion_material_matches(u16 material, u16 card_number) {
  return material != 0 && (card_number == material || card_number == material + kSecondPrintingOffset);
}

}  // namespace effects

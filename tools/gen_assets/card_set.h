// A card picture set: Vask/SET.dat (the archive that stands for the folder
// Vask/SET/), holding "list_card.txt" with one entry per card index (entry 0
// the card back) and one opaque 24-bit bitmap per entry, all of the back's
// size. "card" is the large set (180 x 262), "mini" the small one (52 x 76).
// The large set carries the card's name and type words, so it is made once
// per language.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/gen_assets/card_art.h"
#include "tools/gen_assets/generated_files.h"

inline constexpr const char* kCardListName = "list_card.txt";

// The picture file name of a card index: "c0042.bmp".
std::string CardPictureName(int index);

// Makes the set's members one by one and hands each to `add` as it is made:
// the pictures in entry order, then the list. False when a picture or the
// list has an error (all of them are reported).
bool MakeCardSetFiles(const CardArtKit& kit, const std::vector<CardFacts>& cards, std::vector<std::string>* errors,
                      const std::function<void(GeneratedFile)>& add);

// A card set group: SET ("card", "mini") in English, or SET_L with L the
// picture letter of another language ("card_g"): the set with that
// language's names and type words, in Vask/card_g.dat, which the game loads
// in its place when it runs in that language. Nothing for another form.
struct CardSetLanguage {
  std::string set;
  int language = LANG_ENGLISH;
};
std::optional<CardSetLanguage> ParseCardSetGroup(std::string_view group);

// The whole group: reads the card tables below the data folder, builds the
// set from the art folder and writes Vask/GROUP.dat. A card whose name does
// not fit its bar fails it, naming the card.
bool BuildCardSet(const std::string& artFolder, const std::string& group, const std::string& dataFolder,
                  std::vector<std::string>* errors);

// A card picture set: Vask/SET.dat (the archive that stands for the folder
// Vask/SET/), holding "list_card.txt" with one entry per card index (entry 0
// the card back) and one opaque 24-bit bitmap per entry, all of the back's
// size. "card" is the large set (180 x 262), "mini" the small one (52 x 76).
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

// The whole group: reads the card tables below the data folder, builds the
// set from the art folder and writes Vask/SET.dat.
bool BuildCardSet(const std::string& artFolder, const std::string& setName, const std::string& dataFolder,
                  std::vector<std::string>* errors);

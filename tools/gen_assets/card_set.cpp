#include "tools/gen_assets/card_set.h"

#include <cstdio>

#include "engine/cards/card_prop.h"
#include "tools/gen_assets/picture_files.h"

std::string CardPictureName(int index) {
  char name[32];
  std::snprintf(name, sizeof name, "c%04d.bmp", index);
  return name;
}

std::optional<std::vector<GeneratedFile>> BuildCardSetFiles(const CardArtKit& kit, const std::vector<CardFacts>& cards,
                                                            std::vector<std::string>* errors,
                                                            const std::function<void(int)>& progress) {
  std::string error;
  auto back = kit.RenderBack(&error);
  if (!back) {
    errors->push_back(error);
    return std::nullopt;
  }
  std::vector<GeneratedFile> files;
  std::vector<ScriptEntry> script;
  std::set<std::string> names;
  auto add = [&](int index, RgbaImage image) {
    FlattenOpaque(image);
    files.push_back({CardPictureName(index), EncodeBmp24(image)});
    script.push_back({files.back().path, std::nullopt});
    names.insert(files.back().path);
  };
  const int width = back->width;
  const int height = back->height;
  add(0, std::move(*back));
  const std::size_t errorsBefore = errors->size();
  for (const CardFacts& card : cards) {
    if (progress) progress(card.index);
    auto image = kit.RenderCard(card, &error);
    if (!image) {
      errors->push_back(error);
      continue;
    }
    if (image->width != width || image->height != height) {
      errors->push_back("card " + std::to_string(card.number) + ": drawn at " + std::to_string(image->width) + "x" +
                        std::to_string(image->height) + ", the back at " + std::to_string(width) + "x" +
                        std::to_string(height));
      continue;
    }
    add(card.index, std::move(*image));
  }
  if (errors->size() != errorsBefore) return std::nullopt;
  GeneratedFile list{kCardListName, LayoutScriptBytes(script)};
  for (const LintMessage& message : LintScriptInMemory(list.bytes, names)) {
    errors->push_back(std::string(kCardListName) + ":" + std::to_string(message.line) + ": " + message.text);
  }
  if (errors->size() != errorsBefore) return std::nullopt;
  files.push_back(std::move(list));
  return files;
}

bool BuildCardSet(const std::string& artFolder, const std::string& setName, const std::string& dataFolder,
                  std::vector<std::string>* errors) {
  const auto cards = ReadCardFacts(dataFolder, errors);
  if (!cards) return false;
  if (cards->size() + 1 != static_cast<std::size_t>(CARD_INDEX_COUNT)) {
    errors->push_back("the card tables hold " + std::to_string(cards->size() + 1) + " entries, not " +
                      std::to_string(CARD_INDEX_COUNT));
    return false;
  }
  const auto kit = CardArtKit::Load(artFolder, setName, errors);
  if (!kit) return false;
  auto files = BuildCardSetFiles(*kit, *cards, errors);
  if (!files) return false;
  return WriteArchive(JoinProgramPath(dataFolder, "Vask/" + setName + ".dat"), std::move(*files), errors);
}

/*
 * Draws a card set through the art kit, packs the pictures and their list into one archive in
 * memory, and writes it below the data folder. BuildCardSet splits the group name into set and
 * language, loads card facts and art for that language, then has MakeCardSetFiles pass each
 * finished member to the archive builder. Problems collect in the shared error list, and the
 * archive reaches the disk only when drawing, linting and packing have all succeeded.
 */
#include "tools/gen_assets/card_set.h"

#include <algorithm>
#include <cstdio>

#include "tools/archive/archive_packer.h"
#include "tools/gen_assets/language_words.h"
#include "tools/gen_assets/picture_files.h"

std::string CardPictureName(int index) {
  char name[32];
  std::snprintf(name, sizeof name, "c%04d.bmp", index);
  return name;
}

bool MakeCardSetFiles(const CardArtKit& kit, const std::vector<CardFacts>& cards, std::vector<std::string>* errors,
                      const std::function<void(GeneratedFile)>& add) {
  std::string error;
  auto back = kit.RenderBack(&error);
  if (!back) {
    errors->push_back(error);
    return false;
  }
  std::vector<ScriptEntry> script;
  std::set<std::string> names;
  // The list position comes from the order of calls, the file name from the index, so cards must
  // arrive in index order without gaps for entry n to name picture n.
  auto picture = [&](int index, RgbaImage image) {
    FlattenOpaque(image);
    const std::string name = CardPictureName(index);
    script.push_back({name, std::nullopt});
    names.insert(name);
    add({name, EncodeBmp24(image)});
  };
  // Read before the back is moved from below; every card is measured against this size.
  const int width = back->width;
  const int height = back->height;
  picture(0, std::move(*back));
  // The caller's list may already hold errors, so failure is judged by growth, not by emptiness.
  const std::size_t errorsBefore = errors->size();
  for (const CardFacts& card : cards) {
    auto image = kit.RenderCard(card, &error);
    if (!image) {
      errors->push_back(error);
      continue;
    }
    if (image->width != width || image->height != height) {
      errors->push_back("card " + std::to_string(engine::card_number_value(card.number)) + ": drawn at " + std::to_string(image->width) + "x" +
                        std::to_string(image->height) + ", the back at " + std::to_string(width) + "x" +
                        std::to_string(height));
      continue;
    }
    picture(card.index, std::move(*image));
  }
  if (errors->size() != errorsBefore) return false;
  GeneratedFile list{kCardListName, LayoutScriptBytes(script)};
  for (const LintMessage& message : LintScriptInMemory(list.bytes, names)) {
    errors->push_back(std::string(kCardListName) + ":" + std::to_string(message.line) + ": " + message.text);
  }
  if (errors->size() != errorsBefore) return false;
  add(std::move(list));
  return true;
}

// "card" gives English, "card_g" gives set "card" and the position of g among the picture letters.
// "card_", "_g" and "card_gg" give nothing, and so does the English letter, which would be a
// second name for the plain set.
std::optional<CardSetLanguage> ParseCardSetGroup(std::string_view group) {
  const std::size_t underscore = group.rfind('_');
  if (underscore == std::string_view::npos) return CardSetLanguage{std::string(group), LANG_ENGLISH};
  if (underscore + 2 != group.size() || underscore == 0) return std::nullopt;
  const auto letter = std::find(kPictureLetters.begin(), kPictureLetters.end(), group.back());
  if (letter == kPictureLetters.end() || *letter == kPictureLetters[LANG_ENGLISH]) return std::nullopt;
  return CardSetLanguage{std::string(group.substr(0, underscore)), static_cast<int>(letter - kPictureLetters.begin())};
}

bool BuildCardSet(const std::string& artFolder, const std::string& group, const std::string& dataFolder,
                  std::vector<std::string>* errors) {
  const auto parsed = ParseCardSetGroup(group);
  if (!parsed) {
    errors->push_back("\"" + group + "\": a card set is SET or SET_L, L the picture letter of a language other than English");
    return false;
  }
  const std::string& setName = parsed->set;
  const auto cards = ReadCardFacts(dataFolder, errors, parsed->language);
  if (!cards) return false;
  const auto kit = CardArtKit::Load(artFolder, setName, errors, parsed->language);
  if (!kit) return false;
  // Every name is checked before the first of the pictures, which take
  // minutes, is drawn.
  const std::size_t errorsBefore = errors->size();
  kit->CheckNames(*cards, errors);
  if (errors->size() != errorsBefore) return false;
  // Each member is packed as soon as it is made.
  ArchiveBuilder archive;
  std::string error;
  bool added = true;
  const bool made = MakeCardSetFiles(*kit, *cards, errors, [&](GeneratedFile file) {
    // After a failed Add the short circuit skips the later ones, which keeps the first message in
    // error.
    added = added && archive.Add(std::move(file.path), file.bytes, &error);
  });
  PackSummary summary;
  std::optional<std::vector<std::uint8_t>> bytes;
  if (made && added) bytes = archive.Finish(&summary, &error);
  if (!error.empty()) errors->push_back(group + ".dat: " + error);
  return bytes && WriteFile(JoinProgramPath(dataFolder, "Vask/" + group + ".dat"), *bytes, errors);
}

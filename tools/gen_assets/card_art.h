// Card pictures drawn from templates filled with each card's printed facts,
// as the compiled card tables give them: frame colours by kind, the name
// bar, the attribute emblem, level stars, an art window (sky and ground by
// attribute, a figure for what the monster's name and type say or an arcane
// icon by spell or trap subtype, placed by a seed from the card number), the
// ATK/DEF bar and the text panel.
//
// Sources, below the data sources' art/ folder:
//   card/parts/      shared by both sizes:
//     kinds.tsv        a row per kind (normal, effect, fusion, ritual, spell,
//                      trap, other): fields {{kind.COLUMN}}; its columns art,
//                      level_row and stats name the fragments of that kind
//     attributes.tsv   rows per attribute (radiant ... gale, spell, trap):
//                      fields {{attr.COLUMN}}; several rows of one attribute
//                      are variants, one picked per card; scatter names a
//                      fragment of scatter/, scatter_count how many
//     subtypes.tsv     a row per subtype (normal, counter, field, equip,
//                      continuous, quick, ritual): fields {{subtype.COLUMN}}
//     types.tsv        a row per monster type: the figures of a person and
//                      of a creature of the type, whether it is a kind of
//                      living creature, and its texture
//     subjects.tsv     a row per head noun of the monsters' English names:
//                      the figures it asks for (a type's person or creature,
//                      or a creature of its own) and the types that creature
//                      is by nature; a creature drawn as another type wears
//                      that type's texture, and none is of a natural type it
//                      is not (a beetle is no serpent)
//     things.tsv       a row per head noun of the spells' and traps' English
//                      names: the icons of the thing it names, or - for the
//                      arcane icons of the card's kind and subtype
//     figures/*.svg    the monsters, drawn about (0, 0) at their feet, 100
//                      high, filled with {{art.body}}
//     textures/TYPE.svg  a pattern with the id a-tex, laid over a figure
//     icons/KIND/SUBTYPE/*.svg  the arcane icons of spells and traps, the same way
//     icons/things/*.svg        the things spells and traps are named for
//     emblems/ATTRIBUTE.svg, star.svg, pip.svg, scatter/*.svg, and the
//     fragments the kinds name
//   SET/card.svg, SET/back.svg   the templates of one set (card, mini)
//
// A table's first line names its columns, the first being the key; "#"
// lines are comments. Every fragment is a template filled with the card's
// fields; a fragment repeated n times (star, pip) gets {{i}} and {{rest}},
// the repetitions after it, so that it places them itself.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/cards/card_files.h"
#include "engine/cards/card_number.h"
#include "tools/gen_assets/rgba_image.h"
#include "tools/gen_assets/seeded_random.h"
#include "tools/gen_assets/svg_template.h"

// What a card picture shows of one card.
struct CardFacts {
  int index = 0;
  engine::CardNumber number{};
  std::string name;          // UTF-8
  std::string englishName;   // what the picture shows is read from this
  std::string typeKey;       // "avian" ... or "spell", "trap"
  std::string typeName;      // the game's word for the type
  std::string attributeKey;  // "radiant" ... "gale", "spell", "trap"
  std::string kindKey;       // "normal", "effect", "fusion", "ritual", "spell", "trap", "other"
  std::string subtypeKey;    // "normal", "counter", "field", "equip", "continuous", "quick", "ritual"
  bool monster = false;
  int level = 0;
  int atk = 0;
  int def = 0;
  std::uint16_t packs = 0;  // edition bits; 0 for a card that is in no pack (tokens)
};

// Every card of the compiled tables below the data folder (program path),
// by index, with their names and type words in the language (index 0-5,
// English unless given). Nothing and messages when the tables cannot be read.
std::optional<std::vector<CardFacts>> ReadCardFacts(const std::string& dataFolder, std::vector<std::string>* errors,
                                                    int language = LANG_ENGLISH);

// One table of the parts: rows in file order.
struct PartRow {
  int line = 0;
  std::string key;
  TemplateFields fields;
  std::map<std::string, std::string, std::less<>> columns;
};

class CardArtKit {
 public:
  // The parts and the templates of the set ("card" or "mini") below the art
  // folder (program path), with the kind and subtype words of the language
  // (the parts tables' label_<LANG> columns; label is English and stands in
  // for a language without its column). Nothing and messages for any
  // missing or bad part.
  static std::optional<CardArtKit> Load(const std::string& artFolder, const std::string& setName,
                                        std::vector<std::string>* errors, int language = LANG_ENGLISH);

  // Every card's English name says what its picture shows: a monster's head
  // noun has its row in parts/subjects.tsv and suits the monster's type, a
  // spell's or trap's has its row in parts/things.tsv. A message per card
  // that does not hold, found without drawing a picture.
  void CheckNames(const std::vector<CardFacts>& cards, std::vector<std::string>* errors) const;

  std::optional<RgbaImage> RenderCard(const CardFacts& card, std::string* error) const;
  std::optional<RgbaImage> RenderBack(std::string* error) const;
  // Every field the card's templates see.
  std::optional<TemplateFields> CardFields(const CardFacts& card, std::string* error) const;

 private:
  struct Fragment {
    std::string label;  // its path, for messages
    std::string text;
  };

  const Fragment* FindFragment(const std::string& relative) const;
  std::optional<std::string> Fill(const Fragment& fragment, const TemplateFields& fields, std::string* error) const;
  std::optional<std::string> Repeat(const Fragment& fragment, int count, const TemplateFields& fields,
                                    std::string* error) const;
  std::optional<std::string> FillNamed(const std::string& relative, const TemplateFields& fields,
                                       std::string* error) const;
  // One of the fragments of a folder (sorted by name), picked by the seed.
  const Fragment* Pick(const std::string& folder, std::uint64_t seed) const;
  // What a monster's name makes it: its subjects row, its type's row, and
  // whether the type is the creature's own kind; nothing and a message when
  // the tables have no such subject, or the type may not be one.
  struct Subject {
    const PartRow* subject;
    const PartRow* type;
    bool own_kind;
  };
  std::optional<Subject> MonsterSubject(const CardFacts& card, std::string* error) const;
  // The things row of a spell's or trap's name; null and a message when none.
  const PartRow* Thing(const CardFacts& card, std::string* error) const;
  // The monster's figure filled with the fields, and the same figure again
  // in its type's texture when it is a creature of another kind.
  std::optional<std::string> MonsterFigure(const CardFacts& card, std::uint64_t seed, TemplateFields& fields,
                                           std::string* error) const;

  // Every figure and texture the types and subjects tables name exists, and
  // every monster type has a row; messages for what does not hold.
  void CheckFigures(const std::string& parts, std::vector<std::string>* errors) const;

  // The kind or subtype word of a parts table's row in the kit's language.
  const std::string& Label(const PartRow& row) const;

  std::map<std::string, Fragment, std::less<>> parts_;  // by path below parts/, "/" separated
  std::map<std::string, std::vector<PartRow>, std::less<>> tables_;
  Fragment card_;
  Fragment back_;
  int language_ = LANG_ENGLISH;
};

// The word of a card's name that says what it is: the one before "of" or
// "at" ("Golem of Corspire", "Ward at Ruskmarsh"), else the last ("Velvet
// Viper").
std::string HeadNoun(const std::string& englishName);

// The deterministic numbers of one card's art: seeded from the card number
// and a salt per use.
using ArtRandom = SeededRandom;

// A closed hill line across the art window for the seed: a smooth curve
// through points at about baseY (within +-amplitude), filled down to the
// bottom edge; an SVG path.
std::string RidgePath(ArtRandom& random, double width, double height, double baseY, double amplitude);

// Fuzz target: the card and text tables (Vask/bin#/), as a damaged or
// foreign data tree may hold them. The input is a run of table files, each a
// byte naming the table, a u16 length and the bytes; a table the input does
// not give is missing. Every accessor answers for every index, number and
// text id without reading outside its table, and every text it gives ends
// inside it.
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/cards/card_db.h"
#include "engine/cards/card_files.h"
#include "engine/cards/card_prop.h"
#include "platform/os/fuzz/fuzz_target.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kTableCount = 4 + kLanguageTableCount;
// Text ids past the game's own, up to where DLG_Indx of any size could reach.
constexpr unsigned kTextIds = 5000;

void Check(bool holds) {
  if (!holds) std::abort();
}

std::string TablePath(int table) {
  return table < 4 ? card_fixed_table_path(static_cast<FixedTable>(table))
                   : card_language_table_path(static_cast<LanguageTable>(table - 4), LANG_ENGLISH);
}

// Reads the text to its end, so that a text without its end runs into the sanitizer.
void Touch(const char* text) {
  Check(text != nullptr);
  volatile std::size_t length = std::strlen(text);
  (void)length;
}

void Append(Bytes& input, int table, const Bytes& bytes) {
  input.push_back(static_cast<std::uint8_t>(table));
  input.push_back(static_cast<std::uint8_t>(bytes.size()));
  input.push_back(static_cast<std::uint8_t>(bytes.size() >> 8));
  input.insert(input.end(), bytes.begin(), bytes.end());
}

void Put16(Bytes& b, std::size_t i, std::uint16_t v) {
  if (b.size() < (i + 1) * 2) b.resize((i + 1) * 2);
  b[i * 2] = static_cast<std::uint8_t>(v);
  b[i * 2 + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(Bytes& b, std::size_t i, std::uint32_t v) {
  Put16(b, i * 2, static_cast<std::uint16_t>(v));
  Put16(b, i * 2 + 1, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::map<std::string, Bytes> files;
  std::size_t at = 0;
  while (at + 3 <= size) {
    const int table = data[at] % kTableCount;
    const std::size_t length = std::min<std::size_t>(data[at + 1] | data[at + 2] << 8, size - at - 3);
    files[TablePath(table)] = Bytes(data + at + 3, data + at + 3 + length);
    at += 3 + length;
  }
  CardDatabase db([&files](const std::string& path) -> std::optional<Bytes> {
    const auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  });

  bool everyLanguageTable = true;
  for (int table = 4; table < kTableCount; ++table) everyLanguageTable = everyLanguageTable && files.count(TablePath(table));
  Check(db.LoadLanguage(LANG_ENGLISH) == everyLanguageTable);
  for (const std::string& problem : db.CheckTables()) Check(!problem.empty());

  Check(db.IndexCount() <= CARD_INDEX_LIMIT);
  for (unsigned index = 0; index < db.IndexCount() + 2; ++index) {
    const engine::CardNumber number = db.IndexToNumber(index);
    if (index >= db.IndexCount()) Check(number == engine::kNoCardNumber);
    db.PackBits(index);
    db.SortKey(index);
    Touch(db.Name(index));
    Check(std::strlen(db.Name(index)) < CARD_NAME_SIZE);
    Touch(db.Desc(index));
    const std::uint32_t prop = db.Prop(index);
    card_prop::kind(prop, number);
    card_prop::printed_atk(prop);
    card_prop::printed_def(prop);
    card_prop::printed_level(prop);
    card_prop::printed_attribute(prop);
  }
  for (unsigned number = 0; number < 2 * CARD_SECOND_PRINTING + 2; ++number) {
    const engine::CardNumber card = engine::test_card_number(static_cast<std::uint16_t>(number));
    const std::uint16_t index = db.NumberToIndex(card);
    if (number >= CARD_SECOND_PRINTING && index != 0) Check(db.IndexToNumber(index) == card);
  }
  for (unsigned id = 0; id < kTextIds; ++id) Touch(db.DlgText(id));
  Touch(db.DlgText(0xFFFFFFFFu));
  return 0;
}

std::vector<std::vector<std::uint8_t>> FuzzSeeds() {
  // Three cards: index 1 = number 34, index 2 = 2034 (its second printing),
  // index 3 = 57; two texts of each kind, the last running to the table's end.
  Bytes id, intid, pack, prop;
  const std::uint16_t numbers[] = {0, 34, 2034, 57};
  for (std::uint16_t i = 1; i < 4; ++i) {
    Put16(id, i, numbers[i]);
    Put16(pack, i, static_cast<std::uint16_t>(1u << i));
    Put32(prop, i, card_prop::encode({.type = 3, .attribute = 2, .level = 4, .frame_kind = 0, .atk = 1800, .def = 1200}));
  }
  Put16(intid, 34, 1);
  Put16(intid, 57, 3);
  Bytes names(4 * CARD_NAME_SIZE, 0);
  std::memcpy(&names[1 * CARD_NAME_SIZE], "Brass Warden", 12);
  std::memset(&names[2 * CARD_NAME_SIZE], 'x', CARD_NAME_SIZE);
  const Bytes texts = {'A', 0, 'B', 'C'};
  Bytes offsets;
  Put32(offsets, 1, 0);
  Put32(offsets, 2, 2);
  Put32(offsets, 3, 0xFFFFFFF0u);
  Bytes sort;
  Put16(sort, 3, 9);

  Bytes whole;
  const Bytes tables[kTableCount] = {id, intid, pack, prop, names, offsets, texts, sort, offsets, texts};
  for (int t = 0; t < kTableCount; ++t) Append(whole, t, tables[t]);
  Bytes fixedOnly;
  for (int t = 0; t < 4; ++t) Append(fixedOnly, t, tables[t]);
  return {whole, fixedOnly};
}

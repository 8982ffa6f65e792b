#include "tools/gen_assets/slots_file.h"

#include <cctype>
#include <charconv>
#include <map>
#include <sstream>

#include "tools/gen_assets/generated_files.h"
#include "tools/layout/layout_lint.h"

namespace {

std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream stream{std::string(line)};
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// std::from_chars takes a minus but no plus, so a leading plus is dropped first. The end check
// refuses trailing text such as "12x".
std::optional<std::int32_t> ParseNumber(const std::string& word) {
  std::string_view digits = word;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || !LayoutNumberFits(word)) return std::nullopt;
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

std::optional<PictureKind> ParseKind(const std::string& word) {
  if (word == "opaque") return PictureKind::kOpaque;
  if (word == "keyed") return PictureKind::kKeyed;
  if (word == "alpha") return PictureKind::kAlpha;
  return std::nullopt;
}

// The length check comes first, so the fixed offsets 1 and 7 stay inside the text. "#FF00FF" gives
// 0xFF00FF; "#12G456" stops at the G and is refused.
std::optional<std::uint32_t> ParseRgb(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data() + 1, text.data() + 7, value, 16);
  if (ec != std::errc() || end != text.data() + 7) return std::nullopt;
  return value;
}

}  // namespace

// Only the first "?" is replaced, which is enough because ParseSlots refuses a name with two. A
// name without one comes back unchanged.
std::string LocalizedName(std::string_view name, char letter) {
  std::string out(name);
  const std::size_t mark = out.find('?');
  if (mark != std::string::npos) out[mark] = letter;
  return out;
}

std::string FallbackName(std::string_view name) { return LocalizedName(name, kFallbackLetter); }

std::optional<std::vector<SlotLine>> ParseSlots(std::string_view text, std::string_view label,
                                                std::vector<std::string>* errors) {
  std::vector<SlotLine> slots;
  std::map<std::string, PictureKind> made;
  // The caller's list may already hold messages from elsewhere, so success is judged by growth,
  // not by emptiness.
  const std::size_t errorsBefore = errors->size();
  for (const SourceLine& source : SourceLines(text)) {
    const int number = source.number;
    const std::vector<std::string> words = Words(source.text);
    if (words.empty() || words[0].rfind("//", 0) == 0) continue;
    auto fail = [&](const std::string& what) {
      errors->push_back(std::string(label) + ":" + std::to_string(number) + ": " + what);
    };
    SlotLine slot;
    slot.line = number;
    slot.name = words[0];
    std::size_t w = 1;
    // A digit or sign marks the optional number. A word that starts so but does not parse is still
    // consumed, so that the next word is read as the kind.
    if (w < words.size() && (std::isdigit(static_cast<unsigned char>(words[w][0])) || words[w][0] == '-' ||
                             words[w][0] == '+')) {
      slot.number = ParseNumber(words[w]);
      if (!slot.number) fail("\"" + words[w] + "\" is no 32-bit number");
      ++w;
    }
    if (w < words.size() && words[w] == "script") {
      slot.script = true;
      ++w;
    } else if (w < words.size()) {
      // The first word after the name and number is taken as the kind, so an option cannot stand
      // there: "a.bmp cells=2" is reported as an unknown kind.
      const auto kind = ParseKind(words[w]);
      if (!kind) fail("unknown kind \"" + words[w] + "\" (opaque, keyed, alpha or script)");
      slot.kind = kind.value_or(PictureKind::kNone);
      ++w;
    }
    for (; w < words.size(); ++w) {
      const std::string& option = words[w];
      if (option.rfind("cells=", 0) == 0) {
        const auto cells = ParseNumber(option.substr(6));
        if (!cells || *cells < 1 || *cells > 256) fail("cells= takes a count from 1 to 256");
        slot.cells = cells.value_or(1);
      } else if (option.rfind("key=", 0) == 0) {
        const auto key = ParseRgb(std::string_view(option).substr(4));
        if (!key) fail("key= takes a colour #RRGGBB");
        slot.keyRgb = key.value_or(slot.keyRgb);
        if (slot.kind != PictureKind::kKeyed) fail("key= belongs to keyed pictures");
      } else if (option.rfind("svg=", 0) == 0) {
        slot.svg = option.substr(4);
        if (slot.svg.empty() || slot.svg.find_first_of("/\\:.") != std::string::npos)
          fail("svg= names a drawing beside the recipe, without its .svg");
      } else if (option.rfind("with=", 0) == 0) {
        slot.with = option.substr(5);
        if (slot.with.empty()) fail("with= names a prefix of the folder's words");
      } else {
        fail("unknown option \"" + option + "\" (cells=N, key=#RRGGBB, svg=STEM, with=PREFIX)");
      }
    }
    const bool empty = slot.name == kEmptyPictureName;
    if (empty && slot.kind != PictureKind::kNone) fail(std::string(kEmptyPictureName) + " has no picture and no kind");
    if (!empty && slot.name.size() > 200) fail("the name is longer than 200 characters");
    if (!empty && slot.name.find_first_of("/\\:") != std::string::npos) fail("a name is a file beside the script");
    // The first and last "?" are at the same place when there is one, and both searches give npos
    // when there is none; they differ only from two on.
    if (!empty && slot.name.find('?') != slot.name.rfind('?')) fail("a name holds at most one \"?\"");
    if (slot.script) {
      // The length test must come first: for a name under four characters size() - 4 would wrap
      // and substr would throw. Five also asks for at least one character before ".txt".
      if (empty || slot.name.size() < 5 || slot.name.substr(slot.name.size() - 4) != ".txt")
        fail("a script entry names a layout script (NAME.txt) of the folder");
      if (slot.cells != 1 || !slot.svg.empty() || !slot.with.empty()) fail("a script entry has no picture options");
    } else if (!empty) {
      // Names are compared as written, with "?" unreplaced. After "a.bmp opaque", a plain "a.bmp"
      // reuses that picture, while "a.bmp keyed" is an error.
      const auto previous = made.find(slot.name);
      if (slot.kind == PictureKind::kNone && previous == made.end()) {
        fail("\"" + slot.name + "\" needs a kind (opaque, keyed or alpha) on its first line");
      } else if (slot.kind != PictureKind::kNone && previous != made.end()) {
        fail("\"" + slot.name + "\" is made on an earlier line: name it again without a kind");
      } else if (slot.kind != PictureKind::kNone) {
        made[slot.name] = slot.kind;
      }
    }
    slots.push_back(std::move(slot));
  }
  if (errors->size() != errorsBefore) return std::nullopt;
  return slots;
}

/*
 * Turns a folder of slot recipes, SVG drawings and caption words into encoded pictures and one
 * script per recipe. BuildArtFolder lists the folder and reads the words before it touches a
 * recipe, then sends a slot's drawing through RenderSlotPicture and EncodeSlotPicture, and lints
 * the finished script in memory. Faults go into the caller's error list and work mostly carries on
 * past them, so one run can report many; a single new fault still means that no files are
 * returned.
 */
#include "tools/gen_assets/art_folder.h"

#include <map>

#include "platform/files/paths.h"
#include "platform/os/files.h"
#include "shell/language/language.h"
#include "tools/gen_assets/picture_files.h"
#include "tools/gen_assets/language_words.h"

namespace {

constexpr std::string_view kRecipe = "slots.txt";
// The leading dot keeps a bare slots.txt from matching. What stands before the suffix names the
// script: menu.slots.txt makes menu.txt.
constexpr std::string_view kRecipeSuffix = ".slots.txt";
constexpr std::string_view kWords = "words.tsv";

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Names the script of a bare slots.txt. A path whose last part comes out empty is tried again
// without its trailing separators, so that art/menu/ gives menu.
std::string FolderName(const std::string& folder) {
  std::string name = GetPathFileName(folder);
  if (name.empty()) {
    std::string trimmed = folder;
    while (!trimmed.empty() && (trimmed.back() == '\\' || trimmed.back() == '/')) trimmed.pop_back();
    name = GetPathFileName(trimmed);
  }
  return name;
}

// The folder's own words, "KEY<TAB>text" lines, as {{word.KEY}} fields.
void ReadWords(const std::string& path, TemplateFields* fields, std::vector<std::string>* errors) {
  const auto text = ReadSourceFile(path, errors);
  if (!text) return;
  // A key menu.title becomes the field word.menu.title, which is the form that with=menu looks for
  // later.
  for (const auto& [key, value] : ParseWordLines(*text, path, errors)) fields->SetText("word." + key, value);
}

struct Recipe {
  std::string file;    // the recipe's file name
  std::string script;  // the script it makes
};

}  // namespace

// Draws the template once per cell, with {{cell}} counting from 0, and lays the results side by
// side. Three cells of 32 by 20 make a strip of 96 by 20, where pixel 5 of cell 1 lands at x = 32
// + 5 = 37.
std::optional<RgbaImage> RenderSlotPicture(std::string_view svg, std::string_view label, int cells,
                                           const TemplateFields& fields, std::string* error) {
  RgbaImage strip;
  for (int cell = 0; cell < cells; ++cell) {
    TemplateFields cellFields = fields;
    cellFields.SetNumber("cell", cell);
    cellFields.SetNumber("cells", cells);
    const auto image = RenderTemplate(svg, cellFields, label, error);
    if (!image) return std::nullopt;
    if (cell == 0) {
      // Cell 0 sets the size of the whole strip. Later cells must match it, or the copy below
      // would leave gaps or run outside their share.
      strip = RgbaImage(image->width * cells, image->height);
    } else if (image->width * cells != strip.width || image->height != strip.height) {
      *error = std::string(label) + ": cell " + std::to_string(cell) + " has another size than cell 0";
      return std::nullopt;
    }
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) strip.At(cell * image->width + x, y) = image->At(x, y);
    }
  }
  return strip;
}

// Takes the image by value because flattening and colour keying change it in place. The slot's
// kind picks the format: 24-bit BMP for opaque and keyed pictures, ZGA for those with alpha.
// BuildArtFolder skips kNone slots beforehand, so reaching that case is an error.
std::optional<std::vector<std::uint8_t>> EncodeSlotPicture(RgbaImage image, const SlotLine& slot,
                                                           std::string_view label, std::string* error) {
  switch (slot.kind) {
    case PictureKind::kOpaque:
      FlattenOpaque(image);
      return EncodeBmp24(image);
    case PictureKind::kKeyed:
      if (!ApplyColorKey(image, slot.keyRgb, label, error)) return std::nullopt;
      return EncodeBmp24(image);
    case PictureKind::kAlpha:
      return EncodeZga(image);
    case PictureKind::kNone:
      break;
  }
  *error = std::string(label) + ": no picture kind";
  return std::nullopt;
}

std::optional<std::vector<GeneratedFile>> BuildArtFolder(const std::string& folder, std::vector<std::string>* errors,
                                                         const LanguageWords* languages) {
  const auto entries = os::ListFolder(folder);
  if (!entries) {
    errors->push_back(folder + ": cannot be listed");
    return std::nullopt;
  }
  // Only faults added from here on count against this folder; the list may already hold those of
  // earlier work.
  const std::size_t errorsBefore = errors->size();
  std::vector<Recipe> recipes;
  TemplateFields words;
  bool wordsRead = true;
  for (const os::FolderEntry& entry : *entries) {
    if (entry.isFolder) continue;
    if (entry.name == kRecipe) {
      recipes.push_back({entry.name, FolderName(folder) + ".txt"});
    } else if (EndsWith(entry.name, kRecipeSuffix)) {
      recipes.push_back({entry.name, entry.name.substr(0, entry.name.size() - kRecipeSuffix.size()) + ".txt"});
    } else if (entry.name == kWords) {
      const std::size_t before = errors->size();
      ReadWords(JoinProgramPath(folder, entry.name), &words, errors);
      // ReadWords returns nothing, so a grown error list is the sign that it failed.
      wordsRead = errors->size() == before;
    }
  }
  // Words cut short would leave every picture that uses a word after the
  // fault without it: the fault is told alone.
  if (!wordsRead) {
    errors->push_back(folder + ": the pictures wait until the lines above are mended");
    return std::nullopt;
  }
  if (recipes.empty()) errors->push_back(folder + ": no slots.txt or NAME.slots.txt");

  std::vector<GeneratedFile> files;
  // Shared by the folder's recipes, so a picture that two of them name is drawn once.
  std::map<std::string, PictureKind> made;  // output name -> kind
  for (const Recipe& recipe : recipes) {
    const std::string recipePath = JoinProgramPath(folder, recipe.file);
    const auto text = ReadSourceFile(recipePath, errors);
    if (!text) continue;
    const auto slots = ParseSlots(*text, recipePath, errors);
    if (!slots) continue;
    std::vector<ScriptEntry> script;
    std::set<std::string> namesBeside;
    for (const SlotLine& slot : *slots) {
      // Slots without a picture still get their script entry. Script and slots thus stay in the
      // same order, which the lint mapping below relies on.
      script.push_back({slot.name, slot.number});
      if (slot.kind == PictureKind::kNone) continue;
      // A localized name is drawn from its fallback file's drawing once per
      // language; any other name once, with the English words.
      const std::string fallback = FallbackName(slot.name);
      // Without a drawing of its own, a slot uses the output name less its extension: fallback
      // titlee.bmp reads titlee.svg.
      const std::string stem = slot.svg.empty() ? fallback.substr(0, fallback.rfind('.')) : slot.svg;
      // English first: a language whose picture comes out the same gets no
      // file of its own, and the game falls back to the "e" one.
      std::vector<std::pair<std::string, int>> outputs{{fallback, LANG_ENGLISH}};  // name, language
      if (languages != nullptr && slot.name.find('?') != std::string::npos) {
        for (int language = 0; language < LANG_COUNT; ++language) {
          if (language == LANG_ENGLISH) continue;
          outputs.emplace_back(LocalizedName(slot.name, kPictureLetters[static_cast<std::size_t>(language)]), language);
        }
      }
      // Both live for one slot: the drawing is read once for its languages, and the English bytes
      // are kept for comparison.
      std::optional<std::string> svg;
      std::optional<std::vector<std::uint8_t>> english;
      for (const auto& [output, language] : outputs) {
        namesBeside.insert(output);
        const auto previous = made.find(output);
        if (previous != made.end()) {
          // The same name with the same kind quietly reuses the first picture. Another kind would
          // need different bytes under one file name.
          if (previous->second != slot.kind) {
            errors->push_back(recipePath + ":" + std::to_string(slot.line) + ": \"" + slot.name +
                              "\" is made by another recipe of this folder with another kind");
          }
          continue;
        }
        // Recorded before drawing, so a picture that fails is not tried and reported again by a
        // later slot.
        made[output] = slot.kind;
        const std::string svgPath = JoinProgramPath(folder, stem + ".svg");
        if (!svg) svg = ReadSourceFile(svgPath, errors);
        if (!svg) break;
        // A fresh copy per output keeps one language's words and this slot's "this." fields out of
        // the next.
        TemplateFields fields = words;
        if (languages != nullptr) fields.Merge((*languages)[static_cast<std::size_t>(language)]);
        // with=A+B: A's words, then B's over them.
        bool wordsMissing = false;
        // For "A+B", start 0 and end 1 give A, start 2 and end 3 give B, and start 4 passes the
        // size 3 and ends the loop.
        for (std::size_t start = 0; !slot.with.empty() && start <= slot.with.size();) {
          std::size_t end = slot.with.find('+', start);
          if (end == std::string::npos) end = slot.with.size();
          const std::string prefix = slot.with.substr(start, end - start);
          if (fields.CopyPrefixed("word." + prefix + ".", "this.") == 0) {
            errors->push_back(recipePath + ":" + std::to_string(slot.line) + ": with=" + prefix +
                              " names no word of " + JoinProgramPath(folder, kWords));
            wordsMissing = true;
            break;
          }
          start = end + 1;
        }
        // Leaves the loop over languages, so the bad recipe line is reported once and not once per
        // language.
        if (wordsMissing) break;
        std::string error;
        auto image = RenderSlotPicture(*svg, svgPath, slot.cells, fields, &error);
        std::optional<std::vector<std::uint8_t>> bytes;
        if (image) bytes = EncodeSlotPicture(std::move(*image), slot, svgPath, &error);
        if (!bytes) {
          // Each line names the picture and its language: a caption that
          // fits in one language may not in another.
          for (const SourceLine& line : SourceLines(error)) {
            errors->push_back(std::string(line.text) + " [" + output + ", " +
                              std::string(kLanguageNames[static_cast<std::size_t>(language)]) + "]");
          }
          // The remaining languages are still drawn, so captions that fail in several show up in
          // one run.
          continue;
        }
        // Relies on English being first in outputs. The encoded bytes are compared, not the words,
        // so a translation that changes nothing visible adds no file.
        if (language == LANG_ENGLISH) {
          english = *bytes;
        } else if (bytes == english) {
          continue;
        }
        files.push_back({output, std::move(*bytes)});
      }
    }
    // The linter is given the names made so far, those of earlier recipes included, and the
    // scripts of the whole folder.
    for (const auto& [name, kind] : made) namesBeside.insert(name);
    for (const Recipe& other : recipes) namesBeside.insert(other.script);
    GeneratedFile scriptFile{recipe.script, LayoutScriptBytes(script)};
    for (const LintMessage& message : LintScriptInMemory(scriptFile.bytes, namesBeside)) {
      // Script line n is the recipe's n-th slot line.
      const bool known = message.line >= 1 && message.line <= static_cast<int>(slots->size());
      const int line = known ? (*slots)[static_cast<std::size_t>(message.line - 1)].line : 0;
      errors->push_back(recipePath + ":" + std::to_string(line) + ": " + recipe.script + ": " + message.text);
    }
    files.push_back(std::move(scriptFile));
  }
  // One fault withholds the whole set, so a caller never gets part of a folder.
  if (errors->size() != errorsBefore) return std::nullopt;
  return files;
}

// SVG templates: documents with {{field}} slots that the generator fills from
// data (card fields, a strip's cell index, words). A field name holds letters,
// digits, "_" and "."; {{fit:ID:WIDTH}} is a horizontal scale that makes the
// ink of element ID at most WIDTH pixels wide (1 when it already fits), for
// names that must stay inside their bar; a text that would need a scale below
// the least that still reads (kLeastCaptionScale, or a higher LEAST given as
// {{fit:ID:WIDTH:LEAST}}) fails, naming the caption, its words and the
// scale. {{centre:ID}} puts the middle of the ink of element ID on its
// origin: as the x of a start-anchored text, it centres the text, also inside
// a fit's scale (the SVG renderer does not scale a middle anchor's shift with
// its text). The element is measured on its own, at x 0, in the font, size,
// spacing and stroke it inherits. Every text that shows a field is a caption
// and must fit its box (svg_captions.h).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tools/gen_assets/rgba_image.h"

// Field values are inserted as they stand: markup for fragments, escaped text
// for words (SetText). Newlines in a value become spaces, so that line N of a
// filled document is line N of its template and messages point at the source.
class TemplateFields {
 public:
  void Set(std::string name, std::string markup) { values_[std::move(name)] = std::move(markup); }
  // The text escaped for character data and attribute values.
  void SetText(std::string name, std::string_view text);
  void SetNumber(std::string name, double value);
  const std::string* Find(std::string_view name) const;
  // Adds every field of `other`, replacing fields of the same name.
  void Merge(const TemplateFields& other);
  // Every field whose name starts with `from` once more under `to` in the
  // place of that start; how many there were.
  int CopyPrefixed(std::string_view from, std::string_view to);

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

// "&", "<", ">", and both quotes as entities.
std::string XmlEscape(std::string_view text);
// A number as SVG takes it: at most three decimals, no trailing zeros.
std::string SvgNumber(double value);

// Values of fit and centre slots by slot text ("fit:name:134"); a fit slot
// not listed is 1, a centre slot 0.
using FitScales = std::map<std::string, std::string, std::less<>>;

// Fills every {{field}} and fit slot. Nothing and "label:line: ..." for an
// unknown field or a malformed or unclosed slot.
std::optional<std::string> FillTemplate(std::string_view text, const TemplateFields& fields,
                                        std::string_view label, std::string* error, const FitScales& fits = {});

// Fills the template, settles its fit slots by measuring, and renders it.
std::optional<RgbaImage> RenderTemplate(std::string_view text, const TemplateFields& fields, std::string_view label,
                                        std::string* error);

// Captions: the texts of a picture that show words from data (a text
// element whose content holds a {{field}}: a result word, a phase name, a
// button's label, a name on a bar). Each must lie whole inside its box, in
// every language: the box is the outline of the element that the caption's
// data-box attribute names (a plate, a ribbon, the space between two
// ornaments; an invisible rectangle serves too), else the whole picture.
// A caption that shows nothing (hidden, no words, wholly outside the view)
// is passed over. The finished document is measured, so the font, size, squeeze, stroke and
// place a caption is drawn with are the ones checked, whatever of them it
// inherits.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct Caption {
  std::string id;          // the element's own id, or one given for the check
  std::string box;         // the id data-box names; empty: the picture
  std::size_t offset = 0;  // of its start tag in the template (unmarked)
};

// Ink may stand this far past its box (anti-aliasing's soft edge).
inline constexpr double kCaptionSlackPx = 0.5;

// A fit slot scales its caption by no less than this (svg_template.h):
// squeezed sideways further, letters run together and no longer read; a
// title shrunk whole further stands small and lost on its ribbon. A slot may
// ask for more ({{fit:ID:WIDTH:LEAST}}), never for less.
inline constexpr double kLeastCaptionScale = 0.5;

// The template with an id given to each caption that has none (no line
// moves), and its captions in document order.
std::string MarkCaptions(std::string_view text, std::vector<Caption>* captions);

// Measures the captions in the filled document made from the marked
// template (`templateText`: the template as written, for the lines). True when each fits its box; otherwise false and one line per
// caption that does not: "label:line: caption "WORDS" overflows its box
// ... by N px: ...". A data-box naming no element is such a line too.
bool CheckCaptions(std::string_view filled, std::string_view templateText, const std::vector<Caption>& captions,
                   std::string_view label, std::string* error);

// The words of the element with the id in the filled document, as a reader
// sees them (a text, or the first text inside a group); empty when none.
std::string CaptionWords(std::string_view filled, const std::string& id);

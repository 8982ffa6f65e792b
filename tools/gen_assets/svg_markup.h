// Just enough reading of SVG markup for the generator's own templates: start
// tags, their attributes, the elements open at a place and a text's words.
// Comments, processing instructions and declarations are passed over; the
// art keeps no "<" inside attribute values or style sheets.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The line (from 1) that holds the offset.
int LineAt(std::string_view text, std::size_t offset);

// The offset just after the ">" of the tag that starts at `open` (its "<"),
// quotes respected; npos when the tag is not closed.
std::size_t TagEnd(std::string_view document, std::size_t open);

// The attributes of a start tag ("<text x=\"1\" ..." with or without its
// ">"), in order, as written (entities left as they stand).
std::vector<std::pair<std::string_view, std::string_view>> TagAttributes(std::string_view startTag);

// The value of one attribute of a start tag; nothing when it has none.
std::optional<std::string_view> TagAttribute(std::string_view startTag, std::string_view name);

// The start tags of the elements open at `offset`, outermost first.
std::vector<std::string_view> OpenElementsAt(std::string_view document, std::size_t offset);

// The characters of markup as a reader sees them: tags left out, the five
// entities of XmlEscape and numeric ones read back, runs of white space one
// space, trimmed.
std::string ReadableText(std::string_view markup);

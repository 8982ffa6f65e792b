// Encoding of the UTF-8 sources into the code pages the tables are stored
// in: CP1252 for the Western languages, and (until a CP932 encoder exists
// in the host layer) plain ASCII for the Japanese placeholder texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class CodePage { kCp1252, kAscii };

// The encoded bytes, or nothing when the text is not valid UTF-8 or holds a
// character the code page lacks.
std::optional<std::string> encode_utf8(std::string_view utf8, CodePage page);

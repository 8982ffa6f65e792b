// Encoding of the UTF-8 sources into the code page a language's tables are
// stored in (the host layer's conversion): the Japanese double-byte page for
// Japanese, the Western page for the others.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/os/codepage.h"

// The code page of a language's compiled texts (language index 0-5).
os::CodePage table_code_page(int language);

// The encoded bytes, or nothing when the text is not valid UTF-8, holds a
// NUL, or holds a character the code page lacks.
std::optional<std::string> encode_utf8(std::string_view utf8, os::CodePage page);

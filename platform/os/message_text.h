// The text of a message box laid out in lines the box can show: the host's
// boxes do not wrap, so a long text would run off the screen in one line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace os {

// Breaks UTF-8 text into lines of at most `columns` columns (a wide East
// Asian character takes two): between words where there are spaces, after a
// path separator inside a long word (a file's path), between wide characters
// (never before closing punctuation such as "。" nor after an opening bracket
// such as "「"), and inside a word only when nothing else fits. The text's own
// line breaks are kept; spaces at a break are dropped.
std::string WrapMessageText(std::string_view utf8, std::size_t columns);

// The text with the typographic quotes, dashes and the ellipsis that the
// host's box fonts often lack turned into their plain forms ("„x“" -> "\"x\"").
std::string PlainPunctuation(std::string_view utf8);

// The width of a message box's lines, in columns.
inline constexpr std::size_t kMessageBoxColumns = 64;

}  // namespace os

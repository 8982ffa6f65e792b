// Checks of the game texts (the dialog text table) that every language must
// pass: each text id of English exists in the language, with the same insert
// marks in the same order, and its text box markup is well-formed.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// The insert marks of a text in order ("%s", "%d", "%3d" ...); "%%" is a
// plain percent sign.
std::vector<std::string> insert_marks(std::string_view text);

// Empty when the markup is well-formed; otherwise what is wrong. Tags are
// those of the text boxes, in any case: <BR>, </P>, <HR>, <B>, </B>,
// <FONT size="n" color="#RRGGBB"> with either attribute or both, </FONT>.
// Bold and FONT tags must be closed in order within the text, FONT at most
// 32 deep. A "<" that starts no tag is a character.
std::string markup_fault(std::string_view text);

// Appends "SUFFIX text ID: problem" for every id of `english` that `own`
// lacks or leaves empty, has other insert marks, or has faulty markup (both
// maps UTF-8 by text id; `own` may be `english` itself).
void check_game_texts(const std::map<int, std::string>& english, const std::map<int, std::string>& own,
                      std::string_view suffix, std::vector<std::string>& problems);

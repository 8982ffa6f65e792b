// Small readers over zero-terminated text in the system code page, shared by
// the layout-script loader and the markup text. Each reader takes a cursor
// into the text and moves it past what it read.
#pragma once

#include <cstdint>
#include <string>

// Tab, LF, CR and space.
bool IsTextBlank(char c);

// Skips blanks: 1 when the cursor then stands at the end of the text, else 0.
int SkipBlanks(const char*& cursor);

// Skips blanks and compares the keyword with the text without case (ASCII
// letters); the keyword only has to be a prefix of the text. On a match the
// cursor moves past the matched text; otherwise it stays where it was. A null
// keyword never matches.
bool MatchKeyword(const char*& cursor, const char* keyword);

// Result codes of the number readers.
inline constexpr int kTokenOk = 0;
inline constexpr int kTokenNoDigit = 1;
inline constexpr int kTokenMalformed = 3;
inline constexpr int kTokenEndOfText = -1;

// Skips blanks, then reads an optional "+" or "-" and decimal digits. Digits
// beyond the 32-bit range wrap modulo 2^32, as packed layout numbers of ten
// digits are meant to fit. -1 at the end of the text, 1 when no digit
// follows (out 0), 0 ok.
int ParseNumber(const char*& cursor, std::int32_t& out);

// A number as ParseNumber between double quotes, such as "+1": -1 at the end
// of the text, 3 without the opening or closing quote, 1 no digit, 0 ok.
int ParseQuotedNumber(const char*& cursor, std::int32_t& out);

// A colour written "#RRGGBB" between double quotes (hex digits of either case,
// as many as given), stored as 0x00BBGGRR with red in the low byte. Results
// as ParseQuotedNumber; a missing "#" is malformed.
int ParseQuotedColor(const char*& cursor, std::uint32_t& out);

// The text up to the next blank or the end. A lead byte of the system code
// page takes the following byte with it whatever its value; a lead byte at
// the very end of the text stays in the token and ends it.
std::string ReadToken(const char*& cursor);

// Decimal text of the value, "-" in front of negative values.
void Int64ToDecimal(std::int64_t value, std::string& out);
// Int64ToDecimal, then zeros in front up to `width` characters; a longer text
// keeps only its last `width` characters (7 with width 3 is "007", 12345 is "345").
void Int64ToDecimalWidth(std::int64_t value, std::string& out, int width);

/*
 * Reads keywords, numbers, colours and words from zero-terminated text, and formats 64-bit
 * integers as decimal. The readers share the caller's cursor, so each call carries on where the
 * last one stopped. After a failure a number or colour reader can leave the cursor past the
 * blanks, quote or sign it took; MatchKeyword moves it only once the whole keyword has matched.
 */
#include "platform/files/text_tokens.h"

#include <cctype>

#include "platform/os/codepage.h"

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = LowerAscii(c);
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

// Reads "+"/"-" and digits at the cursor (no blanks skipped).
int ReadSignedDigits(const char*& cursor, std::int32_t& out) {
  out = 0;
  bool negative = false;
  if (*cursor == '+' || *cursor == '-') {
    negative = *cursor == '-';
    ++cursor;
  }
  // The sign is already consumed here, so "-x" fails with the cursor on the x.
  if (!std::isdigit(static_cast<unsigned char>(*cursor))) return kTokenNoDigit;
  std::uint32_t magnitude = 0;
  while (std::isdigit(static_cast<unsigned char>(*cursor))) {
    // Unsigned arithmetic makes overflow wrap: 4294967295 keeps all its bits and becomes -1 in the
    // cast below.
    magnitude = magnitude * 10u + static_cast<std::uint32_t>(*cursor - '0');
    ++cursor;
  }
  if (negative) magnitude = 0u - magnitude;
  out = static_cast<std::int32_t>(magnitude);
  return kTokenOk;
}

// Skips blanks and the opening quote: -1 at the end, 3 without the quote, 0.
int OpenQuote(const char*& cursor) {
  if (SkipBlanks(cursor)) return kTokenEndOfText;
  if (*cursor != '"') return kTokenMalformed;
  ++cursor;
  return kTokenOk;
}

int CloseQuote(const char*& cursor) {
  if (*cursor != '"') return kTokenMalformed;
  ++cursor;
  return kTokenOk;
}

}  // namespace

bool IsTextBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

int SkipBlanks(const char*& cursor) {
  while (IsTextBlank(*cursor)) ++cursor;
  return *cursor == 0 ? 1 : 0;
}

bool MatchKeyword(const char*& cursor, const char* keyword) {
  if (keyword == nullptr) return false;
  // A copy walks the text, so a mismatch leaves even the leading blanks unread.
  const char* text = cursor;
  SkipBlanks(text);
  for (; *keyword != 0; ++keyword, ++text) {
    if (*text == 0 || LowerAscii(*text) != LowerAscii(*keyword)) return false;
  }
  cursor = text;
  return true;
}

int ParseNumber(const char*& cursor, std::int32_t& out) {
  out = 0;
  if (SkipBlanks(cursor)) return kTokenEndOfText;
  return ReadSignedDigits(cursor, out);
}

int ParseQuotedNumber(const char*& cursor, std::int32_t& out) {
  out = 0;
  if (const int opened = OpenQuote(cursor); opened != kTokenOk) return opened;
  // Past the opening quote the end of the text means an unfinished value, so it becomes malformed;
  // the end-of-text code is kept for text with nothing but blanks left.
  if (const int read = ParseNumber(cursor, out); read != kTokenOk) return read == kTokenEndOfText ? kTokenMalformed : read;
  return CloseQuote(cursor);
}

int ParseQuotedColor(const char*& cursor, std::uint32_t& out) {
  out = 0;
  if (const int opened = OpenQuote(cursor); opened != kTokenOk) return opened;
  if (*cursor != '#') return kTokenMalformed;
  ++cursor;
  if (HexDigitValue(*cursor) < 0) return kTokenNoDigit;
  std::uint32_t rgb = 0;
  // Digits shift in from the right, so "#F" is blue 0x0F, and with more than six digits only the
  // last six survive the masks below.
  for (int digit; (digit = HexDigitValue(*cursor)) >= 0; ++cursor) rgb = (rgb << 4) | static_cast<std::uint32_t>(digit);
  out = ((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | ((rgb & 0xFFu) << 16);
  return CloseQuote(cursor);
}

std::string ReadToken(const char*& cursor) {
  const os::CodePage page = os::SystemCodePage();
  std::string token;
  while (*cursor != 0 && !IsTextBlank(*cursor)) {
    if (os::IsLeadByte(page, static_cast<std::uint8_t>(*cursor))) {
      // The lead byte goes in first so that its trail byte is never tested as a blank.
      token.push_back(*cursor++);
      if (*cursor == 0) break;  // a lead byte cut off by the end of the text
    }
    token.push_back(*cursor++);
  }
  return token;
}

void Int64ToDecimal(std::int64_t value, std::string& out) {
  // The magnitude in unsigned arithmetic, so the most negative value has one too.
  std::uint64_t magnitude = value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  out = value < 0 ? "-" + digits : digits;
}

void Int64ToDecimalWidth(std::int64_t value, std::string& out, int width) {
  Int64ToDecimal(value, out);
  if (width < 0) width = 0;
  const auto wanted = static_cast<std::size_t>(width);
  if (out.size() < wanted) {
    out.insert(0, wanted - out.size(), '0');
  } else if (out.size() > wanted) {
    // Cutting from the front can take the sign too: -45 at width 2 leaves "45".
    out.erase(0, out.size() - wanted);
  }
}

/*
 * Turns tagged text into tokens, and measured runs into placed lines. ReadMarkupToken tries
 * MatchTag at the cursor, lets ApplyTag change the CMarkupState, and loops until it has a
 * character, a break or an end. The state holds cursor, style and font stacks together, so a copy
 * of it is a complete reading position to return to. LineLayout serves the boxes: Place collects a
 * line's runs, and Finish gives them coordinates once the line's full width and height are known.
 */
#include "display/text/text_markup.h"

#include <algorithm>
#include <cstring>

#include "display/text/text_label.h"
#include "platform/os/codepage.h"

namespace {

enum class Tag { kBreak, kParagraphEnd, kPageEnd, kBold, kBoldEnd, kFont, kFontEnd };

struct TagName {
  const char* name;
  Tag tag;
};

// In the order they are tried ("<BR>" before "<B>").
constexpr TagName kTags[] = {
    {"<BR>", Tag::kBreak}, {"</P>", Tag::kParagraphEnd}, {"<HR>", Tag::kPageEnd}, {"<B>", Tag::kBold},
    {"</B>", Tag::kBoldEnd}, {"<FONT", Tag::kFont}, {"</FONT>", Tag::kFontEnd},
};

constexpr int kNoToken = -1;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The length of `word` when the text at p starts with it, case aside; 0
// otherwise. Stops at the text's NUL.
std::size_t StartsWith(const char* p, const char* word) {
  std::size_t i = 0;
  for (; word[i] != '\0'; ++i) {
    // Only the text is put in upper case, so `word` must be upper case already.
    if (p[i] == '\0' || Upper(p[i]) != word[i]) return 0;
  }
  return i;
}

bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The -1 also covers the NUL, so a loop over hex digits stops at the text's end.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char u = Upper(c);
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// With the cursor on the NUL, the next read gives MARKUP_END instead of resuming inside the broken
// tag.
int Error(CMarkupState& state) {
  state.cursor += std::strlen(state.cursor);
  return MARKUP_ERROR;
}

// size="n": the current size from the base size.
bool ReadSize(CMarkupState& state) {
  const char* p = state.cursor;
  if (*p++ != '"') return false;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  if (!IsDigit(*p)) return false;
  int n = 0;
  // Capped at every digit, so a long number cannot overflow: the largest step is 100000 * 10 + 9.
  for (; IsDigit(*p); ++p) n = std::min(n * 10 + (*p - '0'), 100000);
  if (*p++ != '"') return false;
  // Worked out from baseSize, not from fontSize, so nested tags do not multiply: at base 28,
  // size="1" inside size="2" gives 42.
  state.fontSize = RelativeFontSize(negative ? -n : n, state.baseSize);
  state.cursor = p;
  return true;
}

// color="#RRGGBB": stored as 0x00BBGGRR.
bool ReadColor(CMarkupState& state) {
  const char* p = state.cursor;
  if (*p++ != '"' || *p++ != '#' || HexValue(*p) < 0) return false;
  std::uint32_t value = 0;
  // Takes any number of digits, and the low 24 bits count: "#FF8000" gives red FF, green 80, blue
  // 00, while "#F00" is read as 000F00.
  for (; HexValue(*p) >= 0; ++p) value = value << 4 | static_cast<std::uint32_t>(HexValue(*p));
  if (*p++ != '"') return false;
  state.color = MakeColorRef(value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF);
  state.cursor = p;
  return true;
}

// The attributes of "<FONT" up to its ">", the cursor behind the tag's name.
int ReadFontAttributes(CMarkupState& state) {
  if (state.faceStack.size() >= kFontStackDepth) return Error(state);
  // Pushed before any attribute is read, so the matching "</FONT>" restores the style even when
  // the tag sets only one value or none. The three stacks grow and shrink together, which is why
  // testing faceStack alone is enough.
  state.faceStack.push_back(state.face);
  state.sizeStack.push_back(state.fontSize);
  state.colorStack.push_back(static_cast<std::int32_t>(state.color));
  for (;;) {
    while (IsBlank(*state.cursor)) ++state.cursor;
    if (*state.cursor == '>') {
      ++state.cursor;
      return kNoToken;
    }
    if (const std::size_t n = StartsWith(state.cursor, "SIZE=")) {
      state.cursor += n;
      if (!ReadSize(state)) return Error(state);
    } else if (const std::size_t m = StartsWith(state.cursor, "COLOR=")) {
      state.cursor += m;
      if (!ReadColor(state)) return Error(state);
    } else {
      return Error(state);  // the end of the text, or an attribute we do not know
    }
  }
}

// Applies a tag whose name the cursor has passed: a token, or kNoToken.
int ApplyTag(CMarkupState& state, Tag tag) {
  switch (tag) {
    case Tag::kBreak:
      return MARKUP_BREAK;
    case Tag::kParagraphEnd:
      state.hAlign = ALIGN_LEFT;
      return MARKUP_BREAK;
    case Tag::kPageEnd:
      // The cursor is already behind "<HR>", so a later read goes on with the next page.
      return MARKUP_END;
    case Tag::kBold:
      state.bold = true;
      return kNoToken;
    case Tag::kBoldEnd:
      state.bold = false;
      return kNoToken;
    case Tag::kFont:
      return ReadFontAttributes(state);
    case Tag::kFontEnd:
      if (!state.faceStack.empty()) {
        state.face = state.faceStack.back();
        state.fontSize = state.sizeStack.back();
        state.color = static_cast<ColorRef>(state.colorStack.back());
        state.faceStack.pop_back();
        state.sizeStack.pop_back();
        state.colorStack.pop_back();
      }
      return kNoToken;
  }
  return kNoToken;
}

// The tag at the cursor (blanks before it skipped when asked): true with the
// cursor behind its name.
bool MatchTag(CMarkupState& state, bool skipBlanks, Tag* tag) {
  const char* p = state.cursor;
  if (skipBlanks) {
    while (IsBlank(*p)) ++p;
  }
  // The cursor has not moved yet: blanks that turn out not to precede a tag are still there to be
  // read as characters. The same holds for a "<" that starts no known tag.
  if (*p != '<') return false;
  for (const TagName& t : kTags) {
    if (const std::size_t n = StartsWith(p, t.name)) {
      state.cursor = p + n;
      *tag = t.tag;
      return true;
    }
  }
  return false;
}

}  // namespace

// Sets the current size too, so call it before reading, not in the middle of a text. Size 28 with
// spacing 2 gives line height 30.
void CMarkupState::SetBaseSize(int size) {
  baseSize = fontSize = size;
  lineHeight = size + lineSpacing;
}

int RelativeFontSize(int n, int base) {
  // Steps -4 to 4 follow a fixed scale; at base 28, 1 gives 42, -1 gives 18 and -2 gives 14.
  // Beyond them n is a plain factor: 5 gives 140.
  switch (n) {
    case 0: return base;
    case 1: return base * 3 / 2;
    case 2: return base * 2;
    case 3: return base * 3;
    case 4: return base * 4;
    case -1: return base * 2 / 3;
    case -2: return base / 2;
    case -3: return base / 3;
    case -4: return base / 4;
    default: {
      // Held to sizes a font can have.
      const long long size = static_cast<long long>(n) * base;
      return static_cast<int>(std::clamp(size, -1024LL, 1024LL));
    }
  }
}

int ReadMarkupToken(CMarkupState& state, bool skipBlanksBeforeTags, int* character) {
  *character = -1;
  if (state.cursor == nullptr) return MARKUP_END;
  for (;;) {
    Tag tag{};
    if (MatchTag(state, skipBlanksBeforeTags, &tag)) {
      const int token = ApplyTag(state, tag);
      if (token != kNoToken) return token;
      continue;
    }
    // Unsigned, so that bytes from 0x80 up reach the lead byte test and the character code as
    // positive values.
    const auto byte = static_cast<std::uint8_t>(*state.cursor);
    if (byte == 0) return MARKUP_END;
    ++state.cursor;
    if (byte == '\n' || byte == '\r') continue;
    if (os::IsLeadByte(os::TextCodePage(), byte)) {
      // The trail byte is taken together with its lead byte and is never tested as the start of a
      // tag or as a line feed.
      const auto trail = static_cast<std::uint8_t>(*state.cursor);
      if (trail == 0) return MARKUP_END;  // cut off by the end: the text ends here
      ++state.cursor;
      *character = byte | trail << 8;
      return MARKUP_CHAR;
    }
    *character = byte;
    return MARKUP_CHAR;
  }
}

// Undoes the packing in ReadMarkupToken: 0xA082 becomes the bytes 82 A0, lead byte first.
std::string CharacterBytes(int character) {
  std::string bytes(1, static_cast<char>(character & 0xFF));
  if (character > 0xFF) bytes += static_cast<char>(character >> 8 & 0xFF);
  return bytes;
}

// Measuring and drawing must both style their labels through here, or the drawn words would not
// match the measured runs.
void CTextBox::ApplyRunStyle(CTextLabel& label, const CMarkupState& state, std::string_view text) const {
  label.SetText(text);
  label.SetWeight(state.bold ? 700 : 400);
  label.SetFontSize(state.fontSize);
  label.SetFace(state.face);
  label.SetTextColor(state.color);
  label.SetShadowColor(state.shadowColor);
  label.SetItalic(state.italic);
  label.SetUnderline(state.underline);
  label.SetStrikeOut(state.strikeOut);
  label.SetQualityValue(NONANTIALIASED_QUALITY);
}

void CreateMarkupState(CLinkedPtr<CMarkupState>& out) { g_TextBoxFactory->CreateMarkupState(out); }

// The box is chosen once, here; a later change of factory does not affect it.
CTextBoxRef::CTextBoxRef() { g_TextBoxFactory->CreateTextBox(m_box); }

CTextBoxRef::~CTextBoxRef() { m_box.Reset(); }

namespace text_box_detail {

void LineLayout::Place(TextRuns& runs, const CMarkupState& state, int w, int h) {
  // The state's line height is the minimum, so a line of small words is as tall as one of normal
  // text.
  height = std::max({height, h, state.lineHeight});
  // Only the size counts for now; Finish moves the rectangle to its place.
  runs.PushBack(new Rect{0, 0, w, h});
  vAligns.push_back(state.vAlign);
  // Each run advances the line by its width plus gap less 4, so at the default gap of 4 by exactly
  // its width.
  width += state.gap + w - 4;
}

void LineLayout::Finish(TextRuns& runs, const CMarkupState& state, int hAlign, bool textEnded) {
  // With a limit of 640 and a line width of 200, centred text starts at 220 and right-aligned text
  // at 440.
  int x = hAlign == ALIGN_CENTRE ? (state.widthLimit - width) >> 1
          : hAlign == ALIGN_RIGHT ? state.widthLimit - width
                                  : 0;
  for (std::size_t i = first; i < runs.Size(); ++i) {
    Rect& run = *runs[i];
    const int w = run.right - run.left;
    const int h = run.bottom - run.top;
    run.left += x;
    run.right += x;
    // Taken before the 4 is cut from the right edge below. With gap 4, runs 50 and 30 wide become
    // 0..46 and 50..76, and widest is 80.
    widest = std::max(widest, run.right);
    switch (vAligns[i - first]) {
      case VALIGN_MIDDLE: {
        const int m = (height - h) / 2;
        run.top = y + m;
        run.bottom = y + height - m;
        break;
      }
      case VALIGN_TOP:
        run.top = y;
        run.bottom = y + h;
        break;
      default:
        run.top = y + height - h;
        run.bottom = y + height;
        break;
    }
    run.right -= 4;
    x += w + state.gap - 4;
  }
  // Height 0 means that no run was placed. A break then still moves down one line, but the end of
  // the text adds nothing.
  if (height != 0) {
    y += height + state.lineSpacing;
  } else if (!textEnded) {
    y += state.lineHeight;
  }
  height = width = 0;
  // The next line's runs start here; vAligns is emptied with it because it is indexed from
  // `first`.
  first = runs.Size();
  vAligns.clear();
}

}  // namespace text_box_detail

std::string NameInMarkup(std::string_view codePageName, std::size_t maxBytes) {
  const std::string_view kept = CutBytes(codePageName, maxBytes);
  std::string name(kept);
  // The dots come on top of maxBytes, so the result can be longer than the limit.
  if (kept.size() < codePageName.size()) name += "...";
  std::string plain;
  for (std::size_t i = 0; i < name.size(); ++i) {
    plain += name[i];
    // No tag in the table has a space after its "<", so "< B>" is read as plain characters.
    if (name[i] == '<' && i + 1 < name.size()) plain += ' ';
  }
  return plain;
}

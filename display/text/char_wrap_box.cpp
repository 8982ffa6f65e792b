#include "display/text/char_wrap_box.h"

#include <climits>

#include "display/text/text_image.h"
#include "display/text/text_label.h"
#include "platform/os/codepage.h"

namespace {

// A letter or digit of the Latin alphabet. A run of them ("Tab", "15") is
// read as one word, in Japanese text as elsewhere: a line that would end
// inside it ("Ta" over "b", "1" over "5") breaks before it instead.
bool IsLatinWordCharacter(int character) {
  return (character >= '0' && character <= '9') || (character >= 'A' && character <= 'Z') ||
         (character >= 'a' && character <= 'z');
}

// A character's size in the state's style, as the box draws it: 0, or -1
// when it cannot be measured.
int MeasureInStyle(const CTextBox& box, const CMarkupState& state, int character, int& w, int& h) {
  CTextLabel label;
  box.ApplyRunStyle(label, state, CharacterBytes(character));
  return label.Measure(w, h) != 0 ? -1 : 0;
}

}  // namespace

// --- CCharWrapLayout -----------------------------------------------------------

int CCharWrapLayout::ReadToken(int* character) {
  if (m_hasPushedBack) {
    m_hasPushedBack = false;
    *character = m_pushedChar;
    return m_pushedToken;
  }
  return ReadMarkupToken(working, true, character);
}

bool CCharWrapLayout::IsLineStartExcluded(int character) const {
  // The list is written in code page 932, whatever the page of the text.
  for (std::size_t i = 0; i < exclusions.size(); ++i) {
    int code = static_cast<std::uint8_t>(exclusions[i]);
    if (os::IsLeadByte(os::CodePage::kJapanese, static_cast<std::uint8_t>(code)) && i + 1 < exclusions.size()) {
      code |= static_cast<std::uint8_t>(exclusions[++i]) << 8;
    }
    if (code == character) return true;
  }
  return false;
}

int CCharWrapLayout::MeasureChar(const CTextBox& box, Rect& size, int* character) {
  const int token = ReadToken(character);
  if (token != MARKUP_CHAR) return token;
  int w = 0, h = 0;
  if (MeasureInStyle(box, working, *character, w, h) != 0) return -1;
  size = Rect{0, 0, w, h};
  return MARKUP_CHAR;
}

CCharWrapLayout::RunFit CCharWrapLayout::FitLatinRun(const CTextBox& box, int firstWidth, int lineWidth) const {
  // The run is read ahead on a copy of the state, so that the layout goes on
  // reading where it was.
  CMarkupState ahead = working;
  RunFit fit;
  int here = lineWidth;
  int alone = 0;
  int width = firstWidth;
  for (;;) {
    if (ahead.widthLimit < here + width) fit.here = false;
    if (ahead.widthLimit < alone + width) fit.alone = false;
    if (!fit.here && !fit.alone) return fit;
    // As a placed character widens its line (LineLayout::Place).
    here += ahead.gap + width - 4;
    alone += ahead.gap + width - 4;
    int next = -1;
    if (ReadMarkupToken(ahead, true, &next) != MARKUP_CHAR || !IsLatinWordCharacter(next)) return fit;
    int h = 0;
    if (MeasureInStyle(box, ahead, next, width, h) != 0) return fit;
  }
}

int CCharWrapLayout::Layout(const CTextBox& box, const std::function<void(int w, int h)>& createSurface) {
  working = initial;
  runs.Clear();
  m_hasPushedBack = false;
  text_box_detail::LineLayout line;
  bool hung = false;
  bool afterLatin = false;
  for (;;) {
    const int hAlign = working.hAlign;
    Rect size;
    int c = -1;
    const int r = MeasureChar(box, size, &c);
    if (r == MARKUP_CHAR) {
      bool over = working.widthLimit < line.width + size.right;
      const bool startsLatinRun = IsLatinWordCharacter(c) && !afterLatin;
      afterLatin = IsLatinWordCharacter(c);
      if (!over && startsLatinRun && !line.Empty(runs)) {
        // A run of letters or digits that would not end on this line begins
        // the next one, when it fits there; a longer one breaks where it must.
        const RunFit fit = FitLatinRun(box, size.right, line.width);
        over = !fit.here && fit.alone;
      }
      if (over && !hung && IsLineStartExcluded(c)) {
        // It hangs at the end of this line unless the next one may not begin
        // a line either: then this one begins the next line.
        int next = -1;
        m_pushedToken = ReadToken(&next);
        m_pushedChar = m_pushedToken == MARKUP_CHAR ? next : -1;
        m_hasPushedBack = true;
        if (m_pushedToken != MARKUP_CHAR || !IsLineStartExcluded(next)) {
          hung = true;
          over = false;
        }
      }
      if (over) {
        line.Finish(runs, working, hAlign, false);
        hung = false;
      }
      line.Place(runs, working, size.right, size.bottom);
      continue;
    }
    const bool ended = r != MARKUP_BREAK;
    line.Finish(runs, working, hAlign, ended);
    hung = false;
    afterLatin = false;
    if (!ended) continue;
    // A markup error or a character that cannot be measured ends the page as
    // its end would.
    m_hasPushedBack = false;
    if (line.y != 0 && line.widest != 0) {
      createSurface(line.widest, line.y);
    } else {
      runs.Clear();
      createSurface(1, 1);
    }
    return r == MARKUP_END ? 0 : r;
  }
}

int CCharWrapLayout::SeekToOffset(int offset) {
  working = initial;
  m_hasPushedBack = false;
  if (working.start == nullptr) return 0;
  working.cursor = working.start;
  while (working.cursor < working.start + offset) {
    const char* before = working.cursor;
    int c = -1;
    const int token = ReadMarkupToken(working, true, &c);
    if (token == MARKUP_ERROR) return 1;
    if (working.cursor == before) break;  // the end of the text
  }
  initial = working;
  return 0;
}

// --- CCharWrapTextBox ----------------------------------------------------------

void CCharWrapTextBox::Layout() {
  // The state at the page's start is found first, so that the layout and the
  // reveal read the page with the same state.
  m_layout.SeekToOffset(m_layout.initial.GetOffset());
  m_layout.Layout(*this, [this](int w, int h) { CreateSurface(w, h); });
  m_layout.working = m_layout.initial;
  m_revealNext = 0;
  m_revealing = true;
}

void CCharWrapTextBox::Reveal(int n) {
  const int count = n < 0 || n > INT_MAX / 4 ? -1 : n * 4;
  for (int drawn = 0; m_revealing && (count < 0 || drawn < count);) {
    int c = -1;
    const int token = m_layout.ReadToken(&c);
    if (token == MARKUP_BREAK) continue;
    // Never past the end of the page, nor past the runs the layout made.
    if (token != MARKUP_CHAR || m_revealNext >= m_layout.runs.Size()) {
      m_revealing = false;
      break;
    }
    RenderChar(m_layout.working, c, *m_layout.runs[m_revealNext++]);
    ++drawn;
  }
}

bool CCharWrapTextBox::HasText() const {
  return m_layout.working.cursor != nullptr && *m_layout.working.cursor != '\0';
}

void CCharWrapTextBox::RenderChar(const CMarkupState& state, int character, const Rect& run) {
  CTextImage image;
  ApplyRunStyle(image.label, state, CharacterBytes(character));
  if (image.RenderPlain() != 0) return;
  m_surface.BltFromImage32(image, run.left, run.top);
}

void CCharWrapTextBox::CreateSurface(int w, int h) {
  m_surface.Create(w, h, 0);
}

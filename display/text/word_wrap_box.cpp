/*
 * Wraps text by word and draws it in two passes over the same markup. Layout reads the page once
 * to measure words and place their runs, then rewinds m_working to m_initial. Reveal reads it
 * again and draws word i into run i, so both passes must split words through CollectWord. Layout
 * has to come before Reveal.
 */
#include "display/text/word_wrap_box.h"

#include "display/text/text_image.h"
#include "display/text/text_label.h"

namespace {

bool IsSpaceOrHyphen(int c) { return c == ' ' || c == '-'; }

// A word's result code for the token that ended it.
int WordEnd(int token) {
  // Negated tokens, so the caller can tell a word that ended the line (below 0) from a token
  // without a word (above 0).
  switch (token) {
    case MARKUP_BREAK: return -1;
    case MARKUP_END: return -2;
    case MARKUP_ERROR: return -3;
    default: return 0;
  }
}

}  // namespace

// The label must have its text and style already. It shrinks one step at a time until the word is
// narrower than the limit; a width equal to the limit still shrinks. Size 2 is the floor, even if
// the word is too wide there. Returns 1 when measuring fails.
int ShrinkToFit(CTextLabel& label, int size, int limit, int& w, int& h) {
  label.SetFontSize(size);
  if (label.Measure(w, h) != 0) return 1;
  while (w >= limit && size > 2) {
    label.SetFontSize(--size);
    if (label.Measure(w, h) != 0) return 1;
  }
  return 0;
}

// --- CWordWrapLayout -----------------------------------------------------------

int CWordWrapLayout::CollectWord(int first, std::string& word) {
  word = CharacterBytes(first);
  // Leading spaces and hyphens belong to the word, and the first one after another character
  // closes it: " -ab cd" splits into " -ab " and "cd".
  bool seenOther = !IsSpaceOrHyphen(first);
  for (;;) {
    // Stops before the tag without reading it, so a style change applies to the next word and not
    // to this one.
    if (*m_working.cursor == '<') return MARKUP_CHAR;
    int c = 0;
    const int token = ReadMarkupToken(m_working, false, &c);
    if (token != MARKUP_CHAR) return token;
    word += CharacterBytes(c);
    if (seenOther && IsSpaceOrHyphen(c)) return MARKUP_CHAR;
    seenOther = seenOther || !IsSpaceOrHyphen(c);
  }
}

int CWordWrapLayout::MeasureWord(Rect& size, std::string& word) {
  int c = 0;
  const int token = ReadMarkupToken(m_working, false, &c);
  if (token != MARKUP_CHAR) return token;
  const int end = CollectWord(c, word);
  m_lastByte = word.size() == 1 ? word[0] : 0;
  CTextLabel label;
  ApplyRunStyle(label, m_working, word);
  int w = 0, h = 0;
  if (ShrinkToFit(label, m_working.fontSize, m_working.widthLimit, w, h) != 0) return MARKUP_ERROR;
  size = Rect{0, 0, w, h};
  return WordEnd(end);
}

void CWordWrapLayout::Layout() {
  m_working = m_initial;
  m_runs.Clear();
  m_revealing = false;
  text_box_detail::LineLayout line;
  for (;;) {
    // Saved before reading, because "</P>" resets the alignment while the line it ends must keep
    // its own.
    const int hAlign = m_working.hAlign;
    Rect size;
    std::string word;
    int r = MeasureWord(size, word);
    if (r <= 0) {
      // At limit 640 and line width 600, a word 40 wide still fits and one 50 wide wraps. The
      // first word of a line never wraps, and a word for which IsDotOrComma holds stays on the
      // line.
      if (!line.Empty(m_runs) && m_working.widthLimit < line.width + size.right && !IsDotOrComma()) {
        line.Finish(m_runs, m_working, hAlign, false);
      }
      line.Place(m_runs, m_working, size.right, size.bottom);
      if (r == 0) continue;
      // Back to the token that ended the word, now that the word is placed.
      r = -r;
    }
    // A markup error, or a word that cannot be measured, ends the page as its
    // end would.
    const bool ended = r != MARKUP_BREAK;
    line.Finish(m_runs, m_working, hAlign, ended);
    if (!ended) continue;
    if (line.y != 0 && line.widest != 0) {
      CreateSurface(line.widest, line.y);
      m_working = m_initial;
      m_revealNext = 0;
      m_revealing = true;
    } else {
      m_runs.Clear();
      // A page with nothing to show gets a 1 x 1 surface, and m_working stays where reading
      // stopped.
      CreateSurface(1, 1);
    }
    return;
  }
}

void CWordWrapLayout::Reveal(int n) {
  for (int drawn = 0; m_revealing && (n < 0 || drawn < n);) {
    int c = 0;
    const int token = ReadMarkupToken(m_working, false, &c);
    // Breaks do not count towards n; the layout has already placed the runs on their lines.
    if (token == MARKUP_BREAK) continue;
    if (token != MARKUP_CHAR) {
      m_revealing = false;
      break;
    }
    std::string word;
    const int end = CollectWord(c, word);
    // Never past the runs the layout made.
    if (m_revealNext >= m_runs.Size()) {
      m_revealing = false;
      break;
    }
    RenderRunText(m_working, word, *m_runs[m_revealNext++]);
    ++drawn;
    // When the word stopped at a tag such as "<HR>", m_revealing stays set until the loop or a
    // later call reads that tag.
    if (end == MARKUP_END || end == MARKUP_ERROR) m_revealing = false;
  }
}

bool CWordWrapLayout::HasText() const { return m_working.cursor != nullptr && *m_working.cursor != '\0'; }

// --- CWordWrapTextBox ----------------------------------------------------------

void CWordWrapTextBox::RenderRunText(const CMarkupState& state, const std::string& word, Rect& run) {
  RenderRun(Run{state, word, run});
}

void CWordWrapTextBox::RenderRun(const Run& run) {
  CTextImage image;
  image.offsetX = 1;
  ApplyRunStyle(image.label, run.state, run.word);
  int w = 0, h = 0;
  // Repeats the layout's shrinking, so the word is drawn at the size it was measured at.
  ShrinkToFit(image.label, run.state.fontSize, run.state.widthLimit, w, h);
  if (image.RenderPlain() != 0) return;
  m_surface.BltFromImage32(image, run.rect.left, run.rect.top);
  int iw = 0, ih = 0;
  image.GetSize(&iw, &ih);
  // The run takes the size of the image actually drawn; if rendering fails, it keeps the layout's
  // rectangle.
  run.rect.right = run.rect.left + iw;
  run.rect.bottom = run.rect.top + ih;
}

void CWordWrapTextBox::CreateSurface(int w, int h) {
  m_surface.Create(w, h, 0);
}

void CWordWrapTextBox::BlitPiece(const Piece& piece, int x, int y) {
  if (piece.surface == nullptr) return;
  if (piece.opaque) {
    m_surface.Blt(piece.surface, x + piece.dx, y + piece.dy, &piece.source);
  } else {
    m_surface.BltKeyed(piece.surface, x + piece.dx, y + piece.dy, &piece.source);
  }
}

// The text box of the Western languages: lines break between words.
//
// A word is its leading spaces and hyphens, then its other characters up to
// and with one space or hyphen (or up to a tag); CR and LF inside it are
// skipped. A word too wide for the box is measured smaller, down to size 2.
// A lone "." or "," stays at the end of its line even when it sticks out.
// Revealing reads the markup again word by word, so every word is drawn in
// the style it was measured with, into the run the layout gave it.
#pragma once

#include <string>

#include "display/surface.h"
#include "display/text/text_markup.h"

class CWordWrapLayout : public CTextBox {
 public:
  void SetState(const CMarkupState& state) override { m_initial = state; }
  void Layout() override;
  void Reveal(int n) override;
  bool IsComplete() const override { return !m_revealing; }
  bool HasText() const override;
  void NextPage() override { m_initial = m_working; }
  const TextRuns& GetRuns() const override { return m_runs; }

 protected:
  // Draws one word into the run's place, setting the run's right and bottom
  // to the drawn size.
  virtual void RenderRunText(const CMarkupState& state, const std::string& word, Rect& run) = 0;
  virtual void CreateSurface(int w, int h) = 0;

 private:
  // Collects the word after its first character; the token that ended it
  // (MARKUP_CHAR when it ended on a space, a hyphen or before a tag).
  int CollectWord(int first, std::string& word);
  // The next word measured: 0, or -1 / -2 / -3 when it ended at a line break,
  // the end or an error; or with no word the token itself (1, 2, 3), and 3
  // when the word cannot be measured.
  int MeasureWord(Rect& size, std::string& word);
  bool IsDotOrComma() const { return m_lastByte == '.' || m_lastByte == ','; }

  CMarkupState m_initial;
  CMarkupState m_working;
  TextRuns m_runs;
  std::size_t m_revealNext = 0;
  bool m_revealing = false;
  char m_lastByte = 0;
};

class CWordWrapTextBox : public CWordWrapLayout {
 public:
  // The output keeps its pixels through a change of display mode.
  CWordWrapTextBox() { m_surface.SetKeepContents(true); }
  CSurface* GetSurface() override { return &m_surface; }

  // A picture placed in the output surface: drawn opaque or keyed.
  struct Piece {
    CSurface* surface = nullptr;
    Rect source;
    int dx = 0;
    int dy = 0;
    bool opaque = false;
  };
  virtual void BlitPiece(const Piece& piece, int x, int y);

 protected:
  void RenderRunText(const CMarkupState& state, const std::string& word, Rect& run) override;
  struct Run {
    const CMarkupState& state;
    const std::string& word;
    Rect& rect;
  };
  virtual void RenderRun(const Run& run);
  void CreateSurface(int w, int h) override;

 private:
  CSurface m_surface;
};

// The size at which `label` (styled, at `size`) measures narrower than
// `limit`, going down by one to 2 at the least; the label is left at it.
// 0 and the measure, or 1 when the label cannot be measured.
int ShrinkToFit(CTextLabel& label, int size, int limit, int& w, int& h);

// The text box of Japanese: a line may break after any character (a
// double-byte character is one) but inside a run of Latin letters and digits
// ("Tab", "15") that fits on a line of its own, blanks directly before a tag
// vanish with it, and the ideographic full stop and comma never begin a
// line: one of them may hang at the end of a line instead. Revealing draws four
// characters per unit, so callers count as they do for words.
#pragma once

#include <functional>
#include <string>

#include "display/surface.h"
#include "display/text/text_markup.h"

class CCharWrapLayout {
 public:
  // "。、" in code page 932.
  static constexpr const char* kDefaultExclusions = "\x81\x42\x81\x41";

  // Lays out from the start state, styling the measured characters as
  // `box` does: 0 at the end of the page, else the markup error (3) or -1
  // for a character that cannot be measured, which end the page as its end
  // would. The output surface is made through `createSurface`.
  int Layout(const CTextBox& box, const std::function<void(int w, int h)>& createSurface);
  // Reads the start state from the text's start up to its offset, so that it
  // holds the style in force there: 0, or 1 at a markup error.
  int SeekToOffset(int offset);
  // One token, the pushed-back one first.
  int ReadToken(int* character);
  bool IsLineStartExcluded(int character) const;

  CMarkupState initial;
  CMarkupState working;
  TextRuns runs;
  std::string exclusions = kDefaultExclusions;

 private:
  // The next character measured at the working size: 0 with its size, or a
  // non-character token as is; -1 when it cannot be measured.
  int MeasureChar(const CTextBox& box, Rect& size, int* character);
  // Whether the run of Latin letters and digits that begins with a character
  // `firstWidth` wide ends within the limit on a line now `lineWidth` wide,
  // and on a line of its own.
  struct RunFit {
    bool here = true;
    bool alone = true;
  };
  RunFit FitLatinRun(const CTextBox& box, int firstWidth, int lineWidth) const;

  bool m_hasPushedBack = false;
  int m_pushedToken = 0;
  int m_pushedChar = -1;
};

class CCharWrapTextBox : public CTextBox {
 public:
  // The output keeps its pixels through a change of display mode.
  CCharWrapTextBox() { m_surface.SetKeepContents(true); }
  void SetState(const CMarkupState& state) override { m_layout.initial = state; }
  CSurface* GetSurface() override { return &m_surface; }
  void Layout() override;
  void Reveal(int n) override;
  bool IsComplete() const override { return !m_revealing; }
  bool HasText() const override;
  void NextPage() override { m_layout.initial = m_layout.working; }
  const TextRuns& GetRuns() const override { return m_layout.runs; }

  void SetExclusionList(std::string_view list) { m_layout.exclusions = list; }

 protected:
  // Draws one character at the run's top-left corner, at the state's size.
  virtual void RenderChar(const CMarkupState& state, int character, const Rect& run);
  virtual void CreateSurface(int w, int h);

 private:
  CCharWrapLayout m_layout;
  std::size_t m_revealNext = 0;
  bool m_revealing = false;
  CSurface m_surface;
};

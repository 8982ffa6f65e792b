// Marked-up text and the text boxes that show it.
//
// A text box takes a text with a small tag language and a starting style
// (a CMarkupState), breaks it into lines no wider than a limit, renders it
// run by run (a word, or one character) into its own output surface and can
// show it a little at a time. The tags, matched without regard to case:
//   <BR>      a line break
//   </P>      alignment back to left, then a line break
//   <HR>      the end of the page: the next page starts behind it
//   <B> </B>  bold on and off
//   <FONT size="n" color="#RRGGBB">  push face, size and colour, then set
//   </FONT>   pop them again (nothing when none is open)
// CR and LF bytes are skipped; everything else is text.
//
// Which box a screen gets depends on the language: Japanese wraps by
// character, every other language by word. The factory of the language in
// force (g_TextBoxFactory) makes boxes and states; CTextBoxRef is the box a
// screen embeds.
//
// Neither the states nor the boxes own the text: it is read in place and must
// outlive every state and box that reads it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "blit/core/geometry.h"
#include "blit/core/pixel_format.h"
#include "platform/app/linked_ptr.h"

class CSurface;
class CTextLabel;

// The reader's tokens.
enum MarkupToken : int {
  MARKUP_CHAR = 0,   // a character
  MARKUP_BREAK = 1,  // a line break
  MARKUP_END = 2,    // the end of the text, or of the page
  MARKUP_ERROR = 3,  // a malformed tag
};

enum MarkupAlign : int { ALIGN_LEFT = 0, ALIGN_CENTRE = 1, ALIGN_RIGHT = 2 };
enum MarkupVAlign : int { VALIGN_BOTTOM = 0, VALIGN_MIDDLE = 1, VALIGN_TOP = 2 };

// The deepest "<FONT" nesting; one more is a markup error.
inline constexpr std::size_t kFontStackDepth = 32;

// The style in force and the reading cursor.
class CMarkupState {
 public:
  CMarkupState() = default;
  CMarkupState(const CMarkupState&) = default;
  CMarkupState& operator=(const CMarkupState&) = default;
  virtual ~CMarkupState() = default;

  // Base size and current size; the line height follows (size + spacing).
  void SetBaseSize(int size);
  // The text to read from its start (NUL-terminated; not copied).
  void SetText(const char* text) { start = cursor = text; }
  int GetOffset() const { return static_cast<int>(cursor - start); }
  void SetOffset(int offset) { cursor = start + offset; }

  int widthLimit = 640;
  int lineSpacing = 2;
  int lineHeight = 30;
  int gap = 4;  // added between the runs of a line
  ColorRef shadowColor = kNoColor;
  int baseSize = 28;
  int face = 0;  // CTextLabel::SetFace's index
  int fontSize = 28;
  ColorRef color = 0xFFFFFF;
  std::vector<std::int32_t> faceStack;
  std::vector<std::int32_t> sizeStack;
  std::vector<std::int32_t> colorStack;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  int hAlign = ALIGN_LEFT;
  int vAlign = VALIGN_BOTTOM;
  const char* cursor = nullptr;
  const char* start = nullptr;
};

// The size that a "size=" value n gives at base size b.
int RelativeFontSize(int n, int base);

// One token from the state's cursor. Tags change the state and give no token
// unless they break the line or end the page. A character is one byte, or a
// lead byte of the text code page in force with the byte after it (code =
// lead | trail << 8); a lead byte before the NUL ends the text. With
// `skipBlanksBeforeTags`, blanks (TAB, LF, CR, space) directly before a tag
// vanish with it. A malformed tag gives MARKUP_ERROR and ends the text: the
// cursor moves to its NUL. A null cursor is the end.
int ReadMarkupToken(CMarkupState& state, bool skipBlanksBeforeTags, int* character);

// The bytes of a character code.
std::string CharacterBytes(int character);

// A name from outside the game (another player's, over the network) as
// markup words show it, in the text code page: cut between characters to at
// most `maxBytes` ("..." after a cut), and never read as markup (a "<" in it
// is followed by a space: "<B>" stays as typed).
std::string NameInMarkup(std::string_view codePageName, std::size_t maxBytes);

// Where a run (a word or a character) is drawn in the box's output surface.
using TextRuns = OwnedPtrVector<Rect>;

// The text box: slots in this order.
class CTextBox {
 public:
  CTextBox() = default;
  CTextBox(const CTextBox&) = delete;
  CTextBox& operator=(const CTextBox&) = delete;
  virtual ~CTextBox() = default;

  // The state to start from: style, stacks, alignments and text cursor.
  virtual void SetState(const CMarkupState& state) = 0;
  // The output surface.
  virtual CSurface* GetSurface() = 0;
  // Lays out one page from the start state up to the end of the text or the
  // first "<HR>", makes the output surface to fit and gets ready to reveal.
  virtual void Layout() = 0;
  // Draws the next n units (words, or four characters); -1 all that is left.
  virtual void Reveal(int n) = 0;
  virtual bool IsComplete() const = 0;
  // True while text is left after the page revealed.
  virtual bool HasText() const = 0;
  // The next Layout continues where revealing stopped.
  virtual void NextPage() = 0;
  virtual const TextRuns& GetRuns() const = 0;
  // Gives the label the text and the state's style, as each run is drawn.
  virtual void ApplyRunStyle(CTextLabel& label, const CMarkupState& state, std::string_view text) const;
};

// Makes the states and the boxes of one language family.
class CTextBoxFactory {
 public:
  constexpr CTextBoxFactory() = default;
  virtual ~CTextBoxFactory() = default;
  virtual void CreateMarkupState(CLinkedPtr<CMarkupState>& out) = 0;
  virtual void CreateTextBox(CLinkedPtr<CTextBox>& out) = 0;
};

// The factory of the language in force: the word-wrapping one from program
// start.
extern CTextBoxFactory* g_TextBoxFactory;
// Japanese (0) gets the character-wrapping factory, the other languages
// (1..5) the word-wrapping one; any other index changes nothing.
void SetTextBoxFactory(int language);
// A state from the factory in force.
void CreateMarkupState(CLinkedPtr<CMarkupState>& out);

// The box of the language in force when it is made.
class CTextBoxRef : public CTextBox {
 public:
  CTextBoxRef();
  ~CTextBoxRef() override;

  void SetState(const CMarkupState& state) override { m_box->SetState(state); }
  CSurface* GetSurface() override { return m_box->GetSurface(); }
  void Layout() override { m_box->Layout(); }
  void Reveal(int n) override { m_box->Reveal(n); }
  bool IsComplete() const override { return m_box->IsComplete(); }
  bool HasText() const override { return m_box->HasText(); }
  void NextPage() override { m_box->NextPage(); }
  const TextRuns& GetRuns() const override { return m_box->GetRuns(); }
  void ApplyRunStyle(CTextLabel& label, const CMarkupState& state, std::string_view text) const override {
    m_box->ApplyRunStyle(label, state, text);
  }

 private:
  CLinkedPtr<CTextBox> m_box;
};

// What the two boxes share: the finished lines' placement.
namespace text_box_detail {

// The runs of the line being laid out and its measures.
struct LineLayout {
  int y = 0;        // top of the line
  int width = 0;    // L: the runs' widths with their gaps
  int height = 0;   // H
  int widest = 0;   // M: the widest right edge so far
  std::size_t first = 0;  // the line's first run
  std::vector<int> vAligns;  // of the line's runs

  // Adds a run of w x h in the state's vertical alignment.
  void Place(TextRuns& runs, const CMarkupState& state, int w, int h);
  // Aligns and places the line's runs and moves to the next line; an empty
  // line is a blank line of the state's line height unless the text ended.
  void Finish(TextRuns& runs, const CMarkupState& state, int hAlign, bool textEnded);
  bool Empty(const TextRuns& runs) const { return runs.Size() == first; }
};

}  // namespace text_box_detail

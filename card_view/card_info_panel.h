// The card text panel: one card's name, for monsters its type, and its card
// text as a scrolling markup text, with a status line for monsters (the
// attribute and type icons and "ATK/%4d DEF/%4d"). The duel's detail window
// and the deck screens' detail windows derive from it with their own
// geometry, colours, background and scroll bar; the owner chooses the card
// with SetCard and the task passes update and draw it.
#pragma once

#include <cstdint>
#include <string>

#include "blit/core/pixel_format.h"
#include "display/text/text_image.h"
#include "display/text/text_markup.h"
#include "card_view/card_pictures.h"
#include "platform/files/image_table.h"
#include "shell/core/task.h"

class CImage;
class CListWidget;

namespace duel_screen {

// The markup colour digits of a 0x00BBGGRR colour: "%x" of 0xRRGGBB, so red
// comes first and no leading zeros are written (pure green is "ff00").
std::string MarkupColorDigits(ColorRef color);

class CCardInfoPanel : public CTask {
 public:
  static constexpr std::int32_t kSortKey = -256;
  static constexpr int kStatusLineHeight = 14;
  static constexpr int kTextBaseSize = 14;

  // Group 1, sort key -256; card 0 requested and nothing shown yet.
  CCardInfoPanel();
  ~CCardInfoPanel() override;

  // The scroll bar's own input, then the wheel and page keys (23, 24) by one
  // page while the bar is enabled.
  void Update() override;
  // BuildText, DrawBackground, DrawContents.
  void Draw(CImage* target) override;
  // Fits the scroll bar to the built text.
  virtual void UpdateScrollRange();
  // Builds the shown card's markup and lays it out when the requested card
  // changed; otherwise reveals one more unit of the text.
  virtual void BuildText();
  virtual void DrawContents(CImage* target);
  virtual void DrawBackground(CImage* /*target*/) {}
  virtual void DrawStatusBack(CImage* /*target*/, int /*y*/) {}
  virtual void SetCard(int cardIndex) { m_requested = cardIndex; }

  int GetRequestedCard() const { return m_requested; }
  int GetShownCard() const { return m_shown; }
  const std::string& GetText() const { return m_text; }
  // Whether the built text has typed itself out whole.
  bool IsTextRevealed() const { return m_shown >= 0 && m_textBox.IsComplete(); }
  // The laid-out text's height (0 before the first build).
  int GetTextHeight();
  // The text area's height: less the status line and its gap for monsters.
  int AvailableHeight() const;

  void SetTextArea(int left, int top, int right, int bottom);
  void SetColors(ColorRef name, ColorRef type, ColorRef text, ColorRef stats);
  void SetScrollBar(CListWidget* bar) { m_scrollBar = bar; }
  CListWidget* GetScrollBar() const { return m_scrollBar; }

 protected:
  int m_requested = 0;
  int m_shown = -1;
  CCardPictures m_pictures;
  CLocalizedImageTable m_icons;
  std::string m_text;
  CLinkedPtr<CMarkupState> m_state;
  CTextBoxRef m_textBox;
  CTextSurface m_stats;
  int m_lineHeight = kStatusLineHeight;
  int m_left = 0;
  int m_top = 0;
  int m_right = 0;
  int m_bottom = 0;
  ColorRef m_nameColor = 0x00FFFF;
  ColorRef m_typeColor = 0x00FF00;
  ColorRef m_textColor = 0xFFFFFF;
  ColorRef m_statsColor = 0x00FFFF;
  CListWidget* m_scrollBar = nullptr;
};

}  // namespace duel_screen

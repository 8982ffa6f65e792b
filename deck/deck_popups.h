// The deck screens' message popups, each opened over the screen, centred on
// a point, and closed by one of its buttons or by a cancel:
// - CConfirmPopup asks a question with two buttons (overwrite the file? save
//   the replay?); its owner reads the answer once it has closed: 0 the first
//   button (OK, yes), 1 the second (cancel, no), -1 a cancel.
// - CNoticePopup shows a message with one OK button (export done, a deck that
//   breaks the rules, forbidden cards); nobody reads an answer.
// - CWarningPopup shows a game text (markup) in a scrolling box with one OK
//   button.
// The words of the first two are pictures of their layouts; the warning's
// come from its caller. A popup is made per question, run by the task
// registry, and deleted by its owner once it has closed.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "deck/deck_dialog.h"
#include "display/surface.h"
#include "display/text/text_markup.h"
#include "shell/widgets/list_widget.h"

// The picture layouts of a popup variant: the frame, then the buttons.
struct DeckPopupVariant {
  std::string_view frame;
  std::string_view buttons[2];
  std::size_t buttonCount;
  int focusButton;  // -1: the pointer stays where it is
};

// The confirm popup's variants: 0 overwrite a file, 1 save the replay.
inline constexpr DeckPopupVariant kConfirmVariants[] = {
    {"deck_c/overwrite.txt", {"deck_c/dlg_ow_ok.txt", "deck_c/dlg_ow_cancel.txt"}, 2, 0},
    {"deck_c/replay_quest.txt", {"deck_c/dlg_replayq_yes.txt", "deck_c/dlg_replayq_no.txt"}, 2, 0},
};

// The notice popup's variants: 0 export done, 1 the deck breaks the rules, 2
// the swapped deck breaks them, 3 a swap beyond 15, 4 a forbidden card moved,
// 5 the saved deck broke the rules.
inline constexpr DeckPopupVariant kNoticeVariants[] = {
    {"deck_c/success.txt", {"deck_c/dlg_ok_ok_export.txt"}, 1, 0},
    {"deck_c/deckerror.txt", {"deck_c/dlg_ok_ok_derr.txt"}, 1, 0},
    {"deck_c/swapdeckerror.txt", {"deck_c/dlg_ok_ok_cerr.txt"}, 1, 0},
    {"deck_c/15deckerror.txt", {"deck_c/dlg_ok_ok_chgerr.txt"}, 1, 0},
    {"deck_c/banned1.txt", {"deck_c/dlg_ok_ok_ban1.txt"}, 1, 0},
    {"deck_c/banned2.txt", {"deck_c/dlg_ok_ok_ban2.txt"}, 1, 0},
};
inline constexpr int kConfirmVariantCount = static_cast<int>(std::size(kConfirmVariants));
inline constexpr int kNoticeVariantCount = static_cast<int>(std::size(kNoticeVariants));

// A popup that shows its frame and buttons and closes for good after one
// answer; the picture popups' common behaviour.
class CPicturePopup : public CDeckDialog {
 public:
  void Update() override;
  void Draw(CImage* target) override;

 protected:
  // An unknown variant shows the first one. The frame is picture `picture`
  // of the variant's frame layout.
  CPicturePopup(CGameMouse* pointer, const DeckPopupVariant& variant, int x, int y, bool greenKey, int picture = 0);

 private:
  bool m_greenKey;
};

class CConfirmPopup : public CPicturePopup {
 public:
  CConfirmPopup(int variant, CGameMouse* pointer, int x, int y);
  int GetVariant() const { return m_variant; }

 private:
  int m_variant;
};

class CNoticePopup : public CPicturePopup {
 public:
  // The deck error notice's layout holds one picture for each deck rule
  // (DeckRuleBreak): `picture` is the one that names the broken rule. The
  // other notices have one picture.
  CNoticePopup(CGameMouse* pointer, int variant, int x, int y, int picture = 0);
  int GetVariant() const { return m_variant; }
  int GetPicture() const { return GetFramePart(); }

 private:
  int m_variant;
};

// The notice variant of the deck error (the construction screen's Back with
// a deck that breaks a deck rule).
inline constexpr int kDeckErrorNotice = 1;

// The warning's scroll controller: a list widget whose bar is never drawn,
// only its pointer handling runs (arrows, track, thumb).
class CWarningScrollList : public CListWidget {
 public:
  int Draw(CImage* /*target*/) override { return 0; }
};

// A text taller than the frame's text area makes the frame taller (its
// middle row repeated), up to a frame of kMaxFrameHeight pixels, so that the
// whole text is read at once; only a text taller still scrolls.
class CWarningPopup : public CDeckDialog {
 public:
  // The text area inside the frame, and where the invisible scroll bar sits.
  static constexpr int kTextWidth = 220;
  static constexpr int kTextHeight = 97;
  static constexpr int kStretchRow = 100;      // the frame's row repeated when it grows
  static constexpr int kMaxFrameHeight = 560;  // within the 600-pixel screen
  static constexpr Point kScrollBarOffset{283, 41};
  static constexpr int kPageStep = 19;
  static constexpr std::uint32_t kTextColor = 0x101010;
  static constexpr int kTextSize = 14;

  CWarningPopup(CGameMouse* pointer, std::string text, int x, int y);

  void Update() override;
  void Draw(CImage* target) override;
  // Paints the frame and the visible part of the text into the scratch
  // surface that the base draws.
  void PrepareFrameImage(CImage* scratch) override;

  // The scroll position: the text's first row shown.
  std::int32_t GetScrollPos() const { return m_scroll.GetScrollPos(); }
  bool IsScrolling() const { return m_scroll.IsBarEnabled(); }
  // The laid-out text's height, and how much of it shows at once.
  int GetTextHeight() const { return m_textHeight; }
  int GetVisibleTextHeight() const { return kTextHeight + m_growth; }
  CImage* FrameImage() override;
  // The text shown (markup).
  const std::string& GetText() const { return m_text; }

 private:
  void LayOutText();
  // The frame grown to the text (none needed: the frame as loaded).
  void GrowFrame();
  void BuildContents();
  void PlaceScrollBar();
  void Scroll();

  CWarningScrollList m_scroll;
  CTextBoxRef m_textBox;
  std::string m_text;
  CSurface m_scratch;
  CSurface m_grownFrame;
  int m_growth = 0;  // pixels the frame grew by
  int m_textHeight = 0;
  Point m_textPlace{0, 0};
};

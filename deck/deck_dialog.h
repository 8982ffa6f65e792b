// What the deck screens' popups share: a CPopup whose frame picture comes
// from a layout under "deck_c/", placed centred on a point, with picture
// buttons that the popup updates and draws itself (their task entries are
// switched off), a cancel (the cancel action or a right press) and a chosen
// button index per page.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "blit/core/geometry.h"
#include "shell/widgets/button.h"
#include "shell/widgets/popup.h"

// Sort keys of the deck popups in the task registry.
inline constexpr std::int32_t kFilterPopupSortKey = 3001;
inline constexpr std::int32_t kFileSelectorSortKey = 3002;
inline constexpr std::int32_t kFilterButtonSortKey = 3002;
inline constexpr std::int32_t kDeckPopupSortKey = 3003;
inline constexpr std::int32_t kDeckPopupButtonSortKey = 3004;

// Sound requests of the popups.
inline constexpr std::uint32_t kPopupDecideSound = 0x10000001;
inline constexpr std::uint32_t kPopupCancelSound = 0x10000002;

// Actions of the game's controller the popups read.
enum DeckPopupAction : int {
  kPopupActionUp = 1,
  kPopupActionDown = 2,
  kPopupActionLeft = 3,
  kPopupActionRight = 4,
  kPopupActionCancel = 20,
};

class CDeckDialog : public CPopup {
 public:
  ~CDeckDialog() override;

  // The chosen button of a page: -1 until a button is clicked (and after a
  // cancel).
  // One page: the popup closes for good (its task marked dead) and its owner
  // may drop it.
  void OnClosed() override;

  std::int32_t GetAnswer(int page = 0) const { return m_answers[page & 1]; }
  // 0 while the first page shows; it advances when the popup closes.
  std::int32_t GetPage() const { return m_page; }
  std::size_t GetButtonCount() const { return m_active; }
  CButton& GetButton(std::size_t index) { return *m_buttons[index]; }
  // Where the button sits relative to the popup's top-left corner.
  Point GetButtonOffset(std::size_t index) const { return m_offsets[index]; }

 protected:
  // Loads "Vask/y/" + the frame layout into the popup's table and takes the
  // popup's sort key; `buttons` buttons are made (not set up).
  CDeckDialog(CGameMouse* pointer, std::string_view frameLayout, std::int32_t sortKey, std::size_t buttons);
  // The same without a frame: the popup loads its frame layout later.
  CDeckDialog(CGameMouse* pointer, std::int32_t sortKey, std::size_t buttons);

  // Places the frame picture of the current page centred on the point.
  void CentreOn(int x, int y);
  // Empties the child list and sets up the first `count` buttons from their
  // layouts: each at the popup's position plus its offset (the layout's
  // first number, x * 1000 + y, unless an offset is given), enabled, its task
  // switched off, added as a child.
  void BuildButtons(const std::string_view* layouts, const Point* offsets, std::size_t count,
                    std::int32_t buttonSortKey);
  // Glides the pointer to the centre of a button.
  void GlideToButton(std::size_t index);
  // Glides the pointer back to where it was when the popup was made.
  void GlideBack();

  // The open state's input, as every deck popup takes it: a cancel closes
  // (not in the first frame, nor while busy; the cancel sound on every
  // cancel press); then every button is placed at the position plus its
  // offset and updated, and the first one clicked is the page's answer: the
  // popup closes after the choice with the decide sound. The chosen index,
  // or -1.
  int UpdateOpenInput();
  // Draws the frame picture with the opening or closing geometry, or keyed
  // at the position once open, followed by the buttons.
  void DrawFrameAndButtons(CImage* target, CImage* frame);

  std::vector<std::unique_ptr<CButton>> m_buttons;
  std::vector<Point> m_offsets;
  std::size_t m_active = 0;
  std::array<std::int32_t, 2> m_answers{-1, -1};
  std::int32_t m_page = 0;
};

// The cancel action or a right press this frame.
bool PopupCancelPressed();
// An action of the game's controller pressed (held) this frame.
bool PopupActionPressed(int action);
bool PopupActionHeld(int action);

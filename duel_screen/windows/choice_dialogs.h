// The request dialogs that ask the player to pick a picture: the position of
// a monster being summoned (two cards), the coin face called, a monster type
// (twenty icons) and attributes (six icons). Each takes the mouse and the
// keys (the cursor keys glide the pointer from item to item; decide picks
// what the pointer rests on, never a key alone), lets its answer blink and
// then closes with it.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "display/text/text_markup.h"
#include "duel_screen/board_geometry.h"
#include "duel_screen/sprites/card_sprite.h"
#include "duel_screen/windows/dialog_services.h"
#include "duel_screen/windows/duel_dialog.h"
#include "platform/files/image_table.h"

namespace duel_screen {

inline constexpr const char* kCoinList = "duel/effect/coin.txt";
inline constexpr const char* kIconList = "duel/card/icon.txt";

// An answer blinks this many frames before its dialog closes.
inline constexpr int kAnswerBlinkFrames = 16;

// The position of a monster being summoned: the card in attack position
// (answer 0) and in defence position (answer 1), the defence card face down
// when the summon sets it.
class CTwoCardChoiceDialog : public CDuelDialog {
 public:
  // The cards stand below the text, 100 pixels apart.
  static constexpr int kExtraHeight = 100;
  static constexpr int kCardSortKey = kSortKey + 1;

  CTwoCardChoiceDialog(std::string_view text, int card, bool defenceFaceUp, const DialogServices& services,
                       DialogAnswer answer);
  ~CTwoCardChoiceDialog() override;

  void Update() override;
  bool IsDone() const override;
  void OnPointer(CGameMouse& mouse) override;
  void OnShown() override;
  void OnClose() override;

  CCardSprite& GetCard(int option) { return *m_cards[static_cast<std::size_t>(option)]; }
  // Where option 0 or 1 stands.
  ScreenPoint CardPoint(int option) const;

 private:
  void PlaceCards();

  SpriteView m_ownView;
  SpriteView& m_view;
  std::function<void(int)> m_showCard;
  std::array<std::unique_ptr<CCardSprite>, 2> m_cards;
  std::array<engine::LocationWord, 2> m_words{};
};

// The coin face the player calls: two faces of the spinning coin, answered
// 0 or 1.
class CCoinCallDialog : public CDuelDialog {
 public:
  static constexpr int kExtraHeight = 50;

  CCoinCallDialog(std::string_view text, DialogAnswer answer);

  void Update() override;
  void Draw(CImage* target) override;
  bool IsDone() const override { return m_frames >= kAnswerBlinkFrames; }
  void OnPointer(CGameMouse& mouse) override;
  void OnShown() override;

  int GetHovered() const { return m_hovered; }
  // The centre of option 0 or 1.
  ScreenPoint OptionPoint(int option) const;

 private:
  // The strip's cell of an option and its rectangle on the screen; null
  // without the picture.
  CImage* OptionCell(int option, Rect* source, Rect* onScreen) const;

  mutable CLocalizedImageTable m_coin;
  int m_hovered = -1;
  int m_frames = 0;
};

// The common part of the icon choices: a row or rows of icons from a strip
// of "duel/card/icon.txt" at double size, the hovered icon's name in light
// green below them, the cursor keys gliding the pointer from icon to icon.
class CIconChoiceDialog : public CDuelDialog {
 public:
  // Icons are drawn at twice their cell's size, this far apart.
  static constexpr int kIconPitch = 32;

  void Update() override;
  void Draw(CImage* target) override;
  bool IsDone() const override { return m_frames >= kAnswerBlinkFrames; }
  void OnPointer(CGameMouse& mouse) override;
  void OnShown() override;

  int GetHovered() const { return m_hovered; }
  // The top-left corner of icon i, and its centre.
  virtual ScreenPoint IconCorner(int icon) const = 0;
  ScreenPoint IconCentre(int icon) const;
  // The name shown for the hovered icon ("" none).
  const std::string& GetName() const { return m_name; }

 protected:
  CIconChoiceDialog(std::string_view text, int icons, int strip, int extraHeight, int nameTop, DialogAnswer answer);

  // A pick of icon i by a click or decide.
  virtual void Pick(int icon) = 0;
  // The name of icon i.
  virtual const char* IconName(int icon) const = 0;
  // Icon i's opacity (256 opaque) in this frame.
  virtual int IconAlpha(int icon) const = 0;
  // Frames counted after the answer (or the last pick).
  bool Blinking() const { return (m_frames & 2) != 0; }
  void RestartFrames() { m_frames = 0, m_counting = true; }

  int m_frames = 0;
  bool m_counting = false;

 private:
  void BuildName();
  void DrawIcon(CImage* target, int icon);

  int m_icons;
  int m_strip;
  int m_nameTop;
  int m_hovered = -1;
  int m_previous = -1;
  mutable CLocalizedImageTable m_table;
  std::string m_name;
  CLinkedPtr<CMarkupState> m_nameState;
  CTextBoxRef m_nameBox;
};

// A monster type declared: twenty icons in two rows, answered with the
// icon's index (the type less 1).
class CIconChoice20Dialog : public CIconChoiceDialog {
 public:
  static constexpr int kIcons = 20;

  CIconChoice20Dialog(std::string_view text, DialogAnswer answer);
  ScreenPoint IconCorner(int icon) const override;

 protected:
  void Pick(int icon) override;
  const char* IconName(int icon) const override;
  int IconAlpha(int icon) const override;
};

// Attributes declared: six icons, `picks` of those `allowed` (bit i for
// icon i) picked one after the other; answered with the mask of the picks.
class CIconChoice6Dialog : public CIconChoiceDialog {
 public:
  static constexpr int kIcons = 6;

  // Asks at most as many picks as icons are allowed; with none to pick it
  // answers 0 at once and is never shown.
  CIconChoice6Dialog(std::string_view text, int picks, int allowed, DialogAnswer answer);
  ScreenPoint IconCorner(int icon) const override;

  int GetAllowed() const { return m_allowed; }
  int GetPicked() const { return m_picked; }

 protected:
  void Pick(int icon) override;
  const char* IconName(int icon) const override;
  int IconAlpha(int icon) const override;

 private:
  int m_picksNeeded;
  int m_picksMade = 0;
  int m_allowed;
  int m_picked = 0;
};

}  // namespace duel_screen

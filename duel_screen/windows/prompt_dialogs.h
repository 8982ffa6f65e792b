// The prompts that ask nothing themselves: the discard prompt and the ritual
// tribute prompt stay open while the player clicks cards on the board, drive
// the engine's step once a frame (the step reads the clicked card from the
// pointer place) and close with 0 when it reports that nothing is left to do.
// They are never busy, so the board keeps the player's clicks; a click on
// the prompt itself only drags it.
#pragma once

#include <functional>
#include <string_view>

#include "card_view/card_pictures.h"
#include "duel_screen/windows/dialog_services.h"
#include "duel_screen/windows/duel_dialog.h"
#include "platform/files/image_table.h"

namespace duel_screen {

inline constexpr const char* kRitualMarkerList = "duel/dialog/ritualdlg.txt";

class CPromptDialog : public CDuelDialog {
 public:
  // The space below the text for the count of what is left.
  static constexpr int kExtraHeight = 40;

  bool IsBusy() const override { return false; }
  // Once shown, and while no card sprite moves, one step of the engine;
  // closes with 0 when the step answers 1 (or without a step).
  void Update() override;

 protected:
  using Step = std::function<int()>;
  CPromptDialog(std::string_view text, Step step, Step remaining, std::function<bool()> spritesBusy,
                DialogAnswer answer);
  // What is left to do (0 without a count).
  int Remaining() const { return m_remaining ? m_remaining() : 0; }

 private:
  Step m_step;
  Step m_remaining;
  std::function<bool()> m_spritesBusy;
};

// The discard prompt: the hand cards still to discard, as small card backs.
class CCardListDialog : public CPromptDialog {
 public:
  CCardListDialog(std::string_view text, const DialogServices& services, DialogAnswer answer);
  void Draw(CImage* target) override;

 private:
  CCardPictures m_back{0};
};

// The ritual tribute prompt: one marker per level of the ritual monster, the
// levels paid so far lit.
class CRitualDialog : public CPromptDialog {
 public:
  CRitualDialog(std::string_view text, int level, const DialogServices& services, DialogAnswer answer);
  void Draw(CImage* target) override;

 private:
  mutable CLocalizedImageTable m_table;
  int m_markers;
};

}  // namespace duel_screen

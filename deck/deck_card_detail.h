// The card detail column on the left of the deck construction and deck swap
// screens: a 217-pixel-wide window with the large picture of the card the
// player points at and the card's text below it, scrolled by a bar of its
// own. Whenever the card changes, the old picture turns edge-on and the new
// one turns open; at rest the frame and picture are composed once into the
// window surface and copied from there.
//
// Layout 0 is the construction screen's frame ("deck_c/kaban_detail.txt"),
// 1 the swap screen's ("deck_c/kaban_swap.txt"): 0 the 217 x 600 frame, 1
// the plate behind a monster's ATK/DEF line.
#pragma once

#include "deck/scroll_bar.h"
#include "display/surface.h"
#include "card_view/card_info_panel.h"
#include "platform/files/image_table.h"

// The detail's text bar at (191, 391): track 110, page 19; enabled by the
// panel while the text is taller than its area.
class CDetailBar : public CDeckScrollBar {
 public:
  static constexpr int kX = 191;
  static constexpr int kY = 391;
  static constexpr std::int32_t kTrackLength = 110;
  static constexpr std::int32_t kPageStep = 19;

  CDetailBar();
};

class CDeckCardDetail : public duel_screen::CCardInfoPanel {
 public:
  enum Layout : int { kConstruction = 0, kSwap = 1 };
  enum Image : int { kFrame = 0, kStatsPlate = 1 };
  enum FlipState : int { kNone = 0, kTurningIn = 1, kAtRest = 2, kTurningOut = 3, kTurnedOut = 4 };

  static constexpr int kWidth = 217;
  static constexpr int kHeight = 600;
  static constexpr int kPictureX = 7;
  static constexpr int kPictureY = 89;
  static constexpr int kPlateX = 11;
  // The wheel scrolls the text left of this x, or anywhere while a card is
  // held.
  static constexpr int kWheelRight = 224;
  // The flip counter once the still window has been composed.
  static constexpr int kComposed = -1;

  CDeckCardDetail();
  ~CDeckCardDetail() override;

  // Loads the layout's frame images and sets the text colours; restarts the
  // game's frame counter.
  void SetLayout(int layout);
  // The card to show; the text starts again at its top.
  void SetCard(int cardIndex) override;

  void Update() override;
  void DrawBackground(CImage* target) override;
  void DrawStatusBack(CImage* target, int y) override { DrawStatsPlate(target, y); }
  void DrawStatsPlate(CImage* target, int y);

  int GetLayout() const { return m_layout; }
  int GetFlipCounter() const { return m_flipCounter; }
  int GetFlipState() const { return m_flipState; }
  // The card whose large picture is drawn (-1 none yet).
  int GetPictureCard() const { return m_pictureCard; }
  CDetailBar& Bar() { return m_bar; }
  CLocalizedImageTable& Images() { return m_images; }

 private:
  // One step of the turn; past its middle the picture becomes the
  // requested card's.
  void StepFlip();
  void SwitchPicture();

  int m_layout = kSwap;
  int m_flipCounter = 128;
  int m_flipState = kNone;
  int m_pictureCard = -1;
  CLocalizedImageTable m_images;
  CSurface m_window;
  CDetailBar m_bar;
};

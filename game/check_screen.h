// The check screen that the stand-in frame loop shows until the game's own
// screens run: the backdrop fades in from black, half a picture per frame as
// the title does; then the emblem drawn keyed, the moon's glow blended by its
// alpha, three large cards wiped in one after another onto the stage, a small
// card turning and zooming in a corner, a new card on every turn, and two
// labels on either side of the moon: English lines in a Western face,
// rendered smooth into a text surface, and Japanese sample lines in the
// Gothic face, drawn straight into the frame. Once a large card stands, its
// text is revealed into its text panel a word (four characters) per frame:
// the first two cards' texts from the card tables in the word-wrapping box,
// the third card's in Japanese in the character-wrapping box. The pictures
// come from the generated data:
// "Vask/y/check/check.txt" (slots 0 backdrop, 1 emblem, 2 glow) and the two
// card picture lists.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "blit/core/geometry.h"
#include "display/image_factory.h"
#include "display/text/text_image.h"
#include "display/text/text_label.h"
#include "display/text/text_markup.h"
#include "platform/files/image_table.h"

class CImage;
class CSurface;

// Where the check screen puts its pictures: the tests compare screenshots
// with the pictures at these places.
namespace check_layout {
inline constexpr int kEmblemX = 18;
inline constexpr int kEmblemY = 14;
// The glow is centred on the backdrop's moon.
inline constexpr int kMoonX = 400;
inline constexpr int kMoonY = 250;
// Three large cards (180 x 262) side by side on the stage.
inline constexpr int kCardCount = 3;
inline constexpr int kCardIndexes[kCardCount] = {88, 1, 264};
inline constexpr int kCardX[kCardCount] = {118, 310, 502};
inline constexpr int kCardY = 300;
// The turning small card: its centre, its zoom (16.16) and the frames of one turn.
inline constexpr int kSmallCardX = 716;
inline constexpr int kSmallCardY = 86;
inline constexpr int kSmallCardZoom = 0x18000;
inline constexpr int kFramesPerTurn = 128;
// The backdrop's fade: 16 levels, each shown for two frames (one per half).
inline constexpr int kFadeFrames = 32;
// The large cards' wipes: card i starts kWipeStagger x i frames after the
// fade, its progress rising by kWipeStep per frame up to 256.
inline constexpr int kWipeStagger = 8;
inline constexpr int kWipeStep = 8;
// The text panel of a large card: where its text goes, from its top-left
// corner.
inline constexpr int kPanelX = 14;
inline constexpr int kPanelY = 186;
inline constexpr int kPanelWidth = 152;
// The card's face has no text box of its own: the screen lightens a plate
// over the card's lower part (from its top-left corner; right and bottom
// exclusive) as the card wipes in, and the text goes onto it.
inline constexpr Rect kPlate{10, kPanelY - 4, 170, 238};
inline constexpr ColorRef kPlateLight = 0xC8C8C8;
// A card's text is revealed from the frame its wipe ends, one unit a frame,
// and stands whole kRevealFrames after the last card's wipe.
inline constexpr int kWipeEnd = kFadeFrames + 256 / kWipeStep;
inline constexpr int kRevealFrames = 24;
// From this frame on only the moving areas change.
inline constexpr int kSettledFrame = kWipeEnd + kWipeStagger * (kCardCount - 1) + kRevealFrames;
// The two labels between the emblem and the stage: the English one from its
// left edge, the Japanese one up to its right edge.
inline constexpr int kLabelY = 214;
inline constexpr int kWesternLabelX = 24;
inline constexpr int kJapaneseLabelRight = 778;
}  // namespace check_layout

// True when a twelfth or more of the box (at least 100 x 40) shows colours far
// from the backdrop's there: a label's text. `shownXrgb` gives a shown pixel
// as 0x00RRGGBB.
bool BoxHoldsText(const Rect& box, const std::function<std::uint32_t(int x, int y)>& shownXrgb, CSurface& backdrop);

class CCheckScreen {
 public:
  // Loads the pictures through the current display: 0, or 1 when a script
  // or a picture the screen needs does not load.
  int Load();
  // Draws frame `frame` of the screen over all of the target. The fade
  // carries its picture from frame to frame: its frames are drawn in order.
  // From kFadeFrames on any frame can be drawn alone.
  void Draw(CSurface& target, std::uint32_t frame);
  // The areas whose pixels still change from kSettledFrame on (the breathing
  // glow and the turning card).
  std::vector<Rect> MovingAreas();
  // Where the two labels are drawn.
  Rect WesternLabelBox() const;
  Rect JapaneseLabelBox() const;

 private:
  void DrawLargeCards(CSurface& target, std::uint32_t frame);
  void DrawSmallCard(CSurface& target, std::uint32_t frame);
  void DrawJapaneseLabel(CSurface& target);
  void LoadCardTexts();
  void DrawCardTexts(CSurface& target, std::uint32_t frame);

  // A large card's text box and how many units it shows (-1: not laid out).
  struct CardText {
    std::unique_ptr<CTextBox> box;
    std::string text;
    CMarkupState state;
    bool japanese = false;
    int revealed = -1;
  };

  CLocalizedImageTable m_check;
  CLocalizedImageTable m_cards;
  CLocalizedImageTable m_smallCards;
  int m_smallCardCount = 0;
  CTextSurface m_western;
  CTextLabel m_japanese;
  CardText m_cardTexts[check_layout::kCardCount];
  // The fade's two pictures: the last complete one and the one being faded.
  ImageHandle m_fadeShown;
  ImageHandle m_fadeWork;
};

// The card pictures of the duel screen and the deck screens. Two picture
// tables, shared by every holder while any exists: the large pictures
// ("Vask/card/list_card.txt", shown at half size in the hand and whole in the
// detail window) and the small ones ("Vask/mini/list_card.txt", shown on the
// field). A table's entry number is the card index; entry 0 is the card back.
//
// A CCardPictures holds one card's pictures in the orientations it needs:
// the other side's cards upside down, defence cards sideways. Each turned
// copy is built on first use, kept until the card changes, and drawn again
// after a display-mode change.
#pragma once

#include <memory>

#include "display/surface.h"
#include "platform/files/image_table.h"

namespace duel_screen {

struct CardPictureSize {
  int width = 0;
  int height = 0;
};

// A card picture turned by quarter turns and scaled (16.16, 0 none), drawn
// from its table entry on first use and again after the display mode changed.
class CRotatedCardPicture : public CSurface {
 public:
  CRotatedCardPicture(CImageTableBase& table, int cardIndex, int degrees, std::int32_t scale)
      : m_table(table), m_card(cardIndex), m_degrees(degrees), m_scale(scale) {}

  // The turned picture, made and drawn as needed; null when the card's
  // picture cannot be had.
  CSurface* Get();
  bool IsDirty() const { return m_dirty; }

 protected:
  int OnRestored() override {
    m_dirty = true;
    return 0;
  }

 private:
  CImageTableBase& m_table;
  int m_card;
  int m_degrees;
  std::int32_t m_scale;
  bool m_created = false;
  bool m_dirty = true;
};

class CCardPictures {
 public:
  // The first holder loads both tables and measures the sizes.
  CCardPictures();
  // A holder of one card (the deck screens).
  explicit CCardPictures(int cardIndex);
  // The last holder deletes both tables.
  ~CCardPictures();
  CCardPictures(const CCardPictures&) = delete;
  CCardPictures& operator=(const CCardPictures&) = delete;

  // Another card drops its entries from both tables and every turned copy;
  // the same card changes nothing. An index outside the tables (a replay's
  // word) shows the card back.
  void SetCard(int cardIndex);
  int GetCard() const { return m_card; }

  // The large picture at half size, upright or (180) upside down.
  CSurface* GetLarge(int degrees);
  // The small picture: 0 the table's own image, 90, 180 or 270 a turned copy.
  CSurface* GetSmall(int degrees);

  // Sizes of entry 0 of each table, measured when they were loaded: W x H of
  // the large pictures, w x h of the small ones. Zero while no holder exists
  // or when the tables have no pictures.
  static CardPictureSize LargeSize();
  static CardPictureSize SmallSize();
  // The shared tables (null while no holder exists).
  static CLocalizedImageTable* LargeTable();
  static CLocalizedImageTable* SmallTable();
  // How many holders exist.
  static int HolderCount();

 private:
  CRotatedCardPicture* Turned(std::unique_ptr<CRotatedCardPicture>& slot, CImageTableBase& table, int degrees,
                              std::int32_t scale);
  void DropCard();

  int m_card = -1;
  std::unique_ptr<CRotatedCardPicture> m_small90, m_small180, m_small270, m_large0, m_large180;
};

}  // namespace duel_screen

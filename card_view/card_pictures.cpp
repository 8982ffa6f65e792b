/*
 * Supplies card pictures, upright or turned, from two image tables shared by all CCardPictures
 * objects. The first holder loads the tables and measures the card back; the last one to go frees
 * them. Each holder keeps its own turned or scaled copies, made on first request and dropped when
 * its card changes. The holder count has no lock, so holders must stay on one thread.
 */
#include "card_view/card_pictures.h"

#include "display/table_picture.h"
#include "display/transform/sprite_transform.h"

namespace duel_screen {

namespace {

constexpr const char* kLargeList = "Vask/card/list_card.txt";
// The large pictures carry the card's name and type words: each language
// but English has its own set, and the English one stands in for a language
// without one.
constexpr const char* kLocalizedLargeList = "Vask/card_?/list_card.txt";
constexpr const char* kSmallList = "Vask/mini/list_card.txt";
// Scales are in 65536ths, so this is one half.
constexpr std::int32_t kHalfScale = 32768;

// The tables every holder shares; the drawing runs on the main thread only.
struct SharedTables {
  int holders = 0;
  std::unique_ptr<CLocalizedImageTable> large;
  std::unique_ptr<CLocalizedImageTable> small;
  CardPictureSize largeSize;
  CardPictureSize smallSize;
};

// Created on the first call, so a holder built during static initialisation finds it ready.
SharedTables& Shared() {
  static SharedTables shared;
  return shared;
}

// Null if the entry has no picture or its image is not a CSurface.
CSurface* SurfaceOf(CImageTableBase& table, int slot) { return dynamic_cast<CSurface*>(TablePicture(table, slot)); }

CardPictureSize MeasureBack(CImageTableBase& table) {
  CardPictureSize size;
  if (CSurface* back = SurfaceOf(table, 0)) back->GetSize(&size.width, &size.height);
  // Only the size is wanted, so the picture is not kept loaded.
  table.Unload(0);
  return size;
}

// A scale of 0 means full size. Otherwise the result is rounded down, 201 at one half giving 100,
// with a 64-bit product so that it cannot overflow.
int ScaledSide(int side, std::int32_t scale) {
  return scale == 0 ? side : static_cast<int>(static_cast<std::int64_t>(side) * scale / 65536);
}

}  // namespace

CSurface* CRotatedCardPicture::Get() {
  CSurface* source = SurfaceOf(m_table, m_card);
  if (source == nullptr) return nullptr;
  // The surface is created once, with its sides exchanged for quarter turns. If creation fails,
  // m_created stays false and the next call tries again.
  if (!m_created) {
    int w = 0, h = 0;
    source->GetSize(&w, &h);
    w = ScaledSide(w, m_scale);
    h = ScaledSide(h, m_scale);
    if (m_degrees == 90 || m_degrees == 270) std::swap(w, h);
    if (w <= 0 || h <= 0 || Create(w, h, false) != 0) return nullptr;
    m_created = true;
    m_dirty = true;
  }
  // The turned image is drawn once and then reused until m_dirty is set again.
  if (m_dirty) {
    m_dirty = false;
    BltRotated90(this, source, 0, 0, m_degrees, m_scale);
  }
  return this;
}

CCardPictures::CCardPictures() {
  SharedTables& shared = Shared();
  if (shared.holders++ == 0) {
    shared.large = std::make_unique<CLocalizedImageTable>();
    shared.small = std::make_unique<CLocalizedImageTable>();
    // A nonzero result means the localized list did not load, so the English one takes its place.
    if (shared.large->Load(kLocalizedLargeList) != 0) shared.large->Load(kLargeList);
    shared.small->Load(kSmallList);
    shared.largeSize = MeasureBack(*shared.large);
    shared.smallSize = MeasureBack(*shared.small);
  }
}

// Delegates first, because SetCard needs the shared table to check the index.
CCardPictures::CCardPictures(int cardIndex) : CCardPictures() { SetCard(cardIndex); }

CCardPictures::~CCardPictures() {
  // Must come before the tables are freed: the turned pictures were built on references to them,
  // and the card is unloaded through them.
  DropCard();
  SharedTables& shared = Shared();
  if (--shared.holders == 0) {
    shared.large.reset();
    shared.small.reset();
    shared.largeSize = {};
    shared.smallSize = {};
  }
}

// Destroys the turned copies, so a pointer from GetLarge or from a turned GetSmall must not be
// kept across a change of card.
void CCardPictures::DropCard() {
  m_small90.reset();
  m_small180.reset();
  m_small270.reset();
  m_large0.reset();
  m_large180.reset();
  if (m_card < 0) return;
  SharedTables& shared = Shared();
  if (shared.large) shared.large->Unload(m_card);
  if (shared.small) shared.small->Unload(m_card);
}

void CCardPictures::SetCard(int cardIndex) {
  SharedTables& shared = Shared();
  const int count = shared.large ? shared.large->GetCount() : 0;
  // An index outside the table shows entry 0, the card back.
  if (cardIndex < 0 || cardIndex >= count) cardIndex = 0;
  if (cardIndex == m_card) return;
  DropCard();
  m_card = cardIndex;
}

CRotatedCardPicture* CCardPictures::Turned(std::unique_ptr<CRotatedCardPicture>& slot, CImageTableBase& table,
                                           int degrees, std::int32_t scale) {
  // Card, angle and scale are fixed when the slot is first filled, so each slot must always be
  // asked for the same angle and scale.
  if (!slot) slot = std::make_unique<CRotatedCardPicture>(table, m_card, degrees, scale);
  return slot.get();
}

CSurface* CCardPictures::GetLarge(int degrees) {
  SharedTables& shared = Shared();
  if (m_card < 0 || !shared.large) return nullptr;
  // Even the upright picture is a half-size copy, and any angle but 180 gives the upright one.
  CRotatedCardPicture* picture = degrees == 180 ? Turned(m_large180, *shared.large, 180, kHalfScale)
                                                : Turned(m_large0, *shared.large, 0, kHalfScale);
  return picture->Get();
}

CSurface* CCardPictures::GetSmall(int degrees) {
  SharedTables& shared = Shared();
  if (m_card < 0 || !shared.small) return nullptr;
  switch (degrees) {
    case 90: return Turned(m_small90, *shared.small, 90, 0)->Get();
    case 180: return Turned(m_small180, *shared.small, 180, 0)->Get();
    case 270: return Turned(m_small270, *shared.small, 270, 0)->Get();
    // Upright small pictures need no copy: this is the shared table's own surface, so drawing into
    // it would change it for every holder.
    default: return SurfaceOf(*shared.small, m_card);
  }
}

// The full size of the card back, twice the sides of what GetLarge returns for a picture of that
// size.
CardPictureSize CCardPictures::LargeSize() { return Shared().largeSize; }
CardPictureSize CCardPictures::SmallSize() { return Shared().smallSize; }
// Null while no holder exists.
CLocalizedImageTable* CCardPictures::LargeTable() { return Shared().large.get(); }
CLocalizedImageTable* CCardPictures::SmallTable() { return Shared().small.get(); }
int CCardPictures::HolderCount() { return Shared().holders; }

}  // namespace duel_screen

/*
 * Animates and draws a single card on the duel screen. A packed position word says where the card
 * belongs; SetPosition keeps the previous word, and Update blends place, turn, face and size from
 * one to the other as m_progress runs up to kAtRest. Draw then picks one of three ways: the
 * shuffle swing, the resting picture with its frame and overlays, or the card in motion without
 * overlays. Stats, icons and counters are read from the duel while drawing. Sprites refer to a
 * view that names the focused one, and they share the fonts, the card back and the frame strips
 * through a holder count.
 */
#include "duel_screen/sprites/card_sprite.h"

#include <algorithm>
#include <memory>

#include "blit/polygon/cos_table.h"
#include "display/image.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "display/transform/sprite_transform.h"
#include "duel_screen/board_geometry.h"
#include "engine/cards/card_names.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_stats.h"
#include "engine/state/flags.h"
#include "engine/state/zone_links.h"
#include "shell/core/stage.h"

namespace duel_screen {

namespace {

using engine::LocationWord;

constexpr const char* kCardFrameList = "duel/card/card.txt";
// Angles count 512 to a full turn, so a half turn is 256 and a quarter 128; kTurnMask wraps sums
// and differences, negative ones included.
constexpr int kHalfTurn = 256;
constexpr int kQuarterTurn = 128;
constexpr int kTurnMask = 511;
constexpr int kFaceUp = 256;
// A card's face runs from 0 (down) to 256 (up). At 128 the card stands edge-on with no width,
// which is where the picture can change between back and front unseen.
constexpr int kFaceTurning = 128;
constexpr int kOpaque = 256;
constexpr int kFaintNumber = 160;
constexpr int kFocusBrightening = 64;
// The ATK and DEF row lies this far below a card (above, on the far side).
constexpr int kStatsRow = 46;
// The hand's cards swing about the board's middle column when shuffled.
constexpr int kHandMirrorX = 525;
// Cards whose spell zone's counter word names the type or the attribute to
// show, and the card that shows the card name declared for it.
constexpr engine::CardNumber kTypeCounterCards[] = {engine::card::kTypeForAll, engine::card::kTypeCannotAttack};
constexpr engine::CardNumber kAttributeCounterCard = engine::card::kAttributeChanger;
constexpr engine::CardNumber kDeclaredNameCard = engine::card::kNameSealer;
constexpr int kMonsterTypes = 20;
constexpr int kAttributes = 6;

// Made by the first sprite, released with the last.
struct SharedTables {
  std::unique_ptr<CNumberFontTable> fonts;
  std::unique_ptr<CCardPictures> back;
  std::unique_ptr<CLocalizedImageTable> frames;
  int holders = 0;
};

SharedTables& Shared() {
  static SharedTables shared;
  return shared;
}

std::int32_t CosFixed(int angle) { return CosOfAngle(angle); }

// The share of the way is cos(progress / 2 - 128), which is 0 at progress 0 and 1 at 256, so a
// move starts fast and lands slowly. From 100 to 300 at progress 128 the cosine is about 0.707,
// giving 100 + 141 = 241.
int Ease(int from, int to, int progress) {
  return from + static_cast<int>((static_cast<std::int64_t>(to - from) * CosFixed(progress / 2 - 128)) >> 16);
}

// One cell of a strip of the frame table, or null when the strip has no
// cells or no such cell.
CImage* StripCell(int entry, int cell, Rect* source) {
  CLocalizedImageTable* table = Shared().frames.get();
  if (table == nullptr) return nullptr;
  // The entry's value in the list is the number of cells its strip is divided into.
  const int cells = table->GetValue(entry);
  if (cell < 0 || cell >= cells) return nullptr;
  CImage* strip = TablePicture(*table, entry);
  return StripCellRect(strip, cells, cell, source) ? strip : nullptr;
}

int StripCellWidth(int entry) {
  Rect source{};
  return StripCell(entry, 0, &source) != nullptr ? source.right - source.left : 0;
}

void DrawStripCellAt(CImage* target, int entry, int cell, int left, int centreY) {
  Rect source{};
  CImage* strip = StripCell(entry, cell, &source);
  if (strip == nullptr) return;
  target->BltKeyed(strip, left, centreY - (source.bottom - source.top) / 2, &source);
}

void DrawStripCellCentred(CImage* target, int entry, int cell, int x, int y) {
  Rect source{};
  if (StripCell(entry, cell, &source) == nullptr) return;
  DrawStripCellAt(target, entry, cell, x - (source.right - source.left) / 2, y);
}

CImage* FramePicture(int entry) {
  CLocalizedImageTable* table = Shared().frames.get();
  return table != nullptr ? TablePicture(*table, entry) : nullptr;
}

// The counters' and countdowns' font; without the table, one that draws
// nothing.
CDigitFont CounterFont() {
  CDigitFont font;
  if (CNumberFontTable* fonts = Shared().fonts.get()) font.SetFromTable(fonts->Table(), kFontCounter);
  return font;
}

CardPictureSize SurfaceSize(CImage* image) {
  CardPictureSize size;
  if (image != nullptr) image->GetSize(&size.width, &size.height);
  return size;
}

// Rounds down to a quarter turn: 384 gives 270, and so does anything up to 511.
int DegreesOf(int rotation) { return ((rotation & kTurnMask) / kQuarterTurn) * 90; }

}  // namespace

int SpriteView::LocalSide() const { return geometry != nullptr ? geometry->GetLocalSide() : 0; }

// A zone can be written as a location inside a row or as the row's base plus an index. This brings
// both to the second form, so that later tests of the location see one spelling. Location 7 with
// index 0 becomes location 5 with index 2; the sum, which is the zone number, stays 7.
LocationWord FoldPosition(LocationWord word) {
  const int location = WordLocation(word);
  if (((location >= 1 && location <= 4) || (location >= 6 && location <= 9)) &&
      engine::location_is_zone(location, WordIndex(word))) {
    const int row = location < 5 ? 0 : 5;
    const int index = WordIndex(word) + location - row;
    // Clears the location (bits 1-5) and the index (bits 6-13) and writes the new ones; the bits
    // for player, defence and face pass through unchanged.
    return static_cast<LocationWord>((word & ~((0x1Fu << 1) | (0xFFu << 6))) | (row << 1) | ((index & 0xFF) << 6));
  }
  return word;
}

CCardSprite::CCardSprite(SpriteView& view, int cardIndex) : CTask(TASK_GROUP_SCREEN), m_view(view) {
  static std::uint64_t s_lastSerial = 0;
  // Serials start at 1 and are not reused, so they tell this sprite from a later one at the same
  // address.
  m_serial = ++s_lastSerial;
  // CosFixed reads the table without building it, so it has to stand before the first Update or
  // Draw.
  BuildCosTable();
  SharedTables& shared = Shared();
  if (shared.holders++ == 0) {
    shared.fonts = std::make_unique<CNumberFontTable>();
    shared.back = std::make_unique<CCardPictures>(0);
    shared.frames = std::make_unique<CLocalizedImageTable>();
    shared.frames->SetColorKey(255, 0, 255);
    shared.frames->LoadFromDataFolder(kCardFrameList);
  }
  SetCard(cardIndex);
  SetSortKey(kRestingSortKey);
}

CCardSprite::~CCardSprite() {
  // The view holds a bare pointer, which would dangle after this. The frozen flag goes too, or the
  // next focused sprite would be drawn brightened.
  if (m_view.focused == this) {
    m_view.focused = nullptr;
    m_view.focusFrozen = false;
  }
  SharedTables& shared = Shared();
  if (--shared.holders == 0) {
    shared.frames.reset();
    shared.back.reset();
    shared.fonts.reset();
  }
}

CNumberFontTable* CCardSprite::NumberFonts() { return Shared().fonts.get(); }

void CCardSprite::SetCard(int cardIndex) {
  m_card = cardIndex;
  m_pictures.SetCard(cardIndex);
  if (cardIndex > 0) ResetShownStats();
}

// Puts the running numbers back to the printed values, so the next time DrawStats shows them they
// count from print towards the current stats. Without a duel or a card they stay as they are.
void CCardSprite::ResetShownStats() {
  if (m_view.duel == nullptr || m_card <= 0) return;
  const engine::PrintedCard& printed = engine::card_printed(*m_view.duel, static_cast<engine::u16>(m_card));
  m_shownAtk = printed.atk;
  m_shownDef = printed.def;
}

int CCardSprite::RestRotation(LocationWord word) const {
  if (m_noTurn) return 0;
  const int other = WordPlayer(word) != m_view.LocalSide() ? 1 : 0;
  // Gives 0 for a local card in attack, 128 in defence, and 256 and 384 for the same on the far
  // side.
  return kQuarterTurn * (2 * other + (WordDefence(word) ? 1 : 0));
}

void CCardSprite::SetPosition(LocationWord word) {
  // The move starts from where the sprite is drawn now, so a new position given in mid-flight
  // causes no jump in place. Turn, face and size restart from the resting pose of the word being
  // replaced, which is why it must be saved before m_word changes.
  m_startX = m_x;
  m_startY = m_y;
  m_previousWord = m_word;
  m_hold = false;
  m_progress = 0;
  m_word = FoldPosition(word);
}

void CCardSprite::ReplacePosition(LocationWord word) {
  // If both words agree, both are replaced and no turn or flip begins. During a move the previous
  // word stays, and the move goes on towards the new one with its progress kept.
  const bool atRest = m_previousWord == m_word;
  m_word = FoldPosition(word);
  if (atRest) m_previousWord = m_word;
}

// Ends any move on the spot: start, target and current place become equal and the previous word
// matches, leaving Update nothing to blend. Without geometry the sprite lands at (0, 0).
void CCardSprite::SnapToPosition() {
  ScreenPoint point{};
  if (m_view.geometry != nullptr)
    point = m_view.geometry->GetZoneScreenPos(WordPlayer(m_word), WordLocation(m_word), WordIndex(m_word));
  m_x = m_startX = m_targetX = point.x;
  m_y = m_startY = m_targetY = point.y;
  m_rotation = RestRotation(m_word);
  m_progress = kAtRest;
  m_previousWord = m_word;
  m_face = WordFaceUp(m_word) ? kFaceUp : 0;
}

void CCardSprite::RestAt(LocationWord word, int x, int y) {
  m_word = m_previousWord = word;
  // Holding stops Update from asking the geometry for a place, so the given point lasts until
  // SetPosition lets go of it.
  m_hold = true;
  m_x = m_startX = m_targetX = x;
  m_y = m_startY = m_targetY = y;
  m_rotation = RestRotation(word);
  m_progress = kAtRest;
  m_face = WordFaceUp(word) ? kFaceUp : 0;
}

void CCardSprite::Update() {
  // The target is asked for anew in each update, so a sprite at rest or on its way follows its
  // place if the geometry moves it.
  if (!m_hold && m_view.geometry != nullptr) {
    const ScreenPoint target =
        m_view.geometry->GetCardScreenPos(WordPlayer(m_word), WordLocation(m_word), WordIndex(m_word));
    m_targetX = target.x;
    m_targetY = target.y;
  }
  if (m_progress == kAtRest) {
    m_x = m_targetX;
    m_y = m_targetY;
    m_previousWord = m_word;
    m_rotation = RestRotation(m_word);
    // The comparison relies on the order of the animation values. Timers run down here, in the
    // resting branch, so an animation waits while the card moves.
    if (m_animation >= kAnimBlink && m_animation <= kAnimShuffle) {
      const int before = m_timer;
      m_timer -= 16;
      // True when the timer reaches or crosses 256, and also on the step that leaves 256, so a
      // shuffle started exactly there still takes its card. 272 to 256 and 256 to 240 both pass;
      // 240 to 224 does not.
      if (m_animation == kAnimShuffle && (before > kHalfTurn ? m_timer <= kHalfTurn : before == kHalfTurn))
        TakeShuffledCard();
      if (m_timer <= 0) {
        m_animation = kAnimNone;
        m_timer = 0;
      }
    }
    return;
  }
  m_progress = std::min(m_progress + kMoveStep, kAtRest);
  const int p = m_progress;
  // Stays true if nothing differs between the two poses; the move then ends in this update instead
  // of running its full length.
  bool steady = true;

  const bool wasInHand = WordLocation(m_previousWord) == kHand;
  const bool inHand = WordLocation(m_word) == kHand;
  const CardPictureSize small = CCardPictures::SmallSize();
  const CardPictureSize large = CCardPictures::LargeSize();
  // The large height is halved as an integer, so a height below 2 would divide by zero. With a
  // small height of 60 and a large one of 160 the ratio is 60 / 80, or 49152; a card leaving the
  // hand then has scale 57344 at p 128.
  const std::int32_t handRatio =
      large.height >= 2 ? static_cast<std::int32_t>(static_cast<std::int64_t>(small.height) * kScaleOne / (large.height / 2))
                        : kScaleOne;
  if (wasInHand && !inHand) {
    m_scale = kScaleOne + static_cast<std::int32_t>(static_cast<std::int64_t>(handRatio - kScaleOne) * p / 256);
    steady = false;
  } else if (!wasInHand && inHand) {
    m_scale = handRatio + static_cast<std::int32_t>(static_cast<std::int64_t>(kScaleOne - handRatio) * p / 256);
    steady = false;
  } else {
    m_scale = kScaleOne;
  }

  const int from = RestRotation(m_previousWord);
  const int to = RestRotation(m_word);
  if (from == to) {
    m_rotation = to;
  } else {
    steady = false;
    // Resting rotations differ by 128, 256 or 384. A half turn uses all of p, a quarter half of
    // it, and 384 is taken as a quarter backwards: from 0, p 256 ends at -128, which wraps to 384.
    if (((to - from) & kTurnMask) == kHalfTurn) {
      m_rotation = (from + p) & kTurnMask;
    } else if (((to - from) & kTurnMask) > kHalfTurn) {
      m_rotation = (from - p / 2) & kTurnMask;
    } else {
      m_rotation = (from + p / 2) & kTurnMask;
    }
  }

  if (WordFaceUp(m_previousWord) != WordFaceUp(m_word)) {
    m_face = WordFaceUp(m_word) ? p : kFaceUp - p;
    steady = false;
  } else {
    m_face = WordFaceUp(m_word) ? kFaceUp : 0;
  }

  if (m_startX == m_targetX && m_startY == m_targetY) {
    m_x = m_targetX;
    m_y = m_targetY;
  } else {
    // Both axes use the same share of the way, so the path is a straight line as long as the
    // target stands still.
    m_x = Ease(m_startX, m_targetX, p);
    m_y = Ease(m_startY, m_targetY, p);
    steady = false;
  }
  if (steady) m_progress = kAtRest;
}

CCardPictures& CCardSprite::PicturesFor(int face) {
  // Below 128 the shared back is shown; if it is not loaded, the card's own pictures serve
  // instead.
  return face < kFaceTurning && Shared().back ? *Shared().back : m_pictures;
}

CSurface* CCardSprite::RestPicture() {
  CCardPictures& pictures = PicturesFor(m_face);
  const int degrees = DegreesOf(m_rotation);
  return WordLocation(m_word) == kHand ? pictures.GetLarge(degrees) : pictures.GetSmall(degrees);
}

bool CCardSprite::HitTest(int x, int y) const {
  if (IsBusy()) return false;
  // RestPicture is not const, though it is used here just for its size. Taking the picture in its
  // resting turn lets the hit area follow a card lying sideways. The left and top edges count as
  // inside, the right and bottom ones do not.
  CSurface* picture = const_cast<CCardSprite*>(this)->RestPicture();
  const CardPictureSize size = SurfaceSize(picture);
  const int left = m_x - size.width / 2;
  const int top = m_y - size.height / 2;
  return x >= left && x < left + size.width && y >= top && y < top + size.height;
}

void CCardSprite::Draw(CImage* target) {
  if (!m_visible || target == nullptr) return;
  if (m_animation == kAnimShuffle) {
    DrawShuffle(target);
  } else if (m_progress == kAtRest) {
    DrawAtRest(target);
  } else {
    DrawMoving(target);
  }
}

void CCardSprite::TakeShuffledCard() {
  if (WordLocation(m_word) != kHand || m_view.duel == nullptr) return;
  // The hand was shuffled: at the height of the swing this place takes the
  // card lying there now (a place past the hand keeps its card).
  const engine::CardWord* card = engine::loc_get_card_ptr(*m_view.duel, WordPlayer(m_word), kHand, WordIndex(m_word));
  if (card != nullptr) SetCard(engine::card_word_index(*card));
}

void CCardSprite::DrawShuffle(CImage* target) {
  CSurface* picture = RestPicture();
  if (picture == nullptr) return;
  const CardPictureSize size = SurfaceSize(picture);
  // e is 0 at timer 512, 1 at 256 and 0 again at 0: out and back, with the peak where Update takes
  // the new card.
  const std::int32_t e = CosFixed(m_timer / 2 - 128);
  if (WordLocation(m_word) == kHand) {
    const int side = WordPlayer(m_word) == m_view.LocalSide() ? 1 : -1;
    // At the peak the card stands mirrored about x 525: from 400 it reaches 400 + 125 * 2 = 650.
    // It also swings one card height down, or up for the far side.
    const int x = m_x + static_cast<int>((static_cast<std::int64_t>(kHandMirrorX - m_x) * 2 * e) >> 16);
    const int y = m_y + side * static_cast<int>((static_cast<std::int64_t>(size.height) * e) >> 16);
    target->Blt(picture, x - size.width / 2, y - size.height / 2);
    return;
  }
  const std::int32_t scale = kScaleOne + e / 2;
  // Outside the hand the card grows to 1.5 times its size while it fades. The cosine is 1 at timer
  // 512, not above 0 from 384 to 128, and 1 again at 0, so the card is invisible around the moment
  // of the peak.
  const int alpha = std::max(0, CosFixed(m_timer) / 256);
  const Size scaled{static_cast<int>((static_cast<std::int64_t>(size.width) * scale) >> 16),
                    static_cast<int>((static_cast<std::int64_t>(size.height) * scale) >> 16)};
  if (scaled.width <= 0 || scaled.height <= 0) return;
  target->BltAlpha(picture, m_x - scaled.width / 2, m_y - scaled.height / 2, std::min(alpha, 255), nullptr, &scaled);
}

void CCardSprite::DrawAtRest(CImage* target) {
  CSurface* picture = RestPicture();
  int x = m_x;
  if (m_animation == kAnimShake) {
    const int k = m_timer / 16;
    // The side flips with each 16 the timer falls, and the swing shrinks with it: timers 160, 144
    // and 128 give +5, -4 and +4.
    x += ((k & 1) != 0 ? -k : k) / 2;
  }
  const CardPictureSize size = SurfaceSize(picture);
  const int left = x - size.width / 2;
  const int top = m_y - size.height / 2;
  if (picture != nullptr) target->Blt(picture, left, top);

  const bool blinkLit = m_animation == kAnimBlink && ((m_timer / 32) & 1) != 0;
  if (picture != nullptr && (m_view.focused == this || blinkLit)) {
    auto* surface = dynamic_cast<CSurface*>(target);
    if (surface != nullptr && (m_view.focusFrozen || blinkLit)) surface->AddAlpha(picture, left, top, kFocusBrightening);
    const bool inHand = WordLocation(m_word) == kHand;
    int side = WordPlayer(m_word);
    if (m_view.duel != nullptr && m_card > 0) {
      const int player = WordPlayer(m_word), location = WordLocation(m_word), index = WordIndex(m_word);
      const engine::CardWord* card = engine::loc_get_card_ptr(*m_view.duel, player, location, index);
      // The frame shows the card's owner only if the card is the local player's or visible to the
      // engine's query; otherwise it shows the side the card lies on, so a hidden card's owner is
      // not given away.
      const bool known = player == m_view.LocalSide() || engine::loc_is_visible(*m_view.duel, player, location, index);
      if (card != nullptr && known) side = engine::card_word_owner(*card);
    }
    const int entry = kFrameFocusNearField + (inHand ? 1 : 0) + (side != m_view.LocalSide() ? 2 : 0);
    if (CImage* frame = FramePicture(entry)) {
      CardPictureSize frameSize = SurfaceSize(frame);
      auto* frameSurface = dynamic_cast<CSurface*>(frame);
      if (WordDefence(m_word) && surface != nullptr && frameSurface != nullptr) {
        // A quarter turn swaps the frame's width and height, so the halves that centre it are
        // swapped as well.
        BltRotated90Keyed(surface, frameSurface, x - frameSize.height / 2, m_y - frameSize.width / 2, 90, 0);
      } else {
        target->BltKeyed(frame, x - frameSize.width / 2, m_y - frameSize.height / 2);
      }
    }
  }
  DrawOverlays(target);
}

void CCardSprite::DrawMoving(CImage* target) {
  CCardPictures& pictures = PicturesFor(m_face);
  // If either end of the move is the hand, the large picture is used throughout, since m_scale
  // changes over just those moves. Both pictures are taken unturned because BltRotoZoom applies
  // the rotation itself.
  const bool hand = WordLocation(m_word) == kHand || WordLocation(m_previousWord) == kHand;
  CSurface* picture = hand ? pictures.GetLarge(0) : pictures.GetSmall(0);
  if (picture == nullptr) return;
  auto* surface = dynamic_cast<CSurface*>(target);
  const bool plain = m_scale == kScaleOne && m_rotation == 0 && (m_face == 0 || m_face == kFaceUp);
  if (plain || surface == nullptr) {
    const CardPictureSize size = SurfaceSize(picture);
    target->Blt(picture, m_x - size.width / 2, m_y - size.height / 2);
    return;
  }
  const int flip = m_face <= kFaceTurning ? m_face : kFaceUp - m_face;
  // The flip narrows the width alone: face 64 and face 192 both give cos 64, about 0.707 of the
  // width, and face 128 gives none.
  const std::int32_t scaleX = static_cast<std::int32_t>((static_cast<std::int64_t>(m_scale) * CosFixed(flip)) >> 16);
  BltRotoZoom(surface, picture, m_x, m_y, m_rotation, scaleX, m_scale);
}

void CCardSprite::DrawOverlays(CImage* target) {
  if (m_view.duel == nullptr) return;
  const int location = WordLocation(m_word);
  const int zone = location + WordIndex(m_word);
  const int side = WordPlayer(m_word) == m_view.LocalSide() ? 1 : -1;
  const bool monsterZone = location == kMonsterZones && zone < engine::kMonsterZoneCount;
  // Local monsters show their stats even face down; those of the far side must be face up.
  if (monsterZone && (side > 0 || WordFaceUp(m_word))) {
    DrawStats(target, zone, side);
  } else {
    ResetShownStats();
  }
  // What follows reads the zone's record, so places past the field zone have to stop here.
  if (!WordFaceUp(m_word) || location > kFieldZone || zone > kFieldZone) return;
  DrawIcons(target, zone, side);
  if (monsterZone) DrawCountdown(target, zone, side);
  DrawCounter(target, zone, side);
}

void CCardSprite::DrawStats(CImage* target, int zone, int side) {
  const engine::Duel& duel = *m_view.duel;
  const int player = WordPlayer(m_word);
  engine::CardStats stats{};
  engine::zone_compute_stats(duel, player, zone, stats);
  // The duel may already hold another card in this zone than the sprite shows. The last numbers
  // then stay, without arrows.
  const bool ours = stats.card_index == m_card;
  int atk = m_shownAtk, def = m_shownDef;
  if (ours) {
    atk = stats.atk;
    def = stats.def;
    // Each drawn frame closes about an eighth of the gap: 1000 towards 1800 gives 1800 - 700 =
    // 1100. Division rounds towards zero, so a gap of 1 becomes 0 and the number arrives exactly.
    m_shownAtk = atk + (m_shownAtk - atk) * 7 / 8;
    m_shownDef = def + (m_shownDef - def) * 7 / 8;
  }
  CNumberFontTable* fonts = Shared().fonts.get();
  if (fonts == nullptr || m_card <= 0) return;
  const engine::PrintedCard& printed = engine::card_printed(duel, static_cast<engine::u16>(m_card));
  auto fontFor = [&](int shown, int print) {
    CDigitFont font;
    font.SetFromTable(fonts->Table(), shown == print ? kFontStatEqual : shown > print ? kFontStatAbove : kFontStatBelow);
    return font;
  };
  // The font is chosen by the running number, not the final one, so the colour changes as the
  // count passes the printed value.
  const CDigitFont atkFont = fontFor(m_shownAtk, printed.atk);
  const CDigitFont defFont = fontFor(m_shownDef, printed.def);
  CDigitFont separator;
  separator.SetFromTable(fonts->Table(), kFontStatEqual);
  const int c = separator.GetCellWidth();
  const int row = m_y + kStatsRow * side;
  const int top = row - separator.GetHeight() / 2;
  const bool defence = WordDefence(m_word);
  const int atkCentre = m_x - 3 * c;
  const int defCentre = m_x + 3 * c;
  // The number is drawn from its right edge, so half its width is added to centre it three cells
  // from the middle. The value that counts in the card's position is opaque, the other faint.
  defFont.DrawRightAlpha(target, defCentre + defFont.GetNumberWidth(m_shownDef, false, 0) / 2, top, m_shownDef,
                         defence ? kOpaque : kFaintNumber, false, 0);
  atkFont.DrawRightAlpha(target, atkCentre + atkFont.GetNumberWidth(m_shownAtk, false, 0) / 2, top, m_shownAtk,
                         defence ? kFaintNumber : kOpaque, false, 0);
  separator.DrawCellAlpha(target, m_x + c / 2, top, CDigitFont::kSeparatorCell, kFaintNumber, 0);

  const int j = static_cast<int>((g_FrameCounter >> 1) & 3);
  const int frame = static_cast<int>((g_FrameCounter >> 2) & 1);
  // Compares the current stat with the running number, so an arrow shows while the count is on its
  // way and goes when it arrives.
  auto arrow = [&](int current, int shown, int centre) {
    if (current > shown) {
      target->DrawAnchored(FramePicture(kFrameRisingArrow + frame), centre, top - 7 - j, ANCHOR_CENTRE, kOpaque);
    } else if (current < shown) {
      target->DrawAnchored(FramePicture(kFrameFallingArrow + frame), centre, top - 9 + j, ANCHOR_CENTRE, kOpaque);
    }
  };
  if (ours) {
    arrow(atk, m_shownAtk, atkCentre);
    arrow(def, m_shownDef, defCentre);
  }
}

void CCardSprite::DrawIcons(CImage* target, int zone, int side) {
  const engine::Duel& duel = *m_view.duel;
  const int player = WordPlayer(m_word);
  const CardPictureSize small = CCardPictures::SmallSize();
  const int typeX = m_x - side * small.width / 2, attributeX = m_x + side * small.width / 2;
  const int iconY = m_y - side * small.height / 2;
  int type = 0, attribute = 0;
  if (zone < engine::kMonsterZoneCount) {
    engine::CardStats stats{};
    engine::zone_compute_stats(duel, player, zone, stats);
    const engine::PrintedCard& printed = engine::card_printed(duel, static_cast<engine::u16>(std::max(m_card, 0)));
    // A type or attribute equal to the printed one stays 0 and gets no icon.
    if (stats.type != printed.type) type = stats.type;
    if (stats.attribute != printed.attribute) attribute = stats.attribute;
  } else if (zone < engine::kFieldZone) {
    const engine::ZoneRecord& record = engine::zone_record(duel, player, zone);
    const engine::CardNumber number = engine::card_number_of(duel, static_cast<engine::u16>(std::max(m_card, 0)));
    if (number == kDeclaredNameCard) {
      for (int i = 0; i < record.link_count && i < engine::kZoneLinkCapacity; ++i) {
        if (engine::link_kind(record.link_info[i]) != engine::LINK_DECLARED_NAME) continue;
        CLocalizedImageTable* smallTable = CCardPictures::SmallTable();
        CImage* declared = smallTable != nullptr ? TablePicture(*smallTable, record.link_value[i]) : nullptr;
        if (declared == nullptr) return;
        const Size half{small.width / 2, small.height / 2};
        // Drawn at half size with its corner at the card's centre, the declared card fills the
        // lower right quarter.
        target->Blt(declared, m_x, m_y, nullptr, &half);
        return;
      }
    }
    if (std::find(std::begin(kTypeCounterCards), std::end(kTypeCounterCards), number) != std::end(kTypeCounterCards))
      type = record.counter;
    if (number == kAttributeCounterCard) attribute = record.counter;
  }
  // Values count from 1 and cells from 0, so type 5 is cell 4. A counter of 0 or past the last
  // type draws nothing.
  if (type >= 1 && type <= kMonsterTypes) DrawStripCellCentred(target, kFrameTypes, type - 1, typeX, iconY);
  if (attribute >= 1 && attribute <= kAttributes)
    DrawStripCellCentred(target, kFrameAttributes, attribute - 1, attributeX, iconY);
}

// Five pixels inside the card's edge, the lower one for the local side and the upper one for the
// far side.
int CCardSprite::BadgeRow(int side) const { return m_y + side * (CCardPictures::SmallSize().height / 2 - 5); }

void CCardSprite::DrawCountdown(CImage* target, int zone, int side) {
  const int count = ZoneStateField(zone, engine::zone_state::kCountdownMask, engine::zone_state::kCountdownShift);
  const bool pulse = m_animation == kAnimCountdownPulse;
  // A pulse is drawn even at count 0, so the animation still plays when the last turn has gone.
  if (count == 0 && !pulse) return;
  const int right = m_x + CCardPictures::SmallSize().width / 2 - 3;
  const int row = BadgeRow(side);
  // The pulse has two parts as the timer falls: the flash down to 256, then badge cells 3 to 0.
  // The negated timer makes the flash cells run upwards: 288, 272 and 256 give 6, 7 and 0.
  const int badge = pulse && m_timer < 256 ? m_timer / 64 : 0;
  DrawStripCellAt(target, kFrameCountdownBadge, badge, right - StripCellWidth(kFrameCountdownBadge) - 8, row);
  const CDigitFont font = CounterFont();
  font.DrawRight(target, right, row - font.GetHeight() / 2, count, false, 0);
  if (pulse && m_timer >= 256)
    DrawStripCellCentred(target, kFrameCountdownFlash, ((-m_timer) >> 4) & 7, right - 4, row);
}

void CCardSprite::DrawCounter(CImage* target, int zone, int side) {
  const int count = ZoneStateField(zone, engine::zone_state::kCounterMask, engine::zone_state::kCounterShift);
  const bool pulse = m_animation == kAnimCounterPulse;
  if (count == 0 && !pulse) return;
  const int left = m_x - CCardPictures::SmallSize().width / 2;
  const int row = BadgeRow(side);
  // In the pulse's second part the timer picks cells 5 down to 2; otherwise cells 0 to 2 take
  // turns, 16 frames each.
  const int badge = pulse && m_timer < 256 ? m_timer / 64 + 2 : static_cast<int>((g_FrameCounter / 16) % 3);
  DrawStripCellAt(target, kFrameCounterBadge, badge, left, row);
  const int numberX = left + StripCellWidth(kFrameCounterBadge) + 6;
  CounterFont().DrawCentered(target, numberX, row, count, false, 0);
  if (pulse && m_timer >= 256)
    DrawStripCellCentred(target, kFrameCounterFlash, ((-m_timer) >> 4) & 7, numberX, row);
}

int CCardSprite::ZoneStateField(int zone, engine::u16 mask, int shift) const {
  // Needs a duel; DrawOverlays has returned without one before the badges are reached.
  return (engine::zone_record(*m_view.duel, WordPlayer(m_word), zone).state & mask) >> shift;
}

}  // namespace duel_screen

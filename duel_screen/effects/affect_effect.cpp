/*
 * Draws pulsing highlights over the board places that may respond and over the zones tied to the
 * focused card. Update moves the pulse on, and Draw rebuilds the list of marks from the current
 * duel state on each call, so no tie is remembered between frames. Draw tests the rules that tie
 * cards together, MarkLinksOf follows the links stored in the focused zone, and MarkLinksTo
 * searches the board for ties pointing back at it. All marks end in Highlight, which composes the
 * picture for a kind and draws it centred on the place.
 */
#include "duel_screen/effects/affect_effect.h"

#include "display/image.h"
#include "display/image_factory.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "duel_screen/sprites/card_sprite.h"
#include "engine/actions/board_reads.h"
#include "engine/cards/card_names.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_stats.h"
#include "engine/state/duel.h"
#include "engine/state/flags.h"
#include "engine/state/zone_links.h"

namespace duel_screen {

namespace {

constexpr const char* kAffectLayout = "duel/effect/affect.txt";
constexpr int kTexture = 0;

// The kinds of highlight.
enum : int {
  // These values are also picture numbers of the layout: Compose takes Picture(kind) as its mask.
  // Changing a value here changes the picture that is used.
  kAttached = 1,   // a card attached to a spell or trap zone by a link
  kLinked = 2,     // a monster a card holds, or the card holding it
  kFieldBonus = 3, // the field card and the monsters it changes
  kSpecial = 4,    // the cards whose own rule ties them
  kAttribute = 5,  // an attribute card and the monsters it acts on
};

// Cards whose ties the highlight shows in their own kind.
constexpr engine::CardNumber kTypeOneSpell = engine::card::kKnightsToDefence;  // acts on face-up monsters of type 1
constexpr engine::CardNumber kWholeFieldCard = engine::card::kAbsorbsFoeMonster;  // in force, it touches every monster
constexpr engine::CardNumber kAttributeLinkCard = engine::card::kFlipSorcererGrowth;
constexpr engine::CardNumber kSpecialLinkCards[] = {engine::card::kFlipLocksFoeMonster, engine::card::kSummonShackle};

constexpr int kLastZone = engine::kFieldZone;

// Link kinds are the engine's numbers, not the highlight kinds above. Kind 3 is left out, so such
// links show no mark.
bool LinkShown(int kind) { return kind == 1 || kind == 2 || kind == 4 || kind == 5 || kind == 6; }
// A spell or trap zone's mark by the link's kind.
int SpellZoneKind(int linkKind) { return linkKind == 2 || linkKind == 6 ? kLinked : kAttached; }

// A card word with index 0 counts as an empty zone.
bool Holds(const engine::Duel& duel, int player, int zone) {
  return engine::card_word_index(engine::zone_record(duel, player, zone).card) != 0;
}

// The kind a link between a monster and the card `number` shows: 5 for the
// attribute-link card, 4 for the special ones, else 2.
int MonsterLinkKind(engine::CardNumber number) {
  if (number == kAttributeLinkCard) return kAttribute;
  for (const engine::CardNumber special : kSpecialLinkCards) {
    if (number == special) return kSpecial;
  }
  return kLinked;
}

}  // namespace

// The highlight image takes the size of picture 1. If that picture is empty or the image cannot be
// created, m_highlight stays null: Compose then fails and nothing is drawn, but marks are still
// recorded.
CAffectEffect::CAffectEffect(const DuelEffectContext& context, const SpriteView& view, const engine::Duel& duel)
    : CDuelEffectTask(context, TASK_GROUP_SCREEN, kSortKey, kAffectLayout, true), m_view(view), m_duel(duel) {
  const Size size = PictureSize(Picture(1));
  if (size.width <= 0 || size.height <= 0) return;
  m_highlight = CreateImage();
  if (m_highlight && m_highlight->Create(size.width, size.height, true) != 0) m_highlight.reset();
}

CAffectEffect::~CAffectEffect() = default;

// Scales the pulse to seven eighths: a shifted value of 255 gives 1785 / 8 = 223, so the highlight
// never gets fully opaque from it.
int CAffectEffect::PulseAlpha(std::int32_t t) { return (Bump(t) >> 8) * 7 / 8; }

void CAffectEffect::Update() {
  // Steps of 8 wrapping at 256 make one pulse last 32 updates.
  m_t = (m_t + 8) & 255;
  const std::uint64_t focused = m_view.focused != nullptr ? m_view.focused->Serial() : 0;
  // The pulse restarts when the focus reaches another sprite. Losing the focus stores 0, so coming
  // back to the same card restarts it too.
  if (focused != 0 && focused != m_lastSprite) m_t = 0;
  m_lastSprite = focused;
}

bool CAffectEffect::Compose(int kind) {
  auto* highlight = dynamic_cast<CSurface*>(m_highlight.get());
  CImage* texture = Picture(kTexture);
  CImage* mask = Picture(kind);
  const Size t = PictureSize(texture);
  // A missing or empty texture composes nothing (its height is divided by).
  if (highlight == nullptr || mask == nullptr || t.height <= 0) return false;
  // The texture scrolls one row per update and wraps round. With m_t 80 and a height of 24 the
  // offset is 10: rows 10 to 23 go to the top, and rows 0 to 9 follow at y 14.
  const int offset = (m_t / 8) % t.height;
  const Rect lower{0, offset, t.width, t.height};
  highlight->Blt(texture, 0, 0, &lower);
  if (offset > 0) {
    const Rect upper{0, 0, t.width, offset};
    highlight->Blt(texture, 0, t.height - offset, &upper);
  }
  // The mask is applied after both copies so that it covers the whole wrapped texture.
  highlight->AlphaRampRect(mask, 0, 255, 0, 255, nullptr);
  ++m_compositions;
  return true;
}

// The mark is recorded even without a target or a composed picture. Marks are not merged, so a
// zone that meets two rules is drawn twice.
void CAffectEffect::Highlight(CImage* target, ScreenPoint point, int kind) {
  m_marks.push_back({point, kind});
  // Consecutive marks of one kind share a composition, and m_composed keeps its outcome for them.
  if (kind != m_lastKind) {
    m_composed = Compose(kind);
    m_lastKind = kind;
  }
  if (target != nullptr && m_composed) target->DrawAnchored(m_highlight.get(), point.x, point.y, ANCHOR_CENTRE, PulseAlpha(m_t));
}

void CAffectEffect::MarkZone(CImage* target, int player, int zone, int kind) {
  const CBoardGeometry* geometry = m_context.geometry;
  if (geometry == nullptr) return;
  Highlight(target, geometry->GetCardScreenPos(player, zone, 0), kind);
}

void CAffectEffect::Draw(CImage* target) {
  m_marks.clear();
  // Forgetting the last kind makes the first mark compose again, since the texture has scrolled
  // since the previous frame.
  m_lastKind = 0;
  if (m_context.geometry != nullptr) {
    for (const engine::BoardPlace& place : m_responders)
      Highlight(target, m_context.geometry->GetCardScreenPos(place.player, place.location, place.index), kResponderKind);
  }
  const CCardSprite* focused = m_view.focused;
  if (focused == nullptr) return;
  const engine::LocationWord word = focused->GetPosition();
  const int p = WordPlayer(word);
  const int z = WordLocation(word);
  // Location plus index gives the zone number. It is checked against the last zone before Holds
  // reads the record, because a card elsewhere, such as in a pile, has no zone here.
  const int c = z + WordIndex(word);
  if (c > kLastZone || !Holds(m_duel, p, c)) return;
  const engine::CardNumber card = engine::zone_card_number(m_duel, p, c);

  if (z == kMonsterZones) {
    for (int q = 0; q < 2; ++q) {
      for (int j = 0; j < engine::kMonsterZoneCount; ++j) {
        if (engine::zone_attribute_card_applies(m_duel, p, c, q, j)) MarkZone(target, q, j, kAttribute);
      }
    }
    if (engine::zone_face_up(m_duel, p, c) && engine::zone_get_type(m_duel, p, c) == 1) {
      for (int q = 0; q < 2; ++q) {
        for (int j = engine::LOC_SPELL_ZONE; j <= kLastZone; ++j) {
          const engine::ZoneRecord& there = engine::zone_record(m_duel, q, j);
          if (engine::zone_card_number(m_duel, q, j) == kTypeOneSpell && engine::record_live(there)) MarkZone(target, q, j, kLinked);
        }
      }
    }
    // The focused monster itself gets this mark. One active card of this number is enough to mark
    // another monster (1 > 0), but the card itself needs a second one (1 > 1 fails).
    const int own = card == kWholeFieldCard ? 1 : 0;
    if (engine::duel_count_active_number(m_duel, kWholeFieldCard) > own) MarkZone(target, p, c, kSpecial);
    // The answer is the side whose field zone gives the bonus, or negative for none.
    const int r = engine::zone_field_bonus_source(m_duel, p, c);
    if (r >= 0) MarkZone(target, r, kLastZone, kFieldBonus);
  } else if (z == kFieldZone) {
    for (int q = 0; q < 2; ++q) {
      for (int j = 0; j < engine::kMonsterZoneCount; ++j) {
        if (engine::zone_face_up(m_duel, q, j) && Holds(m_duel, q, j) && engine::zone_field_bonus_source(m_duel, q, j) >= 0)
          MarkZone(target, q, j, kFieldBonus);
      }
    }
  }
  MarkLinksOf(target, p, c, z);
  MarkLinksTo(target, p, c, z);
}

void CAffectEffect::MarkLinksOf(CImage* target, int p, int c, int z) {
  const engine::ZoneRecord& zone = engine::zone_record(m_duel, p, c);
  // The count is capped at the capacity so that the loop stays inside the link arrays.
  const int links = zone.link_count < engine::kZoneLinkCapacity ? zone.link_count : engine::kZoneLinkCapacity;
  for (int k = 0; k < links; ++k) {
    const int kind = engine::link_kind(zone.link_info[k]);
    if (!LinkShown(kind)) continue;
    // A link value packs the side in the low byte and the zone above it: 0x0301 is side 1, zone 3.
    const int q = zone.link_value[k] & 0xFF;
    const int j = zone.link_value[k] >> 8;
    // A link naming no zone of the board is skipped, not read.
    if (q > 1 || j > kLastZone || !Holds(m_duel, q, j)) continue;
    const int m = z == kMonsterZones ? MonsterLinkKind(engine::zone_card_number(m_duel, q, j)) : kLinked;
    MarkZone(target, q, j, j < engine::LOC_SPELL_ZONE ? m : SpellZoneKind(kind));
  }
}

void CAffectEffect::MarkLinksTo(CImage* target, int p, int c, int z) {
  const engine::CardNumber card = engine::zone_card_number(m_duel, p, c);
  // Packed in the same way as a link value, so that one comparison finds the links naming the
  // focused zone.
  const engine::u16 position = static_cast<engine::u16>(c << 8 | p);
  // The focused card is the one the link names, so its number decides the kind, as the named
  // card's does in MarkLinksOf. A link between two monsters thus looks the same from either end.
  const int m = z == kMonsterZones ? MonsterLinkKind(card) : kLinked;
  const engine::ZoneRecord& focused = engine::zone_record(m_duel, p, c);
  // The counterpart of the search in Draw: there a type 1 monster finds the spell, here the spell
  // finds the monsters. A face-down or negated spell marks none.
  const bool typeOneSpell =
      card == kTypeOneSpell && engine::record_face_up(focused) && !(focused.zone_flags & engine::zone_flag::kEffectsNegated);
  for (int q = 0; q < 2; ++q) {
    for (int j = 0; j <= kLastZone; ++j) {
      if (!Holds(m_duel, q, j)) continue;
      const engine::ZoneRecord& zone = engine::zone_record(m_duel, q, j);
      const int links = zone.link_count < engine::kZoneLinkCapacity ? zone.link_count : engine::kZoneLinkCapacity;
      for (int k = 0; k < links; ++k) {
        const int kind = engine::link_kind(zone.link_info[k]);
        if (LinkShown(kind) && zone.link_value[k] == position)
          MarkZone(target, q, j, c < engine::LOC_SPELL_ZONE ? m : SpellZoneKind(kind));
      }
      if (typeOneSpell && engine::record_face_up(zone) && engine::zone_get_type(m_duel, q, j) == 1) MarkZone(target, q, j, kLinked);
      // The scanned zone is passed first and the focused one second, the reverse of the call in
      // Draw, so this finds ties running the other way.
      if (engine::zone_attribute_card_applies(m_duel, q, j, p, c)) MarkZone(target, q, j, kAttribute);
    }
  }
}

}  // namespace duel_screen

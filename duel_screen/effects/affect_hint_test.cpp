// The affected-zone highlight's marking rules on fixture boards, its pulse
// and compositions; the help hint's show, keep and drop rules and where it
// stands; golden frames of both.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "duel_screen/effects/affect_effect.h"
#include "card_view/card_pictures.h"
#include "duel_screen/effects/help_hint.h"
#include "duel_screen/effects/pick_words.h"
#include "display/testing/golden_image.h"
#include "engine/cards/card_files.h"
#include "shell/save/save_block.h"
#include "duel_screen/sprites/sprite_fixture.h"
#include "engine/flow/handler_steps.h"
#include "engine/state/card_stats.h"
#include "engine/state/flags.h"

namespace duel_screen {
namespace {

using engine::testing::Face;
using engine::testing::Pos;

constexpr engine::CardNumber kGolem = engine::card::kNormalSorcerer650;
constexpr engine::CardNumber kSentinel = engine::card::kNormalPyre1350;
constexpr engine::CardNumber kKnight = engine::card::kNormalKnight800;
constexpr engine::CardNumber kTypeOneSpell = engine::card::kKnightsToDefence;
constexpr engine::CardNumber kWholeField = engine::card::kAbsorbsFoeMonster;
constexpr engine::CardNumber kAttributeLink = engine::card::kFlipSorcererGrowth;
constexpr engine::CardNumber kSpecialLink = engine::card::kFlipLocksFoeMonster;
constexpr engine::CardNumber kSpecialLink2 = engine::card::kSummonShackle;
constexpr engine::CardNumber kEquip = engine::card::kNonUndeadCannotAttack;
constexpr engine::CardNumber kDefenceField = engine::card::kDefenceField;

enum Kind : int { kAttached = 1, kLinked = 2, kFieldBonus = 3, kSpecial = 4, kAttribute = 5 };

struct Expected {
  int player, zone, kind;
};

class AffectTest : public testing::SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    if (HasFatalFailure()) return;
    affect = std::make_unique<CAffectEffect>(Context(), sprites->View(), duel);
  }
  void TearDown() override {
    affect.reset();
    SpriteTest::TearDown();
  }
  DuelEffectContext Context() { return {nullptr, nullptr, &geometry}; }
  // Sprites for every card of the zones, at rest.
  void PlaceSprites() {
    for (int player = 0; player < 2; ++player)
      for (int zone = 0; zone <= engine::kFieldZone; ++zone) {
        const engine::CardWord card = engine::zone_record(duel, player, zone).card;
        if (engine::card_word_index(card) == 0) continue;
        const engine::LocationWord word = engine::handler::place_word(duel, player, zone, 0);
        sprites->PlaceSprite(engine::card_word_index(card), word);
        sprites->GetSprite(word)->Update();
      }
  }
  // The focus on the sprite of the zone, one update and one drawn frame.
  std::vector<CAffectEffect::Mark> FocusOn(int player, int zone) {
    const engine::LocationWord word = engine::handler::place_word(duel, player, zone, 0);
    sprites->View().focused = sprites->GetSprite(word);
    EXPECT_NE(sprites->View().focused, nullptr) << player << "," << zone;
    affect->Update();
    affect->Draw(&Buffer());
    return affect->LastMarks();
  }
  std::vector<CAffectEffect::Mark> Marks(std::initializer_list<Expected> expected) {
    std::vector<CAffectEffect::Mark> marks;
    for (const Expected& e : expected) marks.push_back({geometry.GetCardScreenPos(e.player, e.zone, 0), e.kind});
    return marks;
  }
  static std::vector<std::pair<int, int>> Plain(const std::vector<CAffectEffect::Mark>& marks) {
    std::vector<std::pair<int, int>> out;
    for (const auto& m : marks) out.emplace_back(m.point.x * 1000 + m.point.y, m.kind);
    return out;
  }
  // A monster that stores a link of `kind` naming (toPlayer, toZone).
  void Link(int player, int zone, int toPlayer, int toZone, int kind) {
    board.link(player, zone, engine::make_zone_ref(toPlayer, toZone), kind);
  }

  std::unique_ptr<CAffectEffect> affect;
};

#define EXPECT_MARKS(got, ...) EXPECT_EQ(Plain(got), Plain(Marks({__VA_ARGS__})))

TEST_F(AffectTest, ANewFocusedCardRestartsThePulseAtAlphaZero) {
  board.monster(0, 0, kGolem);
  board.monster(0, 1, kSentinel);
  PlaceSprites();
  FocusOn(0, 0);
  EXPECT_EQ(affect->GetCounter(), 0);
  EXPECT_EQ(CAffectEffect::PulseAlpha(0), 0);
  for (int frame = 1; frame <= 16; ++frame) FocusOn(0, 0);
  EXPECT_EQ(affect->GetCounter(), 128);
  EXPECT_EQ(CAffectEffect::PulseAlpha(128), 224);
  FocusOn(0, 1);
  EXPECT_EQ(affect->GetCounter(), 0);
  // Without a focus the pulse runs on and nothing is marked.
  sprites->View().focused = nullptr;
  affect->Update();
  affect->Draw(&Buffer());
  EXPECT_EQ(affect->GetCounter(), 8);
  EXPECT_TRUE(affect->LastMarks().empty());
}

TEST_F(AffectTest, AHandOrPileCardShowsNothing) {
  board.monster(1, 0, kWholeField);  // would mark any monster in focus
  PlaceSprites();
  sprites->PlaceSprite(Index(kGolem), testing::Word(0, kHand, 0, false, true));
  sprites->View().focused = sprites->GetSprite(0, kHand, 0);
  affect->Update();
  affect->Draw(&Buffer());
  EXPECT_TRUE(affect->LastMarks().empty());
  sprites->View().focused = sprites->GetPileSprite(0, kDeck);
  affect->Update();
  affect->Draw(&Buffer());
  EXPECT_TRUE(affect->LastMarks().empty());
}

TEST_F(AffectTest, ComposesOncePerKindChange) {
  // An attribute card and a field card both act on the monster: kinds 5
  // then 3, two compositions in the frame; one kind alone composes once.
  board.monster(0, 0, kGolem, Pos::Defence);
  const std::map<int, engine::CardNumber> plusCard = {{1, engine::card::kRadiantUpUmbralDown}, {2, engine::card::kUmbralUpRadiantDown}, {3, engine::card::kTerraUpAquaDown}, {4, engine::card::kAquaUpTerraDown}, {5, engine::card::kBlazeUpGaleDown}, {6, engine::card::kGaleUpBlazeDown}};
  const int attribute = engine::zone_get_attribute(duel, 0, 0);
  ASSERT_TRUE(plusCard.contains(attribute));
  board.monster(1, 3, plusCard.at(attribute));
  board.spell(1, engine::kFieldZone, kDefenceField);
  PlaceSprites();
  const int before = affect->Compositions();
  const auto marks = FocusOn(0, 0);
  EXPECT_MARKS(marks, {1, 3, kAttribute}, {1, 10, kFieldBonus});
  EXPECT_EQ(affect->Compositions() - before, 2);
  // The field card in focus marks the monster it changes, one composition.
  const int again = affect->Compositions();
  EXPECT_MARKS(FocusOn(1, 10), {0, 0, kFieldBonus});
  EXPECT_EQ(affect->Compositions() - again, 1);
}

TEST_F(AffectTest, TheTypeOneSpellAndItsMonstersMarkEachOther) {
  board.monster(0, 0, kKnight);
  ASSERT_EQ(engine::zone_get_type(duel, 0, 0), 1);
  board.monster(1, 1, kGolem);
  board.spell(0, 6, kTypeOneSpell);
  PlaceSprites();
  EXPECT_MARKS(FocusOn(0, 0), {0, 6, kLinked});
  EXPECT_MARKS(FocusOn(0, 6), {0, 0, kLinked});
  EXPECT_TRUE(FocusOn(1, 1).empty());
  // Negated, it marks nothing either way.
  engine::zone_record(duel, 0, 6).zone_flags |= engine::zone_flag::kEffectsNegated;
  EXPECT_TRUE(FocusOn(0, 0).empty());
  EXPECT_TRUE(FocusOn(0, 6).empty());
}

TEST_F(AffectTest, ACardInForceOverEveryMonsterMarksTheFocusedOne) {
  board.monster(1, 0, kWholeField);
  board.monster(0, 2, kGolem);
  PlaceSprites();
  EXPECT_MARKS(FocusOn(0, 2), {0, 2, kSpecial});
  // Alone it does not mark itself.
  EXPECT_TRUE(FocusOn(1, 0).empty());
  board.monster(0, 3, kWholeField);
  EXPECT_MARKS(FocusOn(1, 0), {1, 0, kSpecial});
}

TEST_F(AffectTest, LinkedCardsMarkByTheirCardsAndZones) {
  // A sorcerer holding a link to card 82, a monster held by card 729 and one
  // by card 1332: kind 5 for 82, 4 for the others, seen from either end.
  board.monster(0, 0, kAttributeLink);
  board.monster(0, 1, kSpecialLink);
  board.monster(0, 2, kSpecialLink2);
  board.monster(1, 0, kGolem);
  board.monster(1, 1, kSentinel);
  board.monster(1, 2, kGolem);
  Link(1, 0, 0, 0, engine::LINK_ATTACHMENT);
  Link(1, 1, 0, 1, engine::LINK_PARTNER);
  Link(1, 2, 0, 2, engine::LINK_CARD_HOLD_6);
  PlaceSprites();
  EXPECT_MARKS(FocusOn(1, 0), {0, 0, kAttribute});
  EXPECT_MARKS(FocusOn(0, 0), {1, 0, kAttribute});
  EXPECT_MARKS(FocusOn(1, 1), {0, 1, kSpecial});
  EXPECT_MARKS(FocusOn(0, 1), {1, 1, kSpecial});
  EXPECT_MARKS(FocusOn(1, 2), {0, 2, kSpecial});
  EXPECT_MARKS(FocusOn(0, 2), {1, 2, kSpecial});
}

TEST_F(AffectTest, SpellAndTrapLinksMarkByTheLinkKind) {
  // A spell whose own link names a monster marks it with kind 2; an equip
  // (the monster holds the link, kind 1) marks the spell with kind 1 from
  // the monster and the monster with kind 1 from the spell; a hold (kind 2)
  // from a monster to a spell zone marks it with kind 2.
  board.monster(0, 0, kGolem);
  board.monster(0, 1, kSentinel);
  board.monster(1, 4, kGolem);
  board.spell(0, 5, kEquip);
  board.spell(0, 7, kTypeOneSpell);
  board.spell(1, 8, kEquip, Face::Down);
  board.equip(0, 0, 0, 5);
  Link(0, 7, 0, 1, engine::LINK_HOLD);
  Link(1, 4, 1, 8, engine::LINK_HOLD);
  PlaceSprites();
  EXPECT_MARKS(FocusOn(0, 5), {0, 0, kAttached});
  EXPECT_MARKS(FocusOn(0, 0), {0, 5, kAttached});
  EXPECT_MARKS(FocusOn(0, 7), {0, 1, kLinked});
  EXPECT_MARKS(FocusOn(0, 1), {0, 7, kLinked});
  EXPECT_MARKS(FocusOn(1, 4), {1, 8, kLinked});
  EXPECT_MARKS(FocusOn(1, 8), {1, 4, kLinked});
}

TEST_F(AffectTest, LinksNamingNoZoneOfTheBoardAreSkipped) {
  board.monster(0, 0, kGolem);
  board.monster(1, 0, kSentinel);
  engine::ZoneRecord& zone = engine::zone_record(duel, 0, 0);
  const engine::u16 bad[] = {engine::make_zone_ref(0, 11), 0x0C00, 0x0002, 0x0503, 0xFFFF};
  for (const engine::u16 value : bad) {
    zone.link_value[zone.link_count] = value;
    zone.link_info[zone.link_count] = engine::LINK_EQUIP;
    ++zone.link_count;
  }
  Link(0, 0, 1, 0, engine::LINK_PARTNER);
  PlaceSprites();
  EXPECT_MARKS(FocusOn(0, 0), {1, 0, kLinked});
}

// While the duel waits for a response the cards that may respond pulse,
// focused or not, before the marks of the focused card.
TEST_F(AffectTest, TheCardsThatMayRespondPulseWhateverThePointerRestsOn) {
  board.monster(0, 1, kGolem);
  board.spell(0, 6, kEquip);
  PlaceSprites();
  const std::vector<engine::BoardPlace> places = {{0, engine::LOC_SPELL_ZONE, 1}, {0, engine::LOC_HAND, 0}};
  affect->SetResponders(places);
  affect->Update();
  affect->Draw(&Buffer());
  const std::vector<CAffectEffect::Mark> expected = {
      {geometry.GetCardScreenPos(0, engine::LOC_SPELL_ZONE, 1), CAffectEffect::kResponderKind},
      {geometry.GetCardScreenPos(0, engine::LOC_HAND, 0), CAffectEffect::kResponderKind}};
  EXPECT_EQ(Plain(affect->LastMarks()), Plain(expected));
  // A focused card's own marks follow them.
  board.monster(1, 0, kGolem);
  Link(0, 1, 1, 0, engine::LINK_PARTNER);
  PlaceSprites();
  std::vector<CAffectEffect::Mark> withFocus = expected;
  withFocus.push_back({geometry.GetCardScreenPos(1, 0, 0), kLinked});
  EXPECT_EQ(Plain(FocusOn(0, 1)), Plain(withFocus));
  affect->SetResponders({});
  affect->Draw(&Buffer());
  EXPECT_EQ(Plain(affect->LastMarks()), Plain(Marks({{1, 0, kLinked}})));
}

// --- help hints ------------------------------------------------------------------------

class HelpHintTest : public testing::SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    if (HasFatalFailure()) return;
    hint = std::make_unique<CHelpHint>(sprites->View(), geometry, [this] { return confirm; });
    board.monster(0, 1, kGolem);
    board.monster(1, 2, kSentinel);
    for (const auto& [player, zone] : {std::pair{0, 1}, {1, 2}}) {
      const engine::LocationWord word = engine::handler::place_word(duel, player, zone, 0);
      sprites->PlaceSprite(engine::card_word_index(engine::zone_record(duel, player, zone).card), word);
    }
  }
  void TearDown() override {
    hint.reset();
    SpriteTest::TearDown();
  }
  void Focus(int player, int zone) {
    sprites->View().focused = sprites->GetSprite(engine::handler::place_word(duel, player, zone, 0));
  }
  // One frame: the engine's request (-1 none), then the update.
  int Frame(int request, bool click) {
    if (request >= 0) hint->SetRequest(request);
    confirm = click;
    hint->Update();
    return hint->GetShown();
  }

  bool confirm = false;
  std::unique_ptr<CHelpHint> hint;
};

TEST_F(HelpHintTest, HoveringAloneShowsNoneAClickDoes) {
  Focus(0, 1);
  for (int frame = 0; frame < 10; ++frame) EXPECT_EQ(Frame(7, false), -1);
  EXPECT_EQ(Frame(7, true), 7);
  EXPECT_EQ(hint->GetGrowCounter(), 0);
  EXPECT_EQ(Frame(7, false), 7);
  EXPECT_EQ(hint->GetGrowCounter(), 4);
  // No request when clicked: nothing.
  EXPECT_EQ(Frame(-1, false), -1);
  EXPECT_EQ(Frame(-1, true), -1);
  EXPECT_EQ(hint->GetRequest(), -1);
}

TEST_F(HelpHintTest, NeverOverTheOpponentsCardButHintNine) {
  Focus(1, 2);
  for (const int id : {0, 4, 7, 8, 23}) EXPECT_EQ(Frame(id, true), -1) << id;
  EXPECT_EQ(Frame(CHelpHint::kAnyCardHint, true), CHelpHint::kAnyCardHint);
}

TEST_F(HelpHintTest, GoesTheFrameAfterTheRequestStopsOrTheCardMoves) {
  Focus(0, 1);
  EXPECT_EQ(Frame(3, true), 3);
  EXPECT_EQ(Frame(3, false), 3);
  EXPECT_EQ(Frame(-1, false), -1);  // the engine stopped asking
  EXPECT_EQ(Frame(3, true), 3);
  EXPECT_EQ(Frame(5, false), -1);   // another request
  EXPECT_EQ(Frame(3, true), 3);
  // The card moves to another zone: gone though the request stays.
  CCardSprite& sprite = *sprites->GetSprite(0, 0, 1);
  const engine::LocationWord home = sprite.GetPosition();
  sprite.SetPosition(testing::Word(0, 0, 3, false, true));
  EXPECT_EQ(Frame(3, false), -1);
  sprite.SetPosition(home);
  // A frozen focus or no focus drops it too.
  Focus(0, 1);
  EXPECT_EQ(Frame(3, true), 3);
  sprites->View().focusFrozen = true;
  EXPECT_EQ(Frame(3, false), -1);
  sprites->View().focusFrozen = false;
  EXPECT_EQ(Frame(3, true), 3);
  sprites->View().focused = nullptr;
  EXPECT_EQ(Frame(3, false), -1);
}

// A standing hint stays where it is put, whatever is focused or clicked,
// until it is replaced or taken down; its two places are apart.
TEST_F(HelpHintTest, StandingHintsStayUntilTakenDown) {
  hint->SetStanding(CHelpHint::kStandWait, CHelpHint::kRespondWords, {525, 300});
  hint->SetStanding(CHelpHint::kStandButton, CHelpHint::kNoBattleOnFirstTurn, {216, 280});
  for (int frame = 0; frame < 5; ++frame) Frame(-1, frame == 2);
  EXPECT_EQ(hint->GetStanding(CHelpHint::kStandWait), CHelpHint::kRespondWords);
  EXPECT_EQ(hint->GetStanding(CHelpHint::kStandButton), CHelpHint::kNoBattleOnFirstTurn);
  EXPECT_EQ(hint->GetStandingCentre(CHelpHint::kStandWait), (ScreenPoint{525, 300}));
  EXPECT_EQ(hint->GetShown(), -1) << "the card hint is apart";
  // Both pictures exist and the words are wider than a card's hint.
  EXPECT_GT(hint->HintSize(CHelpHint::kRespondWords).width, hint->HintSize(CHelpHint::kCannotAttack).width);
  EXPECT_GT(hint->HintSize(CHelpHint::kNoBattleOnFirstTurn).height, 0);
  hint->SetStanding(CHelpHint::kStandButton, -1, {});
  EXPECT_EQ(hint->GetStanding(CHelpHint::kStandButton), -1);
  EXPECT_EQ(hint->GetStanding(CHelpHint::kStandWait), CHelpHint::kRespondWords);
}

TEST(HelpHintPlaceTest, UnfoldsInFourFramesAndStaysOnTheScreen) {
  EXPECT_EQ(CHelpHint::UnfoldedHeight(34, 0), 0);
  EXPECT_GT(CHelpHint::UnfoldedHeight(34, 8), 17);
  EXPECT_LT(CHelpHint::UnfoldedHeight(34, 8), 34);
  EXPECT_EQ(CHelpHint::UnfoldedHeight(34, 16), 34);
  EXPECT_EQ(CHelpHint::UnfoldedHeight(34, 256), 34);
  struct Row {
    ScreenPoint card;
    int cardHeight, w, h;
    ScreenPoint centre;
  } rows[] = {
      {{400, 300}, 76, 168, 34, {400, 262 - 17}},  // standing on the card's top
      {{790, 300}, 76, 168, 34, {712, 245}},       // near the right edge: moved left, 4 pixels in
      {{400, 20}, 76, 168, 34, {400, 21}},         // near the top: kept on the screen, 4 pixels in
      {{766, 140}, 76, 168, 34, {712, 85}},
      {{10, 300}, 76, 168, 34, {88, 245}},         // near the left edge: moved right
  };
  for (const Row& r : rows) EXPECT_EQ(CHelpHint::HintCentre(r.card, r.cardHeight, r.w, r.h), r.centre) << r.card.x;
}

// --- golden frames ------------------------------------------------------------------------

TEST_F(AffectTest, GoldenFrames) {
  GoldenHashes goldens(ZANTRI_AFFECT_HINT_GOLDENS);
  // One board that shows each kind from one focused card.
  board.monster(0, 0, kGolem, Pos::Defence);
  board.monster(0, 1, kSentinel);
  board.monster(0, 2, kSpecialLink);
  board.monster(1, 0, kGolem);
  board.monster(1, 1, kAttributeLink);
  board.spell(0, 5, kEquip);
  board.spell(1, engine::kFieldZone, kDefenceField);
  board.equip(0, 1, 0, 5);
  Link(1, 0, 0, 2, engine::LINK_PARTNER);
  Link(0, 0, 1, 1, engine::LINK_ATTACHMENT);
  Link(0, 5, 1, 0, engine::LINK_HOLD);
  PlaceSprites();
  struct Shot {
    const char* name;
    int player, zone, kind;
  } shots[] = {{"affect/attached", 0, 1, kAttached}, {"affect/linked", 0, 5, kLinked},
               {"affect/field", 1, 10, kFieldBonus}, {"affect/special", 0, 2, kSpecial},
               {"affect/attribute", 1, 1, kAttribute}};
  for (const Shot& shot : shots) {
    FocusOn(shot.player, shot.zone);
    bool found = false;
    for (const auto& mark : affect->LastMarks()) found |= mark.kind == shot.kind;
    EXPECT_TRUE(found) << shot.name;
    Buffer().Clear();
    for (int player = 0; player < 2; ++player)
      for (int zone = 0; zone <= engine::kFieldZone; ++zone)
        if (CCardSprite* sprite = sprites->GetSprite(engine::handler::place_word(duel, player, zone, 0)))
          sprite->Draw(&Buffer());
    affect->SetCounter(128);
    affect->Draw(&Buffer());
    goldens.Check(shot.name, Buffer());
  }
  // A hint half unfolded over the local monster.
  CHelpHint hint(sprites->View(), geometry, [] { return true; });
  CCardSprite* monster = sprites->GetSprite(engine::handler::place_word(duel, 0, 1, 0));
  sprites->View().focused = monster;
  hint.SetRequest(7);
  hint.Update();
  hint.SetGrowCounter(8);
  Buffer().Clear();
  monster->Draw(&Buffer());
  hint.Draw(&Buffer());
  goldens.Check("hint/half_unfolded", Buffer());
  // The wait for a response: the words over the board's middle, the set
  // spell that may respond pulsing; the refused battle button's hint.
  CHelpHint standing(sprites->View(), geometry, [] { return false; });
  standing.SetStanding(CHelpHint::kStandWait, CHelpHint::kRespondWords, {525, 300});
  standing.SetStanding(CHelpHint::kStandButton, CHelpHint::kNoBattleOnFirstTurn, {216, 284});
  for (int frame = 0; frame < 4; ++frame) standing.Update();
  sprites->View().focused = nullptr;
  affect->SetResponders({{0, engine::LOC_SPELL_ZONE, 0}});
  affect->Update();
  affect->SetCounter(128);
  Buffer().Clear();
  for (int player = 0; player < 2; ++player)
    for (int zone = 0; zone <= engine::kFieldZone; ++zone)
      if (CCardSprite* sprite = sprites->GetSprite(engine::handler::place_word(duel, player, zone, 0)))
        sprite->Draw(&Buffer());
  affect->Draw(&Buffer());
  standing.Draw(&Buffer());
  goldens.Check("respond/wait", Buffer());
  const std::vector<std::string> failures = goldens.Finish();
  EXPECT_TRUE(failures.empty()) << failures.front();
}

// --- the words of a wait for a pick -------------------------------------------------------

// The hand limit's discard in the longest languages (the texts in the
// game's encoding of their letters) and in English: its words
// wrap inside their plaque, which keeps clear of the other side's deck and
// its count and of its extra deck, and stays above its spell and trap row;
// nothing is drawn outside the plaque.
TEST_F(AffectTest, TheWordsOfAPickWrapInsideTheirPlaque) {
  GoldenHashes goldens(ZANTRI_PICK_WORDS_GOLDENS);
  struct Words {
    int language;
    const char* name;
    const char* what;
    const char* how;
  };
  const Words rows[] = {
      {LANG_FRENCH, "fra",
       "Votre main ne peut garder plus de six cartes \xE0 la fin de votre tour. Choisissez les cartes \xE0 "
       "d\xE9""fausser.",
       "Cliquez une carte qui brille dans votre main."},
      {LANG_GERMAN, "ger",
       "Am Ende deines Zuges darf deine Hand h\xF6""chstens sechs Karten halten. W\xE4hle die Karten, die du "
       "abwirfst.",
       "Leuchtende Karte in deiner Hand anklicken."},
      {LANG_ENGLISH, "eng",
       "Your hand may hold no more than six cards at the end of your turn. Choose the cards to discard.",
       "Click a glowing card in your hand."},
      {LANG_ENGLISH, "short", "Choose a card.", "Click a glowing card in your hand."},
  };
  const int kept = GetLanguageIndex();
  const int farDeckRight = geometry.GetCardScreenPos(1, engine::LOC_DECK, 0).x + CCardPictures::SmallSize().width / 2;
  for (const Words& row : rows) {
    SetLanguageIndex(static_cast<std::uint16_t>(row.language));
    CPickWords words;
    words.SetWords(row.what, row.how);
    const Rect at = words.Covered();
    EXPECT_LE(at.Width(), CPickWords::kWidest) << row.name;
    EXPECT_GE(at.left, farDeckRight) << row.name << ": the other side's deck and its count";
    EXPECT_LE(at.right, 731) << row.name << ": the other side's extra deck";
    EXPECT_LE(at.bottom, 99) << row.name << ": the spell and trap row";
    if (std::string(row.name) != "short") {
      EXPECT_GT(at.Height(), CPickWords::kHeight) << row.name << " wraps";
    }
    Buffer().Clear();
    words.Draw(&Buffer());
    int outside = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x)
        if ((x < at.left || x >= at.right || y < at.top || y >= at.bottom) && (Buffer().GetPixel(x, y) & 0xFFFFFF) != 0)
          ++outside;
    EXPECT_EQ(outside, 0) << row.name << ": pixels drawn outside the plaque";
    goldens.Check(row.name, Buffer());
  }
  SetLanguageIndex(static_cast<std::uint16_t>(kept));
  for (const std::string& failure : goldens.Finish()) ADD_FAILURE() << failure;
}

}  // namespace
}  // namespace duel_screen

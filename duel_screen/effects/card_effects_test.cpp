// The card effects (set, summon, special summon, activation, card picture,
// break, explosion) on a staged board of the duel scene over the built data:
// their lifetimes and sounds, their places and sort keys, what they draw at
// chosen counts, the bridge that builds them and whole duels that play them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "display/surface.h"
#include "display/table_picture.h"
#include "display/testing/golden_image.h"
#include "card_view/card_pictures.h"
#include "duel_screen/duel_scene.h"
#include "duel_screen/effects/arrival_effects.h"
#include "duel_screen/effects/card_effects.h"
#include "duel_screen/effects/picture_break_explosion.h"
#include "duel_screen/sprites/card_sprite.h"
#include "duel_screen/testing/duel_screen_harness.h"
#include "duel_screen/testing/staged_board_test.h"
#include "engine/cards/card_db.h"
#include "engine/flow/event_codes.h"
#include "engine/state/card_word.h"
#include "platform/app/random.h"
#include "shell/sound/sound_requests.h"
#include "shell/transitions/transition.h"
#include "sim/duel_sim.h"

namespace duel_screen {
namespace {

using engine::Show;
using testing::DuelScreenHarness;
using testing::EffectLifetime;
using testing::ScreenCopy;
using testing::StagedDecks;
using Sounds = std::vector<std::pair<int, std::uint32_t>>;

// The first card index of the set that is (or is not) a monster.
int FirstCard(bool monster) {
  for (int index = 1; index < static_cast<int>(card_index_count()); ++index)
    if ((card_is_monster(static_cast<unsigned>(index)) != 0) == monster) return index;
  return 1;
}

std::uint16_t Word(int player, int location, int index, bool defence, bool faceUp) {
  return engine::make_location_word(player, location, index, defence, faceUp);
}

constexpr int kMonsterZone = 2;
constexpr int kSpellZone = 7;
constexpr int kHand = engine::LOC_HAND;

class CardEffectsTest : public testing::StagedBoardTest {
 protected:
  void SetUp() override {
    StagedBoardTest::SetUp();
    monster = FirstCard(true);
    spell = FirstCard(false);
  }

  int monster = 0;
  int spell = 0;
};

// --- lifetimes ---------------------------------------------------------------------

TEST_F(CardEffectsTest, LifetimesSortKeysAndSounds) {
  const int m = monster, s = spell;
  const std::uint16_t zone = Word(0, kMonsterZone, 0, false, true);
  const std::uint16_t setZone = Word(0, kSpellZone, 0, false, false);
  // Counted from the frame in which each is built (its first update runs in
  // it): busy frames, alive frames, sounds by frame.
  ExpectLifetimes({
      {"set", [=](CDuelScene& c) { return new CSetEffect(c.EffectContext(), s, setZone); }, {1, 272, 21, 21, 0, 0, {}}},
      {"summon", [=](CDuelScene& c) { return new CSummonEffect(c.EffectContext(), m, zone); }, {1, 272, 32, 32, 0, 0, {}}},
      {"special summon", [=](CDuelScene& c) { return new CSpecialSummonEffect(c.EffectContext(), m, zone); },
       {1, 272, 40, 40, 0, 0, {{1, EffectRequest(14)}}}},
      {"activation on the board", [=](CDuelScene& c) { return new CActivateEffect(c.EffectContext(), m, zone); },
       {1, 288, 16, 16, 0, 0, {{1, EffectRequest(13)}}}},
      {"activation over hand card 3",
       [=](CDuelScene& c) { return new CActivateEffect(c.EffectContext(), s, Word(0, kHand, 3, false, true)); },
       {1, 513 + 16 * 3, 16, 16, 0, 0, {{1, EffectRequest(13)}}}},
      // From t = -128 the rings' sound comes with the update that finds t at 0.
      {"card picture", [=](CDuelScene& c) { return new CCardPictureEffect(c.EffectContext(), s); },
       {1, 272, 32, 32, 0, 0, {{9, EffectRequest(13)}}}},
      // Busy while t < 64 (the engine goes on in the fourth frame), alive while t < 256.
      {"break", [=](CDuelScene& c) { return new CBreakEffect(c.EffectContext(), m, zone); },
       {1, 272, 3, 15, 0, 0, {{1, EffectRequest(8)}}}},
      {"break over hand card 2",
       [=](CDuelScene& c) { return new CBreakEffect(c.EffectContext(), s, Word(0, kHand, 2, false, true)); },
       {1, 513 + 16 * 2, 3, 15, 0, 0, {{1, EffectRequest(8)}}}},
      // Its 26th draw (t 208) ends it.
      {"explosion", [=](CDuelScene& c) { return new CExplosionEffect(c.EffectContext(), m, zone); },
       {1, 272, 25, 25, 0, 0, {{1, EffectRequest(7)}}}},
  }, 100);
}

TEST_F(CardEffectsTest, AnExplosionLivesOnWhileTheCurtainIsClosedAndEndsOnceItIsDrawnAgain) {
  CDuelScene& scene = Scene();
  CLinkedPtr<CTask> explosion(new CExplosionEffect(Context(), monster, Word(1, 1, 0, false, true)));
  scene.AddDuelEffect(explosion);
  for (int frame = 0; frame < 5; ++frame) harness.Step();
  scene.GetCurtain().Close(CURTAIN_BAND_DARK);
  for (int frame = 0; frame < 120; ++frame) harness.Step();
  EXPECT_TRUE(scene.GetCurtain().IsClosed());
  EXPECT_TRUE(explosion->IsAlive()) << "its group is not drawn, so it never reaches the draw that ends it";
  EXPECT_TRUE(scene.AnyDuelEffectAlive());
  scene.GetCurtain().Open();
  int frames = 0;
  while (explosion->IsAlive() && frames < 60) {
    harness.Step();
    ++frames;
  }
  // One closed frame starts the opening, 8 frames open it; then t runs from
  // 48 to 208 in 20 draws.
  EXPECT_EQ(frames, 9 + 20);
}

TEST_F(CardEffectsTest, EffectsWithoutTheirPicturesKeepTheirLifetimes) {
  // A card index outside the tables shows the back; an activation whose
  // card pictures are gone makes no flash but keeps its life.
  const EffectLifetime summon = harness.MeasureEffect(
      [](CDuelScene& c) { return new CSummonEffect(c.EffectContext(), 99999, Word(0, 0, 0, false, true)); }, 60);
  EXPECT_EQ(summon.framesAlive, 32);
  ASSERT_TRUE(harness.StageBoard(StagedDecks()));
  const EffectLifetime special = harness.MeasureEffect(
      [](CDuelScene& c) { return new CSpecialSummonEffect(c.EffectContext(), -5, Word(0, 0, 0, false, true)); }, 60);
  EXPECT_EQ(special.framesAlive, 40);
}

// --- places, turns, keys and pictures ----------------------------------------------

TEST_F(CardEffectsTest, ActivationsAndBreaksOverAHandCardSortJustAboveIt) {
  CCardSpriteManager& sprites = Scene().GetSprites();
  for (int index : {0, 2, 4}) {
    const std::uint16_t word = Word(0, kHand, index, false, true);
    const CCardSprite* card = sprites.GetSprite(word);
    ASSERT_NE(card, nullptr) << "hand card " << index;
    CActivateEffect activation(Context(), spell, word);
    CBreakEffect breaking(Context(), spell, word);
    EXPECT_EQ(activation.GetSortKey(), card->GetSortKey() + 1) << "hand card " << index;
    EXPECT_EQ(breaking.GetSortKey(), card->GetSortKey() + 1) << "hand card " << index;
    int w = 0, h = 0;
    activation.GetPlateSize(&w, &h);
    EXPECT_EQ(w, CCardPictures::LargeSize().width / 2);
    EXPECT_EQ(h, CCardPictures::LargeSize().height / 2);
    activation.Kill();
    breaking.Kill();
  }
  // On the board the flash has the small picture's size, sideways in defence.
  const CardPictureSize small = CCardPictures::SmallSize();
  CActivateEffect upright(Context(), monster, Word(0, kMonsterZone, 0, false, true));
  CActivateEffect sideways(Context(), monster, Word(1, kMonsterZone, 0, true, true));
  int w = 0, h = 0;
  upright.GetPlateSize(&w, &h);
  EXPECT_EQ(std::pair(w, h), std::pair(small.width, small.height));
  sideways.GetPlateSize(&w, &h);
  EXPECT_EQ(std::pair(w, h), std::pair(small.height, small.width));
  upright.Kill();
  sideways.Kill();
}

// The scrolled light: from its offset down, wrapping to the texture's top.
TEST(SummonTextureTest, TheWindowIsFilledFromTheOffsetWrappingToTheTop) {
  struct Case {
    int offset, height, h0;
    std::vector<std::pair<int, int>> rows;  // source rows [top, bottom)
    std::vector<int> at;
  };
  const std::vector<Case> cases = {
      {0, 76, 320, {{0, 76}}, {0}},                   // no wrap
      {200, 76, 320, {{200, 276}}, {0}},              // no wrap
      {280, 76, 320, {{280, 320}, {0, 36}}, {0, 40}},  // the texture's end, then its top
      {10, 76, 60, {{10, 60}, {0, 26}}, {0, 50}},     // shorter than the window: one wrap
      {59, 76, 60, {{59, 60}, {0, 60}, {0, 15}}, {0, 1, 61}},  // and as often as it takes
      {330, 20, 320, {{10, 30}}, {0}},                // the offset taken modulo the height
      {0, 76, 0, {}, {}},                             // no texture
  };
  for (const Case& c : cases) {
    const std::vector<TextureBand> bands = WrappedTextureBands(c.offset, c.height, c.h0);
    std::vector<std::pair<int, int>> rows;
    std::vector<int> at;
    for (const TextureBand& band : bands) {
      rows.emplace_back(band.top, band.bottom);
      at.push_back(band.at);
    }
    EXPECT_EQ(rows, c.rows) << c.offset << " " << c.height << " " << c.h0;
    EXPECT_EQ(at, c.at) << c.offset << " " << c.height << " " << c.h0;
  }
}

TEST_F(CardEffectsTest, SparkRadiiComeFromTheScreensGeneratorNeverFromTheDuels) {
  const engine::DuelRandom before = harness.Duel().rec.random;
  Mt19937 expected;
  expected.Seed(77);
  g_Random.Seed(77);
  const std::uint16_t word = Word(0, kMonsterZone, 0, true, false);
  CSetEffect set(Context(), monster, word);
  const ScreenPoint centre = Scene().GetGeometry().GetCardScreenPos(0, kMonsterZone, 0);
  for (int k = 0; k < CSetEffect::kSparks; ++k) {
    const int r = 16 + static_cast<int>(expected.Next() & 31);
    const ScreenPoint spark = set.GetSparks()[k];
    EXPECT_EQ(spark.x, centre.x + (r * Cos(64 * k) >> 16)) << "spark " << k;
    EXPECT_EQ(spark.y, centre.y + (r * Cos(64 * k - 128) >> 16)) << "spark " << k;
  }
  EXPECT_EQ(g_Random.Next(), expected.Next()) << "eight draws, no more";
  EXPECT_EQ(harness.Duel().rec.random.x, before.x);
  set.Kill();
}

TEST_F(CardEffectsTest, TheCardPictureDrawsNoRingsBeforeItsCountReachesZeroOrAfter256) {
  CCardPictureEffect effect(Context(), spell);
  CLocalizedImageTable* large = CCardPictures::LargeTable();
  ASSERT_NE(large, nullptr);
  CImage* picture = TablePicture(*large, spell);
  ASSERT_NE(picture, nullptr);
  int w = 0, h = 0;
  picture->GetSize(&w, &h);
  ScreenCopy board(&harness.BackBuffer());
  for (int t : {-96, -16, 272, 368}) {
    harness.BackBuffer().Blt(board.image.get(), 0, 0);
    effect.SetCounter(t);
    effect.Draw(&harness.BackBuffer());
    // The picture alone, as the effect scales and fades it.
    ScreenCopy expected(board.image.get());
    const int b = t < 0 ? Cos(t) >> 9 : 128;
    const int c = t <= 255 ? 2 * b : Cos(t - 256) >> 8;
    const Size size{b * w / 256, b * h / 256};
    expected.image->Draw(picture, 525 - size.width / 2, 300 - size.height / 2, c, nullptr, &size);
    EXPECT_EQ(harness.FrameHash(), expected.Hash()) << "t " << t;
  }
  for (int t : {16, 128, 240}) {
    harness.BackBuffer().Blt(board.image.get(), 0, 0);
    effect.SetCounter(t);
    effect.Draw(&harness.BackBuffer());
    ScreenCopy pictureOnly(board.image.get());
    const Size half{w / 2, h / 2};
    pictureOnly.image->Draw(picture, 525 - half.width / 2, 300 - half.height / 2, 256, nullptr, &half);
    EXPECT_NE(harness.FrameHash(), pictureOnly.Hash()) << "the rings and the flash at t " << t;
  }
  effect.Kill();
}

// --- the bridge --------------------------------------------------------------------

TEST_F(CardEffectsTest, TheBridgeBuildsOneTaskPerCardPresentation) {
  CDuelScene& scene = Scene();
  DuelScreenPort& port = scene.GetScreenPort();
  const std::uint16_t handCard = Word(0, kHand, 1, false, true);
  const int inHand = port.sprite_card(handCard);
  ASSERT_GT(inHand, 0);
  struct Row {
    Show kind;
    std::uint16_t at;
    int card;
  };
  const std::vector<Row> rows = {
      {Show::SetEffect, Word(0, kSpellZone, 0, false, false), 0},
      {Show::SummonEffect, Word(0, kMonsterZone, 0, false, true), monster},
      {Show::SpecialSummonEffect, Word(1, kMonsterZone, 0, true, true), monster},
      {Show::ActivateEffect, handCard, 0},
      {Show::CardPicture, 0, spell},
      {Show::BreakEffect, handCard, inHand},
      {Show::ExplosionEffect, Word(1, 1, 0, false, true), monster},
  };
  for (const Row& row : rows) port.present({.kind = row.kind, .at = row.at, .card_index = static_cast<engine::u16>(row.card)});
  const CTaskList& running = scene.GetRunningEffects();
  ASSERT_EQ(running.Size(), rows.size());
  EXPECT_NE(dynamic_cast<CSetEffect*>(running[0]), nullptr);
  EXPECT_NE(dynamic_cast<CSummonEffect*>(running[1]), nullptr);
  EXPECT_NE(dynamic_cast<CSpecialSummonEffect*>(running[2]), nullptr);
  auto* activation = dynamic_cast<CActivateEffect*>(running[3]);
  ASSERT_NE(activation, nullptr);
  EXPECT_EQ(activation->GetSortKey(), 513 + 16);
  EXPECT_NE(dynamic_cast<CCardPictureEffect*>(running[4]), nullptr);
  EXPECT_NE(dynamic_cast<CBreakEffect*>(running[5]), nullptr);
  EXPECT_NE(dynamic_cast<CExplosionEffect*>(running[6]), nullptr);
  for (const Row& row : rows) EXPECT_EQ(port.CardEffectsBuilt(row.kind), 1) << static_cast<int>(row.kind);
  EXPECT_EQ(harness.sounds, (std::vector<std::pair<std::uint32_t, std::int32_t>>{
                                {EffectRequest(14), 0}, {EffectRequest(8), 0}, {EffectRequest(7), 0}}))
      << "the special summon, break and explosion sound when built";
  EXPECT_FALSE(IsCardEffect(Show::ShuffleEffect));
  EXPECT_EQ(MakeCardEffect(Context(), {.kind = Show::DuelStartEffect}, 0), nullptr);
}

// Whole automatic duels through the scene (frames not drawn, as the fast
// mode runs them): each summon of the log builds its effect once, and every
// kind of card effect is built on the way.
TEST_F(CardEffectsTest, EverySummonOfAWholeDuelBuildsItsEffectOnce) {
  for (std::uint32_t seed : {3u, 40u}) {
    CDuelScene& scene = harness.StartSimDuel(seed);
    DuelScreenPort& port = scene.GetScreenPort();
    ASSERT_LT(harness.RunUntilLeft(200000, false), 200000) << "seed " << seed;
    ASSERT_TRUE(scene.IsDuelOver()) << "seed " << seed;
    int summons = 0, specials = 0;
    for (const engine::DuelEvent& e : harness.Shell().log) {
      if ((e.code & engine::kEventCodeMask) != engine::EVT_SUMMON || e.param2 >= 5) continue;
      ++(e.param3 == 2 ? specials : summons);
    }
    EXPECT_GT(summons + specials, 0) << "seed " << seed;
    EXPECT_EQ(port.CardEffectsBuilt(Show::SummonEffect), summons) << "seed " << seed;
    EXPECT_GE(port.CardEffectsBuilt(Show::SpecialSummonEffect), specials) << "seed " << seed;
    for (Show kind : {Show::SetEffect, Show::BreakEffect})
      EXPECT_GT(port.CardEffectsBuilt(kind), 0) << "seed " << seed << ", kind " << static_cast<int>(kind);
    EXPECT_GT(port.CardEffectsBuilt(Show::ActivateEffect) + port.CardEffectsBuilt(Show::CardPicture), 0)
        << "seed " << seed;
  }
}

// --- golden frames -----------------------------------------------------------------

TEST_F(CardEffectsTest, GoldenFrames) {
  GoldenHashes goldens(ZANTRI_CARD_EFFECT_GOLDENS);
  ScreenCopy board(&harness.BackBuffer());
  auto check = [&](CDuelEffectTask& effect, const std::string& name, std::initializer_list<int> counts) {
    for (int t : counts) {
      harness.BackBuffer().Blt(board.image.get(), 0, 0);
      effect.SetCounter(t);
      effect.Draw(&harness.BackBuffer());
      goldens.Check(name + "_at_" + std::to_string(t), harness.BackBuffer());
    }
    effect.Kill();
  };
  // Near side (player 0) and far side (player 1); sideways in defence.
  for (int side : {0, 1}) {
    const std::string at = side == 0 ? "near" : "far";
    // The jitter and the scatter read the transition tables; building them
    // reseeds the shell's generator, so they are built before it is seeded.
    EnsureTransitionTables();
    g_Random.Seed(1);
    ShellSrand(1);
    CSetEffect setMonster(Context(), monster, Word(side, 1, 0, true, false));
    check(setMonster, "set_monster_defence_" + at, {48, 128, 204});
    CSetEffect setSpell(Context(), spell, Word(side, kSpellZone, 0, false, true));
    check(setSpell, "set_spell_face_up_" + at, {48, 128, 204});
    CSummonEffect summon(Context(), monster, Word(side, kMonsterZone, 0, false, true));
    check(summon, "summon_" + at, {32, 64, 160});
    CSpecialSummonEffect special(Context(), monster, Word(side, 3, 0, side == 1, true));
    check(special, "special_summon_" + at, {48, 96, 192});
    CActivateEffect activate(Context(), spell, Word(side, 6, 0, false, true));
    check(activate, "activate_" + at, {48, 128, 208});
    CBreakEffect breaking(Context(), monster, Word(side, 4, 0, false, true));
    check(breaking, "break_" + at, {32, 96, 192});
    CExplosionEffect explosion(Context(), monster, Word(side, 0, 0, false, true));
    check(explosion, "explosion_" + at, {48, 136, 176});
  }
  CActivateEffect overHand(Context(), monster, Word(0, kHand, 2, false, true));
  check(overHand, "activate_hand_2", {128});
  CBreakEffect breakInHand(Context(), spell, Word(0, kHand, 1, false, true));
  check(breakInHand, "break_hand_1", {64});
  CCardPictureEffect picture(Context(), spell);
  check(picture, "card_picture", {-64, 96, 320});
  const std::vector<std::string> failures = goldens.Finish();
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

}  // namespace
}  // namespace duel_screen

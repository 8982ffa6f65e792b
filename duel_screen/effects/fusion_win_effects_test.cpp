// The fusion, negate, shuffle, card-rise and strip effects and the special
// win on a staged board of the duel scene over the built data: lifetimes and
// sounds, places, the bridge that builds them, golden frames, and a whole
// duel won by the five pieces through the scene.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "display/table_picture.h"
#include "display/testing/golden_image.h"
#include "display/transform/sprite_transform.h"
#include "card_view/card_pictures.h"
#include "duel_screen/duel_scene.h"
#include "duel_screen/effects/duel_start_end.h"
#include "duel_screen/effects/fusion_effects.h"
#include "duel_screen/effects/ormath_effect.h"
#include "duel_screen/sprites/card_sprite.h"
#include "duel_screen/testing/duel_screen_harness.h"
#include "duel_screen/testing/staged_board_test.h"
#include "engine/cards/card_db.h"
#include "engine/flow/duel_flow.h"
#include "engine/flow/event_codes.h"
#include "engine/state/card_word.h"
#include "platform/app/random.h"
#include "shell/core/stage.h"
#include "shell/sound/sound_requests.h"
#include "sim/duel_sim.h"

namespace duel_screen {
namespace {

using engine::Show;
using testing::DuelScreenHarness;
using testing::EffectLifetime;
using testing::RunningEffect;
using testing::ScreenCopy;
using testing::StagedDecks;
using Sounds = std::vector<std::pair<int, std::uint32_t>>;

// The n-th monster card of a kind (0 normal, 2 fusion).
int MonsterOfKind(int kind, int skip = 0) {
  // The search starts at 1, so a result of 0 means that the card set holds too few monsters of the
  // kind.
  for (unsigned index = 1; index < card_index_count(); ++index) {
    if (card_is_monster(index) == 0 || card_get_kind(index) != kind) continue;
    // skip is compared before it is lowered: with skip 1 the first match finds 1 and leaves 0, and
    // the second match is returned.
    if (skip-- == 0) return static_cast<int>(index);
  }
  return 0;
}

// A seed of duel_sim's random decks whose duel is won by the five pieces.
constexpr std::uint32_t kPieceSeed = 3;

// The fixture keeps one fusion monster, three normal monsters and a count of the music choices.
// Effects are made with new, then either handed to Run, which shares them between the scene's list
// and held, or returned to the harness's MeasureEffect.
class FusionWinEffectsTest : public testing::StagedBoardTest {
 protected:
  void SetUp() override {
    StagedBoardTest::SetUp();
    // The skip counts 0, 1 and 2 below pick three different normal monsters, so that the materials
    // can be told apart in the golden frames.
    fusion = MonsterOfKind(2);
    materials = {MonsterOfKind(0, 0), MonsterOfKind(0, 1), MonsterOfKind(0, 2)};
  }
  // The callback counts in the fixture instead of choosing music, so a test can see that the
  // effect came to its end and did so once. The caller must pass the raw pointer on to an owner.
  CFusionEffect* Fusion(std::array<int, 3> m, bool local, bool speaks = true) {
    return new CFusionEffect(Context(), fusion, m, {.localFusing = local, .speaks = speaks}, [this] { ++musicChosen; });
  }
  // Hands the effect to the running-effect list, keeping it alive for the
  // test once the list lets it go.
  template <class T>
  T* Run(T* task) {
    // The linked pointer in held is made first and the list gets that same pointer, so the
    // returned raw pointer stays valid for IsAlive and GetCounter after the scene has dropped the
    // task.
    held.emplace_back(task);
    Scene().AddDuelEffect(held.back());
    return task;
  }
  // Frames of the scene until the effect's counter reaches t (drawn).
  void RunTo(const CDuelEffectTask& effect, std::int32_t t) {
    // The 2000 frames keep a stuck effect from hanging the test, so callers that depend on the
    // exact t check the counter afterwards. The counter moves in whole steps: for the fusion t
    // should be a multiple of 4, or the loop stops past it.
    for (int frame = 0; frame < 2000 && effect.GetCounter() < t; ++frame) harness.Step();
  }

  int fusion = 0;
  std::array<int, 3> materials{};
  int musicChosen = 0;
  std::vector<CLinkedPtr<CTask>> held;
};

// --- lifetimes ---------------------------------------------------------------------

TEST_F(FusionWinEffectsTest, LifetimesSortKeysAndSounds) {
  // The 0 in the third place is what makes this a fusion of two materials.
  const std::array<int, 3> two = {materials[0], materials[1], 0};
  // Counted from the frame in which each is built. The full-screen ones close
  // the curtain in frames 1-9 and first run in frame 10: the fusion's t 4
  // (effect 32), 64 (the opponent's voice), 128 (the player's), 384 (effect
  // 33); 160 frames after the curtain closed it opens it and the music is
  // chosen again (its stream request). The special win is busy 265 frames
  // and keeps the curtain closed.
  const std::vector<testing::LifetimeRow> rows = {
      {"fusion by the opponent",
       [&](CDuelScene&) { return Fusion(two, false); },
       {2, 0, 168, 168, 9, 177, {{10, EffectRequest(32)}, {25, EffectRequest(49)}, {105, EffectRequest(33)}}}},
      {"fusion by the player",
       [&](CDuelScene&) { return Fusion(two, true); },
       {2, 0, 168, 168, 9, 177, {{10, EffectRequest(32)}, {41, EffectRequest(86)}, {105, EffectRequest(33)}}}},
      {"fusion in a lesson",
       [&](CDuelScene&) { return Fusion(materials, true, false); },
       {2, 0, 168, 168, 9, 177, {{10, EffectRequest(32)}, {105, EffectRequest(33)}}}},
      {"negate",
       [](CDuelScene& c) {
         // Negate adds 1 a frame and runs to 24. The row expects 23 busy frames and not 24, as the
         // count starts in the frame that builds the effect; the shuffle's 41 frames likewise
         // measure as 40.
         return new CNegateEffect(c.EffectContext(), engine::make_location_word(1, 2, 0, false, true));
       },
       {1, 273, 23, 23, 0, 0, {}}},
      {"shuffle",
       [](CDuelScene& c) { return new CShuffleEffect(c.EffectContext(), 0); },
       {1,
        1792,
        40,
        40,
        0,
        0,
        {{8, EffectRequest(15)}, {16, EffectRequest(15)}, {24, EffectRequest(15)}, {32, EffectRequest(15)}}}},
      {"special win",
       [](CDuelScene& c) { return new COrmathEffect(c.EffectContext()); },
       {2,
        0,
        9 + 265,
        -1,
        9,
        0,
        {{10, EffectRequest(19)},
         {26, EffectRequest(20)},
         {42, EffectRequest(21)},
         {58, EffectRequest(22)},
         {74, EffectRequest(23)},
         {89, EffectRequest(24)},
         {137, EffectRequest(25)},
         {153, EffectRequest(26)},
         {219, EffectRequest(27)}}}},
  };
  // From frame 10 on, a fusion row's frame f has t = 4 * (f - 9): frame 25 gives 64, frame 41
  // gives 128 and frame 105 gives 384, the times of the two voices and the burst.
  for (const testing::LifetimeRow& row : rows) {
    // A new board for each row keeps the last row's curtain and effects out of the next
    // measurement; after the special win the curtain would still be closed. The sound list and the
    // music count start afresh for the same reason.
    ASSERT_TRUE(harness.StageBoard(StagedDecks()));
    harness.sounds.clear();
    musicChosen = 0;
    const EffectLifetime got = harness.MeasureEffect(row.make, 300);
    EXPECT_EQ(got.group, row.expected.group) << row.task;
    EXPECT_EQ(got.sortKey, row.expected.sortKey) << row.task;
    EXPECT_EQ(got.framesBusy, row.expected.framesBusy) << row.task;
    EXPECT_EQ(got.curtainClosed, row.expected.curtainClosed) << row.task;
    EXPECT_EQ(got.curtainOpen, row.expected.curtainOpen) << row.task;
    // Just the effect requests are compared. The fusion's end also brings a stream request for the
    // music, which would otherwise stand as an extra entry in the list.
    Sounds effects;
    for (const auto& sound : got.sounds)
      if ((sound.second & kSoundKindMask) == SOUND_KIND_EFFECT) effects.push_back(sound);
    EXPECT_EQ(effects, row.expected.sounds) << row.task;
    // The full-screen rows that open the curtain again are the fusions, and they alone must choose
    // the music. The special win has curtainOpen 0 and takes neither branch, so the -1 in its
    // framesAlive is not compared.
    if (row.expected.group == TASK_GROUP_OVERLAY && row.expected.curtainOpen != 0) {
      EXPECT_EQ(got.framesAlive, row.expected.framesAlive) << row.task;
      EXPECT_EQ(musicChosen, 1) << row.task;
      // Both ends count: 168 - 9 + 1 = 160 frames, which at 4 a frame is the fusion's kEnd of 640.
      EXPECT_EQ(got.framesBusy - got.curtainClosed + 1, 160) << row.task << ": busy frames from the closed curtain";
    } else if (row.expected.group == TASK_GROUP_SCREEN) {
      EXPECT_EQ(got.framesAlive, row.expected.framesAlive) << row.task;
    }
  }
  // The special win lingers two frames after the engine may go on, and the
  // curtain stays closed for the duel's end.
  ASSERT_TRUE(harness.StageBoard(StagedDecks()));
  // The special win is measured a second time for its life, which the table leaves open: 9 frames
  // of closing and 265 of its own make 274 busy frames, and it dies at 276.
  const EffectLifetime win =
      harness.MeasureEffect([](CDuelScene& c) { return new COrmathEffect(c.EffectContext()); }, 320);
  EXPECT_EQ(win.framesBusy, 274);
  EXPECT_EQ(win.framesAlive, 276);
  EXPECT_TRUE(Scene().GetCurtain().IsClosed());
}

TEST_F(FusionWinEffectsTest, TheCardRiseHidesItsSpriteAndEndsAfter32Frames) {
  CCardSpriteManager& sprites = Scene().GetSprites();
  CCardSprite* card = sprites.GetSprite(0, kHand, 2);
  ASSERT_NE(card, nullptr);
  DuelScreenPort& port = Scene().GetScreenPort();
  // The presentation names a card and not a hand place, so if the hand holds two copies the sprite
  // that rises may stand before the one at index 2.
  port.present({.kind = Show::CardRiseEffect, .player = 0, .card_index = static_cast<engine::u16>(card->GetCard())});
  auto* rise = RunningEffect<CCardRiseEffect>(Scene());
  ASSERT_NE(rise, nullptr);
  // The first hand sprite that showed the card is hidden, and only it.
  int first = -1;
  // Until the card is met, first is -1 and differs from i, so the sprites before it are expected
  // to be visible. With the card first at 2, hand cards 0 and 1 pass that way, 2 must be hidden,
  // and a second copy at 4 must stay visible.
  for (int i = 0; i < sprites.GetHandCount(0); ++i) {
    const CCardSprite* sprite = sprites.GetSprite(0, kHand, i);
    if (first < 0 && sprite->GetCard() == card->GetCard()) first = i;
    EXPECT_EQ(sprite->IsVisible(), i != first) << "hand card " << i;
  }
  ASSERT_GE(first, 0);
  // The key grows by 16 with each hand place: the card at index 2 gives 513 + 32 = 545.
  EXPECT_EQ(rise->GetSortKey(), 513 + 16 * first);
  int frames = 0;
  // The rise adds 8 a frame up to 256, so it is gone after 32 steps. The limit of 60 ends the loop
  // if it should stay in the list, and the count below then fails.
  while (RunningEffect<CCardRiseEffect>(Scene()) != nullptr && frames < 60) {
    harness.Step();
    ++frames;
  }
  EXPECT_EQ(frames, 32);

  // No hand sprite shows a card that is not in the hand: nothing is built.
  const std::size_t before = Scene().GetRunningEffects().Size();
  // The size is compared at once, with no step between, so no other effect can end and hide an
  // added one.
  port.present({.kind = Show::CardRiseEffect, .player = 0, .card_index = 9999});
  EXPECT_EQ(Scene().GetRunningEffects().Size(), before);
}

TEST_F(FusionWinEffectsTest, TheCardRiseSortsOverItsHandCardAndRisesOrSinksByItsSide) {
  CCardSpriteManager& sprites = Scene().GetSprites();
  // Side 0 rises and side 1 sinks, so the same t is drawn for both and just the sign of the shift
  // differs.
  for (int side : {0, 1}) {
    CCardSprite* card = sprites.GetSprite(side, kHand, 1);
    ASSERT_NE(card, nullptr);
    // This effect is not put in the scene's list. The test sets its counter and draws it by hand,
    // so nothing else on the board moves between the copy and the comparison.
    CCardRiseEffect rise(Context(), sprites, *card);
    EXPECT_EQ(rise.GetSortKey(), 513 + 16 * 1);
    CSurface* picture = card->RestPicture();
    ASSERT_NE(picture, nullptr);
    const CardPictureSize large = CCardPictures::LargeSize();
    ScreenCopy board(&harness.BackBuffer());
    // 128 is half of the 256 the effect runs: the picture has moved 128 / 4 = 32 pixels and its
    // alpha has fallen to 255 - 128 = 127.
    rise.SetCounter(128);
    rise.Draw(&harness.BackBuffer());
    ScreenCopy expected(board.image.get());
    const int dy = side == 0 ? -32 : 32;
    // The hand picture is half as large as the large one, so a quarter of the large size is half
    // of what is drawn, and the picture is centred on the shifted point.
    expected.image->BltAlpha(picture, card->GetX() - large.width / 4, card->GetY() + dy - large.height / 4, 127);
    EXPECT_EQ(harness.FrameHash(), expected.Hash()) << "side " << side;
    // The board is put back, or side 1 would be compared over the card left by side 0.
    harness.BackBuffer().Blt(board.image.get(), 0, 0);
    rise.Kill();
  }
}

// --- fusion ------------------------------------------------------------------------

TEST_F(FusionWinEffectsTest, TwoMaterialsStartLeftAndRightThreeWithOneStraightAbove) {
  auto* two = Run(Fusion({materials[0], materials[1], 0}, true));
  EXPECT_EQ(two->GetMaterialCount(), 2);
  // The curtain closes first and the counter stands still meanwhile, so this takes about ten
  // frames and not one.
  RunTo(*two, 4);
  ASSERT_EQ(two->GetCounter(), 4);
  // The materials start on a circle of radius 256 around the screen's centre (400, 300): 400 + 256
  // = 656 and 400 - 256 = 144.
  EXPECT_EQ(two->GetMaterialCentre(0), (ScreenPoint{656, 300}));
  EXPECT_EQ(two->GetMaterialCentre(1), (ScreenPoint{144, 300}));
  two->Kill();
  // This step lets the scene drop the killed effect before the next one is added.
  harness.Step();

  // The empty callback is not reached: this effect is killed at t 380, well before the music is
  // chosen at the end.
  auto* three = Run(new CFusionEffect(Context(), fusion, materials, {}, {}));
  EXPECT_EQ(three->GetMaterialCount(), 3);
  // One step is enough here, because the curtain is still closed from the effect before.
  harness.Step();
  ASSERT_EQ(three->GetCounter(), 4);
  // Straight above the centre at the same radius: 300 - 256 = 44.
  EXPECT_EQ(three->GetMaterialCentre(0), (ScreenPoint{400, 44}));
  const ScreenPoint right = three->GetMaterialCentre(1), left = three->GetMaterialCentre(2);
  // Below the centre, left and right alike (but for the cosine table's
  // rounding of a third of a turn).
  EXPECT_GT(right.y, 300);
  // A third of a turn from the top, the other two should stand near y 300 + 128 = 428 and about
  // 222 pixels to each side.
  EXPECT_NEAR(right.y, left.y, 3);
  EXPECT_NEAR(right.x - 400, 400 - left.x, 3);
  // Into the centre by t 384.
  RunTo(*three, 380);
  // 380 is the last step before t 384, where the burst starts, so the spiral must have all but
  // closed by now: each material may be 8 pixels off the centre at the most.
  for (int i = 0; i < 3; ++i) {
    EXPECT_LE(std::abs(three->GetMaterialCentre(i).x - 400), 8) << i;
    EXPECT_LE(std::abs(three->GetMaterialCentre(i).y - 300), 8) << i;
  }
  three->Kill();
}

TEST_F(FusionWinEffectsTest, AMaterialOf0OrOutsideTheCardSetShowsTheBack) {
  CLocalizedImageTable* small = CCardPictures::SmallTable();
  ASSERT_NE(small, nullptr);
  CImage* back = TablePicture(*small, 0);
  ASSERT_NE(back, nullptr);
  // A 0 in the first place is still a material, shown by the back; just the 0 in the third place
  // lowers the count. So two materials are drawn, one with card 0 and one with an index beyond the
  // set.
  auto* effect = Run(new CFusionEffect(Context(), 0, {0, 60000, 0}, {}, {}));
  RunTo(*effect, 64);
  // Both materials stand at full size on their circle; each shows the back.
  for (int i = 0; i < 2; ++i) {
    const ScreenPoint at = effect->GetMaterialCentre(i);
    const Size size = PictureSize(back);
    // The back is drawn once more over the place where the effect should already have drawn it. If
    // it was there, at full size and fully opaque, the copy does not change and the hashes agree.
    ScreenCopy expected(&harness.BackBuffer());
    expected.image->Blt(back, at.x - size.width / 2, at.y - size.height / 2);
    EXPECT_EQ(harness.FrameHash(), expected.Hash()) << "material " << i;
  }
  effect->Kill();
}

// --- negate and shuffle ------------------------------------------------------------

TEST_F(FusionWinEffectsTest, ANegatedDefenceCardGetsItsMarkTurned) {
  CLocalizedImageTable marks;
  ASSERT_EQ(marks.LoadFromDataFolder("duel/chain/disable.txt"), 0);
  ASSERT_EQ(marks.GetCount(), 6);
  ScreenCopy board(&harness.BackBuffer());
  for (bool defence : {false, true}) {
    const std::uint16_t word = engine::make_location_word(1, 3, 0, defence, true);
    CNegateEffect negate(Context(), word);
    // The 24 ticks play six frames twice, so each frame lasts 2 ticks, and t 7 gives 7 / 2 = 3,
    // the frame loaded below.
    negate.SetCounter(7);
    negate.Draw(&harness.BackBuffer());
    ScreenCopy expected(board.image.get());
    auto* frame = dynamic_cast<CSurface*>(TablePicture(marks, 3));
    ASSERT_NE(frame, nullptr);
    const Size size = PictureSize(frame);
    const ScreenPoint centre = Scene().GetGeometry().GetCardScreenPos(1, 3, 0);
    if (defence) {
      // Turned by a quarter, the mark is as wide as the frame is high, so width and height change
      // places when it is centred on the card.
      BltRotated90Keyed(&expected.Surface(), frame, centre.x - size.height / 2, centre.y - size.width / 2, 90, 65536);
    } else {
      expected.image->DrawOpaque(frame, centre.x - size.width / 2, centre.y - size.height / 2);
    }
    EXPECT_EQ(harness.FrameHash(), expected.Hash()) << (defence ? "defence" : "attack");
    // This keeps the comparison from passing with a mark that draws nothing.
    EXPECT_NE(harness.FrameHash(), board.Hash());
    harness.BackBuffer().Blt(board.image.get(), 0, 0);
    negate.Kill();
  }
}

TEST_F(FusionWinEffectsTest, TheShuffledDeckFliesFromItsPileAndBack) {
  CShuffleEffect shuffle(Context(), 1);
  const ScreenPoint pile = Scene().GetGeometry().GetCardScreenPos(1, kDeck, 0);
  CLocalizedImageTable pictures;
  ASSERT_EQ(pictures.LoadFromDataFolder("duel/effect/shuffle.txt"), 0);
  ASSERT_EQ(pictures.GetCount(), 6);
  CImage* deck = TablePicture(pictures, 0);
  ASSERT_NE(deck, nullptr);
  const Size size = PictureSize(deck);
  ScreenCopy board(&harness.BackBuffer());
  struct Case {
    int t;
    int alpha;
    ScreenPoint centre;
    Size drawn;
  };
  // At t 8 nearly at the pile, small and faint; at t 312 back there.
  const int c8 = 8, c312 = 8;
  // Both cases stand 8 from an end of the flight, as 320 - 312 = 8, and must look alike. The alpha
  // is 32, the deck stands 224 / 256, or 7/8, of the way from the middle to the pile, and it is
  // drawn at 144 / 256 of its size.
  const std::vector<Case> cases = {
      {8,
       4 * c8,
       {525 + (pile.x - 525) * (256 - 4 * c8) / 256, 300 + (pile.y - 300) * (256 - 4 * c8) / 256},
       {(2 * c8 + 128) * size.width / 256, (2 * c8 + 128) * size.height / 256}},
      {312,
       4 * c312,
       {525 + (pile.x - 525) * (256 - 4 * c312) / 256, 300 + (pile.y - 300) * (256 - 4 * c312) / 256},
       {(2 * c312 + 128) * size.width / 256, (2 * c312 + 128) * size.height / 256}},
  };
  for (const Case& c : cases) {
    shuffle.SetCounter(c.t);
    shuffle.Draw(&harness.BackBuffer());
    ScreenCopy expected(board.image.get());
    // The top left corner is worked out from the scaled size and not the picture's own, so the
    // deck shrinks around its centre.
    expected.image->Draw(deck, c.centre.x - c.drawn.width / 2, c.centre.y - c.drawn.height / 2, c.alpha, nullptr,
                         &c.drawn);
    EXPECT_EQ(harness.FrameHash(), expected.Hash()) << "t " << c.t;
    harness.BackBuffer().Blt(board.image.get(), 0, 0);
  }
  shuffle.Kill();
}

// --- strips ------------------------------------------------------------------------

TEST_F(FusionWinEffectsTest, AStripShowsItsFramesOnceAndAStripOfNoFramesDiesAtOnce) {
  struct Case {
    int frames;  // the strip line's number
    int shown;   // draws until it dies
    bool draws;  // whether its first draw changes the screen
  };
  // The built spark strip has 8 frames of 16 pixels; a count wider than the
  // strip draws nothing but keeps its frames.
  const std::vector<Case> cases = {{1, 1, true}, {8, 8, true}, {0, 1, false}, {-3, 1, false}, {500, 500, false}};
  // The strip is 8 * 16 = 128 pixels wide, so a count of 500 makes each frame 128 / 500 = 0 pixels
  // wide: nothing shows, yet it takes 500 draws to die. Counts of 0 and -3 die in their first
  // draw.
  for (const Case& c : cases) {
    // Entry 0 is a filler, because the effect takes its strip from entry 1; the null name ends the
    // list.
    const ResourceListEntry entries[] = {
        {"#notdefined#", 0}, {"Vask/y/duel/ormath/orm_spark.bmp", c.frames}, {nullptr, 0}};
    CImageTable table;
    table.SetEntries(entries);
    ASSERT_NE(TablePicture(table, CStripAnimEffect::kStripEntry), nullptr);
    ScreenCopy board(&harness.BackBuffer());
    // The strip keeps a reference to the table, so the table is declared first and destroyed last.
    // The sort key checked below is the strip's y.
    CStripAnimEffect strip(table, 300, 200);
    EXPECT_EQ(strip.GetSortKey(), 200);
    EXPECT_EQ(strip.GetGroupMask(), TASK_GROUP_OVERLAY);
    int draws = 0;
    // Drawing is what moves a strip on, so no Update is called here. The limit of 1000 leaves room
    // for the 500 draws of the longest case.
    while (strip.IsAlive() && draws < 1000) {
      strip.Draw(&harness.BackBuffer());
      if (draws == 0) {
        EXPECT_EQ(harness.FrameHash() != board.Hash(), c.draws) << c.frames;
      }
      ++draws;
    }
    EXPECT_EQ(draws, c.shown) << c.frames;
    harness.BackBuffer().Blt(board.image.get(), 0, 0);
  }
}

// --- the special win ---------------------------------------------------------------

TEST_F(FusionWinEffectsTest, TheFivePiecesLieOnACircleTheLastSealLandsBeforeTheWipe) {
  EXPECT_EQ(COrmathEffect::PiecePlace(0), (ScreenPoint{400, 100}));
  for (int k = 0; k < 5; ++k) {
    const ScreenPoint p = COrmathEffect::PiecePlace(k);
    const int dx = p.x - 400, dy = p.y - 300;
    // The place is rounded to whole pixels, so the squared distance may be off by 800, which is
    // about 2 pixels of radius: 202 * 202 - 200 * 200 = 804.
    EXPECT_NEAR(dx * dx + dy * dy, 200 * 200, 2 * 200 * 2) << k;
  }
  // Piece 4's seal: nothing before t 256, whole by 272, long before 316.
  EXPECT_EQ(COrmathEffect::SealAlpha(4, 252), 0);
  EXPECT_EQ(COrmathEffect::SealAlpha(4, 256), 0);
  EXPECT_GT(COrmathEffect::SealAlpha(4, 260), 0);
  EXPECT_EQ(COrmathEffect::SealAlpha(4, 272), 255);
  // Piece 0's seal is whole at 16 and piece 4's at 272, which is 256 later, or 64 for each piece
  // between them.
  EXPECT_EQ(COrmathEffect::SealAlpha(0, 16), 255);
  EXPECT_LT(COrmathEffect::PhaseOf(272), COrmathEffect::PhaseOf(316));
  // A phase begins on its own tick: 315 still belongs to phase 1 and 316 to phase 2. Times below 0
  // are phase 0, before the first piece.
  EXPECT_EQ(COrmathEffect::PhaseOf(-4), 0);
  EXPECT_EQ(COrmathEffect::PhaseOf(0), 1);
  EXPECT_EQ(COrmathEffect::PhaseOf(315), 1);
  EXPECT_EQ(COrmathEffect::PhaseOf(316), 2);
  EXPECT_EQ(COrmathEffect::PhaseOf(1059), 8);
  EXPECT_EQ(COrmathEffect::PhaseOf(1060), 9);
}

TEST_F(FusionWinEffectsTest, SparksStartByTheMarginAndAPairBelow1000StandsOnOnePoint) {
  constexpr int kHeight = 144;
  struct Case {
    int margin;
    int firstRow;  // -1: none
  };
  // Sparks need a row beyond the margin, and the same margin is kept at the bottom. Of 144 rows, a
  // margin of 71 leaves row 72 alone, and 72, half the height, leaves none.
  for (const Case& c : {Case{0, 1}, Case{8, 9}, Case{71, 72}, Case{72, -1}, Case{200, -1}}) {
    int first = -1;
    for (int row = 0; row < kHeight && first < 0; ++row)
      if (COrmathEffect::SparksAtRow(row, c.margin, kHeight)) first = row;
    EXPECT_EQ(first, c.firstRow) << "margin " << c.margin;
  }
  EXPECT_EQ(COrmathEffect::PlaceByNumber(340, true), (ScreenPoint{400, 340}));
  EXPECT_EQ(COrmathEffect::PlaceByNumber(340, false), (ScreenPoint{400, 340}));
  // A number from 1000 on holds a distance and a y: 135320 is 135 and 320, so the left part stands
  // at 400 - 135 = 265 and the right one at 400 + 135 = 535. Below 1000 the number is just the y,
  // and the side makes no difference.
  EXPECT_EQ(COrmathEffect::PlaceByNumber(135320, true), (ScreenPoint{265, 320}));
  EXPECT_EQ(COrmathEffect::PlaceByNumber(135320, false), (ScreenPoint{535, 320}));

  // The built layout: its parts' places, and the wipe's sparks come two per
  // piece and frame between the margins, from the screen's generator only.
  CLocalizedImageTable layout;
  ASSERT_EQ(layout.LoadFromDataFolder("duel/ormath/ormath.txt"), 0);
  ASSERT_EQ(layout.GetCount(), 12);
  auto* win = Run(new COrmathEffect(Context()));
  // A pair takes its first part's number; the alternates stand where their
  // parts do.
  EXPECT_EQ(win->PartPlace(4), COrmathEffect::PlaceByNumber(layout.GetValue(4), true));
  EXPECT_EQ(win->PartPlace(5), COrmathEffect::PlaceByNumber(layout.GetValue(4), false));
  EXPECT_EQ(win->PartPlace(8), win->PartPlace(5));
  EXPECT_EQ(win->PartPlace(7), win->PartPlace(4));
  EXPECT_EQ(win->PartPlace(6), win->PartPlace(3));
  EXPECT_EQ(win->PartPlace(2), COrmathEffect::PlaceByNumber(layout.GetValue(2), false));
  const int sealHeight = PictureSize(TablePicture(layout, 0)).height;
  ASSERT_GT(sealHeight, 0);
  EXPECT_EQ(win->GetSparkMargin(), layout.GetValue(0) % 1000);
  // The duel's generator is copied before the sparks fly. Had the screen drawn numbers from it,
  // the duel would go on differently from the same duel run without a screen.
  const engine::DuelRandom before = harness.Duel().rec.random;
  // The wipe starts at 316, and six more steps make seven wipe frames. That is fewer than the
  // eight frames of a spark strip, so no spark has died when they are counted.
  RunTo(*win, 316 + 4 * 6);
  std::size_t expected = 0;
  // u is the time since the wipe began, and the wipe passes 2 * u / 256 of the seal's height. For
  // a seal 144 high, u 24 gives row 2 * 24 * 144 / 256 = 27.
  for (int u = 0; u <= 4 * 6; u += 4)
    if (COrmathEffect::SparksAtRow(2 * u * sealHeight / 256, win->GetSparkMargin(), sealHeight)) expected += 5 * 2;
  // With a margin too large for these frames both counts would be 0 and the comparison would prove
  // nothing.
  EXPECT_GT(expected, 0u);
  EXPECT_EQ(win->GetSparks().Size(), expected) << "two sparks a piece in each wipe frame past the margin";
  EXPECT_EQ(harness.Duel().rec.random.x, before.x);
  win->Kill();
}

TEST_F(FusionWinEffectsTest, TheBridgeBuildsEachEffectOfItsPresentation) {
  DuelScreenPort& port = Scene().GetScreenPort();
  port.present({.kind = Show::ShuffleEffect, .player = 1});
  port.present({.kind = Show::NegateEffect, .at = engine::make_location_word(0, 1, 0, true, true)});
  port.present({.kind = Show::FusionEffect,
                .player = 1,
                .card_index = static_cast<engine::u16>(fusion),
                .a = materials[0],
                .b = materials[1],
                .c = materials[2]});
  port.present({.kind = Show::OrmathEffect});
  const CTaskList& running = Scene().GetRunningEffects();
  // No frame is run after the presentations, so the list still holds the effects in the order in
  // which they were presented.
  ASSERT_EQ(running.Size(), 4u);
  EXPECT_NE(dynamic_cast<CShuffleEffect*>(running[0]), nullptr);
  EXPECT_NE(dynamic_cast<CNegateEffect*>(running[1]), nullptr);
  auto* fusing = dynamic_cast<CFusionEffect*>(running[2]);
  ASSERT_NE(fusing, nullptr);
  EXPECT_EQ(fusing->GetMaterialCount(), 3);
  EXPECT_NE(dynamic_cast<COrmathEffect*>(running[3]), nullptr);
}

// --- golden frames -----------------------------------------------------------------

TEST_F(FusionWinEffectsTest, GoldenFrames) {
  GoldenHashes goldens(ZANTRI_FUSION_WIN_GOLDENS);
  ScreenCopy board(&harness.BackBuffer());
  CNegateEffect negate(Context(), engine::make_location_word(1, 2, 0, false, true));
  CNegateEffect negateDefence(Context(), engine::make_location_word(0, 3, 0, true, true));
  CShuffleEffect shuffle(Context(), 0);
  // The first tuple spells out its type, which the braced ones after it take over; the effects'
  // own pointer types differ. Negate's t 12 is the first tick of its second round, and the
  // shuffle's t 32 has the deck half way to the middle.
  for (auto [effect, name, t] : {std::tuple<CDuelEffectTask*, const char*, int>{&negate, "negate", 12},
                                 {&negateDefence, "negate_defence", 12},
                                 {&shuffle, "shuffle_flying", 32},
                                 {&shuffle, "shuffle", 160}}) {
    harness.BackBuffer().Blt(board.image.get(), 0, 0);
    effect->SetCounter(t);
    effect->Draw(&harness.BackBuffer());
    goldens.Check(std::string(name) + "_at_" + std::to_string(t), harness.BackBuffer());
  }
  negate.Kill();
  negateDefence.Kill();
  shuffle.Kill();

  // The fusion through the scene, its ring and orbit turning from frame to
  // frame.
  auto* fusing = Run(Fusion(materials, false));
  // The times must rise, as the effect is stepped on and not set back. 64 and 256 come before the
  // burst at 384, 448 and 600 after it, and each is a multiple of 4 so that the counter can meet
  // it exactly.
  for (int t : {64, 256, 448, 600}) {
    RunTo(*fusing, t);
    ASSERT_EQ(fusing->GetCounter(), t);
    goldens.Check("fusion_at_" + std::to_string(t), harness.BackBuffer());
  }
  while (fusing->IsAlive()) harness.Step();
  while (!Scene().GetCurtain().IsOpen()) harness.Step();

  // One frame of each phase of the special win.
  g_Random.Seed(5);
  // The screen's generator is seeded just before, so that the sparks fall in the same places in
  // each run.
  auto* win = Run(new COrmathEffect(Context()));
  for (int t : {240, 380, 480, 540, 620, 680, 900, 1044, 1060}) {
    RunTo(*win, t);
    ASSERT_EQ(win->GetCounter(), t);
    goldens.Check("special_win_at_" + std::to_string(t), harness.BackBuffer());
  }
  // The mismatches are gathered to the end, so one changed picture does not hide the others.
  const std::vector<std::string> failures = goldens.Finish();
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

// --- a duel won by the five pieces ---------------------------------------------------

TEST_F(FusionWinEffectsTest, ADuelWonByTheFivePiecesRisesThemPlaysTheWinAndEndsAsHeadless) {
  // A duel_sim duel whose side builds on the five pieces and wins by them.
  duel_sim::SimOptions options;
  duel_sim::DuelReport live;
  // From the known seed on, should the simulator's decks ever change.
  for (std::uint32_t seed = kPieceSeed; seed < kPieceSeed + 400 && live.reason != "five-pieces"; ++seed) {
    options.seed = seed;
    options.decks[0] = duel_sim::random_deck(duel_sim::cards(), seed, 0);
    options.decks[1] = duel_sim::random_deck(duel_sim::cards(), seed, 1);
    live = duel_sim::run_duel(options);
  }
  EXPECT_EQ(options.seed, kPieceSeed) << "the first seed won by the five pieces";
  ASSERT_TRUE(live.failure.empty()) << live.failure;
  ASSERT_EQ(live.reason, "five-pieces");
  engine::DuelSetupRecord setup;
  setup.mode = engine::SETUP_TWO_CPU;
  setup.version = 1100;
  setup.local_side = 0;
  // The setup must repeat the simulated duel, first player included, or the logs compared at the
  // end would part. Seed 3 is odd, so player 1 begins.
  setup.first_player = static_cast<int>(options.seed & 1);
  setup.seed = options.seed;
  CDuelScene& scene =
      harness.Start(setup, {options.decks[0], options.decks[1]},
                    [options](const engine::DuelSetupRecord&) { return duel_sim::make_sim_rules(options); });
  std::vector<int> risen;  // the frames at which each card began to rise
  int winFrame = -1, endFrame = -1;
  int frame = 0;
  // The loop ends when Step returns false; the 200000 frames stop a duel that does not come to an
  // end.
  for (; frame < 200000 && harness.Step(frame % 4 == 0 || winFrame >= 0); ++frame) {
    const CTaskList& running = scene.GetRunningEffects();
    for (std::size_t i = 0; i < running.Size(); ++i) {
      // A rise stays in the list for many frames but has counter 8 in just one of them, after its
      // first step, so each card is recorded once. The win and the end keep the first frame in
      // which they are seen.
      const CTask* task = running[i];
      if (dynamic_cast<const CCardRiseEffect*>(task) != nullptr &&
          static_cast<const CDuelEffectTask*>(task)->GetCounter() == 8)
        risen.push_back(frame);
      if (dynamic_cast<const COrmathEffect*>(task) != nullptr && winFrame < 0) winFrame = frame;
      if (dynamic_cast<const CDuelEndEffect*>(task) != nullptr && endFrame < 0) endFrame = frame;
    }
  }
  EXPECT_EQ(scene.GetNextScene(), SCENE_MAIN_MENU);
  ASSERT_EQ(risen.size(), 5u) << "one rise per piece";
  // A rise lasts 32 frames, so at 16 frames apart each card starts when the one before is half way
  // up.
  for (std::size_t i = 1; i < risen.size(); ++i) EXPECT_EQ(risen[i] - risen[i - 1], 16) << i;
  EXPECT_GT(winFrame, risen.back());
  EXPECT_GT(endFrame, winFrame + 265) << "the duel end follows the special win";
  // Log, board digest and result must match the run without a screen: the presentation may delay
  // the duel but must not change it.
  EXPECT_EQ(harness.Shell().log, live.log);
  EXPECT_EQ(duel_sim::board_digest(harness.Duel().rec), live.digest);
  EXPECT_EQ(engine::duel_get_result(harness.Duel()), live.result);
}

}  // namespace
}  // namespace duel_screen

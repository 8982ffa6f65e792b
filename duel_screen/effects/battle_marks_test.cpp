// The attack effect, the chain markers and the tribute and fusion-material
// marks: their tick tables, where they aim and what they show, the shared
// chain table, golden frames over a staged board, and whole duels through
// the scene.
#include <gtest/gtest.h>

#include <set>

#include "display/table_picture.h"
#include "display/transform/sprite_transform.h"
#include "duel_screen/effects/attack_effect.h"
#include "duel_screen/effects/chain_markers.h"
#include "duel_screen/effects/tribute_fusion_marks.h"
#include "duel_screen/sprites/sprite_fixture.h"
#include "duel_screen/status/duel_status.h"
#include "engine/flow/duel_setup.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/handler_steps.h"
#include "platform/app/random.h"
#include "shell/sound/sound_requests.h"

namespace duel_screen {
namespace {

using engine::testing::Face;
using engine::testing::Pos;
using testing::Word;

constexpr engine::CardNumber kGolem = engine::card::kNormalSorcerer650;
constexpr engine::CardNumber kSentinel = engine::card::kNormalPyre1350;
constexpr engine::CardNumber kOracle = engine::card::kNormalWyrm300;
constexpr engine::CardNumber kCrusher = engine::card::kNormalSorcerer1550;
constexpr std::int32_t kOne = 65536;

// Flags of a battle result byte.
constexpr int kDefence = 1, kDestroyed = 2, kTookDamage = 4, kOtherCounter = 8, kNoZone = 16;

class BattleMarksTest : public testing::SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    if (HasFatalFailure()) return;
    setup.local_side = 0;
    status = std::make_unique<CDuelStatus>(geometry, setup);
    g_Random.Seed(1);
  }
  void TearDown() override {
    attack.reset();
    status.reset();
    SpriteTest::TearDown();
  }

  // Monsters on both sides, each with its sprite at rest.
  void StageMonsters() {
    board.monster(0, 0, kGolem);
    board.monster(0, 1, kCrusher);
    board.monster(0, 3, kSentinel, Pos::Defence);
    board.monster(1, 1, kOracle);
    board.monster(1, 2, kGolem, Pos::Defence);
    board.monster(1, 4, kCrusher);
    for (int player = 0; player < 2; ++player)
      for (int zone = 0; zone < 5; ++zone) {
        const engine::CardWord card = engine::zone_record(duel, player, zone).card;
        if (engine::card_word_index(card) == 0) continue;
        sprites->PlaceSprite(engine::card_word_index(card), engine::handler::place_word(duel, player, zone, 0));
        sprites->GetSprite(player, 0, zone)->Update();
      }
  }
  CAttackEffect& MakeAttack() {
    attack = std::make_unique<CAttackEffect>(Context(), AttackEffectParts{&duel, sprites.get(), &geometry, status.get(),
                                                                         [this] { return pointer; }});
    return *attack;
  }
  DuelEffectContext Context() { return {nullptr, nullptr, &geometry}; }
  // The attack layout's arrow, as the effect draws it.
  CSurface* Arrow() {
    if (attackPictures.GetCount() == 0) attackPictures.LoadFromDataFolder("duel/effect/attack.txt");
    return dynamic_cast<CSurface*>(TablePicture(attackPictures, 0));
  }
  // Updates while busy (at most `most`); the updates that ended busy.
  template <class Task>
  static int BusyUpdates(Task& task, int most = 400) {
    int updates = 0;
    while (task.IsBusy() && updates < most) {
      task.Update();
      updates += task.IsBusy() ? 1 : 0;
    }
    return updates + (updates < most ? 1 : 0);
  }
  std::vector<std::uint32_t> EffectSounds() {
    std::vector<std::uint32_t> ids;
    for (const auto& [id, parameter] : harness.sounds) ids.push_back(id);
    return ids;
  }
  // The buffer darkened, every card sprite drawn: the board under an effect.
  void DrawBoard() {
    Buffer().Clear();
    for (int player = 0; player < 2; ++player)
      for (int zone = 0; zone < 5; ++zone)
        if (CCardSprite* sprite = sprites->GetSprite(player, 0, zone)) sprite->Draw(&Buffer());
  }

  engine::DuelSetupRecord setup;
  std::unique_ptr<CDuelStatus> status;
  std::unique_ptr<CAttackEffect> attack;
  ScreenPoint pointer{-1, -1};
  CLocalizedImageTable attackPictures;
};

// --- the arrow's angle -------------------------------------------------------------

TEST(ArrowAngleTest, PointsAlongTheDirectionInWholeSteps) {
  struct Row {
    int dx, dy, angle;
  } rows[] = {
      {0, -10, 0},    {10, 0, 128},    {0, 10, 256},   {-10, 0, 384},  {10, -10, 64},  {-10, 10, 320},
      {1, -1000, 0},  {-1, -1000, 0},  {-7, -1000, 511}, {0, 0, 0},    {300, -173, 85},  // 60 degrees: 85.33
  };
  for (const Row& row : rows) EXPECT_EQ(ArrowAngle(row.dx, row.dy), row.angle) << row.dx << ", " << row.dy;
  EXPECT_EQ(TurnBetween(0, 500), -12);
  EXPECT_EQ(TurnBetween(500, 12), 24);
  EXPECT_EQ(TurnBetween(256, 0), 256);
  EXPECT_EQ(TurnBetween(0, 256), 256);
  EXPECT_EQ(TurnBetween(100, 90), -10);
}

// --- the attack effect -------------------------------------------------------------

TEST_F(BattleMarksTest, AttackTickTable) {
  StageMonsters();
  CAttackEffect& effect = MakeAttack();
  EXPECT_EQ(effect.GetSortKey(), CAttackEffect::kSortKey);
  EXPECT_FALSE(effect.IsBusy());
  effect.Begin(0);
  EXPECT_EQ(effect.GetState(), CAttackEffect::kReady);
  // A strike from t 0 takes 32 frames, sounding effect 6 in the ninth.
  effect.Aim(1);
  effect.Strike(-1, 2);
  EXPECT_EQ(effect.GetTargetSide(), 1);
  harness.sounds.clear();
  int frames = 0;
  while (effect.IsBusy()) {
    effect.Update();
    ++frames;
    if (frames == 9) {
      EXPECT_EQ(EffectSounds(), std::vector<std::uint32_t>{EffectRequest(6)});
    }
  }
  EXPECT_EQ(frames, 32);
  EXPECT_EQ(effect.GetState(), CAttackEffect::kStruck);

  // After a long hold the strike starts turned, at t 128, and takes 24.
  effect.ResetAim();
  effect.Aim(0);
  effect.Hold();
  for (int i = 0; i < 30; ++i) effect.Update();
  EXPECT_EQ(effect.GetCounter(), 128);
  effect.Strike(1, 1);
  EXPECT_EQ(BusyUpdates(effect), 24);

  // The defender repels: the shine lasts until t reaches 496 (32 frames),
  // then the damage 32, then done.
  effect.ShowDamage(300, 0, kTookDamage, kDefence);
  EXPECT_EQ(effect.GetState(), CAttackEffect::kRepelled);
  frames = 0;
  while (effect.GetState() == CAttackEffect::kRepelled) {
    effect.Update();
    ++frames;
  }
  EXPECT_EQ(frames, 32);
  EXPECT_EQ(BusyUpdates(effect), 32);
  EXPECT_EQ(effect.GetState(), CAttackEffect::kDone);

  // A destroyed defender: the damage state at once.
  effect.ShowDamage(0, 500, 0, kDestroyed | kTookDamage);
  EXPECT_EQ(effect.GetState(), CAttackEffect::kDamage);
  EXPECT_EQ(BusyUpdates(effect), 32);
  effect.End();
  EXPECT_EQ(effect.GetState(), CAttackEffect::kIdle);
}

TEST_F(BattleMarksTest, ADirectAttackFliesAtTheOtherDuelist) {
  StageMonsters();
  CAttackEffect& effect = MakeAttack();
  effect.Begin(0);
  effect.Aim(0);
  effect.Strike(-1, -1);
  EXPECT_TRUE(effect.IsDirect());
  EXPECT_EQ(effect.TargetPoint(), (ScreenPoint{525, 64}));
  effect.Begin(1);
  effect.Aim(1);
  effect.Strike(-1, -1);
  EXPECT_EQ(effect.TargetPoint(), (ScreenPoint{525, 536}));
  // A target zone outside the monster zones counts as a direct attack.
  for (int zone : {5, 7, 255}) {
    effect.Begin(0);
    effect.Aim(0);
    effect.Strike(1, zone);
    EXPECT_TRUE(effect.IsDirect()) << zone;
    EXPECT_EQ(effect.TargetPoint(), (ScreenPoint{525, 64})) << zone;
  }
  // The arrow rests pointing across the board and turns toward its target.
  effect.Begin(0);
  effect.Aim(0);
  effect.Strike(1, 1);
  EXPECT_EQ(effect.StrikeTurn(), 0);
  effect.Begin(1);
  effect.Aim(1);
  effect.Strike(0, 1);
  EXPECT_EQ(effect.StrikeTurn(), 256);
}

TEST_F(BattleMarksTest, TheDamageShakesTheDestroyedAndPopsOnTheCounters) {
  StageMonsters();
  CAttackEffect& effect = MakeAttack();
  const auto battle = [&](int attacker, int attackerZone, int targetZone, int d0, int d1, int f0, int f1) {
    for (int p = 0; p < 2; ++p) {
      status->Counter(p).ClearPending();
      for (int z = 0; z < 5; ++z)
        if (CCardSprite* s = sprites->GetSprite(p, 0, z)) s->SetAnimation(kAnimNone, 0);
    }
    harness.sounds.clear();
    effect.Begin(attacker);
    effect.Aim(attackerZone);
    effect.Strike(-1, targetZone);
    BusyUpdates(effect);
    harness.sounds.clear();
    effect.ShowDamage(d0, d1, f0, f1);
    const int first = effect.GetState();
    while (effect.GetState() == CAttackEffect::kRepelled) effect.Update();
    effect.Update();
    return first;
  };
  // The defender destroyed, its player losing 500 over its zone.
  EXPECT_EQ(battle(0, 1, 1, 0, 500, 0, kDestroyed | kTookDamage), CAttackEffect::kDamage);
  EXPECT_EQ(sprites->GetSprite(1, 0, 1)->GetAnimation(), kAnimShake);
  EXPECT_EQ(sprites->GetSprite(0, 0, 1)->GetAnimation(), kAnimNone);
  EXPECT_EQ(status->Counter(1).GetPending(), -500);
  EXPECT_EQ(status->Counter(1).GetZone(), 1);
  EXPECT_TRUE(status->Counter(1).IsHeld()) << "only shown: the life-point event releases it";
  EXPECT_EQ(status->Counter(0).GetPending(), 0);
  // A defence monster repels the attack (the shine first); the attacker's
  // player took damage only (bits 2-4 = 1): the attacker shakes and its
  // player loses over the attacker's zone.
  EXPECT_EQ(battle(0, 0, 2, 400, 0, kTookDamage, kDefence), CAttackEffect::kRepelled);
  EXPECT_EQ(sprites->GetSprite(0, 0, 0)->GetAnimation(), kAnimShake);
  EXPECT_EQ(sprites->GetSprite(1, 0, 2)->GetAnimation(), kAnimNone);
  EXPECT_EQ(status->Counter(0).GetPending(), -400);
  EXPECT_EQ(status->Counter(0).GetZone(), 0);
  // Bit 3: the damage shows on the other counter, with no zone; bit 4 no zone.
  battle(1, 4, 0, 0, 700, 0, kTookDamage | kOtherCounter);
  EXPECT_EQ(status->Counter(0).GetPending(), -700);
  EXPECT_EQ(status->Counter(0).GetZone(), -1);
  EXPECT_EQ(status->Counter(1).GetPending(), 0);
  battle(1, 4, 0, 250, 0, kTookDamage | kNoZone, kDestroyed);
  EXPECT_EQ(status->Counter(0).GetPending(), -250);
  EXPECT_EQ(status->Counter(0).GetZone(), -1);
  EXPECT_EQ(sprites->GetSprite(1, 0, 4)->GetAnimation(), kAnimShake);
  EXPECT_EQ(sprites->GetSprite(0, 0, 0)->GetAnimation(), kAnimNone);
  // A direct attack: no zone.
  battle(0, 1, -1, 0, 1200, 0, kTookDamage);
  EXPECT_EQ(status->Counter(1).GetPending(), -1200);
  EXPECT_EQ(status->Counter(1).GetZone(), -1);
  // Monsters destroyed and no damage: effect 9.
  battle(0, 1, 2, 0, 0, kDestroyed, kDestroyed | kDefence);
  EXPECT_EQ(EffectSounds(), std::vector<std::uint32_t>{EffectRequest(9)}) << "effect 9 only, no counter sounds";
  EXPECT_EQ(sprites->GetSprite(0, 0, 1)->GetAnimation(), kAnimShake);
  EXPECT_EQ(sprites->GetSprite(1, 0, 2)->GetAnimation(), kAnimShake);
}

TEST_F(BattleMarksTest, ADefenderThatTakesNothingGetsTheShineAndNoNumber) {
  StageMonsters();
  CAttackEffect& effect = MakeAttack();
  effect.Begin(0);
  effect.Aim(0);
  effect.Strike(1, 2);
  BusyUpdates(effect);
  // The attacker's player takes the difference; the defender neither falls
  // nor loses.
  effect.ShowDamage(350, 0, kTookDamage, kDefence);
  EXPECT_EQ(effect.GetState(), CAttackEffect::kRepelled);
  // The shine sweeps inside the defender's card (lying sideways) only.
  effect.SetCounter(128);
  Buffer().Clear();
  effect.Draw(&Buffer());
  const ScreenPoint t = geometry.GetCardScreenPos(1, 0, 2);
  const CardPictureSize small = CCardPictures::SmallSize();
  const int inside = InkIn(t.x - small.height / 2, t.y - small.width / 2, t.x + small.height / 2, t.y + small.width / 2);
  EXPECT_GT(inside, 0);
  while (effect.GetState() == CAttackEffect::kRepelled) effect.Update();
  effect.Update();
  EXPECT_EQ(status->Counter(0).GetPending(), -350);
  EXPECT_EQ(status->Counter(0).GetZone(), 0);
  EXPECT_EQ(status->Counter(1).GetPending(), 0) << "no number for the defender";
}

TEST_F(BattleMarksTest, ReadyMarkersStandOverMonstersThatMayAttackAndTurnOnTheFarSide) {
  StageMonsters();
  CSurface* arrow = Arrow();
  ASSERT_NE(arrow, nullptr);
  CAttackEffect& effect = MakeAttack();
  const auto expected = [&](int side, std::initializer_list<int> zones, int rotation) {
    Buffer().Clear();
    for (int zone : zones) {
      const ScreenPoint p = geometry.GetCardScreenPos(side, 0, zone);
      BltRotoZoomAlpha(&Buffer(), arrow, p.x, p.y, rotation, kOne, kOne, 160);
    }
    return HashSurfaceColours(Buffer());
  };
  const auto drawn = [&] {
    Buffer().Clear();
    effect.Draw(&Buffer());
    return HashSurfaceColours(Buffer());
  };
  Buffer().Clear();
  effect.Draw(&Buffer());
  EXPECT_EQ(InkIn(0, 0, 800, 600), 0) << "idle: nothing";
  // The local side: monsters in attack position; the one in defence may not.
  effect.Begin(0);
  EXPECT_EQ(drawn(), expected(0, {0, 1}, 0));
  // One that attacked already has none.
  duel.rec.player(0).attacked_mask |= 1u << 1;
  EXPECT_EQ(drawn(), expected(0, {0}, 0));
  // The far side's markers are turned by half a turn.
  effect.Begin(1);
  EXPECT_EQ(drawn(), expected(1, {1, 4}, 256));
  // While the arrow is out, the attacker's own marker is not drawn.
  effect.Aim(4);
  EXPECT_EQ(drawn(), expected(1, {1, 4}, 256));
  effect.Hold();
  EXPECT_NE(drawn(), expected(1, {1}, 256));
  // A sprite that moves has no marker.
  sprites->GetSprite(1, 0, 1)->SetPosition(Word(1, 0, 3, false, true));
  effect.Begin(1);
  EXPECT_EQ(drawn(), expected(1, {4}, 256));
}

TEST_F(BattleMarksTest, TheHeldArrowTurnsTowardThePointerInEightFrames) {
  StageMonsters();
  CSurface* arrow = Arrow();
  ASSERT_NE(arrow, nullptr);
  CAttackEffect& effect = MakeAttack();
  const ScreenPoint p = geometry.GetCardScreenPos(0, 0, 2);
  board.monster(0, 2, kGolem);
  effect.Begin(0);
  effect.Aim(2);
  effect.Hold();
  pointer = {p.x + 100, p.y};  // a quarter turn to the right
  duel.rec.player(0).attacked_mask = 0x1F;  // no markers
  for (int frame = 1; frame <= 10; ++frame) {
    effect.Update();
    Buffer().Clear();
    effect.Draw(&Buffer());
    const std::uint64_t got = HashSurfaceColours(Buffer());
    Buffer().Clear();
    BltRotoZoomKeyed(&Buffer(), arrow, p.x, p.y, 128 * std::min(frame, 8) / 8, kOne, kOne);
    EXPECT_EQ(got, HashSurfaceColours(Buffer())) << "frame " << frame;
  }
}

// --- chain markers ------------------------------------------------------------------

TEST_F(BattleMarksTest, ChainMarkersArriveRestAndLeave) {
  CChainMarkers markers(geometry);
  harness.sounds.clear();
  EXPECT_TRUE(markers.AddChainMarker(0, 5, 1));
  EXPECT_FALSE(markers.AddChainMarker(1, 6, 1)) << "link 1 is marked already";
  EXPECT_EQ(markers.Size(), 1u);
  EXPECT_EQ(EffectSounds(), std::vector<std::uint32_t>{EffectRequest(30)});
  EXPECT_EQ(markers[0]->GetSortKey(), 289);
  // Waiting right after the add lasts 32 frames; none once it rests.
  int frames = 0;
  while (markers.IsChainMarkerBusy() && frames < 100) {
    UpdateTasks(TASK_GROUP_SCREEN);
    ++frames;
  }
  EXPECT_EQ(frames, 32);
  UpdateTasks(TASK_GROUP_SCREEN);
  EXPECT_FALSE(markers.IsChainMarkerBusy());
  // Two more links; removing link 0 at a zone takes the first there.
  EXPECT_TRUE(markers.AddChainMarker(1, 7, 2));
  EXPECT_TRUE(markers.AddChainMarker(1, 7, 3));
  EXPECT_EQ(markers[2]->GetSortKey(), 291);
  markers.RemoveChainMarker(1, 7, 0);
  EXPECT_TRUE(markers.Find(2)->IsLeaving());
  EXPECT_FALSE(markers.Find(3)->IsLeaving());
  markers.RemoveChainMarker(1, 7, 0);
  EXPECT_TRUE(markers.Find(3)->IsLeaving());
  markers.RemoveChainMarker(0, 9, 0);  // none there
  markers.RemoveChainMarker(0, 5, 7);  // no such link
  EXPECT_FALSE(markers.Find(1)->IsLeaving());
  // A resting marker leaves in 16 frames and is swept.
  markers.RemoveChainMarker(0, 0, 1);
  CChainMarker* first = markers.Find(1);
  frames = 0;
  while (first->IsAlive()) {
    first->Update();
    ++frames;
  }
  EXPECT_EQ(frames, 16);
  EXPECT_FALSE(first->IsBusy());
  EXPECT_EQ(CChainMarker::TableHolders(), 3);
  SweepDeadTasks();
  EXPECT_EQ(markers.Find(1), nullptr);
  EXPECT_TRUE(markers.AddChainMarker(0, 5, 1)) << "its link may be marked again";
  markers.Clear();
  EXPECT_EQ(CChainMarker::TableHolders(), 0);
}

TEST_F(BattleMarksTest, ATwoDigitLinkShowsItsTensLeftOfItsUnits) {
  CLocalizedImageTable chain;
  ASSERT_EQ(chain.LoadFromDataFolder("duel/chain/chain.txt"), 0);
  ASSERT_EQ(chain.GetCount(), 26);
  CImage* digits = TablePicture(chain, 0);
  CImage* ring = TablePicture(chain, 25);
  ASSERT_NE(digits, nullptr);
  ASSERT_NE(ring, nullptr);
  int w = 0, h = 0, rw = 0, rh = 0;
  digits->GetSize(&w, &h);
  ring->GetSize(&rw, &rh);
  const int cw = w / 10;
  CChainMarker marker(geometry, 0, 6, 12);
  marker.SetCounter(CChainMarker::kRest);
  Buffer().Clear();
  marker.Draw(&Buffer());
  const std::uint64_t drawn = HashSurfaceColours(Buffer());
  const ScreenPoint at = geometry.GetCardScreenPos(0, 6, 0);
  Buffer().Clear();
  Buffer().DrawOpaque(ring, at.x - rw / 2, at.y - rh / 2 - 16);
  const Size size{cw, h};
  for (const auto& [digit, x] : {std::pair{2, at.x}, std::pair{1, at.x - cw}}) {
    const Rect cell{cw * digit, 0, cw * (digit + 1), h};
    Buffer().DrawOpaque(digits, x - cw / 2, at.y - h / 2 + 22, &cell, &size);
  }
  EXPECT_EQ(drawn, HashSurfaceColours(Buffer()));
}

// --- tribute and fusion-material marks -------------------------------------------------

TEST_F(BattleMarksTest, TributeMarksStartOnceRestAndPlayOutWhenReleased) {
  StageMonsters();
  CTributeFusionEffects marks(Context(), *sprites, duel);
  marks.StartTributeEffect(0, 3);
  marks.StartTributeEffect(0, 3);
  ASSERT_EQ(marks.Size(), 1u);
  auto* mark = marks.FindAt(0, 3);
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(*mark->GetPositionWord(), Word(0, 3, 0, true, true)) << "a defence monster's mark lies sideways";
  EXPECT_EQ(mark->GetSortKey(), 272);
  for (int i = 0; i < 40; ++i) {
    mark->Update();
    EXPECT_FALSE(marks.IsTributeFusionBusy());
  }
  EXPECT_EQ(mark->GetCounter(), 128);
  marks.ReleaseTributeEffect(0, 3);
  EXPECT_EQ(BusyUpdates(*mark), 15) << "from t 128 to 248";
  // A release without a start plays out at once: busy until t 248, alive
  // while t <= 384, effect 12 when t reaches 136.
  harness.sounds.clear();
  marks.ReleaseTributeEffect(1, 2);
  ASSERT_EQ(marks.Size(), 2u);
  CTask* released = marks[1];
  int busy = 0, alive = 0, soundFrame = 0;
  while (released->IsAlive() && alive < 100) {
    released->Update();
    ++alive;
    busy += released->IsBusy() ? 1 : 0;
    if (soundFrame == 0 && !harness.sounds.empty()) soundFrame = alive;
  }
  EXPECT_EQ(busy, 30);
  EXPECT_EQ(alive, 49);
  EXPECT_EQ(soundFrame, 17);
  EXPECT_EQ(EffectSounds(), std::vector<std::uint32_t>{EffectRequest(12)});
  // Clearing ends every mark in the frame.
  marks.StartTributeEffect(0, 0);
  marks.StartFusionMaterialEffect(0, 0, 1);
  marks.ClearTributeFusionEffects();
  for (std::size_t i = 0; i < marks.Size(); ++i) EXPECT_FALSE(marks[i]->IsAlive());
  EXPECT_FALSE(marks.IsTributeFusionBusy());
  SweepDeadTasks();
  EXPECT_TRUE(marks.IsEmpty());
}

TEST_F(BattleMarksTest, AFusionMaterialMarkFollowsItsSprite) {
  StageMonsters();
  CTributeFusionEffects marks(Context(), *sprites, duel);
  // No sprite at the place: dead from the start, never busy.
  marks.StartFusionMaterialEffect(0, 0, 2);
  ASSERT_EQ(marks.Size(), 1u);
  EXPECT_FALSE(marks[0]->IsAlive());
  marks.ReleaseFusionMaterialEffect(0, 0, 2);
  EXPECT_FALSE(marks.IsTributeFusionBusy());
  // A hand card's mark sorts above that card.
  sprites->PlaceSprite(Index(kGolem), Word(0, kHand, 0, false, true));
  geometry.InsertHandSlot(0);
  marks.StartFusionMaterialEffect(0, kHand, 0);
  marks.StartFusionMaterialEffect(0, kHand, 0);
  ASSERT_EQ(marks.Size(), 2u);
  EXPECT_EQ(marks[1]->GetSortKey(), 513);
  // A material on the board whose card moves: the mark goes with it.
  marks.StartFusionMaterialEffect(0, 0, 1);
  auto* mark = marks.FindAt(0, 1);
  ASSERT_NE(mark, nullptr);
  for (int i = 0; i < 16; ++i) mark->Update();
  sprites->MoveSprite(Word(0, 0, 1, false, true), Word(0, 0, 4, false, true));
  CCardSprite* sprite = sprites->GetSprite(0, 0, 4);
  ASSERT_NE(sprite, nullptr);
  sprite->Update();
  sprite->Update();
  ASSERT_TRUE(sprite->IsBusy()) << "still travelling";
  Buffer().Clear();
  mark->Draw(&Buffer());
  int left = 800, right = -1, top = 600, bottom = -1;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      if ((Buffer().GetPixel(x, y) & 0xFFFFFF) != 0) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, left);
  EXPECT_NEAR((left + right) / 2, sprite->GetX(), 2);
  EXPECT_NEAR((top + bottom) / 2, sprite->GetY(), 2);
  EXPECT_NE(sprite->GetX(), geometry.GetCardScreenPos(0, 0, 1).x);
  EXPECT_TRUE(mark->IsAt(0, 4)) << "its place is the sprite's";
  // Once the sprite is gone the mark draws nothing.
  sprites->RemoveSprite(Word(0, 0, 4));
  Buffer().Clear();
  mark->Draw(&Buffer());
  EXPECT_EQ(InkIn(0, 0, 800, 600), 0);
  // Released, it is busy until t reaches 384.
  mark->Release();
  EXPECT_EQ(BusyUpdates(*mark), 32);
  EXPECT_FALSE(mark->IsAlive());
}

// --- golden frames ---------------------------------------------------------------------

TEST_F(BattleMarksTest, GoldenFrames) {
  StageMonsters();
  GoldenHashes goldens(ZANTRI_BATTLE_MARK_GOLDENS);
  CAttackEffect& effect = MakeAttack();
  const auto check = [&](const std::string& name, const std::function<void()>& draw) {
    DrawBoard();
    draw();
    goldens.Check(name, Buffer());
  };
  // Aim: the local monster in zone 1 held toward the pointer up and left.
  effect.Begin(0);
  effect.Aim(1);
  effect.Hold();
  pointer = {300, 120};
  for (int i = 0; i < 8; ++i) effect.Update();
  check("attack/aim", [&] { effect.Draw(&Buffer()); });
  // The strike at the far monster in zone 4.
  effect.ResetAim();
  effect.Aim(1);
  effect.Strike(1, 4);
  for (int t : {64, 200, 300}) {
    effect.SetCounter(t);
    check("attack/strike_" + std::to_string(t), [&] { effect.Draw(&Buffer()); });
  }
  // A direct attack by the far side, mid-flight.
  effect.Begin(1);
  effect.Aim(1);
  effect.Strike(-1, -1);
  effect.SetCounter(200);
  check("attack/direct_far_200", [&] { effect.Draw(&Buffer()); });
  // Repelled by the far defence monster in zone 2, the shine mid-sweep.
  effect.Begin(0);
  effect.Aim(0);
  effect.Strike(1, 2);
  BusyUpdates(effect);
  effect.ShowDamage(350, 0, kTookDamage, kDefence);
  effect.SetCounter(128);
  check("attack/repel", [&] { effect.Draw(&Buffer()); });
  // The damage: the pops on the counters mid-hop.
  effect.Begin(0);
  effect.Aim(1);
  effect.Strike(1, 1);
  BusyUpdates(effect);
  effect.ShowDamage(0, 450, 0, kDestroyed | kTookDamage);
  for (int i = 0; i < 6; ++i) {
    effect.Update();
    status->Counter(1).Update();
  }
  check("attack/damage", [&] {
    effect.Draw(&Buffer());
    status->Counter(1).Draw(&Buffer());
  });
  // A chain marker arriving, resting (link 12) and leaving.
  CChainMarker marker(geometry, 1, 6, 12);
  for (int t : {40, 112, 128}) {
    marker.SetCounter(t);
    check("chain/link12_" + std::to_string(t), [&] { marker.Draw(&Buffer()); });
  }
  marker.Leave();
  marker.SetCounter(160);
  check("chain/link12_leaving_160", [&] { marker.Draw(&Buffer()); });
  // A tribute's release at t 200 and 320 (its sparks from a seeded draw).
  g_Random.Seed(7);
  CTributeEffect tribute(Context(), 0, 3, true, true);
  for (int t : {200, 320}) {
    tribute.SetCounter(t);
    check("tribute/release_" + std::to_string(t), [&] { tribute.Draw(&Buffer()); });
  }
  // A fusion material's ring at rest over a monster.
  CTributeFusionEffects marks(Context(), *sprites, duel);
  marks.StartFusionMaterialEffect(1, 0, 1);
  CTributeFusionMark* material = marks.FindAt(1, 1);
  ASSERT_NE(material, nullptr);
  material->SetCounter(128);
  check("fusion/material_rest", [&] { material->Draw(&Buffer()); });
  const std::vector<std::string> failures = goldens.Finish();
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

// --- whole duels -------------------------------------------------------------------------

// Automatic duels through the scene: the battles strike and show their
// damage, chains mark their links, and nothing is left busy at the end.
TEST(BattleMarksInDuelTest, WholeDuelsStrikeAndMarkTheirChains) {
  testing::DuelScreenHarness harness;
  ASSERT_TRUE(harness.Ready()) << "the built data tree or card tables are missing";
  int strikes = 0, damages = 0, markers = 0;
  // Seed 17's duel builds chains of two links.
  for (std::uint32_t seed : {3u, 17u}) {
    CDuelScene& scene = harness.StartSimDuel(seed);
    int lastState = -1;
    std::set<const CTask*> seen;
    int frames = 0;
    while (harness.Step(false) && frames++ < 200000) {
      const int state = scene.GetAttackEffect().GetState();
      strikes += state == CAttackEffect::kStrike && lastState != state ? 1 : 0;
      damages += state == CAttackEffect::kDamage && lastState != state ? 1 : 0;
      lastState = state;
      const CChainMarkers& list = scene.GetChainMarkers();
      for (std::size_t i = 0; i < list.Size(); ++i) markers += seen.insert(list[i]).second ? 1 : 0;
    }
    EXPECT_TRUE(scene.IsDuelOver()) << "seed " << seed;
    EXPECT_FALSE(scene.GetAttackEffect().IsBusy());
    EXPECT_FALSE(scene.GetChainMarkers().IsChainMarkerBusy());
  }
  EXPECT_GT(strikes, 0);
  EXPECT_GT(damages, 0);
  EXPECT_GT(markers, 0);
}

}  // namespace
}  // namespace duel_screen

/*
 * Turns what the duel engine asks of the screen into work for the parts of the duel scene, and
 * answers the engine's questions from those same parts. Show requests enter through present, which
 * offers each one to a fixed chain of presenters until one takes it; the rest are direct calls
 * passed on to a single scene part. Animated requests mostly become tasks handed to the scene's
 * running-effect list, while the busy and alive queries read the current state of the effects,
 * marks, sprites and dialogs. Places on screen go back to the engine as two 16-bit halves in one
 * word.
 */
#include "duel_screen/duel_screen_port.h"

#include <algorithm>

#include "card_view/card_pictures.h"
#include "duel_screen/duel_screen_host.h"
#include "duel_screen/effects/attack_effect.h"
#include "duel_screen/effects/caption_banners.h"
#include "duel_screen/effects/card_effects.h"
#include "duel_screen/effects/chain_markers.h"
#include "duel_screen/effects/duel_curtain.h"
#include "duel_screen/effects/duel_start_end.h"
#include "duel_screen/effects/fusion_effects.h"
#include "duel_screen/effects/ormath_effect.h"
#include "duel_screen/effects/tesk_effect.h"
#include "duel_screen/effects/travel_chance_effects.h"
#include "duel_screen/effects/tribute_fusion_marks.h"
#include "duel_screen/field/duel_field.h"
#include "duel_screen/sprites/card_sprite_manager.h"
#include "duel_screen/status/duel_status.h"
#include "shell/cursor/cursor_layer.h"

namespace duel_screen {

namespace {

// x fills the low 16 bits and y the high 16. For example x 300 and y 200 give 0x00C8012C. The
// masks keep a negative x from spilling into y's half: -1 is stored as 0xFFFF, so a reader that
// expects negative positions must sign-extend each half.
engine::u32 Packed(ScreenPoint p) {
  return static_cast<engine::u32>(p.x & 0xFFFF) | static_cast<engine::u32>(p.y & 0xFFFF) << 16;
}

}  // namespace

// Kinds listed here are routed to the scene's hooks and reach no other presenter. A kind left out
// falls to the default and goes on to the scene's own parts, so a new reaction or tutorial kind
// meant for the hooks has to be added to this list.
bool IsShellPresentation(engine::Show kind) {
  using engine::Show;
  switch (kind) {
    case Show::ReactCardDestroyed:
    case Show::ReactCardRevealed:
    case Show::ReactSpellSet:
    case Show::ReactSpellTrapPlayed:
    case Show::ReactCardFlip:
    case Show::ReactPositionChange:
    case Show::ReactLifePointChange:
    case Show::ReactResponseChosen:
    case Show::ReactFlipEffect:
    case Show::ReactCard:
    case Show::ReactFusion:
    case Show::ReactOrmathWin:
    case Show::TutorialBustupShow:
    case Show::TutorialBustupHide:
    case Show::TutorialTextShow:
    case Show::TutorialTextHide:
    case Show::TutorialSpotRect:
    case Show::TutorialSpotPoint:
    case Show::TutorialSpotlightHide:
    case Show::TutorialExpect:
    case Show::TutorialWait:
    case Show::TutorialLessonMode: return true;
    default: return false;
  }
}

// The setup record stays with the scene and is looked up on each call, so a seed stored by
// set_duel_seed is what the next duel_seed returns.
int DuelScreenPort::duel_setup_mode() const { return m_scene.GetSetup().mode; }
engine::u32 DuelScreenPort::duel_seed() const { return m_scene.GetSetup().seed; }
void DuelScreenPort::set_duel_seed(engine::u32 seed) { m_scene.GetSetup().seed = seed; }
engine::u16 DuelScreenPort::duel_version() const { return static_cast<engine::u16>(m_scene.GetSetup().version); }
void DuelScreenPort::record_round_result(int result) { engine::update_match_record(m_scene.GetSetup(), result); }

// The order of the steps decides who handles a kind: hooks, status, marks, fusion and win effects,
// card effects, moving effects, and last the switch. The first to accept ends the call, so a kind
// claimed early never reaches a later case for it.
void DuelScreenPort::present(const engine::Presentation& what) {
  using engine::Show;
  if (IsShellPresentation(what.kind)) {
    m_scene.GetHooks().Present(what);
    return;
  }
  // The short-circuit matters: each of these presenters acts as it answers, and a true result
  // keeps the following ones from acting on the same request.
  if (m_scene.GetStatus().Present(what) || PresentMarks(what) || PresentFusionAndWin(what)) return;
  if (IsCardEffect(what.kind)) {
    // A card index of 0 means the request names no card, so the sprite at the place is asked
    // instead. sprite_card gives -1 when no sprite stands there, and the maximum lifts that to 0,
    // so the effect never receives a negative card.
    const int card = what.card_index != 0 ? what.card_index : std::max(sprite_card(what.at), 0);
    m_scene.AddDuelEffect(MakeCardEffect(m_scene.EffectContext(), what, card));
    // The tally is kept by kind and covers the card effects and the moving effects below. Effects
    // started by the earlier presenters or by the switch are not counted in it.
    ++m_cardEffectsBuilt[static_cast<int>(what.kind)];
    return;
  }
  if (PresentMovingEffect(what)) {
    ++m_cardEffectsBuilt[static_cast<int>(what.kind)];
    return;
  }
  switch (what.kind) {
    case Show::PlayDuelBgmByLead: m_scene.PlayBgmByLead(); break;
    case Show::FieldKind: m_scene.SetFieldKind(what.a); break;
    case Show::ShowCardDetail: m_scene.ShowCardDetail(what.card_index); break;
    case Show::HandShuffled: m_scene.TellHandShuffled(what.player); break;
    case Show::PlaceSprite:
    case Show::AnimateSprite:
    case Show::RetargetSprite:
    case Show::SpriteShowsCard:
    case Show::FocusSprite:
    case Show::PileArrive:
    case Show::PileShuffle:
    case Show::PileTurnOver:
    case Show::PileSortKey: PresentSprite(what); break;
    case Show::DuelStartEffect: m_scene.AddDuelEffect(new CDuelStartEffect(m_scene.EffectContext())); break;
    case Show::DuelEndEffect:
      m_scene.AddDuelEffect(new CDuelEndEffect(m_scene.EffectContext(), what.a, what.b != 0));
      break;
    case Show::MessageDialog: m_scene.OpenDialog(what.a, what.b, what.c, what.text); break;
    case Show::CurtainCloseEffect: m_scene.AddDuelEffect(new CCurtainCloseEffect(m_scene.EffectContext())); break;
    // Presenters still to come complete at once.
    default: break;
  }
}

// Returns true when the kind was taken, which also makes present count it. Each case either leaves
// a new task for the shared hand-over at the end or returns on its own, so the null start value is
// never handed over.
bool DuelScreenPort::PresentMovingEffect(const engine::Presentation& what) {
  using engine::Show;
  const DuelEffectContext context = m_scene.EffectContext();
  CTask* task = nullptr;
  switch (what.kind) {
    case Show::CardTravelEffect: task = new CCardTravelEffect(context, what.card_index, what.at, what.to); break;
    case Show::DiceEffect: task = new CDiceEffect(context, what.at, what.a); break;
    case Show::CoinEffect: task = new CCoinEffect(context, what.at, what.a, what.b, what.c); break;
    case Show::TeskEffect: task = new CTeskEffect(context, what.a, what.at, what.b != 0); break;
    case Show::AutoDuelBanner: task = new CAutoDuelBanner(context); break;
    case Show::LanDuelBanner:
      // The scene of a LAN duel has it from the start: one stands.
      m_scene.ShowLanBanner();
      return true;
    default: return false;
  }
  // The running-effect list owns the task from here on, so it must not be deleted or kept as owned
  // here.
  m_scene.AddDuelEffect(task);
  return true;
}

// These requests drive marks that the scene already holds, so no task is created. They continue
// what the direct calls further down began: an attack started by attack_effect_begin is struck and
// ended here, and a tribute or fusion mark started there is released here.
bool DuelScreenPort::PresentMarks(const engine::Presentation& what) {
  using engine::Show;
  CAttackEffect& attack = m_scene.GetAttackEffect();
  switch (what.kind) {
    case Show::AttackEffectEnd: attack.End(); return true;
    case Show::AttackEffectStrike: attack.Strike(what.player, what.a); return true;
    case Show::AttackEffectResetAim: attack.ResetAim(); return true;
    case Show::AttackEffectShowDamage:
      // The battle record's result bytes: player 0's low, player 1's high.
      attack.ShowDamage(what.a, what.b, what.c & 0xFF, (what.c >> 8) & 0xFF);
      return true;
    case Show::ChainMarkerResolve: m_scene.GetChainMarkers().RemoveChainMarker(what.player, what.a, what.b); return true;
    case Show::TributeRelease: m_scene.GetTributeFusionEffects().ReleaseTributeEffect(what.player, what.a); return true;
    case Show::FusionMaterialRelease:
      m_scene.GetTributeFusionEffects().ReleaseFusionMaterialEffect(what.player, what.a, what.b);
      return true;
    default: return false;
  }
}

// Every kind named here returns true even if nothing could be shown, so present does not offer it
// to the later steps.
bool DuelScreenPort::PresentFusionAndWin(const engine::Presentation& what) {
  using engine::Show;
  const DuelEffectContext context = m_scene.EffectContext();
  switch (what.kind) {
    case Show::ShuffleEffect: m_scene.AddDuelEffect(new CShuffleEffect(context, what.player)); return true;
    case Show::NegateEffect: m_scene.AddDuelEffect(new CNegateEffect(context, what.at)); return true;
    case Show::FusionEffect: {
      const int mode = m_scene.GetSetup().mode;
      // localFusing compares the fusing player with the duel's local player at the moment the
      // effect is built. Tutorial and LAN duels both switch speaks off, whoever fuses.
      const FusionVoice voice{.localFusing = what.player == m_scene.GetDuel().rec.local_player(),
                              .speaks = !engine::is_tutorial_duel(mode) && !engine::is_lan_duel(mode)};
      // The callback captures this port, so the port must still exist whenever the effect calls
      // it.
      m_scene.AddDuelEffect(
          new CFusionEffect(context, what.card_index, {what.a, what.b, what.c}, voice, [this] { m_scene.PlayBgmByLead(); }));
      return true;
    }
    case Show::CardRiseEffect: {
      // The first hand card showing the card leaves the hand; nothing when
      // none shows it.
      CCardSpriteManager& sprites = m_scene.GetSprites();
      // The hand sprite is hidden before the rise effect is added, so that the card is not drawn
      // in the hand while it rises. The effect gets the sprite itself by reference, not just its
      // card number.
      if (CCardSprite* sprite = HandSpriteShowing(sprites, what.player, what.card_index)) {
        sprite->SetVisible(false);
        m_scene.AddDuelEffect(new CCardRiseEffect(context, sprites, *sprite));
      }
      return true;
    }
    case Show::OrmathEffect: m_scene.AddDuelEffect(new COrmathEffect(context)); return true;
    default: return false;
  }
}

// The three mark queries each ask a different part; none of them covers the others, nor the
// running-effect list.
bool DuelScreenPort::is_attack_effect_busy() const { return m_scene.GetAttackEffect().IsBusy(); }
bool DuelScreenPort::is_chain_marker_busy() const { return m_scene.GetChainMarkers().IsChainMarkerBusy(); }
bool DuelScreenPort::are_marks_busy() const { return m_scene.GetTributeFusionEffects().IsTributeFusionBusy(); }

// The result comes straight from the chain markers, unlike the void starters of the attack and
// tribute marks below.
bool DuelScreenPort::chain_marker_add(int player, int zone, int link) {
  return m_scene.GetChainMarkers().AddChainMarker(player, zone, link);
}
void DuelScreenPort::attack_effect_begin(int side) { m_scene.GetAttackEffect().Begin(side); }
void DuelScreenPort::attack_effect_aim(int zone) { m_scene.GetAttackEffect().Aim(zone); }
void DuelScreenPort::attack_effect_hold() { m_scene.GetAttackEffect().Hold(); }
void DuelScreenPort::start_tribute_effect(int player, int zone) {
  m_scene.GetTributeFusionEffects().StartTributeEffect(player, zone);
}
void DuelScreenPort::start_fusion_material_effect(int player, int location, int index) {
  m_scene.GetTributeFusionEffects().StartFusionMaterialEffect(player, location, index);
}
void DuelScreenPort::set_help_hint(int hint_id) { m_scene.SetHelpHintRequest(hint_id); }

// The headless base gets the call first and the scene second, with the same arguments, so the
// state the base keeps and the picture on screen stay in step.
void DuelScreenPort::show_response_wait(bool waiting, std::span<const engine::BoardPlace> places) {
  HeadlessScreen::show_response_wait(waiting, places);
  m_scene.ShowResponseWait(waiting, places);
}
void DuelScreenPort::clear_tribute_fusion_effects() { m_scene.GetTributeFusionEffects().ClearTributeFusionEffects(); }

// The sprite found from the place serves only the animate, show-card and focus cases. The pile
// cases look up their pile by player, with the graveyard or deck fixed by the kind or the location
// taken from a. A missing sprite or pile makes those requests do nothing.
void DuelScreenPort::PresentSprite(const engine::Presentation& what) {
  using engine::Show;
  CCardSpriteManager& sprites = m_scene.GetSprites();
  const int location = WordLocation(what.at);
  // The sprite of a place, or the pile sprite of a pile.
  CCardSprite* sprite = sprites.GetSprite(what.at);
  // A place without a sprite of its own falls back to the pile of its player and location, and
  // this may still leave a null pointer.
  if (sprite == nullptr) sprite = sprites.GetPileSprite(WordPlayer(what.at), location);
  switch (what.kind) {
    case Show::PlaceSprite: sprites.PlaceSprite(what.card_index, what.at); break;
    case Show::AnimateSprite:
      if (sprite != nullptr) sprite->SetAnimation(what.a, what.b);
      break;
    case Show::RetargetSprite: sprites.RetargetSprite(what.at); break;
    case Show::SpriteShowsCard:
      if (sprite != nullptr) sprite->SetCard(what.card_index);
      break;
    case Show::FocusSprite:
      // A null sprite is stored on purpose without a check: it clears the focus, and
      // hovered_sprite_card then reports 0.
      sprites.View().focused = sprite;
      // A zero a leaves an earlier freeze as it was; it does not lift it.
      if (what.a != 0) sprites.View().focusFrozen = true;
      break;
    case Show::PileArrive:
      if (CPileSprite* pile = sprites.GetPileSprite(what.player, kGraveyard)) pile->StartArrive(what.card_index);
      break;
    case Show::PileShuffle:
      if (CPileSprite* pile = sprites.GetPileSprite(what.player, kDeck)) pile->StartShuffle();
      break;
    case Show::PileTurnOver:
      if (CPileSprite* pile = sprites.GetPileSprite(what.player, what.a)) pile->StartTurnOver();
      break;
    case Show::PileSortKey:
      if (CPileSprite* pile = sprites.GetPileSprite(what.player, what.a)) pile->SetSortKey(what.b);
      break;
    default: break;
  }
}

void DuelScreenPort::show_action_menu(int code) {
  HeadlessScreen::show_action_menu(code);
  // Codes from 0 up to kCursorActionShapes - 1 pick consecutive shapes, so code 2 gives
  // kCursorShapeAction + 2. A negative code, or one at the limit or above, restores the normal
  // cursor instead of selecting a shape outside the range.
  if (code >= 0 && code < kCursorActionShapes) {
    ui_set_cursor_shape(kCursorShapeAction + code);
  } else {
    ui_reset_cursor_shape();
  }
}

void DuelScreenPort::hide_action_menu() {
  HeadlessScreen::hide_action_menu();
  ui_reset_cursor_shape();
}

bool DuelScreenPort::sprites_busy() const { return m_scene.GetSprites().IsBusy(); }
bool DuelScreenPort::card_sprites_busy() const { return m_scene.GetSprites().AnyCardSpriteBusy(); }

// -1 says that no sprite stands at the place, which keeps it apart from a sprite whose card is 0.
// present relies on this when it clamps the value.
int DuelScreenPort::sprite_card(engine::LocationWord at) const {
  const CCardSprite* sprite = m_scene.GetSprites().GetSprite(at);
  return sprite != nullptr ? sprite->GetCard() : -1;
}

// Here a missing pile gives 0, not -1, since the result is unsigned.
engine::u16 DuelScreenPort::grave_pile_card(int player) const {
  const CPileSprite* pile = m_scene.GetSprites().GetPileSprite(player, kGraveyard);
  return pile != nullptr ? static_cast<engine::u16>(pile->GetCard()) : 0;
}

void DuelScreenPort::move_sprite(engine::LocationWord from, engine::LocationWord to, bool at_once) {
  if (at_once) {
    m_scene.GetSprites().MoveSpriteAtOnce(from, to);
  } else {
    m_scene.GetSprites().MoveSprite(from, to);
  }
}

void DuelScreenPort::remove_sprite(engine::LocationWord at) { m_scene.GetSprites().RemoveSprite(at); }
void DuelScreenPort::swap_sprites(engine::LocationWord a, engine::LocationWord b) { m_scene.GetSprites().SwapSprites(a, b); }
void DuelScreenPort::refresh_deck_pile(int player) { m_scene.GetSprites().RefreshPile(player, kDeck); }

// Reads the focus kept in the sprite view, which FocusSprite requests also set; the duel argument
// is not used, and 0 means nothing is focused.
engine::u16 DuelScreenPort::hovered_sprite_card(const engine::Duel&) const {
  const CCardSprite* sprite = m_scene.GetSprites().View().focused;
  return sprite != nullptr ? static_cast<engine::u16>(sprite->GetCard()) : 0;
}

void DuelScreenPort::flash_pile_sprite(int player, int location) {
  if (CPileSprite* pile = m_scene.GetSprites().GetPileSprite(player, location)) pile->StartFlash();
}

bool DuelScreenPort::is_field_view_busy() const { return m_scene.GetField().IsBusy(); }
void DuelScreenPort::set_field_zone_flash(int player, int zone) { m_scene.GetField().SetFieldZoneFlash(player, zone); }
void DuelScreenPort::set_field_flag(engine::u32 mask) { m_scene.GetField().SetFieldFlag(mask); }

// Sets the same flag as a FocusSprite request with a non-zero a, but leaves the focused sprite
// unchanged.
void DuelScreenPort::freeze_card_focus() { m_scene.GetSprites().View().focusFrozen = true; }
void DuelScreenPort::play_sound_cue(int cue) { PlayDuelSoundCue(cue); }

bool DuelScreenPort::any_duel_effect_alive() const { return m_scene.AnyDuelEffectAlive(); }
bool DuelScreenPort::any_task_alive() const { return m_scene.AnyTaskAlive(); }
void DuelScreenPort::open_choice_window(engine::Duel&, int player, int kind, engine::CardNumber card_number) {
  m_scene.OpenChoiceWindow(player, kind, card_number);
}

// Busy and alive are separate questions to the scene's dialog, so a caller must pick the one it
// means to wait for.
bool DuelScreenPort::is_card_choice_busy() const { return m_scene.IsDialogBusy(); }
bool DuelScreenPort::is_dialog_alive() const { return m_scene.IsDialogAlive(); }
bool DuelScreenPort::is_overlay_busy() const { return m_scene.GetHooks().IsOverlayBusy(); }
bool DuelScreenPort::is_phase_banner_busy() const { return m_scene.GetStatus().IsPhaseBannerBusy(); }
bool DuelScreenPort::is_life_counter_busy(int player) const { return m_scene.GetStatus().IsLifeCounterBusy(player); }
int DuelScreenPort::pick_phase_by_pointer(engine::Duel& duel) { return m_scene.PickPhaseByPointer(duel); }
bool DuelScreenPort::is_tutorial_wait_pending() const { return m_scene.GetHooks().IsTutorialWaitPending(); }

int DuelScreenPort::hit_test_board(int x, int y) const { return m_scene.GetGeometry().HitTestBoard(x, y); }

engine::u32 DuelScreenPort::card_screen_pos(int player, int location, int index) const {
  return Packed(m_scene.GetGeometry().GetCardScreenPos(player, location, index));
}

engine::u32 DuelScreenPort::zone_screen_pos(int player, int location, int index) const {
  return Packed(m_scene.GetGeometry().GetZoneScreenPos(player, location, index));
}

// Uses the same layout as the packed positions, width low and height high: 40 by 58 would give
// 0x003A0028.
engine::u32 DuelScreenPort::card_picture_size() const {
  const CardPictureSize small = CCardPictures::SmallSize();
  return static_cast<engine::u32>(small.width & 0xFFFF) | static_cast<engine::u32>(small.height & 0xFFFF) << 16;
}

}  // namespace duel_screen

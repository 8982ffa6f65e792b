// What the engine asks of the duel screen: the presentations of the events it
// plays, the busy tests it waits on, the card sprites that card-move requests
// drive, the card-choice window, geometry and the duel setup values.
// HeadlessScreen (headless.h) presents nothing and is never busy.
//
// The engine changes every record itself; the screen only shows. Nothing the
// screen answers may change the records, except through the engine calls
// named in a comment (life points through lp_show_change, choices through
// the choice list).
#pragma once

#include <span>
#include <string_view>

#include "engine/flow/board_place.h"
#include "engine/state/duel.h"

namespace engine {

// A presentation the engine starts and does not wait on by itself (it waits
// through the busy tests). The fields a kind reads are named beside it; `at`
// and `to` are position words (LocationWord), `card_index` a card index,
// `number` a card number.
enum class Show : u8 {
  // Effect tasks of the running-effect list.
  SetEffect,            // at
  SummonEffect,         // at
  SpecialSummonEffect,  // at
  ActivateEffect,       // at
  CardPicture,          // card_index: the large card picture
  BreakEffect,          // at, card_index
  ExplosionEffect,      // at, card_index
  ShuffleEffect,        // player
  NegateEffect,         // at
  FusionEffect,         // player, card_index, a b c the three materials
  DiceEffect,           // at, a the result
  CoinEffect,           // at, a result bits, b called side, c coin count
  TeskEffect,           // at, a letter value, b mode (0 one letter, 1 the win)
  CardTravelEffect,     // card_index, at (from), to
  CardRiseEffect,       // player, card_index: the first hand sprite showing it rises
  CurtainCloseEffect,
  OrmathEffect,
  DuelStartEffect,
  AutoDuelBanner,
  LanDuelBanner,
  DuelEndEffect,        // a the result from the local side: 0 won, 1 lost, 2 draw; b 1: by a surrender
  // Opponent reactions (player, number, values a b c).
  ReactCardDestroyed,
  ReactCardRevealed,
  ReactSpellSet,
  ReactSpellTrapPlayed,
  ReactCardFlip,        // a the new face-up state
  ReactPositionChange,
  ReactLifePointChange, // a the signed amount
  ReactResponseChosen,  // the player chose a card to answer a question of the chain
  ReactFlipEffect,      // number, b 1 when an attack turned it face up (a flip summon 0)
  ReactCard,            // number, b reaction type
  ReactFusion,
  ReactOrmathWin,
  PlayDuelBgmByLead,
  // Card sprites and piles.
  PlaceSprite,          // card_index, at
  AnimateSprite,        // at, a animation kind, b timer
  RetargetSprite,       // at: the sprite of at's place turns to at's position and face
  SpriteShowsCard,      // at, card_index
  FocusSprite,          // at; a nonzero: freeze the focus
  PileShuffle,          // player (deck)
  PileArrive,           // player, card_index: the card slides onto the graveyard pile
  PileTurnOver,         // player, a location
  PileSortKey,          // player, a location, b sort key
  ShowCardDetail,       // card_index
  HandShuffled,         // player: the hand's order was drawn anew after a card of it was shown
  // Battle, phases, field, marks.
  AttackEffectEnd,
  AttackEffectStrike,   // player the target side (-1 the attacker's opponent), a target zone (-1 direct)
  AttackEffectResetAim,
  AttackEffectShowDamage,  // a damage of side 0, b of side 1, c flags 0 | flags 1 << 8
  PhaseIndicator,       // player, a phase (-1 none)
  FieldKind,            // a field kind
  ChainMarkerResolve,   // player, a zone, b link
  TributeRelease,       // player, a zone
  FusionMaterialRelease,  // player, a zone, b value
  // Life-point counters: what the engine's life-point record shows.
  LifePointsChange,     // player, a amount, b zone (-1 none)
  LifePointsRoll,       // player, a the new total: the counter rolls to it
  // The lesson overlay.
  TutorialBustupShow,   // a side
  TutorialBustupHide,
  TutorialTextShow,     // a x, b y, c z, text, player flag
  TutorialTextHide,
  TutorialSpotRect,     // a centre x, b centre y, c half width, d half height
  TutorialSpotPoint,    // a x, b y, c size
  TutorialSpotlightHide,
  TutorialExpect,       // a expected value, at expected position
  TutorialWait,         // a the condition word
  TutorialLessonMode,   // a mode
  // A message dialog becomes the current dialog.
  MessageDialog,        // a kind, b value, text
};

// `text` is valid only during the call that passes it.
struct Presentation {
  Show kind;
  int player = 0;
  LocationWord at = 0;
  LocationWord to = 0;
  u16 card_index = 0;
  CardNumber number{};
  int a = 0, b = 0, c = 0, d = 0;
  std::string_view text{};
};

class ScreenPort : public HelpHintSink {
 public:
  virtual ~ScreenPort() = default;

  // Duel setup.
  virtual int duel_setup_mode() const = 0;
  virtual u32 duel_seed() const = 0;
  virtual void set_duel_seed(u32 seed) = 0;
  virtual u16 duel_version() const = 0;
  virtual void record_round_result(int result) = 0;

  virtual void present(const Presentation& what) = 0;

  // Busy tests. any_duel_effect_alive answers whether an effect of the
  // running-effect list is busy: the duel-end effect and the banners stay
  // in the list without ever being busy.
  virtual bool any_duel_effect_alive() const = 0;
  // Whether any task of the running-effect list is still alive.
  virtual bool any_task_alive() const = 0;
  // The current dialog exists and is busy.
  virtual bool is_card_choice_busy() const = 0;
  // The current dialog exists and is alive.
  virtual bool is_dialog_alive() const = 0;
  virtual bool is_chain_marker_busy() const = 0;
  virtual bool is_phase_banner_busy() const = 0;
  virtual bool is_attack_effect_busy() const = 0;
  virtual bool is_field_view_busy() const = 0;
  virtual bool is_overlay_busy() const = 0;
  // The lesson overlay has not cleared its wait condition yet.
  virtual bool is_tutorial_wait_pending() const = 0;
  // The tribute and fusion-material marks.
  virtual bool are_marks_busy() const = 0;
  virtual bool is_life_counter_busy(int player) const = 0;
  // Card sprites or pile sprites move or animate.
  virtual bool sprites_busy() const = 0;
  // Card sprites only (card-move requests do not wait for the piles).
  virtual bool card_sprites_busy() const = 0;

  // Card sprites: the card index a sprite at a place shows, -1 without a
  // sprite there; the card the graveyard pile sprite shows.
  virtual int sprite_card(LocationWord at) const = 0;
  virtual u16 grave_pile_card(int player) const = 0;
  // The steps of card-move requests.
  virtual void move_sprite(LocationWord from, LocationWord to, bool at_once) = 0;
  virtual void remove_sprite(LocationWord at) = 0;
  virtual void swap_sprites(LocationWord a, LocationWord b) = 0;

  virtual void refresh_deck_pile(int player) = 0;
  virtual void flash_pile_sprite(int player, int location) = 0;
  virtual void set_field_zone_flash(int player, int zone) = 0;
  // Bit 5 * player + zone: the monster zones shown as shut.
  virtual void set_field_flag(u32 mask) = 0;

  // The chain markers add a marker; false when they cannot.
  virtual bool chain_marker_add(int player, int zone, int link) = 0;

  // Opens the card-choice window of a kind for a human side over the filled
  // choice list; the window marks the picks in the list. `card_number` is
  // the card whose rule asks for the pick (kNoCard or kNoCardNumber: none, a
  // pile looked at).
  virtual void open_choice_window(Duel& duel, int player, int kind, CardNumber card_number) = 0;

  virtual void play_sound_cue(int cue) = 0;
  virtual void attack_effect_begin(int side) = 0;
  virtual void attack_effect_aim(int zone) = 0;
  virtual void attack_effect_hold() = 0;
  virtual void start_tribute_effect(int player, int zone) = 0;
  virtual void start_fusion_material_effect(int player, int location, int index) = 0;
  virtual void clear_tribute_fusion_effects() = 0;

  // The human: the input of this frame (asked once per frame, by the input
  // read), and the pointer's action icon.
  virtual PlayerInput read_player_input() = 0;
  // Shows the icon of an action code on the pointer (cursor shape code + 1).
  virtual void show_action_menu(int code) = 0;
  virtual void hide_action_menu() = 0;

  // Pointer and geometry.
  // The card index the focused card sprite of the last input shows, 0
  // without one.
  virtual u16 hovered_sprite_card(const Duel& duel) const = 0;
  virtual void freeze_card_focus() = 0;
  // (code << 8) | player of the board place under a screen position, -1 outside.
  virtual int hit_test_board(int x, int y) const = 0;
  // x in the low half, y in the high half.
  virtual u32 card_screen_pos(int player, int location, int index) const = 0;
  virtual u32 zone_screen_pos(int player, int location, int index) const = 0;
  // The small card picture: width in the low half, height in the high half.
  virtual u32 card_picture_size() const = 0;
  // The phase picked on the phase indicator this frame, -1 without a click.
  virtual int pick_phase_by_pointer(Duel& duel) = 0;

  // The duel waits for the local human to point at the card he responds
  // with (he said yes to the question whether he responds): `places` holds
  // the places whose cards may respond. Called when the wait begins, and
  // with `waiting` false when it ends.
  virtual void show_response_wait(bool waiting, std::span<const BoardPlace> places) = 0;
};

}  // namespace engine

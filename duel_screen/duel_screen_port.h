// The duel screen's side of the engine: the engine's ScreenPort and help-hint
// sink over one duel scene. Every presentation kind and port call goes to the
// scene object that presents it. Reactions, the lesson overlay and the LAN
// balloons go to the shell through DuelSceneHooks.
#pragma once

#include <array>

#include "engine/flow/headless.h"

class CDuelScene;

namespace duel_screen {

class DuelScreenHost;

// What the shell shows for the duel screen: the opponent's reactions, the
// lesson overlay and the LAN message balloons. The default shows nothing and
// is never busy.
class DuelSceneHooks {
 public:
  virtual ~DuelSceneHooks() = default;
  // A reaction, lesson or balloon presentation; false when not the shell's.
  virtual bool Present(const engine::Presentation& /*what*/) { return false; }
  // The lesson overlay waits for the player or shows a text.
  virtual bool IsOverlayBusy() const { return false; }
  virtual bool IsTutorialWaitPending() const { return false; }
  // The scene on screen (from its Enter), null once it goes: the reactions
  // reach its curtain, its running effects and its music through it.
  virtual void Attach(CDuelScene* /*scene*/) {}
};

// The kinds the shell presents (reactions, lesson overlay).
bool IsShellPresentation(engine::Show kind);

class DuelScreenPort final : public engine::HeadlessScreen {
 public:
  explicit DuelScreenPort(DuelScreenHost& scene) : m_scene(scene) {}

  int duel_setup_mode() const override;
  engine::u32 duel_seed() const override;
  void set_duel_seed(engine::u32 seed) override;
  engine::u16 duel_version() const override;
  void record_round_result(int result) override;

  void present(const engine::Presentation& what) override;
  void play_sound_cue(int cue) override;

  bool any_duel_effect_alive() const override;
  bool any_task_alive() const override;
  bool is_card_choice_busy() const override;
  bool is_dialog_alive() const override;
  bool is_overlay_busy() const override;
  bool is_phase_banner_busy() const override;
  bool is_life_counter_busy(int player) const override;
  bool is_attack_effect_busy() const override;
  bool is_chain_marker_busy() const override;
  bool are_marks_busy() const override;
  int pick_phase_by_pointer(engine::Duel& duel) override;
  void show_response_wait(bool waiting, std::span<const engine::BoardPlace> places) override;
  bool is_tutorial_wait_pending() const override;

  bool sprites_busy() const override;
  bool card_sprites_busy() const override;
  int sprite_card(engine::LocationWord at) const override;
  engine::u16 grave_pile_card(int player) const override;
  void move_sprite(engine::LocationWord from, engine::LocationWord to, bool at_once) override;
  void remove_sprite(engine::LocationWord at) override;
  void swap_sprites(engine::LocationWord a, engine::LocationWord b) override;
  void refresh_deck_pile(int player) override;
  void flash_pile_sprite(int player, int location) override;
  bool is_field_view_busy() const override;
  void set_field_zone_flash(int player, int zone) override;
  void set_field_flag(engine::u32 mask) override;
  // The action menu's icon is the pointer's shape.
  void show_action_menu(int code) override;
  void hide_action_menu() override;
  engine::u16 hovered_sprite_card(const engine::Duel& duel) const override;

  bool chain_marker_add(int player, int zone, int link) override;
  // The card-choice window over the filled choice list becomes the current
  // dialog.
  void open_choice_window(engine::Duel& duel, int player, int kind, engine::CardNumber card_number) override;
  void attack_effect_begin(int side) override;
  void attack_effect_aim(int zone) override;
  void attack_effect_hold() override;
  void start_tribute_effect(int player, int zone) override;
  void start_fusion_material_effect(int player, int location, int index) override;
  void clear_tribute_fusion_effects() override;
  void freeze_card_focus() override;
  // The help hint the engine asks for in this tick.
  void set_help_hint(int hint_id) override;

  int hit_test_board(int x, int y) const override;
  engine::u32 card_screen_pos(int player, int location, int index) const override;
  engine::u32 zone_screen_pos(int player, int location, int index) const override;
  engine::u32 card_picture_size() const override;

  // How many effect tasks of the card, travel, dice, coin, letter and
  // caption kinds the port built for the kind.
  int CardEffectsBuilt(engine::Show kind) const { return m_cardEffectsBuilt[static_cast<int>(kind)]; }

 private:
  void PresentSprite(const engine::Presentation& what);
  // The card travel, dice, coin, letter and caption tasks; false for other
  // kinds.
  bool PresentMovingEffect(const engine::Presentation& what);
  // The battle, chain and mark presentations; false for other kinds.
  bool PresentMarks(const engine::Presentation& what);
  // The fusion, negate, shuffle, card-rise and special-win effects; false
  // for other kinds.
  bool PresentFusionAndWin(const engine::Presentation& what);

  DuelScreenHost& m_scene;
  std::array<int, 256> m_cardEffectsBuilt{};
};

}  // namespace duel_screen

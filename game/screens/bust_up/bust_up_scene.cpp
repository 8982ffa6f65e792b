/*
 * Shows the character's portraits, both on a screen of its own around a duel and inside a running
 * one. CBustUpScene adds one portrait task on entry, runs it frame by frame and leaves once no
 * task is busy. During a duel the hooks receive an event, DuelPickers copies the state of the
 * attached duel scene, a picker makes its Choice, and Show turns that into sounds or tasks held by
 * the scene. The duel half depends on Attach having been called; until then the pickers stay
 * silent.
 */
#include "game/screens/bust_up/bust_up_scene.h"

#include <cstdio>
#include <string>

#include "duel_screen/duel_scene.h"
#include "duel_screen/effects/duel_curtain.h"
#include "engine/flow/duel_flow.h"
#include "engine/flow/duel_setup.h"
#include "engine/state/board_basics.h"
#include "engine/state/duel.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/core/stage.h"
#include "game/game_services.h"
#include "shell/input/game_input.h"
#include "shell/input/game_mouse.h"
#include "game/screens/bust_up/bust_up_tasks.h"
#include "shell/sound/sound_requests.h"

// Read once in Enter, so it must be set before the scene is entered. Any value but
// kPortraitAfterMatch gives the start portrait.
std::int32_t g_PortraitMode = kPortraitBeforeDuel;
// Read only when the portrait has finished, so it may still change while the scene runs.
std::int32_t g_PortraitNextScene = SCENE_MAIN_MENU;

namespace {
// Frame updates and draws with the same groups, so what is moved is also what is seen.
constexpr std::uint32_t kPortraitGroups = TASK_GROUP_SCREEN | TASK_GROUP_OVERLAY;
}

int CBustUpScene::MatchResult() {
  CGameServices* game = GameServices();
  return game != nullptr ? static_cast<int>(game->GetDuelSetup().match.result) : engine::MATCH_NONE;
}

// Without game services only the result is filled in, as MATCH_NONE, and the other fields keep
// their defaults.
bust_up::ResultEnding CBustUpScene::Ending() {
  bust_up::ResultEnding ending;
  ending.result = MatchResult();
  CGameServices* game = GameServices();
  if (game == nullptr) return ending;
  ending.match = engine::is_match_duel(game->GetDuelSetup().mode);
  // The duel just played, the last of a match.
  const engine::Duel& duel = game->GetDuel();
  ending.how = engine::duel_get_ending(duel);
  const int character = engine::opponent_of(duel.rec.local_player());
  // Compares the final total only, so life points lost and won back still count as untouched.
  ending.characterUntouched = duel.rec.player(character).life_points >= engine::kStartingLifePoints;
  return ending;
}

void CBustUpScene::Enter() {
  // The input that led here does not count on the next screen.
  if (g_Input != nullptr) g_Input->Lock();
  if (g_Mouse != nullptr) g_Mouse->Lock();
  bust_up::PortraitContext context;
  context.curtain = duel_screen::ActiveDuelCurtain();
  context.stage = GameOf(*this) != nullptr ? GameOf(*this)->GetStage() : nullptr;
  if (g_PortraitMode == kPortraitAfterMatch) {
    m_tasks.Add(new bust_up::CResultPortrait(context, Ending()));
  } else {
    m_tasks.Add(new bust_up::CStartPortrait(context));
  }
}

// Returns 0 on every path; leaving goes through the stage or the manager instead.
int CBustUpScene::Frame(CImage* target) {
  // Frames may still arrive after the scene has asked to leave, and a second request must not be
  // made.
  if (m_left) return 0;
  UpdateTasks(kPortraitGroups);
  DrawTasks(target, kPortraitGroups);
  if (m_tasks.AnyBusy()) return 0;
  m_left = true;
  // A next scene that is this one, or none, goes to the main menu.
  const int next =
      IsSceneId(g_PortraitNextScene) && g_PortraitNextScene != SCENE_BUSTUP ? g_PortraitNextScene : SCENE_MAIN_MENU;
  CStage* stage = GameOf(*this) != nullptr ? GameOf(*this)->GetStage() : nullptr;
  // The stage is needed for the leaving effect; without one the manager swaps the scenes directly.
  if (stage != nullptr) {
    ReplaceWithTransition(*this, *stage, target, kLeaveEffect, next);
  } else if (CSceneManager* manager = GetManager()) {
    manager->Replace(next);
  }
  return 0;
}

namespace bust_up {

namespace {

// Borrowed from the caller of Attach and never deleted here; null stands for no duel.
CDuelScene* g_reactionScene = nullptr;

// The music callback keeps the bare scene pointer, so the scene must still exist whenever a task
// calls it.
PortraitContext ContextOf(CDuelScene* scene) {
  PortraitContext context;
  if (scene == nullptr) return context;
  const duel_screen::DuelEffectContext effects = scene->EffectContext();
  context.curtain = effects.curtain;
  context.stage = effects.stage;
  context.playDuelBgm = [scene] { scene->PlayBgmByLead(); };
  return context;
}

// Reaction 7 gives "bust_up/reaction07.txt"; the modulo holds the number to two digits.
std::string ReactionLayout(int reaction) {
  char name[48];
  std::snprintf(name, sizeof name, "bust_up/reaction%02d.txt", reaction % 100);
  return name;
}

// Takes over a newly made task: it goes to the duel scene or is deleted here, so callers must not
// touch it afterwards.
void AddToDuel(CTask* task) {
  if (g_reactionScene != nullptr) {
    g_reactionScene->AddDuelEffect(task);
  } else {
    delete task;  // no duel to hold it
  }
}

}  // namespace

CDuelScene* ReactionScene() { return g_reactionScene; }

// A voice of 0 shows nothing at all, not even the portrait.
void ShowReaction(int reaction, std::uint32_t voice) {
  if (voice == 0) return;
  if (reaction == 0) {
    AddToDuel(new CVoiceOnlyTask(voice));
  } else {
    AddToDuel(new CReactionPortrait(ContextOf(g_reactionScene), ReactionLayout(reaction), voice, 0, true));
  }
}

void Show(const Choice& choice) {
  switch (choice.act) {
    case Act::kNothing: break;
    case Act::kShowReaction: ShowReaction(choice.reaction, choice.voice); break;
    case Act::kPlayEffect: PlaySound(choice.voice); break;
    case Act::kSummonPortrait: AddToDuel(new CSummonPortrait(ContextOf(g_reactionScene), choice.variant)); break;
    case Act::kBigReaction:
      // Played directly, so it sounds even when there is no duel to hold the portrait. The
      // portrait is built here and not through ShowReaction, which has no place for a second
      // voice.
      PlaySound(kBigReactionStream);
      AddToDuel(new CReactionPortrait(ContextOf(g_reactionScene), ReactionLayout(choice.reaction), choice.voice,
                                      choice.secondVoice, true));
      break;
  }
}

// Copies the values as they are at the moment of the call, so a new set is made for each event.
// Card lookup and generator keep their defaults.
Pickers DuelPickers() {
  Pickers pickers;
  if (g_reactionScene == nullptr) {
    pickers.duel.setupMode = engine::SETUP_TUTORIAL;  // no duel: nothing to say
    return pickers;
  }
  const engine::Duel& duel = g_reactionScene->GetDuel();
  pickers.duel.setupMode = g_reactionScene->GetSetup().mode;
  pickers.duel.localSide = duel.rec.local_player();
  pickers.duel.turnWord = duel.rec.state.turn_word;
  pickers.duel.turnCount = duel.rec.state.turn_count;
  pickers.duel.lifePoints[0] = duel.rec.player(0).life_points;
  pickers.duel.lifePoints[1] = duel.rec.player(1).life_points;
  return pickers;
}

// Turn cleanup has its own entry point and does not pass through Present.
void BustUpOnTurnCleanup(int player) { Show(DuelPickers().OnTurnCleanup(player)); }

void CBustUpHooks::Attach(CDuelScene* scene) { g_reactionScene = scene; }

// True means the kind belongs to these hooks, even if the picker chose to say nothing; other kinds
// return false.
bool CBustUpHooks::Present(const engine::Presentation& what) {
  using engine::Show;
  const Pickers pickers = DuelPickers();
  const int p = what.player;
  switch (what.kind) {
    // Inside this function plain Show is the engine's list of kinds, so the function that shows a
    // choice needs its namespace.
    case Show::ReactCardDestroyed: bust_up::Show(pickers.OnCardDestroyed(p, what.number)); return true;
    case Show::ReactCardRevealed: bust_up::Show(pickers.OnCardRevealed(p, what.number)); return true;
    case Show::ReactSpellSet: bust_up::Show(pickers.OnSpellSet(p)); return true;
    case Show::ReactSpellTrapPlayed: bust_up::Show(pickers.OnSpellTrapPlayed(p, what.number)); return true;
    // The event's numbers change meaning with its kind: a is a face-up flag here but the signed
    // change for life points.
    case Show::ReactCardFlip: bust_up::Show(pickers.OnCardFlip(p, what.a != 0)); return true;
    case Show::ReactPositionChange: bust_up::Show(pickers.OnPositionChange(p)); return true;
    case Show::ReactLifePointChange: bust_up::Show(pickers.OnLifePointChange(p, what.a)); return true;
    case Show::ReactResponseChosen: bust_up::Show(pickers.Reaction02(p)); return true;
    case Show::ReactFlipEffect: bust_up::Show(pickers.Reaction04(p, what.number, what.b != 0)); return true;
    case Show::ReactCard: bust_up::Show(pickers.CardReaction(p, what.number, what.b)); return true;
    case Show::ReactFusion: bust_up::Show(pickers.OnFusion(p)); return true;
    case Show::ReactOrmathWin: bust_up::Show(pickers.OnOrmathWin(p)); return true;
    default: return false;
  }
}

}  // namespace bust_up

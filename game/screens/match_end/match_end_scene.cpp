/*
 * Carries the game from a finished duel to its next screen through a chain of states, of which
 * each frame runs exactly one. Enter finds the duel and its setup record and makes the result
 * picture; Frame then runs the current state, updates the tasks and draws them. A handler builds
 * its popup or task when m_count is 0 and in later frames waits for it to finish before it calls
 * ChangeState. The outcome stored by the record state is needed again by NextScene, so recording
 * has to come before leaving.
 */
#include "game/screens/match_end/match_end_scene.h"

#include "deck/deck_popups.h"
#include "deck/file_selector.h"
#include "deck/reward/reward_screen.h"
#include "display/image.h"
#include "engine/cards/card_db.h"
#include "engine/flow/duel_flow.h"
#include "engine/flow/duel_setup.h"
#include "engine/flow/net.h"
#include "engine/state/duel.h"
#include "lan/lan_session.h"
#include "platform/input/action_map.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/core/stage.h"
#include "game/game_services.h"
#include "shell/input/game_input.h"
#include "shell/input/game_mouse.h"
#include "shell/save/collection.h"
#include "shell/save/install_identity.h"
#include "shell/save/replay_file.h"
#include "shell/save/save_archive.h"
#include "shell/save/save_notices.h"
#include "game/screens/bust_up/bust_up_scene.h"

namespace {

// A popup that was never made counts as closed, so a state waiting on it moves on instead of
// standing still.
bool PopupClosed(const CPopup* popup) {
  return popup == nullptr || !popup->IsAlive() || popup->GetState() == POPUP_CLOSED;
}

// Either device may be missing; a null pointer simply counts as not pressed.
bool ConfirmPressed() {
  return (g_Mouse != nullptr && g_Mouse->LeftPressed()) || (g_Input != nullptr && g_Input->IsPressed(kActionDecide));
}
// Escape or a right click: the way out of the LAN duel's waits.
bool LeavePressed() {
  return (g_Mouse != nullptr && g_Mouse->RightPressed()) || (g_Input != nullptr && g_Input->IsPressed(kActionCancel));
}

}  // namespace

CMatchEndScene::CMatchEndScene() = default;
// The popups are complete types here.
CMatchEndScene::~CMatchEndScene() = default;

void CMatchEndScene::Enter() {
  // The click that ended the duel does nothing here.
  if (g_Input != nullptr) g_Input->Lock();
  if (g_Mouse != nullptr) g_Mouse->Lock();
  if (CGameServices* game = GameOf(*this)) {
    // Without a game object both pointers stay null, which is why the later states test them
    // before use.
    m_duel = &game->GetDuel();
    m_setup = &game->GetDuelSetup();
  }
  m_state = kStateStart;
  m_count = 0;
  // The entry of the duel just played, or the engine's result when the
  // match record kept none.
  int result = m_duel != nullptr ? engine::duel_get_result(*m_duel) : 0;
  if (m_setup != nullptr) {
    const engine::MatchRecord& match = m_setup->match;
    // The count is one-based, so the last duel sits one below it: after three duels the entry read
    // is duel_results[2]. A count of 0 or one beyond the array leaves the engine's result in
    // place.
    if (match.duel_count > 0 && match.duel_count <= match.duel_results.size()) {
      result = match.duel_results[match.duel_count - 1u];
    }
  }
  // The picture is not added to m_tasks, so the waits on AnyAlive and AnyBusy in the match and
  // reward states do not include it.
  m_resultImage = std::make_unique<match_end::CResultImageTask>(
      match_end::CResultImageTask::SlotOf(result, LinkBroken(), Surrendered()));
}

bool CMatchEndScene::Surrendered() const {
  return m_duel != nullptr && (m_duel->rec.duel_mode & engine::duel_mode::kSurrendered) != 0;
}

bool CMatchEndScene::LinkBroken() const { return m_duel != nullptr && engine::net_link_broken(*m_duel); }

// The new state's handler first runs in the next frame and finds m_count at 0 there, its cue to
// build what it needs.
void CMatchEndScene::ChangeState(std::int32_t state) {
  m_state = state;
  m_count = -1;  // counted up to 0 at the end of this frame
}

int CMatchEndScene::Frame(CImage* target) {
  if (m_left || target == nullptr) return 0;
  RunState(target);
  ++m_count;
  // Leave has already handed over to the next scene, so nothing more is updated or drawn here.
  if (m_left) return 0;
  UpdateTasks(TASK_GROUP_SCREEN);
  CStage* stage = GameOf(*this) != nullptr ? GameOf(*this)->GetStage() : nullptr;
  // The layer is copied before the tasks are drawn, so that they appear on top of it.
  if (CImage* closed = stage != nullptr ? stage->GetLayer(kStageNewScreenLayer) : nullptr) target->Blt(closed, 0, 0);
  DrawTasks(target, TASK_GROUP_SCREEN);
  return 0;
}

void CMatchEndScene::RunState(CImage* target) {
  switch (m_state) {
    case kStateStart:
      // A broken link bypasses the record, the replay question and the rewards altogether.
      ChangeState(LinkBroken() ? kStateLinkBroken : kStateRecord);
      break;
    case kStateRecord: {
      DuelResultRecord record;
      if (m_duel != nullptr) record.result = engine::duel_get_result(*m_duel);
      record.surrendered = Surrendered();
      record.lanDuel = m_setup != nullptr && engine::is_lan_duel(m_setup->mode);
      record.matchDecided = m_setup != nullptr && m_setup->match.result != engine::MATCH_NONE;
      record.character = g_OpponentCharacter;
      // The outcome is kept because NextScene later asks it whether the CPU level was already at
      // the top.
      m_outcome = RecordDuelResult(record);
      // After a surrender no replay is offered.
      ChangeState(record.surrendered ? kStateMatch : kStateQuestion);
      break;
    }
    case kStateQuestion: RunQuestion(); break;
    case kStateSelector: RunSelector(); break;
    case kStateWarning: RunWarning(); break;
    case kStateMatch: RunMatch(); break;
    case kStateRewards: RunRewards(); break;
    case kStateLinkBroken:
      // The picture of the broken link stands until a click, Enter, Escape
      // or a right click; the continue marker and its words say so.
      if (m_count == 0) m_marker = m_tasks.Add(new match_end::CContinueMarkerTask());
      if (!ConfirmPressed() && !LeavePressed()) break;
      // The task list owns the marker, so the pointer is cleared together with the kill and
      // GetContinueMarker returns null from then on.
      if (m_marker != nullptr) m_marker->Kill();
      m_marker = nullptr;
      ChangeState(kStateLeave);
      break;
    case kStateLeave: Leave(target); break;
    default: break;
  }
}

void CMatchEndScene::RunQuestion() {
  if (m_count == 0) {
    m_question = std::make_unique<CConfirmPopup>(kReplayQuestion, g_Mouse, kQuestionX, kQuestionY);
    return;
  }
  if (!PopupClosed(m_question.get())) return;
  // Answer 0 is yes; any other answer goes on without saving.
  const bool yes = m_question != nullptr && m_question->GetAnswer() == 0;
  m_question.reset();
  ChangeState(yes ? kStateSelector : kStateMatch);
}

void CMatchEndScene::RunSelector() {
  if (m_count == 0) {
    m_selector = std::make_unique<CFileSelector>(g_Mouse);
    m_selector->Open(kReplaySaveMode, kPopupX, kPopupY, kCommonFolderName, kReplayFilePattern);
    m_selector->Open();
    return;
  }
  if (!PopupClosed(m_selector.get())) return;
  const bool chosen = m_selector != nullptr && !m_selector->IsCancelled();
  // The path is copied out before the reset below destroys the selector. The extension is always
  // appended: "replay" becomes "replay.vdr".
  const std::string path = chosen ? m_selector->GetFullPath() + ".vdr" : std::string();
  m_selector.reset();
  // A cancelled selector writes nothing and does not count as a failure.
  const bool failed = chosen && WriteReplay(path) != 0;
  if (failed) m_unwrittenReplay = path;
  ChangeState(failed ? kStateWarning : kStateMatch);
}

int CMatchEndScene::WriteReplay(const std::string& path) {
  CGameServices* game = GameOf(*this);
  // Without the objects that supply the data it reports 1, which RunSelector treats like any
  // failed write.
  if (game == nullptr || m_setup == nullptr || g_InstallIdentity == nullptr) return 1;
  ReplayHeader header;
  header.format_version = static_cast<std::uint32_t>(m_setup->version);
  // Only the lowest bit is kept, so both player fields in the header are 0 or 1.
  header.local_side = static_cast<std::uint32_t>(m_setup->local_side & 1);
  header.first_player = static_cast<std::uint32_t>(m_setup->first_player & 1);
  header.random_seed = m_setup->seed;
  return game->GetSaveArchive()->WriteReplayFile(path, g_InstallIdentity->identity(), header);
}

void CMatchEndScene::RunWarning() {
  if (m_count == 0) {
    // The warning names the file that could not be written.
    const std::string text = FailedSaveNotice(FailedSave::kReplay, m_unwrittenReplay);
    m_warning = std::make_unique<CWarningPopup>(g_Mouse, OnScreenText(text), kPopupX, kPopupY);
    return;
  }
  if (!PopupClosed(m_warning.get())) return;
  m_warning.reset();
  // Back to the selector for another name; the loop ends with a successful write or a cancel.
  ChangeState(kStateSelector);
}

void CMatchEndScene::RunMatch() {
  if (m_count == 0 && m_setup != nullptr && engine::is_match_duel(m_setup->mode)) {
    if (m_resultImage) m_resultImage->StartFade();
    m_tasks.Add(new match_end::CMatchOverlayTask(m_setup->match));
  }
  // Outside a match no overlay was added, so the list is empty and this state lasts a single
  // frame.
  if (!m_tasks.AnyAlive()) ChangeState(kStateRewards);
}

void CMatchEndScene::RunRewards() {
  const bool won = m_setup != nullptr && m_setup->match.result == engine::MATCH_WON;
  const bool lan = m_setup != nullptr && engine::is_lan_duel(m_setup->mode);
  // An undecided match has not been won yet, so the cards come once at its end and not after each
  // duel. Passing this test also proves that m_setup is not null, which step 1 relies on.
  if (Surrendered() || !won || lan) {
    ChangeState(kStateLeave);
    return;
  }
  switch (m_rewardStep) {
    case 0:
      // The result picture fades before the rewards come.
      if (m_resultImage) m_resultImage->StartFade();
      if (m_resultImage == nullptr || !m_resultImage->IsBusy()) m_rewardStep = 1;
      break;
    case 1:
      // The card reward screen; the scene waits while it is busy.
      m_reward = m_tasks.Add(new CRewardScreen(engine::is_match_duel(m_setup->mode)));
      m_rewardStep = 2;
      break;
    default:
      if (!m_tasks.AnyBusy()) ChangeState(kStateLeave);
      break;
  }
}

int CMatchEndScene::NextScene() {
  const int mode = m_setup != nullptr ? m_setup->mode : engine::SETUP_SINGLE;
  const bool undecided = m_setup == nullptr || m_setup->match.result == engine::MATCH_NONE;
  // Tested before the portrait branch, since a match with duels still to play must not show its
  // final portrait.
  if (mode == engine::SETUP_MATCH && undecided) return SCENE_DECK_SWAP;
  if (mode == engine::SETUP_SINGLE || mode == engine::SETUP_MATCH) {
    // A match won with the CPU already at its top level ends the game.
    const bool won = m_setup != nullptr && m_setup->match.result == engine::MATCH_WON;
    g_PortraitMode = kPortraitAfterMatch;
    // The portrait scene comes first in either case; this global holds the screen that follows it.
    g_PortraitNextScene = won && m_outcome.levelWasAtTop && !Surrendered() ? SCENE_ENDING : SCENE_MAIN_MENU;
    return SCENE_BUSTUP;
  }
  return SCENE_MAIN_MENU;
}

void CMatchEndScene::Leave(CImage* target) {
  // Set first, so that Frame ignores every later call.
  m_left = true;
  LanClose();
  // Chosen before the replacement, because it reads this scene's members.
  const int next = NextScene();
  CStage* stage = GameOf(*this) != nullptr ? GameOf(*this)->GetStage() : nullptr;
  if (stage != nullptr) {
    ReplaceWithTransition(*this, *stage, target, kLeaveEffect, next);
  } else if (CSceneManager* manager = GetManager()) {
    manager->Replace(next);
  }
}

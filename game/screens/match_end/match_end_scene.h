// The match-end scene (SCENE_MATCH_END): follows every single duel, every
// duel of a match and every LAN duel. Over the duel's last picture (the
// closed curtain in stage layer 2) it records the result in the save data,
// offers to save the replay, shows the marks of a match, hands out the card
// rewards after a win, and leads on: to the result portrait, the deck swap
// between the duels of a match, the ending, or the main menu.
//
// The finished duel is read from the game object's duel and setup record:
// the duel scene is gone by now.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shell/core/scene.h"
#include "shell/core/task.h"
#include "shell/save/duel_record.h"
#include "game/screens/match_end/match_end_tasks.h"

class CConfirmPopup;
class CRewardScreen;
class CFileSelector;
class CWarningPopup;

namespace engine {
struct Duel;
struct DuelSetupRecord;
}  // namespace engine

class CMatchEndScene : public CScene {
 public:
  enum : std::int32_t {
    kStateStart = 0,
    kStateRecord = 1,
    kStateQuestion = 2,   // save the replay?
    kStateSelector = 3,   // the replay's file name
    kStateWarning = 4,    // the replay could not be written
    kStateMatch = 5,      // the match overlay
    kStateRewards = 6,
    kStateLinkBroken = 7,
    kStateLeave = 8,
  };
  static constexpr std::int32_t kLeaveEffect = 42;
  // The replay question stands below the result picture (centred at 400,
  // 300, its motto reaching down to y 412), so that the words stay readable.
  static constexpr int kQuestionX = 400;
  static constexpr int kQuestionY = 508;
  static constexpr int kPopupX = 400;
  static constexpr int kPopupY = 300;
  static constexpr int kReplayQuestion = 1;  // the confirm popup's variant
  static constexpr int kReplaySaveMode = 4;

  CMatchEndScene();
  ~CMatchEndScene() override;

  void Enter() override;
  int Frame(CImage* target) override;

  std::int32_t GetState() const { return m_state; }
  std::int32_t GetCount() const { return m_count; }
  match_end::CResultImageTask* GetResultImage() const { return m_resultImage.get(); }
  const CTaskList& GetTasks() const { return m_tasks; }
  CConfirmPopup* GetQuestion() const { return m_question.get(); }
  CWarningPopup* GetWarning() const { return m_warning.get(); }
  CFileSelector* GetSelector() const { return m_selector.get(); }
  // The continue marker while the broken link's picture waits for a click
  // (owned by the tasks).
  match_end::CContinueMarkerTask* GetContinueMarker() const { return m_marker; }
  // The card reward screen once the rewards have begun (owned by the tasks).
  CRewardScreen* GetRewardScreen() const { return m_reward; }

 private:
  void RunState(CImage* target);
  void ChangeState(std::int32_t state);
  void RunQuestion();
  void RunSelector();
  void RunWarning();
  void RunMatch();
  // Writes the duel's replay log with its start values and decks: 0 or the
  // save archive's code.
  int WriteReplay(const std::string& path);
  void RunRewards();
  void Leave(CImage* target);
  // The next screen by the setup mode.
  int NextScene();
  bool Surrendered() const;
  bool LinkBroken() const;

  engine::Duel* m_duel = nullptr;
  engine::DuelSetupRecord* m_setup = nullptr;
  CTaskList m_tasks;
  std::unique_ptr<match_end::CResultImageTask> m_resultImage;
  std::unique_ptr<CConfirmPopup> m_question;
  std::unique_ptr<CWarningPopup> m_warning;
  std::string m_unwrittenReplay;  // the replay file that could not be written
  std::unique_ptr<CFileSelector> m_selector;
  std::int32_t m_state = kStateStart;
  std::int32_t m_count = 0;
  int m_rewardStep = 0;
  CRewardScreen* m_reward = nullptr;
  match_end::CContinueMarkerTask* m_marker = nullptr;
  DuelRecordOutcome m_outcome;
  bool m_left = false;
};

// Rock-paper-scissors before a duel against the CPU or over the LAN: the
// winner chooses who begins.
//
// Two reels of hands run sideways: the opponent's, face down, in the upper
// band and the player's in the lower band. The player stops his reel by
// clicking a hand; the opponent's pick (the CPU's draw, or the peer's
// message) stops the upper reel on a hand of that kind; both hands turn up.
// A draw plays again. The winner chooses whether the local player or the
// opponent begins (upper or lower choice); the CPU chooses at random. From
// the second duel of a match on, the loser of the previous duel chooses at
// once. The scene then writes the first player into the duel's set-up and
// leaves for the duel.
//
// Over the LAN, whenever the scene waits for the other player (to be ready,
// to choose a hand, to choose who begins, to start the duel), words on the
// middle bar say so, naming the player; Esc or a right click leaves for the
// main menu at any moment before the duel, closing the link so that the
// other player is told.
//
// Hand kinds 0, 1, 2 (rock, scissors, paper): kind k beats kind (k + 1) % 3.
// A hand at reel index i has kind i % 3; reel positions are pixels * 256.
// All pictures come from "janken/janken.txt".
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "display/text/text_image.h"
#include "platform/files/image_table.h"
#include "shell/core/scene.h"

namespace engine {
struct Duel;
struct DuelSetupRecord;
}  // namespace engine
class CStage;

inline constexpr const char* kJankenLayout = "janken/janken.txt";

// The peer of a LAN duel as the scene sees it; the game's LAN session by
// default, a fake pair in tests.
struct JankenLink {
  std::function<int(const void* payload, int length)> send;
  // The oldest payload into the buffer: its length, 0 when none waits.
  std::function<unsigned(void* buffer, unsigned capacity)> receive;
  std::function<bool()> bothPresent;
  std::function<void()> close;
  std::array<std::string, 2> names;  // 0 local, 1 remote
};

// What the scene reads and writes of the game: the duel's set-up (mode, local
// side, first player, match record), the duel (its link marked broken when
// the peer goes), the stage for the transitions, and the LAN link.
struct JankenParts {
  engine::DuelSetupRecord* setup = nullptr;
  engine::Duel* duel = nullptr;
  CStage* stage = nullptr;
  JankenLink link;
};

// The input of a frame, as the scene reads it.
struct JankenInput {
  int x = -1;
  int y = -1;  // the pointer (its glide position while it glides)
  bool decide = false;
  bool left = false, right = false, up = false, down = false;
  bool leave = false;  // cancel or a right click
};

// Ids of the words that say whom a LAN rock-paper-scissors waits for, in the
// game's text table ("%s" the other player's name), and how to leave.
namespace janken_words {
inline constexpr unsigned kWaitingToBeReady = 4257;
inline constexpr unsigned kWaitingForAHand = 4258;
inline constexpr unsigned kWaitingForTheChoice = 4259;
inline constexpr unsigned kWaitingToStart = 4242;
inline constexpr unsigned kHowToLeave = 4260;
}  // namespace janken_words

class CJankenScene : public CScene {
 public:
  enum State : std::int32_t {
    kSpinUp = 0,
    kPick = 1,
    kStopping = 2,
    kTurnUp = 3,  // also undoing the turn after a draw (timer below 0)
    kResult = 4,
    kPanelIn = 5,
    kChooseFirst = 6,
    kLeaving = 7,
  };
  // Messages of a LAN duel, little-endian 16-bit words.
  enum : std::uint16_t {
    kMsgReady = 0xFC64,  // code
    kMsgHand = 0xFC65,   // code, kind
    kMsgFirst = 0xFC66,  // code, side
    kMsgDone = 0xFC67,   // code
  };
  static constexpr std::int32_t kTopSpeed = 512;
  static constexpr std::int32_t kSpeedStep = 16;
  static constexpr std::int32_t kEaseFrames = 16;
  static constexpr std::int32_t kSpinUpFrames = 32;
  static constexpr std::int32_t kTurnEnd = 256;
  static constexpr std::int32_t kLeaveEnd = 384;
  static constexpr std::int32_t kPanelOffset = 400;
  static constexpr int kScreenWidth = 800;
  // The bands: the choice area's sides, the upper and the lower band.
  static constexpr int kChoiceLeft = 200, kChoiceRight = 600;
  static constexpr int kUpperTop = 50, kUpperBottom = 250;
  static constexpr int kLowerTop = 350, kLowerBottom = 550;

  // The parts from the game object (the scene factory's way).
  CJankenScene();
  explicit CJankenScene(JankenParts parts) : m_parts(std::move(parts)) {}

  void Enter() override;
  int Frame(CImage* target) override;

  // The reel index whose hand beats, loses to or draws with another: the
  // result of a try, 0 draw, 1 the player wins, 2 the opponent wins.
  static std::int32_t ResultOf(std::int32_t opponentHand, std::int32_t playerHand);
  // One step of a reel easing to its target, at ease counter e (1-16).
  static std::int32_t Eased(std::int32_t position, std::int32_t target, std::int32_t e);

  std::int32_t GetState() const { return m_state; }
  std::int32_t GetTimer() const { return m_timer; }
  std::int32_t GetReadiness() const { return m_readiness; }
  std::int32_t GetPlayerPosition() const { return m_playerPos; }
  std::int32_t GetSpeed() const { return m_speed; }
  std::int32_t GetPlayerHand() const { return m_playerHand; }
  std::int32_t GetOpponentHand() const { return m_opponentHand; }
  std::int32_t GetResult() const { return m_result; }
  std::int32_t GetTries() const { return m_tries; }
  std::int32_t GetFirstPlayer() const { return m_firstPlayer; }
  bool HasChosen() const { return m_chosen; }
  bool HasLeft() const { return m_left; }
  // The scene it left for (SCENE_DUEL, SCENE_MATCH_END or SCENE_MAIN_MENU); -1 before.
  int GetNextScene() const { return m_nextScene; }
  // The words of a LAN wait shown now (UTF-8, naming the other player),
  // empty when the scene does not wait for the other player.
  std::string GetWaitWords() const;
  // The id of those words, 0 for none.
  unsigned WaitingFor() const;
  int GetHandHeight() const { return m_handH; }
  // How a first-player choice looks: the player's to pick (lit while the
  // pointer selects it), or not his (the opponent picks): dimmed, and the
  // opponent's pick plain once known, so that neither ever looks chosen by
  // the player.
  enum class ChoiceLook { kLive, kLit, kInert, kOpponentsPick };
  ChoiceLook GetChoiceLook(bool upper) const;
  // The x of the winner's ribbon's centre: in the space right of the choice
  // panel, which comes in over the bands' middle and would cover it.
  int WinMarkCentreX();
  // The CPU's kinds drawn so far, in order (for tests).
  const std::vector<std::int32_t>& GetCpuKinds() const { return m_cpuKinds; }

 protected:
  // The frame's pointer, keys and decide; the pointer's glides.
  virtual JankenInput ReadInput();
  virtual void GlideTo(int x, int y);
  virtual void GlideIfKeyInput(int x, int y);

 private:
  bool IsLan() const;
  int LocalSide() const;
  void SendStep(std::uint16_t code);
  void CpuChooses();
  void ReadPeer(CImage* target);
  void LeaveForMatchEnd(CImage* target);
  // The player leaves before the duel: the link closes, the menu follows.
  void LeaveForMenu(CImage* target);
  void Leave(CImage* target);

  void SpinUp(const JankenInput& input);
  void Pick(const JankenInput& input);
  void ChooseFirst(const JankenInput& input);
  void Advance(std::int32_t& position, std::int32_t speed) const;
  std::int32_t CentredTarget(std::int32_t hand) const;
  std::int32_t HandAt(std::int32_t position, int x) const;

  void DrawScreen(CImage* target);
  void DrawBand(CImage* target, int top, std::int32_t position);
  void DrawReel(CImage* target, bool opponent);
  void DrawTurnedHand(CImage* target, bool opponent, int turn);
  void DrawChoices(CImage* target);
  // The words of a LAN wait where the pick's hint stands (inside the choice
  // panel while that is in).
  void DrawWait(CImage* target);
  void LayOutWait(unsigned words, bool inPanel);
  void DrawPart(CImage* target, int part, int x, int y, int alpha = 256);
  void DrawPartCentred(CImage* target, int part, int cx, int cy, int alpha = 256);

  JankenParts m_parts;
  CLocalizedImageTable m_table;
  std::int32_t m_bandOffset = 0;
  std::int32_t m_state = kSpinUp;
  std::int32_t m_readiness = 0;
  std::int32_t m_timer = 0;
  std::int32_t m_playerPos = 0;
  std::int32_t m_playerTarget = 0;
  std::int32_t m_opponentPos = 0;
  std::int32_t m_opponentTarget = 0;
  std::int32_t m_speed = 0;
  std::int32_t m_ease = 0;
  std::int32_t m_playerHand = -1;
  std::int32_t m_opponentHand = -1;
  std::int32_t m_opponentChoice = -1;
  std::int32_t m_result = 0;
  std::int32_t m_tries = 0;
  std::int32_t m_firstPlayer = -1;
  std::int32_t m_cpuFirstPlayer = -1;
  bool m_lanDone = false;
  // The player has picked in this try (a reel target may be 0 itself).
  bool m_chosen = false;
  // The hands have been turned up in this scene (not so when a match skips them).
  bool m_handsShown = false;
  bool m_loserDark = false;
  bool m_left = false;
  int m_handW = 1;
  int m_handH = 1;
  std::array<CTextSurface, 2> m_names;
  int m_nextScene = -1;
  // The words of the wait shown (what they wait for, how to leave), and
  // which they are.
  std::array<CTextSurface, 2> m_wait;
  unsigned m_waitShown = 0;
  bool m_waitInPanel = false;
  std::vector<std::int32_t> m_cpuKinds;
};

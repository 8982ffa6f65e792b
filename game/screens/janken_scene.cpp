/*
 * Plays the hand game that settles who goes first, as a state machine stepped once a frame. Two
 * reels spin, the player stops the lower one, the upper runs on into the opponent's hand, and both
 * hands turn up; a draw turns them back and spins again, otherwise the winner names the first
 * player. SendStep and ReadPeer are the two ends of a small LAN protocol; against the computer
 * SendStep fills in the answers itself, so the states wait on the same fields either way. Frame
 * steps the state, draws it, then reads at most one message.
 */
#include "game/screens/janken_scene.h"

#include <algorithm>
#include <cstdlib>

#include "display/image.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "display/transform/sprite_transform.h"
#include "engine/flow/duel_setup.h"
#include "engine/flow/net.h"
#include "engine/state/duel.h"
#include "lan/lan_session.h"
#include "platform/app/random.h"
#include "platform/files/little_endian.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/core/stage.h"
#include "shell/cursor/cursor_layer.h"
#include "game/game_services.h"
#include "shell/input/game_input.h"
#include "shell/input/game_mouse.h"
#include "shell/language/language.h"
#include "shell/save/save_notices.h"
#include "shell/sound/sound_requests.h"
#include "platform/os/codepage.h"

namespace {

// Parts of "janken/janken.txt".
enum : int {
  kPartTopFrame = 1,
  kPartHint = 2,
  kPartMiddleFrame = 4,
  kPartBottomFrame = 6,
  kPartPanel = 7,
  kPartChoiceGlow = 8,
  kPartStopMarks = 9,
  // Each kind owns a block of five parts: for kind 2 the reel hand is 20, marked 21, the turned-up
  // hand 23 and the winner's 24.
  kPartReelHand = 10,    // + 5 * kind; + 1 marked
  kPartTurnedHand = 13,  // + 5 * kind; + 1 the winner's
  kPartFaceDown = 25,
  kPartFaceDownStop = 26,
  kPartWinMark = 28,
  kPartUpperChoice = 29,  // + 1 selected
  kPartLowerChoice = 31,  // + 1 selected
  kPartBandFrame = 33,    // 33-38
  kPartCaptionPlayer = 41,
  kPartCaptionOpponent = 42,
};
constexpr int kBandFrames = 6;
constexpr int kBandQuarter = 200;
constexpr int kHandKinds = 3;
constexpr int kFullAlpha = 256;
constexpr int kMarkerFrames = 8;
constexpr int kResultDarkFrame = 8;
constexpr int kResultFrames = 32;
constexpr int kDrawFrames = 8;
constexpr std::uint32_t kLoserWeights = 0xA0A0A0;  // brightness 160 / 256
constexpr std::int32_t kHalfTurn = 256;            // 180 degrees in 1/512 turns
constexpr std::int32_t kUnitScale = 65536;
constexpr int kHalfDark = 128;
constexpr std::int32_t kLeaveEffect = 42;
constexpr int kMatchSkipHand = 7;
// The choices that are not the player's are drawn at this share of their
// alpha.
constexpr int kInertAlphaShare = 2;
constexpr int kWinMarkGap = 150;

constexpr std::uint32_t kPickSound = EffectRequest(0);
constexpr std::uint32_t kDecideSound = EffectRequest(1);
constexpr std::uint32_t kMusic = StreamRequest(2);
// The old music fades out over 15 frames.
constexpr std::int32_t kMusicFade = 15;

// Name labels of a LAN duel.
constexpr int kNameFace = 1;
constexpr int kNameSize = 18;
constexpr int kNameWeight = 700;
constexpr ColorRef kNameColour = 0xFFFF;
constexpr int kRemoteNameY = 16;
constexpr int kLocalNameY = 584;
// The room the bars leave a name (a name may be 259 characters long).
constexpr int kNameWidth = 240;

// The words of a LAN wait: what it waits for, and below it how to leave.
// They stand where the pick's hint stands on the middle bar, or inside the
// choice panel between its caption and the lower choice while it is in.
constexpr int kWaitFace = 1;
constexpr int kWaitSize = 17;
constexpr int kLeaveSize = 14;
constexpr ColorRef kWaitColour = MakeColorRef(0xE0, 0xD0, 0xF4);
constexpr int kBarWaitY = 317, kPanelWaitY = 352, kWaitLineGap = 18;
constexpr int kBarWaitWidth = 560, kPanelWaitWidth = 380;
// Stands for the other player's name in the words until they are fitted.
constexpr std::string_view kNameMark = "\x01";
constexpr std::uint32_t kLeaveSound = EffectRequest(2);

// A received message: its longest form (code and one word) and a buffer for
// whatever else the peer may send.
constexpr unsigned kReceiveCapacity = 256;

int EntryX(const CLocalizedImageTable& table, int part) { return table.GetValue(part) / 1000; }
int EntryY(const CLocalizedImageTable& table, int part) { return table.GetValue(part) % 1000; }

int Mod(std::int64_t value, std::int64_t modulus) {
  // The % operator keeps the sign of its left side, so -1 % 3 is -1; adding the modulus makes it
  // 2. The modulus must be positive.
  const std::int64_t m = value % modulus;
  return static_cast<int>(m < 0 ? m + modulus : m);
}

}  // namespace

CJankenScene::CJankenScene() = default;

std::int32_t CJankenScene::ResultOf(std::int32_t opponentHand, std::int32_t playerHand) {
  // 0 is a draw, 1 a win for the player, 2 for the opponent. Only the difference counts, so reel
  // indexes need no reducing: opponent 11 against player 7 gives 4, hence 1. Seen from the other
  // side the difference changes sign, so 1 here is 2 there.
  return Mod(static_cast<std::int64_t>(opponentHand) - playerHand, kHandKinds);
}

std::int32_t CJankenScene::Eased(std::int32_t position, std::int32_t target, std::int32_t e) {
  e = std::clamp(e, 0, kEaseFrames);
  // Called with e = 1, 2, 3 and so on, the factors cancel out: 15/16 of the first distance is
  // left, then 14/16, then 13/16. That makes an even glide which arrives at e = 16. Skipping a
  // value of e breaks the even pace, and e = 17 would divide by zero.
  return static_cast<std::int32_t>(target + (static_cast<std::int64_t>(position) - target) * (16 - e) / (17 - e));
}

bool CJankenScene::IsLan() const { return m_parts.setup != nullptr && engine::is_lan_duel(m_parts.setup->mode); }

int CJankenScene::LocalSide() const { return m_parts.setup != nullptr ? m_parts.setup->local_side : 1; }

void CJankenScene::Enter() {
  // A press still held from the screen before must not pick a hand here.
  if (g_Input != nullptr) g_Input->Lock();
  if (g_Mouse != nullptr) g_Mouse->Lock();
  // Parts that were set before Enter are kept; only an empty setup is filled from the game's
  // services.
  if (m_parts.setup == nullptr) {
    if (CGameServices* game = GameOf(*this)) {
      m_parts.setup = &game->GetDuelSetup();
      m_parts.duel = &game->GetDuel();
      m_parts.stage = game->GetStage();
      m_parts.link.send = LanSend;
      m_parts.link.receive = LanReceive;
      m_parts.link.bothPresent = [] { return LanBothPlayersPresent() != 0; };
      m_parts.link.close = LanClose;
      if (g_LanSession != nullptr) {
        m_parts.link.names = {g_LanSession->GetPlayerName(0), g_LanSession->GetPlayerName(1)};
      }
    }
  }
  m_table.LoadFromDataFolder(kJankenLayout);
  // A missing hand picture counts as one pixel: the reels divide by it.
  m_handW = 1;
  m_handH = 1;
  if (CImage* hand = TablePicture(m_table, kPartFaceDown)) {
    hand->GetSize(&m_handW, &m_handH);
    m_handW = std::max(m_handW, 1);
    m_handH = std::max(m_handH, 1);
  }
  const int w = m_handW;
  m_speed = 0;
  m_tries = 0;
  // Positions count 1/256 pixel of scroll. The player's reel starts 5, 6 or 7 hands along, so the
  // hand at the left edge differs from game to game.
  m_playerPos = w * static_cast<std::int32_t>(g_Random.Next() % kHandKinds + 5) * 256;
  m_opponentPos = w * 5 * 256;
  m_playerHand = m_opponentHand = m_opponentChoice = m_firstPlayer = m_cpuFirstPlayer = -1;
  m_readiness = 0;
  m_chosen = m_handsShown = m_loserDark = m_lanDone = m_left = false;
  m_nextScene = -1;
  m_waitShown = 0;
  m_bandOffset = 0;
  m_cpuKinds.clear();
  PlaySound(kMusic, kMusicFade);

  const engine::DuelSetupRecord* setup = m_parts.setup;
  if (setup != nullptr && engine::is_match_duel(setup->mode) && setup->match.duel_count >= 2) {
    // With duel_count at 2 this reads entry 0, the duel before the coming one. If that duel was a
    // draw, neither case below applies and the hands are played as usual.
    const int previous = setup->match.duel_results[static_cast<std::size_t>(setup->match.duel_count - 2)] & 3;
    if (previous == engine::MATCH_WON || previous == engine::MATCH_LOST) {
      // The loser of the previous duel chooses at once.
      m_result = previous == engine::MATCH_WON ? 2 : 1;
      // The hand game is skipped, so the choice panel stands fully in from the first frame.
      m_bandOffset = kPanelOffset;
      // Puts the skip hand at the middle of both reels, the same place CentredTarget would give.
      m_playerPos = m_opponentPos = (kMatchSkipHand * w - (kScreenWidth - w) / 2) * 256;
      m_playerHand = m_opponentHand = kMatchSkipHand;
      // CpuChooses does not run on this path, so the computer's choice of first player has to be
      // drawn here.
      m_cpuFirstPlayer = static_cast<std::int32_t>(g_Random.Next() & 1);
      m_state = kChooseFirst;
      m_timer = 0;
      return;
    }
  }
  if (IsLan()) {
    for (int i = 0; i < 2; ++i) {
      CTextSurface& name = m_names[static_cast<std::size_t>(i)];
      name.label.SetFace(FontSizeForLanguage(kNameFace));
      name.label.SetTextColor(kNameColour);
      name.label.SetShadowColor(-1);
      name.label.SetWeight(kNameWeight);
      name.label.SetFontSize(kNameSize);
      name.label.SetText(FitToWidth(name.label, m_parts.link.names[static_cast<std::size_t>(i)], kNameWidth));
      name.RenderPlain();
    }
  }
  m_state = kSpinUp;
  m_timer = 0;
}

// A LAN message is a little-endian code of two bytes, followed for the hand and the first player
// by one more word. Against the computer nothing is sent: the answer is put straight into the
// fields ReadPeer would set, so a caller may find it there as soon as this returns.
void CJankenScene::SendStep(std::uint16_t code) {
  if (IsLan()) {
    std::uint8_t message[4] = {};
    StoreLe16(message, code);
    int length = 2;
    if (code == kMsgHand || code == kMsgFirst) {
      // The reel index goes out reduced to its kind, 0 to 2, because the two reels are scrolled
      // independently and an index means nothing to the peer.
      const std::int32_t word = code == kMsgHand ? Mod(m_playerHand, kHandKinds) : m_firstPlayer;
      StoreLe16(message + 2, static_cast<std::uint16_t>(word));
      length = 4;
    }
    if (m_parts.link.send) m_parts.link.send(message, length);
    return;
  }
  switch (code) {
    case kMsgReady: m_readiness = 1; break;
    case kMsgHand: CpuChooses(); break;
    case kMsgDone: m_readiness = 7; break;
    default: break;
  }
}

// The CPU's pick: after a draw it draws once more when it would draw again.
void CJankenScene::CpuChooses() {
  std::int32_t kind = static_cast<std::int32_t>(g_Random.Next() % kHandKinds);
  // m_playerHand is already fixed here, since the player's decision is what triggers this call.
  // The second roll may match again, so after a draw another one has a chance of about 1 in 9
  // instead of 1 in 3.
  if (m_tries != 0 && kind == Mod(m_playerHand, kHandKinds)) {
    kind = static_cast<std::int32_t>(g_Random.Next() % kHandKinds);
  }
  ++m_tries;
  m_cpuFirstPlayer = static_cast<std::int32_t>(g_Random.Next() & 1);
  m_opponentChoice = kind;
  m_cpuKinds.push_back(kind);
}

void CJankenScene::Advance(std::int32_t& position, std::int32_t speed) const {
  // The row of hands repeats every three, so wrapping after 3 * 256 units per pixel of hand width
  // leaves it looking the same. With hands 100 pixels wide the position runs from 0 to 76799.
  position = Mod(static_cast<std::int64_t>(position) + speed, static_cast<std::int64_t>(768) * m_handW);
}

std::int32_t CJankenScene::CentredTarget(std::int32_t hand) const {
  // The scroll that brings the middle of a hand to the middle of the screen. With hands 160 wide
  // on a screen of 800, hand 7 gives (1120 + 80 - 400) * 256 = 204800. It is left unwrapped,
  // because Eased has to run straight towards it.
  return (m_handW * hand + m_handW / 2 - kScreenWidth / 2) * 256;
}

// Gives an index along the reel and not a kind: with hands 100 wide and a scroll of 250 pixels, x
// = 80 lies on hand 3, which is kind 0.
std::int32_t CJankenScene::HandAt(std::int32_t position, int x) const { return (x + position / 256) / m_handW; }

JankenInput CJankenScene::ReadInput() {
  JankenInput input;
  HoverPointerPosition(&input.x, &input.y);
  input.decide = (g_Input != nullptr && g_Input->IsPressed(kActionDecide)) || (g_Mouse != nullptr && g_Mouse->LeftPressed());
  if (g_Input != nullptr) {
    input.left = g_Input->IsPressed(kActionLeft);
    input.right = g_Input->IsPressed(kActionRight);
    input.up = g_Input->IsPressed(kActionUp);
    input.down = g_Input->IsPressed(kActionDown);
  }
  // Read in each duel, but Frame acts on it only over the LAN.
  input.leave = (g_Input != nullptr && g_Input->IsPressed(kActionCancel)) || (g_Mouse != nullptr && g_Mouse->RightPressed());
  return input;
}

void CJankenScene::GlideTo(int x, int y) {
  if (g_CursorLayer != nullptr) g_CursorLayer->GlideTo(x, y);
}

void CJankenScene::GlideIfKeyInput(int x, int y) {
  if (g_CursorLayer != nullptr) g_CursorLayer->GlideIfKeyInput(x, y);
}

void CJankenScene::SpinUp(const JankenInput& /*input*/) {
  // The timer is 0 only in the first frame of this state, so the ready message goes out once.
  if (m_timer == 0) SendStep(kMsgReady);
  ++m_timer;
  m_speed = std::min(m_speed + kSpeedStep, kTopSpeed);
  Advance(m_playerPos, m_speed);
  Advance(m_opponentPos, m_speed);
  // Both conditions are needed: the reels spin for a minimum time, and go on at full speed for as
  // long as the peer is not ready.
  if (m_timer >= kSpinUpFrames && m_readiness > 0) {
    GlideTo(kScreenWidth / 2, kLowerTop + m_handH / 2);
    m_state = kPick;
    m_timer = 0;
  }
}

void CJankenScene::Pick(const JankenInput& input) {
  // Counts up to the full marker and stays there; DrawReel fades the marker in by it.
  m_timer = std::min(m_timer + 1, kMarkerFrames);
  if (!m_chosen) {
    const bool inBand = input.x >= 0 && input.x < kScreenWidth && input.y >= kLowerTop && input.y < kLowerBottom;
    m_playerHand = inBand ? HandAt(m_playerPos, input.x) : -1;
    // The pointer on the band brakes the reel step by step to a halt, and leaving the band lets it
    // pick up speed again.
    m_speed = inBand ? std::max(m_speed - kSpeedStep, 0) : std::min(m_speed + kSpeedStep, kTopSpeed);
    if (input.left || input.right) {
      int x = kScreenWidth / 2;
      if (m_playerHand >= 0) {
        const std::int32_t next = m_playerHand + (input.right ? 1 : -1);
        // The middle of the neighbouring hand in screen pixels, kept on the screen. With no hand
        // under the pointer the keys lead to the middle of the band instead.
        x = std::clamp(next * m_handW + m_handW / 2 - m_playerPos / 256, 0, kScreenWidth - 1);
      }
      GlideIfKeyInput(x, kLowerTop + m_handH / 2);
    }
    if (input.decide && inBand) {
      // From here on the player's position is no longer wrapped: m_playerHand is an index along
      // the present scroll, and a wrap would make it point at another place.
      m_chosen = true;
      m_ease = 0;
      m_playerTarget = CentredTarget(m_playerHand);
      // The target must be set before this: against the computer the opponent's hand is known on
      // return, and the end of this method moves on to kStopping in the same frame.
      SendStep(kMsgHand);
      PlaySound(kPickSound);
    } else {
      Advance(m_playerPos, m_speed);
    }
  } else {
    m_ease = std::min(m_ease + 1, kEaseFrames);
    m_playerPos = Eased(m_playerPos, m_playerTarget, m_ease);
  }
  Advance(m_opponentPos, kTopSpeed);
  // The opponent's hand: the first of its kind from the hand now at the
  // centre on, so that the upper reel runs on into it.
  if (m_chosen && m_opponentChoice >= 0) {
    // Adding half a hand finds the first hand whose middle is still to come, so the reel keeps its
    // direction. With hands 100 wide, a screen of 800 and a scroll of 250, m starts at 7; the loop
    // adds at most 2 to reach the wanted kind.
    std::int32_t m = (m_opponentPos / 256 + kScreenWidth / 2 + m_handW / 2) / m_handW;
    while (Mod(m, kHandKinds) != m_opponentChoice) ++m;
    m_opponentHand = m;
    // Used up, so that after a draw the next round waits for a new hand.
    m_opponentChoice = -1;
    m_opponentTarget = CentredTarget(m);
    m_state = kStopping;
    m_timer = 0;
  }
}

void CJankenScene::ChooseFirst(const JankenInput& input) {
  // A result of 2 means the opponent chooses; otherwise the choice is the player's. The upper
  // field makes the local side first, the lower field the other side.
  if (m_result != 2) {
    const bool inArea = input.x >= kChoiceLeft && input.x < kChoiceRight;
    if (inArea && input.y >= kUpperTop && input.y < kUpperBottom) {
      m_firstPlayer = LocalSide();
    } else if (inArea && input.y >= kLowerTop && input.y < kLowerBottom) {
      m_firstPlayer = 1 - LocalSide();
    } else {
      m_firstPlayer = -1;
    }
    // The keys only move the pointer. The choice itself is read from where the pointer stands in a
    // later frame.
    if (input.up) GlideIfKeyInput(kScreenWidth / 2, (kUpperTop + kUpperBottom) / 2);
    if (input.down) GlideIfKeyInput(kScreenWidth / 2, (kLowerTop + kLowerBottom) / 2);
    if (input.decide && m_firstPlayer >= 0) {
      SendStep(kMsgFirst);
      PlaySound(kDecideSound);
      m_state = kLeaving;
      m_timer = 0;
    }
    return;
  }
  // The computer's choice is there at once. Over the LAN the field stays -1 until ReadPeer has
  // received it.
  if (!IsLan()) m_firstPlayer = m_cpuFirstPlayer;
  if (m_firstPlayer >= 0) {
    PlaySound(kDecideSound);
    m_state = kLeaving;
    m_timer = 0;
  }
}

int CJankenScene::Frame(CImage* target) {
  // After a leave nothing is stepped or drawn any more, so the scene change is asked for once.
  if (m_left) return 0;
  const JankenInput input = ReadInput();
  if (IsLan() && input.leave) {
    // The state is not stepped in this frame, but the transition is handed the target and so needs
    // the current screen on it.
    if (target != nullptr) DrawScreen(target);
    LeaveForMenu(target);
    return 0;
  }
  bool leave = false;
  switch (m_state) {
    case kSpinUp:
      SpinUp(input);
      break;
    case kPick:
      Pick(input);
      break;
    case kStopping:
      ++m_timer;
      m_ease = std::min(m_ease + 1, kEaseFrames);
      // The player's reel may have started its glide long before, while the peer was still
      // choosing. It therefore keeps its own count, and the opponent's reel runs by the timer of
      // this state.
      m_playerPos = Eased(m_playerPos, m_playerTarget, m_ease);
      m_opponentPos = Eased(m_opponentPos, m_opponentTarget, m_timer);
      if (m_timer >= kEaseFrames) {
        m_playerPos = m_playerTarget;
        m_opponentPos = m_opponentTarget;
        m_readiness = 3;
        m_handsShown = true;
        m_state = kTurnUp;
        m_timer = 0;
      }
      break;
    case kTurnUp:
      // One state serves both directions. From 0 upward the hands turn up; after a draw the timer
      // starts at -kTurnEnd and DrawReel takes its absolute value, so the same motion runs
      // backwards. The test for 0 below relies on kTurnEnd being a multiple of 16.
      m_timer += 16;
      if (m_timer >= kTurnEnd) {
        m_result = ResultOf(m_opponentHand, m_playerHand);
        m_state = kResult;
        m_timer = 0;
      } else if (m_timer == 0) {
        // A draw undone: the reels run again and the player picks anew.
        m_opponentHand = -1;
        m_playerHand = -1;
        m_chosen = false;
        m_handsShown = false;
        m_speed = 0;
        m_state = kPick;
      }
      break;
    case kResult:
      ++m_timer;
      if (m_result != 0) {
        if (m_timer == kResultDarkFrame) m_loserDark = true;
        if (m_timer >= kResultFrames) {
          m_state = kPanelIn;
          m_timer = 0;
        }
      } else if (m_timer >= kDrawFrames) {
        // Sends the hands back through kTurnUp, which returns to kPick once the timer is at 0.
        m_timer = -kTurnEnd;
        m_state = kTurnUp;
      }
      break;
    case kPanelIn:
      m_timer += 16;
      // Grows evenly to kPanelOffset, and DrawChoices takes both the slide and the fade of the
      // panel from it.
      m_bandOffset = std::min(m_timer * kPanelOffset / kTurnEnd, kPanelOffset);
      if (m_timer >= kTurnEnd) {
        // The pointer is moved only when the choice is the player's.
        if (m_result == 1) GlideTo(kScreenWidth / 2, (kUpperTop + kUpperBottom) / 2);
        m_state = kChooseFirst;
        m_timer = 0;
      }
      break;
    case kChooseFirst:
      ChooseFirst(input);
      break;
    case kLeaving:
      // Once the timer has reached its end this block is skipped, so the last message is sent a
      // single time however long the peer takes.
      if (m_timer < kLeaveEnd) {
        m_timer += 8;
        if (m_timer >= kLeaveEnd) SendStep(kMsgDone);
      }
      // Against the computer SendStep has just set 7, and the scene leaves in this very frame.
      // Over the LAN it also takes the peer's last message.
      leave = m_timer >= kLeaveEnd && m_readiness == 7;
      break;
    default:
      break;
  }
  if (target != nullptr) DrawScreen(target);
  if (leave) {
    Leave(target);
    return 0;
  }
  ReadPeer(target);
  return 0;
}

void CJankenScene::Leave(CImage* target) {
  m_left = true;
  m_nextScene = SCENE_DUEL;
  // The outcome of the scene, handed on in the setup record.
  if (m_parts.setup != nullptr) m_parts.setup->first_player = m_firstPlayer;
  if (m_parts.stage != nullptr) {
    ReplaceWithTransition(*this, *m_parts.stage, target, kLeaveEffect, SCENE_DUEL);
  } else if (CSceneManager* manager = GetManager()) {
    manager->Replace(SCENE_DUEL);
  }
}

void CJankenScene::LeaveForMenu(CImage* target) {
  m_left = true;
  m_nextScene = SCENE_MAIN_MENU;
  PlaySound(kLeaveSound);
  if (m_parts.link.close) m_parts.link.close();
  if (m_parts.stage != nullptr) {
    ReplaceWithTransition(*this, *m_parts.stage, target, kLeaveEffect, SCENE_MAIN_MENU);
  } else if (CSceneManager* manager = GetManager()) {
    manager->Replace(SCENE_MAIN_MENU);
  }
}

void CJankenScene::LeaveForMatchEnd(CImage* target) {
  m_left = true;
  m_nextScene = SCENE_MATCH_END;
  // The peer went before its last message came: the link is closed and marked broken on the duel,
  // and the darkened screen is captured before the scene is replaced.
  if (m_parts.link.close) m_parts.link.close();
  if (m_parts.duel != nullptr) engine::net_set_link_broken(*m_parts.duel);
  if (m_parts.stage != nullptr) CaptureDarkenedScreen(*m_parts.stage, target, kHalfDark, kLeaveEffect);
  if (CSceneManager* manager = GetManager()) manager->Replace(SCENE_MATCH_END);
}

// One message of the peer a frame, until its last one has come; a message
// shorter than its words, an unknown code or a side other than 0 and 1 is
// dropped.
void CJankenScene::ReadPeer(CImage* target) {
  // Once the peer's last message is in, its absence is no longer looked at, so a peer that moves
  // on first does not end the match.
  if (!IsLan() || m_lanDone) return;
  if (!m_parts.link.bothPresent || !m_parts.link.bothPresent()) {
    LeaveForMatchEnd(target);
    return;
  }
  if (!m_parts.link.receive) return;
  std::uint8_t message[kReceiveCapacity] = {};
  const unsigned length = m_parts.link.receive(message, kReceiveCapacity);
  // Covers a frame without a message as well as one too short to hold a code.
  if (length < 2) return;
  const std::uint16_t code = LoadLe16(message);
  const bool hasWord = length >= 4;
  const std::uint16_t word = hasWord ? LoadLe16(message + 2) : 0;
  switch (code) {
    case kMsgReady:
      m_readiness = 1;
      break;
    case kMsgHand:
      // Kept until Pick has the player's own choice too, so the peer may well be the first to
      // choose.
      if (hasWord) m_opponentChoice = word % kHandKinds;
      break;
    case kMsgFirst:
      if (hasWord && word <= 1) m_firstPlayer = word;
      break;
    case kMsgDone:
      m_readiness = 7;
      m_lanDone = true;
      break;
    default:
      break;
  }
}

// What the scene waits for from the other player over the LAN, by state.
unsigned CJankenScene::WaitingFor() const {
  if (!IsLan() || m_left) return 0;
  // Each case repeats the condition on which its state is held up, so a change to one has to be
  // made in the other. Both the hint and the wait words depend on this answer.
  switch (m_state) {
    case kSpinUp: return m_timer >= kSpinUpFrames && m_readiness == 0 ? janken_words::kWaitingToBeReady : 0;
    case kPick: return m_chosen && m_opponentChoice < 0 ? janken_words::kWaitingForAHand : 0;
    case kChooseFirst: return m_result == 2 && m_firstPlayer < 0 ? janken_words::kWaitingForTheChoice : 0;
    case kLeaving: return m_timer >= kLeaveEnd && m_readiness != 7 ? janken_words::kWaitingToStart : 0;
    default: return 0;
  }
}

std::string CJankenScene::GetWaitWords() const {
  const unsigned words = WaitingFor();
  if (words == 0) return {};
  return NoticeText(words, {os::DecodeToUtf8(os::TextCodePage(), m_parts.link.names[1])});
}

// ---- Drawing ----

void CJankenScene::DrawPart(CImage* target, int part, int x, int y, int alpha) {
  CImage* picture = TablePicture(m_table, part);
  if (picture == nullptr || alpha <= 0) return;
  target->Draw(picture, x, y, std::min(alpha, kFullAlpha));
}

void CJankenScene::DrawPartCentred(CImage* target, int part, int cx, int cy, int alpha) {
  CImage* picture = TablePicture(m_table, part);
  if (picture == nullptr) return;
  int w = 0, h = 0;
  picture->GetSize(&w, &h);
  DrawPart(target, part, cx - w / 2, cy - h / 2, alpha);
}

// The band's moving background: its frame follows the reel; the outer
// quarters run the frames the other way.
void CJankenScene::DrawBand(CImage* target, int top, std::int32_t position) {
  // The picture changes every 768 units, which is 3 pixels of scroll. With k = 1 the inner
  // quarters show part 34 and the outer ones part 37.
  const int k = Mod(position / 768, kBandFrames);
  for (int quarter = 0; quarter < 4; ++quarter) {
    const bool outer = quarter == 0 || quarter == 3;
    const int part = outer ? kPartBandFrame + kBandFrames - 1 - k : kPartBandFrame + k;
    if (CImage* picture = TablePicture(m_table, part)) target->Blt(picture, quarter * kBandQuarter, top);
  }
}

// A reel's hands: the opponent's face down, the player's by kind (the hand
// under the pointer or chosen marked). While the hands turn up the others
// slide apart and fade.
void CJankenScene::DrawReel(CImage* target, bool opponent) {
  const std::int32_t position = opponent ? m_opponentPos : m_playerPos;
  const std::int32_t chosen = opponent ? m_opponentHand : m_playerHand;
  const int top = opponent ? kUpperTop : kLowerTop;
  const int shift = position / 256;
  // 0 while the hands lie closed, kTurnEnd once they are up; in between it follows the timer in
  // either direction.
  const int turn = m_handsShown ? (m_state == kTurnUp ? std::abs(m_timer) : kTurnEnd) : 0;
  const int first = shift / m_handW;
  // Reaches one hand past the left edge, so i can be -1, for which Mod gives kind 2.
  for (int i = first - 1; i <= first + kScreenWidth / m_handW + 1; ++i) {
    int x = i * m_handW - shift;
    if (i == chosen && m_handsShown) continue;  // drawn turning
    int alpha = kFullAlpha;
    if (m_handsShown) {
      // At a turn of 64 the other hands have an alpha of 192 and stand 32 pixels further out; from
      // 256 on they are gone.
      alpha = kFullAlpha - turn;
      const int apart = turn / 2;
      x += i < chosen ? -apart : apart;
    }
    if (alpha <= 0) continue;
    if (opponent) {
      DrawPart(target, i == chosen ? kPartFaceDownStop : kPartFaceDown, x, top, alpha);
      continue;
    }
    const int kind = Mod(i, kHandKinds);
    const int part = kPartReelHand + 5 * kind;
    DrawPart(target, part, x, top, alpha);
    if (i == chosen) {
      // The marker fades in over the first frames of the pick.
      const int marker = m_chosen || m_state != kPick ? kFullAlpha : m_timer * kFullAlpha / kMarkerFrames;
      // Painted over the plain hand, and held to its alpha so that it cannot outshine a fading
      // one.
      DrawPart(target, part + 1, x, top, std::min(marker, alpha));
    }
  }
  if (m_handsShown && chosen >= 0) DrawTurnedHand(target, opponent, turn);
}

// The chosen hand turning up at the band's centre: its back (or the reel's
// picture) narrows to nothing, the turned-up hand widens from nothing; the
// opponent's is upside down, seen from across the table.
void CJankenScene::DrawTurnedHand(CImage* target, bool opponent, int turn) {
  const std::int32_t hand = opponent ? m_opponentHand : m_playerHand;
  const int kind = Mod(hand, kHandKinds);
  const int top = opponent ? kUpperTop : kLowerTop;
  const int cx = kScreenWidth / 2;
  const int cy = top + m_handH / 2;
  // m_result is told from the player's side, so for the opponent's hand 1 and 2 change places.
  const bool won = m_state >= kResult && m_result == (opponent ? 2 : 1);
  const bool lost = m_state >= kResult && m_result == (opponent ? 1 : 2);
  int part = 0;
  std::int32_t scale = kUnitScale;
  // Only the width is scaled. It is full at turn 0, nothing at half of kTurnEnd, where the picture
  // is exchanged, and full again at the end; a quarter of the way in it is one half.
  if (turn < kTurnEnd / 2) {
    part = opponent ? kPartFaceDownStop : kPartReelHand + 5 * kind + 1;
    scale = (kTurnEnd / 2 - turn) * kUnitScale / (kTurnEnd / 2);
  } else {
    part = kPartTurnedHand + 5 * kind + (won ? 1 : 0);
    scale = (turn - kTurnEnd / 2) * kUnitScale / (kTurnEnd / 2);
  }
  auto* surface = dynamic_cast<CSurface*>(target);
  auto* picture = dynamic_cast<CSurface*>(TablePicture(m_table, part));
  if (surface == nullptr || picture == nullptr || scale <= 0) return;
  BltRotoZoomKeyed(surface, picture, cx, cy, opponent && turn >= kTurnEnd / 2 ? kHalfTurn : 0, scale, kUnitScale);
  if (lost && m_loserDark) {
    // The tile is the same turned about its centre, so it masks itself.
    int w = 0, h = 0;
    picture->GetSize(&w, &h);
    surface->BltWeightedKeyed(picture, cx - w / 2, cy - h / 2, kLoserWeights, 0);
  }
  if (won) {
    // The ribbon beside the winning hand, fading in with the result.
    const int alpha = m_state == kResult ? std::min(m_timer * 16, kFullAlpha) : kFullAlpha;
    DrawPartCentred(target, kPartWinMark, WinMarkCentreX(), cy, alpha);
  }
}

int CJankenScene::WinMarkCentreX() {
  int w = 0, h = 0;
  if (CImage* panel = TablePicture(m_table, kPartPanel)) panel->GetSize(&w, &h);
  if (w <= 0) return kScreenWidth / 2 + m_handW / 2 + kWinMarkGap;
  // Halfway between the panel's right edge and the screen's: a panel at x 100 and 500 wide on a
  // screen of 800 gives 700. Without a panel picture a fixed gap beside the hand is used.
  return (EntryX(m_table, kPartPanel) + w + kScreenWidth) / 2;
}

CJankenScene::ChoiceLook CJankenScene::GetChoiceLook(bool upper) const {
  // The upper field stands for the local side going first, so it is picked when the two agree and
  // the lower one when they differ. A first player of -1 picks neither.
  const bool picked = m_firstPlayer >= 0 && (m_firstPlayer == LocalSide()) == upper;
  // The opponent chooses: nothing of it is the player's to light.
  if (m_result == 2) return picked ? ChoiceLook::kOpponentsPick : ChoiceLook::kInert;
  return picked ? ChoiceLook::kLit : ChoiceLook::kLive;
}

void CJankenScene::DrawChoices(CImage* target) {
  if (m_bandOffset <= 0) return;
  const int alpha = m_bandOffset * kFullAlpha / kPanelOffset;
  // Runs from -kPanelOffset up to 0, so the panel and its fields slide in from the left while they
  // fade in. The caption below takes only the fade.
  const int dx = m_bandOffset - kPanelOffset;
  DrawPart(target, kPartPanel, EntryX(m_table, kPartPanel) + dx, EntryY(m_table, kPartPanel), alpha);
  for (const int base : {kPartUpperChoice, kPartLowerChoice}) {
    const ChoiceLook look = GetChoiceLook(base == kPartUpperChoice);
    const bool lit = look == ChoiceLook::kLit;
    int w = 0, h = 0;
    if (CImage* choice = TablePicture(m_table, base)) choice->GetSize(&w, &h);
    const int x = EntryX(m_table, base) + dx, y = EntryY(m_table, base);
    if (lit) DrawPartCentred(target, kPartChoiceGlow, x + w / 2, y + h / 2, alpha);
    DrawPart(target, lit ? base + 1 : base, x, y, look == ChoiceLook::kInert ? alpha / kInertAlphaShare : alpha);
  }
  const int caption = m_result == 2 ? kPartCaptionOpponent : kPartCaptionPlayer;
  DrawPart(target, caption, EntryX(m_table, caption), EntryY(m_table, caption), alpha);
}

void CJankenScene::LayOutWait(unsigned words, bool inPanel) {
  m_waitShown = words;
  m_waitInPanel = inPanel;
  const int width = inPanel ? kPanelWaitWidth : kBarWaitWidth;
  for (int i = 0; i < 2; ++i) {
    CTextSurface& line = m_wait[static_cast<std::size_t>(i)];
    line.Release();
    line.label.SetFace(FontSizeForLanguage(kWaitFace));
    line.label.SetTextColor(kWaitColour);
    line.label.SetShadowColor(-1);
    line.label.SetFontSize(i == 0 ? kWaitSize : kLeaveSize);
  }
  // The name goes in through the mark, so the fitting can tell it from the words around it.
  m_wait[0].label.SetText(FitNameIntoText(m_wait[0].label, OnScreenText(NoticeText(words, {kNameMark})), kNameMark,
                                          m_parts.link.names[1], width));
  m_wait[1].label.SetText(FitToWidth(m_wait[1].label, OnScreenText(NoticeText(janken_words::kHowToLeave)), width));
  for (CTextSurface& line : m_wait) line.RenderPlain();
}

void CJankenScene::DrawWait(CImage* target) {
  const unsigned words = WaitingFor();
  if (words == 0) return;
  const bool inPanel = m_bandOffset > 0;
  // Laid out anew only when the words or their place change; otherwise the rendered lines are used
  // again each frame.
  if (words != m_waitShown || inPanel != m_waitInPanel) LayOutWait(words, inPanel);
  const int y = inPanel ? kPanelWaitY : kBarWaitY;
  for (int i = 0; i < 2; ++i) {
    CTextSurface& line = m_wait[static_cast<std::size_t>(i)];
    int w = 0, h = 0;
    line.GetSize(&w, &h);
    if (w > 0) target->DrawOpaque(&line, kScreenWidth / 2 - w / 2, y + i * kWaitLineGap - h / 2);
  }
}

void CJankenScene::DrawScreen(CImage* target) {
  // The bars come after the reels and cover what reaches beyond the bands; the wait words come
  // after the panel, inside which they may stand.
  DrawBand(target, kUpperTop, m_opponentPos);
  DrawBand(target, kLowerTop, m_playerPos);
  DrawReel(target, true);
  DrawReel(target, false);
  // The bars are opaque: copied whole (a keyed copy would drop their rails'
  // darkest rows, whose colour is the one at their corner).
  for (const int part : {kPartTopFrame, kPartMiddleFrame, kPartBottomFrame}) {
    if (CImage* picture = TablePicture(m_table, part)) target->Blt(picture, EntryX(m_table, part), EntryY(m_table, part));
  }
  if (WaitingFor() == 0) DrawPart(target, kPartHint, EntryX(m_table, kPartHint), EntryY(m_table, kPartHint));
  DrawPart(target, kPartStopMarks, EntryX(m_table, kPartStopMarks), EntryY(m_table, kPartStopMarks));
  DrawChoices(target);
  DrawWait(target);
  if (IsLan()) {
    // Entry 0 is the local player's name at the bottom, entry 1 the other player's at the top.
    const int ys[2] = {kLocalNameY, kRemoteNameY};
    for (int i = 0; i < 2; ++i) {
      CTextSurface& name = m_names[static_cast<std::size_t>(i)];
      int w = 0, h = 0;
      name.GetSize(&w, &h);
      if (w > 0) target->DrawOpaque(&name, kScreenWidth / 2 - w / 2, ys[i] - h / 2);
    }
  }
}

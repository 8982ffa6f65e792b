// The duel scene (SCENE_DUEL): the screen on which one duel is played. It runs
// the game object's one engine Duel (prepared by SetupDuel), each frame one
// engine tick between the pointer handling and the screen's tasks, and when
// the engine reports the end it asks for the next scene by the setup mode.
//
// Every object of the duel screen is a member of the scene; nothing of it is
// global, so tests may build many scenes.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "display/kept_backdrop.h"
#include "duel_screen/board_geometry.h"
#include "card_view/card_pictures.h"
#include "duel_screen/duel_screen_host.h"
#include "duel_screen/duel_screen_port.h"
#include "duel_screen/sprites/card_sprite_manager.h"
#include "duel_screen/effects/affect_effect.h"
#include "duel_screen/effects/attack_effect.h"
#include "duel_screen/effects/caption_banners.h"
#include "duel_screen/effects/chain_markers.h"
#include "duel_screen/effects/duel_curtain.h"
#include "duel_screen/effects/tribute_fusion_marks.h"
#include "duel_screen/effects/effect_task.h"
#include "duel_screen/effects/help_hint.h"
#include "duel_screen/effects/pick_words.h"
#include "duel_screen/field/duel_field.h"
#include "duel_screen/windows/card_detail_window.h"
#include "duel_screen/windows/dialog_services.h"
#include "duel_screen/windows/duel_component.h"
#include "duel_screen/status/duel_status.h"
#include "engine/flow/duel_setup.h"
#include "engine/flow/lan_port.h"
#include "engine/flow/pick_wait.h"
#include "engine/flow/rules_port.h"
#include "engine/flow/shell_port.h"
#include "engine/state/duel.h"
#include "platform/files/image_table.h"
#include "shell/core/scene.h"
#include "shell/core/task.h"

class CStage;

namespace duel_screen {

// Makes the card rules of a duel: the CPU player by default; tests give
// duel_sim's sources.
using DuelRulesFactory = std::function<std::unique_ptr<engine::RulesPort>(const engine::DuelSetupRecord& setup)>;
// The CPU player for every CPU side.
std::unique_ptr<engine::RulesPort> MakeCpuRules(const engine::DuelSetupRecord& setup);

// What the game object lends the scene for its life.
struct DuelSceneParts {
  engine::Duel* duel = nullptr;
  engine::DuelSetupRecord* setup = nullptr;
  engine::ShellPort* shell = nullptr;
  const engine::CardLookup* cards = nullptr;
  // The two decks of the duel: slot 0 the local side's.
  const std::array<engine::DeckSlot, 2>* decks = nullptr;
  // The peer of a LAN duel (mode 3); null otherwise.
  engine::LanPort* lan = nullptr;
  CStage* stage = nullptr;
  DuelRulesFactory rules;  // empty: MakeCpuRules
  DuelSceneHooks* hooks = nullptr;
  // Closes the LAN connection at the end of a LAN duel.
  std::function<void()> closeLan;
  // The viewer's input of this frame: escape pressed (action 0), any action
  // held, a mouse button went down. Empty: no input.
  std::function<bool()> escapePressed;
  std::function<bool()> anyInputHeld;
  // Locks the action map and clears the mouse's pending clicks (Enter).
  std::function<void()> lockInput;
  // The pointer on the screen. Empty: no pointer (nothing gets the focus).
  std::function<ScreenPoint()> pointer;
  // The human's button edges and input actions of this frame and the
  // keyboard flag, for the engine's read of the human (not asked while a
  // window takes the pointer). Empty: none.
  std::function<void(engine::PlayerInput&)> humanInput;
  // The left mouse button went down this frame. Empty: never.
  std::function<bool()> leftPressed;
  // A replay from a file ended before its duel did: its log ran out or did
  // not fit the board (a damaged file). Called as the scene leaves.
  std::function<void()> replayCutShort;
};

// The scene factory's maker asks the game for the parts.
void SetDuelScenePartsSource(std::function<DuelSceneParts()> source);
std::unique_ptr<CScene> MakeDuelScene(int id);

}  // namespace duel_screen

class CDuelScene : public CScene, public duel_screen::DuelScreenHost {
 public:
  // Builds the members and starts the engine (duel_start) with the sides
  // and the seed of the setup record.
  explicit CDuelScene(duel_screen::DuelSceneParts parts);
  ~CDuelScene() override;

  int Frame(CImage* target) override;
  void Enter() override;
  void Reactivate(int leftId) override;

  // The plain functions the engine reaches the screen through.
  void AddDuelEffect(const CLinkedPtr<CTask>& task) override { m_runningEffects.Add(task); }
  // Hands a new effect task to the running-effect list, which owns it.
  template <class T>
  T* AddDuelEffect(T* task) {
    return m_runningEffects.Add(task);
  }
  const CTaskList& GetRunningEffects() const { return m_runningEffects; }
  bool AnyDuelEffectAlive() const override { return m_runningEffects.AnyBusy(); }
  // Whether any task of the list is alive, the captions aside: they live as
  // long as the scene (pointer group) and must not hold a wait for the list.
  bool AnyTaskAlive() const override;
  void SetDuelTaskMask(std::uint32_t mask) { m_taskMask = mask; }
  std::uint32_t GetDuelTaskMask() const { return m_taskMask; }
  void PlayBgmByLead() override;
  // The board wipes into the field kind's board.
  void SetFieldKind(int kind) override;
  duel_screen::CDuelField& GetField() override { return m_field; }
  const duel_screen::CDuelField& GetField() const { return m_field; }

  // The focus follows the pointer; after four still frames over a card the
  // card detail window shows it (the back for hidden cards).
  void TrackPointerFocus();
  // The card detail window shows the card (0: the card back) from its next
  // update.
  void ShowCardDetail(int card) override { m_detail.SetCard(card); }
  int GetDetailCard() const { return m_detail.GetRequestedCard(); }
  duel_screen::CCardDetailWindow& GetDetailWindow() { return m_detail; }
  // The highlight of the zones tied to the focused card.
  duel_screen::CAffectEffect& GetAffectEffect() { return m_affect; }
  // The help hint over a clicked card; the engine's request of this tick.
  duel_screen::CHelpHint& GetHelpHint() { return m_helpHint; }
  void SetHelpHintRequest(int hintId) override { m_helpHint.SetRequest(hintId); }

  // The current dialog: the window over the board that answers the engine's
  // pending request (at most one). The engine's message of a dialog kind
  // builds it; it is dropped once dead.
  // `value` and `second` are the kind's values (the engine's message gives
  // them).
  void OpenDialog(int kind, int value, int second, std::string_view text) override;
  // The card-choice window of a request kind over the engine's filled choice
  // list, for `player`, becomes the current dialog; its words say what is
  // picked (or looked through) and for which card (`cardNumber`, -1 or 0:
  // none).
  void OpenChoiceWindow(int player, int kind, engine::CardNumber cardNumber) override;
  // The pointer has rested for no frame (a list scrolled under it).
  void ResetPointerHoldCount() { m_pointerHold = 0; }
  duel_screen::CDuelComponent* GetCurrentDialog() const { return m_dialog.Get(); }
  bool IsDialogAlive() const override { return m_dialog && m_dialog->IsAlive(); }
  bool IsDialogBusy() const override { return m_dialog && m_dialog->IsBusy(); }

  engine::Duel& GetDuel() override { return *m_parts.duel; }
  const engine::DuelSetupRecord& GetSetup() const { return *m_parts.setup; }
  engine::DuelSetupRecord& GetSetup() override { return *m_parts.setup; }
  duel_screen::CBoardGeometry& GetGeometry() override { return m_geometry; }
  const duel_screen::CBoardGeometry& GetGeometry() const { return m_geometry; }
  duel_screen::DuelScreenPort& GetScreenPort() { return m_port; }
  duel_screen::CCardSpriteManager& GetSprites() override { return m_sprites; }
  const duel_screen::CCardSpriteManager& GetSprites() const { return m_sprites; }
  // The life-point counters and the phase indicator.
  duel_screen::CDuelStatus& GetStatus() override { return m_status; }
  const duel_screen::CDuelStatus& GetStatus() const { return m_status; }
  // The phase button the player clicked this frame (-1 none).
  int PickPhaseByPointer(engine::Duel& duel) override;
  // The duel waits for the local player's response: the words stand over
  // the board and the cards that may respond pulse; `waiting` false ends it.
  void ShowResponseWait(bool waiting, std::span<const engine::BoardPlace> places) override;
  // Where the words of the wait for a response stand: with the words of a
  // pick, between the other side's hand and its spell and trap row.
  static constexpr duel_screen::ScreenPoint kResponseWordsCentre = duel_screen::CPickWords::kCentre;
  void TellHandShuffled(int player) override;
  // Frames the words of a shuffled hand stand.
  static constexpr int kShuffleNoticeFrames = 120;
  // The wait for the local player's pick on the board (a target, a
  // tribute, a material, a hand card, a zone, the discards of a prompt):
  // whether it stands, the places that may be picked, and its words.
  bool IsPickWaiting() const { return m_picking; }
  // Clicks the duel read in no tick, given to it again (counted per tick),
  // and whether one is kept now.
  int GetKeptClicksGiven() const { return m_keptClicksGiven; }
  bool HasKeptClick() const { return m_keptClick; }
  const engine::PickWait& GetPickWait() const { return m_pick; }
  const duel_screen::CPickWords& GetPickWords() const { return m_pickWords; }
  // The battle, the chain links and the tribute and fusion-material marks.
  duel_screen::CAttackEffect& GetAttackEffect() override { return m_attack; }
  const duel_screen::CAttackEffect& GetAttackEffect() const { return m_attack; }
  duel_screen::CTributeFusionEffects& GetTributeFusionEffects() override { return m_marks; }
  const duel_screen::CTributeFusionEffects& GetTributeFusionEffects() const { return m_marks; }
  duel_screen::CChainMarkers& GetChainMarkers() override { return m_chainMarkers; }
  const duel_screen::CChainMarkers& GetChainMarkers() const { return m_chainMarkers; }
  duel_screen::CDuelCurtain& GetCurtain() { return m_curtain; }
  const duel_screen::CDuelCurtain& GetCurtain() const { return m_curtain; }
  // What the effect tasks of this scene reach.
  duel_screen::DuelEffectContext EffectContext() override { return {&m_curtain, m_parts.stage, &m_geometry}; }
  duel_screen::DuelSceneHooks& GetHooks() override { return *m_hooks; }
  const duel_screen::DuelSceneHooks& GetHooks() const { return *m_hooks; }
  // Whether the engine reported the end of the duel.
  bool IsDuelOver() const { return m_over; }
  // Engine ticks run so far (one per frame while the curtain is at rest,
  // open or closed).
  int GetTickCount() const { return m_ticks; }
  // The scene asked for after the duel or an early leave (SCENE_NONE before).
  int GetNextScene() const { return m_nextScene; }
  // In a LAN duel: while no duel effect is busy and the other player acts
  // (the caption says the rival plays) or the duel's end awaits its word,
  // the words say whom the duel waits for and how to go on. Esc or a right
  // click while they stand asks whether to leave the duel (a yes closes the
  // link, so that the other player is told, and goes to the main menu), or
  // at the end goes on to the result without the other player's word.
  duel_screen::LanWait GetLanWait() const override;
  // A LAN duel's scene shows the banner of that wait from its start, before
  // the duel's own start (the other player's to play first) has come.
  void ShowLanBanner() override;
  const duel_screen::CLanDuelBanner* GetLanBanner() const;
  // Game texts of those waits ("%s" the other player's name).
  static constexpr unsigned kLanWaitingForPlayText = 4261;
  static constexpr unsigned kLanWaitingForEndText = 4262;
  static constexpr unsigned kLanLeaveHowText = 4263;
  static constexpr unsigned kLanLeaveQuestionText = 4264;
  static constexpr unsigned kLanGoOnHowText = 4265;
  // The stream last asked for by PlayBgmByLead (0 none).
  std::uint32_t GetBgmStream() const { return m_bgmStream; }

  // The board picture's top-left corner.
  static constexpr int kBoardX = 230;
  static constexpr int kBoardY = 0;

 private:
  void RunEngineTick();
  // What the request dialogs reach of the scene and the duel.
  duel_screen::DialogServices MakeDialogServices();
  // An OK message opened by the tick, before a list of cards to pick: its
  // words gain the list's (for which card, how many), so that the OK tells
  // what comes next.
  void NameTheListAfterTheMessage();
  // After the tick: whether the duel waits for the local player's pick
  // (the tick, or the open discard or ritual prompt, looked at the pointer
  // for one), and then its words and marks.
  void UpdatePickWait(bool polled);
  // The words over the board while a card in force shows a player's hand
  // (it keeps him from activating cards) say which card.
  void UpdateShownHandNotice();
  // In a replay or a duel of two CPU sides the words over the board say so
  // and how the viewer leaves; false in a duel played here.
  bool UpdateViewerWords();
  void EndPickWait();
  // Takes the words and marks down; the places found stay for the board.
  void HidePickWait();
  // The marked hand cards (of a pick or a response) get frames of their own.
  void MarkHandCards();
  std::string PickWhat() const;
  std::string PickHow() const;
  // The hint over a refused phase button stands while the pointer rests
  // on the button.
  void UpdateRefusedButtonHint();
  // The hint over the card under the pointer: why a hand spell's click sets
  // it, and how to surrender on one's own deck.
  void UpdatePointedCardHint();
  // The words of the wait for a response follow the device in use.
  void UpdateResponseWords();
  // Drops a dead dialog, then lets the current one take the pointer.
  bool DialogTakesPointer();
  // The words over an open card-choice window follow the device in use.
  void UpdateListCaption();
  // The player uses the keys (or a pad) rather than the mouse.
  bool KeysInUse() const;
  // The left button went down or the decide action was pressed this frame.
  bool HelpHintConfirmed() const;
  // A click of the player's own turn that the duel reads in no tick is
  // kept and given to it again until a step reads it.
  void KeepClickUntilRead(engine::PlayerInput& input);
  // In a wait for a pick the cursor keys move only among the places that
  // may be picked (taken out of the input the duel reads).
  void MoveCursorAmongPicks(engine::PlayerInput& input);
  // The screen point of a board place (a hand card's slot as drawn now).
  duel_screen::ScreenPoint PlacePoint(const engine::BoardPlace& place) const;
  void DrawBoard(CImage* target);
  // Esc or a right click while the words of a LAN wait stand.
  void LeaveLanWaitOnRequest();
  // The other player's name as the words name it (UTF-8).
  std::string LanPeerName() const;
  void Leave(CImage* target, int nextScene, bool fadeSound);
  void FinishDuel(CImage* target);

  duel_screen::DuelSceneParts m_parts;
  duel_screen::DuelSceneHooks m_nullHooks;
  duel_screen::DuelSceneHooks* m_hooks;
  // First built, last gone: the effect tasks reach it until they go.
  duel_screen::CDuelCurtain m_curtain;
  duel_screen::CBoardGeometry m_geometry;
  duel_screen::CCardPictures m_cardBack;
  // The column's and the board's pictures, drawn again at rest only where
  // something was drawn over them.
  CKeptBackdrop m_backdrop;
  duel_screen::CCardDetailWindow m_detail;
  duel_screen::CDuelField m_field;
  duel_screen::CCardSpriteManager m_sprites;
  duel_screen::CAffectEffect m_affect;
  duel_screen::CDuelStatus m_status;
  duel_screen::CAttackEffect m_attack;
  duel_screen::CHelpHint m_helpHint;
  duel_screen::CTributeFusionEffects m_marks;
  duel_screen::CChainMarkers m_chainMarkers;
  duel_screen::DuelScreenPort m_port;
  std::unique_ptr<engine::RulesPort> m_rules;
  engine::DuelServices m_savedServices{};
  CTaskList m_runningEffects;
  std::uint32_t m_taskMask = 1;
  int m_ticks = 0;
  bool m_over = false;
  bool m_left = false;
  // The player chose to leave the LAN duel while it waited for the other.
  bool m_leaveLanDuel = false;
  int m_nextScene = -1;
  std::uint32_t m_bgmStream = 0;
  duel_screen::ScreenPoint m_lastPointer{-1, -1};
  int m_pointerHold = 0;
  CLinkedPtr<duel_screen::CDuelComponent> m_dialog;
  // The current dialog took the pointer this frame: no card sprite is picked.
  bool m_pointerTaken = false;
  bool m_keptClick = false;
  // The name of the card the open card-choice window picks for ("" none).
  std::string m_listFor;
  int m_keptClicksGiven = 0;
  duel_screen::CPickWords m_pickWords;
  engine::PickWait m_pick;
  // What the places were found on: the board's serial and the duel's state.
  std::uint64_t m_pickKey = 0;
  bool m_picking = false;
  // The words over the board tell of a card that shows a hand.
  bool m_handNotice = false;
  // The duel waits for the local player's response.
  bool m_responseWait = false;
  // The words of a shuffled hand: whose, and for how many frames more.
  int m_shuffledHand = 0;
  int m_shuffleNotice = 0;
  // Ticks in a row that did not look at the pointer: a wait survives a
  // few (an animation between two picks of one request).
  int m_pickQuiet = 0;
  // The last message shown with an OK (or prompt) dialog: the words of the
  // pick that follows it, until a question or another pick takes its place.
  std::string m_pickMessage;
  bool m_pickMessageFresh = false;
  // An OK message opened by this tick: the list after it is looked for.
  bool m_messageToLookPast = false;
  std::string m_messageText;
  int m_pickMessageTick = -1;
  int m_pickStartTick = 0;
};

#include "duel_screen/duel_scene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "display/image.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "effects/cpu/cpu_rules.h"
#include "effects/resolve/ritual_summon.h"
#include "duel_screen/duel_setup.h"
#include "duel_screen/windows/prompt_dialogs.h"
#include "duel_screen/windows/request_dialogs.h"
#include "duel_screen/windows/zone_list_window.h"
#include "engine/actions/action_words.h"
#include "engine/cards/card_db.h"
#include "engine/flow/card_choice.h"
#include "engine/flow/card_requests.h"
#include "engine/flow/duel_flow.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/field_cursor.h"
#include "engine/flow/net.h"
#include "display/text/text_markup.h"
#include "platform/os/codepage.h"
#include "shell/save/save_notices.h"
#include "engine/flow/pick_wait.h"
#include "engine/flow/player_requests.h"
#include "engine/flow/turn/phases.h"
#include "engine/flow/turn/requests.h"
#include "engine/state/board_basics.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_rules.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/core/stage.h"
#include "shell/sound/sound_requests.h"

namespace duel_screen {

namespace {

constexpr int kLeaveTransition = 42;
constexpr int kHalfDark = 128;

// The duel music follows the other side's life-point lead.
constexpr int kLeadForTheme = 3000;
enum : int {
  kStreamDuel = 4,
  kStreamMatch = 5,
  kStreamLan = 6,
  kStreamLocalAhead = 7,
  kStreamOtherAhead = 8,
};
constexpr int kMusicParameter = 15;

// The words of a wait for a pick (game texts).
constexpr unsigned kChooseCardText = 239;
constexpr unsigned kChooseMonsterText = 240;
constexpr unsigned kClickGlowingCardText = 290;
constexpr unsigned kClickGlowingHandCardText = 291;
constexpr unsigned kClickGlowingZoneText = 292;
constexpr unsigned kRightClickBackText = 293;
constexpr unsigned kChooseAttackTargetText = 294;
constexpr unsigned kChooseZoneText = 296;
// The same ways for a player at the keys.
constexpr unsigned kKeysToGlowingCardText = 332;
constexpr unsigned kKeysToGlowingHandCardText = 333;
constexpr unsigned kKeysToGlowingZoneText = 334;
constexpr unsigned kEscapeBackText = 335;
// The words while a card in force keeps players from activating cards and
// shows their hands ("%s" its name).
constexpr unsigned kBlockerText = 336;
constexpr unsigned kHandShownText = 337;
// The words of the prompts' picks: the cards still to discard (one, or
// "%d"), the levels still to tribute ("%d").
constexpr unsigned kDiscardOneMoreText = 360;
constexpr unsigned kDiscardMoreText = 361;
constexpr unsigned kTributeLevelsText = 362;
// The words of a duel nobody plays here: a replay, the computer against
// itself, and how the viewer leaves.
constexpr unsigned kReplayText = 366;
constexpr unsigned kEscapeLeavesText = 367;
constexpr unsigned kDemonstrationText = 368;
constexpr unsigned kAnyInputLeavesText = 369;
// The words of a hand shuffled after a card of it was shown: one's own, the
// other player's.
constexpr unsigned kOwnHandShuffledText = 370;
constexpr unsigned kOtherHandShuffledText = 371;

// The sound of the cursor moving.
constexpr int kCursorMoveCue = 0;
// The answer an OK message hands the duel.
constexpr engine::u16 kOkAnswer = 1;
// A wait for a pick outlasts this many ticks that do not look at the
// pointer (an animation between two picks of one request).
constexpr int kPickQuietTicks = 4;

std::string GameText(unsigned id) {
  const char* text = card_get_dlg_text(id);
  return text != nullptr ? text : "";
}

// A text with its "%d" given.
std::string WithNumber(std::string text, int number) {
  if (const auto at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(number));
  return text;
}

// A message as one line: its line breaks become spaces.
std::string OneLine(std::string text) {
  for (std::size_t at = text.find("<BR>"); at != std::string::npos; at = text.find("<BR>", at)) text.replace(at, 4, " ");
  return text;
}

// What the places of a pick were found on: the board and the duel's state.
std::uint64_t PickKey(const engine::Duel& duel, int prompt) {
  std::uint64_t h = 1469598103934665603ull ^ duel.board_serial ^ static_cast<std::uint64_t>(prompt) << 56;
  const auto mix = [&h](const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  };
  mix(&duel.rec.state, sizeof duel.rec.state);
  mix(&duel.rec.chain, sizeof duel.rec.chain);
  mix(&duel.rec.request_counter, sizeof duel.rec.request_counter);
  return h;
}

std::function<DuelSceneParts()>& PartsSource() {
  static std::function<DuelSceneParts()> source;
  return source;
}

}  // namespace

std::unique_ptr<engine::RulesPort> MakeCpuRules(const engine::DuelSetupRecord&) {
  return std::make_unique<effects::CpuRules>();
}

void SetDuelScenePartsSource(std::function<DuelSceneParts()> source) { PartsSource() = std::move(source); }

std::unique_ptr<CScene> MakeDuelScene(int) {
  if (!PartsSource()) return nullptr;
  return std::make_unique<CDuelScene>(PartsSource()());
}

}  // namespace duel_screen

using namespace duel_screen;

CDuelScene::CDuelScene(DuelSceneParts parts)
    : m_parts(std::move(parts)),
      m_hooks(m_parts.hooks ? m_parts.hooks : &m_nullHooks),
      m_field(m_geometry),
      m_sprites(*m_parts.duel, m_geometry),
      m_affect(EffectContext(), m_sprites.View(), *m_parts.duel),
      m_status(m_geometry, *m_parts.setup),
      m_attack(EffectContext(), {m_parts.duel, &m_sprites, &m_geometry, &m_status, m_parts.pointer}),
      m_helpHint(m_sprites.View(), m_geometry, [this] { return HelpHintConfirmed(); }),
      m_marks(EffectContext(), m_sprites, *m_parts.duel),
      m_chainMarkers(m_geometry),
      m_port(*this) {
  engine::Duel& duel = *m_parts.duel;
  const engine::DuelSetupRecord& setup = *m_parts.setup;
  m_rules = m_parts.rules ? m_parts.rules(setup) : MakeCpuRules(setup);
  m_sprites.SetEffectSink([this](CTask* effect) { m_runningEffects.Add(effect); });
  m_geometry.SetLocalSide(setup.local_side);
  m_geometry.SetLargeCardWidth(CCardPictures::LargeSize().width);
  m_detail.SetBackdrop(&m_backdrop);
  m_field.SetBackdrop(&m_backdrop);

  m_savedServices = duel.io;
  duel.io.cards = m_parts.cards ? m_parts.cards : duel.io.cards;
  duel.io.screen = &m_port;
  duel.io.shell = m_parts.shell ? m_parts.shell : duel.io.shell;
  duel.io.rules = m_rules.get();
  duel.io.lan = m_parts.lan;
  duel.io.hints = &m_port;
  duel.io.steps = &engine::duel_flow_steps();
  if (m_parts.decks != nullptr) {
    duel.rec.decks[0] = (*m_parts.decks)[0];
    duel.rec.decks[1] = (*m_parts.decks)[1];
  }
  engine::duel_start(duel, setup.local_side, setup.first_player, setup.seed);
}

CDuelScene::~CDuelScene() {
  if (ActiveDuelCurtain() == &m_curtain) SetActiveDuelCurtain(nullptr);
  m_hooks->Attach(nullptr);
  // The duel outlives the scene; it keeps no pointer into it.
  m_parts.duel->io = m_savedServices;
}

void CDuelScene::Enter() {
  if (m_parts.lockInput) m_parts.lockInput();
  m_taskMask = 1;
  m_curtain.SetStage(m_parts.stage);
  SetActiveDuelCurtain(&m_curtain);
  m_hooks->Attach(this);
  m_parts.setup->match.result = engine::MATCH_NONE;
  m_pointerHold = 0;
  m_geometry.ResetHandsAndPiles();
  m_sprites.RefreshPiles();
  m_status.ShowLifePoints(*m_parts.duel);
  PlayBgmByLead();
  if (engine::is_lan_duel(m_parts.setup->mode)) ShowLanBanner();
}

void CDuelScene::Reactivate(int) {
  if (m_parts.lockInput) m_parts.lockInput();
}

int CDuelScene::Frame(CImage* target) {
  if (m_left) return 0;
  // While the curtain moves neither the engine nor any task runs; while it
  // is closed only the presentations that closed it (group 2) run.
  if (m_curtain.IsOpen()) {
    m_pointerTaken = DialogTakesPointer();
    UpdateListCaption();
    TrackPointerFocus();
    RunEngineTick();
    UpdateRefusedButtonHint();
    UpdatePointedCardHint();
    UpdateResponseWords();
    MarkHandCards();
    const CCardSprite* focused = m_sprites.View().focused;
    const bool handFocus = focused != nullptr && WordLocation(focused->GetPosition()) == kHand;
    m_geometry.UpdateHandLayout(handFocus ? WordPlayer(focused->GetPosition()) : -1,
                                handFocus ? WordIndex(focused->GetPosition()) : -1);
    UpdateTasks(m_taskMask);
    m_sprites.Step();
    m_backdrop.BeginFrame(target);
    DrawBoard(target);
    DrawTasks(target, m_taskMask);
  } else {
    m_backdrop.Forget();
    if (m_curtain.IsClosed()) {
      RunEngineTick();
      UpdateTasks(TASK_GROUP_OVERLAY);
      DrawTasks(target, TASK_GROUP_OVERLAY);
    }
  }
  m_curtain.Draw(target);
  m_backdrop.EndFrame(target);
  LeaveLanWaitOnRequest();

  const int mode = m_parts.setup->mode;
  if (m_leaveLanDuel) {
    if (m_parts.closeLan) m_parts.closeLan();
    Leave(target, SCENE_MAIN_MENU, true);
  } else if (m_over) {
    FinishDuel(target);
  } else if (mode == engine::SETUP_REPLAY_FILE && m_parts.escapePressed && m_parts.escapePressed()) {
    Leave(target, SCENE_MAIN_MENU, true);
  } else if (engine::is_auto_duel(mode) && m_parts.anyInputHeld && m_parts.anyInputHeld()) {
    Leave(target, SCENE_MAIN_MENU, true);
  }
  return 0;
}

void CDuelScene::TrackPointerFocus() {
  SpriteView& view = m_sprites.View();
  engine::PlayerInput& input = m_port.input;
  input.focused = -1;
  // A window that took the pointer keeps the focus it gave.
  if (!m_pointerTaken) {
    view.focused = nullptr;
    view.focusFrozen = false;
  }
  if (!m_parts.pointer) return;
  const ScreenPoint pointer = m_parts.pointer();
  input.x = pointer.x;
  input.y = pointer.y;
  // A window that took the pointer gave the focus to its own card, if any;
  // the detail window shows it the same way.
  if (!m_pointerTaken) {
    if (m_parts.humanInput) m_parts.humanInput(input);
    KeepClickUntilRead(input);
    MoveCursorAmongPicks(input);
    m_sprites.PickSpriteAt(pointer.x, pointer.y);
  }
  const CCardSprite* sprite = view.focused;
  if (sprite == nullptr) return;
  const engine::LocationWord word = sprite->GetPosition();
  if (!m_pointerTaken) input.focused = word;
  if (pointer == m_lastPointer) {
    if (m_pointerHold++ == 3) {
      const bool hidden = (WordPlayer(word) != m_geometry.GetLocalSide() || WordLocation(word) == kDeck) &&
                          !WordFaceUp(word);
      ShowCardDetail(hidden ? 0 : sprite->GetCard());
    }
  } else {
    m_pointerHold = 0;
  }
  m_lastPointer = pointer;
}

void CDuelScene::KeepClickUntilRead(engine::PlayerInput& input) {
  namespace button = engine::pointer_button;
  // In the local player's own main and battle phases a click that comes
  // while the duel reads none (an attack flies, its damage shows, an event
  // or an effect plays) is kept and given again, tick after tick, until a
  // step of the duel reads it. A question or a window that opens first
  // takes the place of what the click was for.
  const engine::Duel& duel = *m_parts.duel;
  const int local = duel.rec.local_player();
  const int phase = engine::turn_word_phase(duel.rec.state.turn_word);
  const bool acting = duel.rec.turn_player() == local && !duel.rec.is_cpu(local) && !duel.rec.is_replay() &&
                      phase >= engine::PHASE_MAIN1 && phase <= engine::PHASE_MAIN2 && !IsDialogAlive();
  if (!acting) {
    m_keptClick = false;
    return;
  }
  if ((input.buttons & button::kLeftPressed) != 0) {
    m_keptClick = true;
  } else if (m_keptClick) {
    input.buttons |= button::kLeftPressed;
    ++m_keptClicksGiven;
  }
}

ScreenPoint CDuelScene::PlacePoint(const engine::BoardPlace& place) const {
  if (place.location == engine::LOC_HAND) return m_geometry.GetHandSlotPoint(place.player, place.index);
  return m_geometry.GetCardScreenPos(place.player, place.location, place.index);
}

void CDuelScene::MoveCursorAmongPicks(engine::PlayerInput& input) {
  namespace action = engine::input_action;
  // While the duel waits for a pick the cursor keys go from one card (or
  // zone) that may be picked to another: to the nearest that lies the key's
  // way on the screen (the distance across the way counting twice); where
  // none does, the cursor stays.
  struct Way {
    int action;
    int dx;
    int dy;
  };
  constexpr Way kWays[] = {{action::kLeft, -1, 0}, {action::kRight, 1, 0}, {action::kUp, 0, -1}, {action::kDown, 0, 1}};
  constexpr engine::u32 kArrows =
      action::bit(action::kLeft) | action::bit(action::kRight) | action::bit(action::kUp) | action::bit(action::kDown);
  if (!m_picking || m_pick.places.empty() || (input.actions & kArrows) == 0) return;
  engine::Duel& duel = *m_parts.duel;
  const engine::ScreenLink& link = duel.rec.screen_link;
  // The place the keys move from, as the duel's own key moves take it.
  const engine::BoardPlace from =
      input.keyboard_mode ? engine::BoardPlace{static_cast<int>(link.cursor_player & 1),
                                               static_cast<int>(link.cursor_location),
                                               static_cast<int>(link.cursor_index)}
                          : engine::pointer_place(duel);
  const ScreenPoint at = PlacePoint(from);
  for (const Way& way : kWays) {
    if ((input.actions & action::bit(way.action)) == 0) continue;
    const engine::BoardPlace* best = nullptr;
    int bestCost = 0;
    for (const engine::BoardPlace& place : m_pick.places) {
      const ScreenPoint p = PlacePoint(place);
      const int along = (p.x - at.x) * way.dx + (p.y - at.y) * way.dy;
      const int across = std::abs((p.x - at.x) * way.dy) + std::abs((p.y - at.y) * way.dx);
      if (along <= 0) continue;
      const int cost = along + 2 * across;
      if (best == nullptr || cost < bestCost) {
        best = &place;
        bestCost = cost;
      }
    }
    if (best != nullptr) {
      engine::duel_set_pointer_location(duel, best->player, best->location, best->index);
      m_port.play_sound_cue(kCursorMoveCue);
    }
    break;
  }
  // The duel's own key moves would go to any place.
  input.actions &= ~kArrows;
}

bool CDuelScene::HelpHintConfirmed() const {
  if (m_parts.leftPressed && m_parts.leftPressed()) return true;
  // The duel's read of this frame (the port's copy is spent by the read):
  // a kept click, or the decide action.
  const engine::PlayerInput& input = m_parts.duel->rec.input;
  return !m_pointerTaken && ((input.buttons & engine::pointer_button::kLeftPressed) != 0 ||
                             (input.actions & engine::input_action::bit(engine::input_action::kDecide)) != 0);
}

bool CDuelScene::AnyTaskAlive() const {
  for (std::size_t i = 0; i < m_runningEffects.Size(); ++i) {
    const CTask* task = m_runningEffects[i];
    if (task != nullptr && task->IsAlive() && (task->GetGroupMask() & TASK_GROUP_POINTER) == 0) return true;
  }
  return false;
}

DialogServices CDuelScene::MakeDialogServices() {
  engine::Duel* duel = m_parts.duel;
  DialogServices services;
  services.sprites = &m_sprites.View();
  services.showCard = [this](int card) { ShowCardDetail(card); };
  services.spritesBusy = [this] { return m_sprites.IsBusy(); };
  services.discardStep = [duel] { return engine::req_dialog_discard_step(*duel); };
  services.discardCount = [duel] { return engine::req_dialog_count(*duel); };
  services.ritualStep = [duel] { return effects::eff_ritual_pick_tribute(*duel); };
  services.ritualRemaining = [duel] { return effects::eff_ritual_remaining_level(*duel); };
  return services;
}

void CDuelScene::OpenDialog(int kind, int value, int second, std::string_view text) {
  engine::Duel* duel = m_parts.duel;
  const DialogAnswer answer = [duel](int result) { engine::duel_answer_request(*duel, static_cast<engine::u16>(result)); };
  // An OK message (or a prompt's) tells what the pick that follows is for;
  // a question takes its place.
  m_pickMessageFresh = kind == engine::DLG_OK || kind == engine::DLG_CARD_LIST || kind == engine::DLG_RITUAL;
  if (m_pickMessageFresh) m_pickMessage.assign(text);
  m_pickMessageTick = m_ticks;
  // An OK message is looked past once the tick is over: a list may follow it.
  m_messageToLookPast = kind == engine::DLG_OK;
  if (m_messageToLookPast) m_messageText.assign(text);
  const DialogRequest request{.kind = kind, .value = value, .second = second, .text = text};
  m_dialog.Attach(MakeRequestDialog(request, MakeDialogServices(), answer));
}

void CDuelScene::NameTheListAfterTheMessage() {
  if (!m_messageToLookPast) return;
  m_messageToLookPast = false;
  engine::Duel& duel = *m_parts.duel;
  auto* message = dynamic_cast<COkDialog*>(m_dialog.Get());
  if (message == nullptr || !message->IsAlive() || duel.rec.is_replay()) return;
  // The message before a list says for which card, and how many cards, the
  // list asks: the OK alone told neither.
  const std::optional<engine::ChoiceAhead> ahead = engine::probe_choice_after_message(duel, kOkAnswer);
  if (!ahead || ahead->player != duel.rec.local_player() || duel.rec.is_cpu(ahead->player)) return;
  const engine::u16 card = ahead->card_number != engine::kNoCard ? duel.facts().number_to_index(ahead->card_number) : 0;
  const char* name = card != 0 ? card_get_name(card) : nullptr;
  const std::string picks = CZoneListWindow::PickWords(ahead->kind, ahead->count, name != nullptr ? name : "");
  if (picks.empty()) return;
  const std::string text = m_messageText + "<BR>" + picks;
  const DialogAnswer answer = [d = &duel](int result) { engine::duel_answer_request(*d, static_cast<engine::u16>(result)); };
  const DialogRequest request{.kind = engine::DLG_OK, .text = text};
  m_dialog.Attach(MakeRequestDialog(request, MakeDialogServices(), answer));
}

void CDuelScene::OpenChoiceWindow(int player, int kind, engine::CardNumber cardNumber) {
  engine::Duel* duel = m_parts.duel;
  // A CPU side looking through a list decides nothing: no window waits for
  // a click nobody gives. A list of a pile is the local player's look at a
  // pile of either side (the side is the pile's): it always opens.
  if (kind <= engine::kChoiceViewOnly && CZoneListWindow::PileOfKind(kind) < 0 && duel->rec.is_cpu(player)) return;
  const DialogAnswer answer = [duel](int result) { engine::duel_answer_request(*duel, static_cast<engine::u16>(result)); };
  auto* window = new CZoneListWindow(duel, m_sprites.View(), player, kind, answer, [this] { ResetPointerHoldCount(); });
  m_dialog.Attach(window);
  const engine::u16 card = cardNumber != engine::kNoCard ? duel->facts().number_to_index(cardNumber) : 0;
  const char* name = card != 0 ? card_get_name(card) : nullptr;
  m_listFor = name != nullptr ? name : "";
  UpdateListCaption();
}

void CDuelScene::UpdateListCaption() {
  auto* list = dynamic_cast<CZoneListWindow*>(m_dialog.Get());
  if (list != nullptr && list->IsAlive()) list->SayWhatIsPicked(m_listFor, KeysInUse());
}

bool CDuelScene::KeysInUse() const {
  if (!m_parts.humanInput) return false;
  engine::PlayerInput input;
  m_parts.humanInput(input);
  return input.keyboard_mode;
}

bool CDuelScene::DialogTakesPointer() {
  // The focus of the last frame goes: a dialog's card may be gone with it.
  SpriteView& view = m_sprites.View();
  view.focused = nullptr;
  view.focusFrozen = false;
  if (m_dialog && !m_dialog->IsAlive()) m_dialog.Reset();
  return m_dialog && m_dialog->Drag();
}

int CDuelScene::PickPhaseByPointer(engine::Duel& duel) {
  const ScreenPoint pointer = m_parts.pointer ? m_parts.pointer() : ScreenPoint{-1, -1};
  // The click the duel reads this tick: the mouse's, or one kept from
  // while the duel read none.
  const bool pressed = (duel.rec.input.buttons & engine::pointer_button::kLeftPressed) != 0 ||
                       (m_parts.leftPressed && m_parts.leftPressed());
  CPhaseIndicator& indicator = m_status.Indicator();
  if (!indicator.IsBusy() && indicator.ButtonAt(pointer) >= 0) engine::req_note_click_read(duel);
  return indicator.PickPhaseByPointer(duel, pointer, pressed);
}

void CDuelScene::UpdateRefusedButtonHint() {
  CPhaseIndicator& indicator = m_status.Indicator();
  const ScreenPoint pointer = m_parts.pointer ? m_parts.pointer() : ScreenPoint{-1, -1};
  const int refused = indicator.RefusedButton(pointer);
  if (refused < 0) {
    m_helpHint.SetStanding(CHelpHint::kStandButton, -1, {});
    return;
  }
  // Only the battle button is refused: on the duel's first turn nobody
  // attacks; later no monster of the turn player can.
  const int hint = m_parts.duel->rec.state.turn_count == 0 ? CHelpHint::kNoBattleOnFirstTurn : CHelpHint::kCannotAttack;
  const ScreenPoint top = indicator.ButtonTop(refused);
  // Over the button's top edge, its tail pointing down at it.
  m_helpHint.SetStanding(CHelpHint::kStandButton, hint, {top.x, top.y - m_helpHint.HintSize(hint).height / 2});
}

void CDuelScene::UpdatePointedCardHint() {
  const engine::Duel& duel = *m_parts.duel;
  const int local = duel.rec.local_player();
  const engine::BoardPlace place = engine::pointer_place(duel);
  const int phase = engine::turn_word_phase(duel.rec.state.turn_word);
  // The local player's own main or battle phase, where the pointer offers
  // the actions of the card under it.
  const bool acting = duel.rec.turn_player() == local && !duel.rec.is_cpu(local) && !duel.rec.is_replay() &&
                      phase >= engine::PHASE_MAIN1 && phase <= engine::PHASE_MAIN2 &&
                      !(m_dialog && m_dialog->IsAlive()) && !m_picking && m_port.input.focused >= 0;
  int hint = -1;
  ScreenPoint top{};
  if (acting && place.player == local && place.location == engine::LOC_DECK) {
    // Surrender is offered on one's own deck once it is clicked, and
    // chosen with a second click.
    hint = CHelpHint::kSurrenderTwice;
    const ScreenPoint deck = m_geometry.GetCardScreenPos(local, engine::LOC_DECK, 0);
    top = {deck.x, deck.y - CCardPictures::SmallSize().height / 2};
  } else if (acting && place.player == local && place.location == engine::LOC_HAND) {
    const engine::u16 offered = duel.rec.state.action_choice[0];
    const bool clickSets = m_port.action_icon - 1 == engine::ACT_SET;
    const engine::u16 card = engine::loc_get_card_index(duel, local, engine::LOC_HAND, place.index);
    if (clickSets && card != 0 && engine::card_type(duel, card) == engine::kTypeSpell &&
        !(offered & engine::action_bit(engine::ACT_ACTIVATE))) {
      // A spell the click would set because it cannot be activated now.
      hint = CHelpHint::kNotActivatable;
    } else if (!clickSets && m_port.action_icon > 0 && (offered & engine::action_bit(engine::ACT_SET))) {
      // A card the click would summon or activate, which a right click
      // turns to a set.
      hint = CHelpHint::kRightClickSets;
    }
    if (hint >= 0) {
      if (const CCardSprite* sprite = m_sprites.GetSprite(local, kHand, place.index))
        top = {sprite->GetX(), std::max(sprite->GetY() - CCardPictures::LargeSize().height / 4, 0)};
    }
  }
  // The hint names the way of the device in use.
  hint = CHelpHint::ForDevice(hint, KeysInUse());
  m_helpHint.SetStanding(CHelpHint::kStandCard, hint, {top.x, top.y - m_helpHint.HintSize(hint).height / 2});
}

void CDuelScene::ShowResponseWait(bool waiting, std::span<const engine::BoardPlace> places) {
  m_affect.SetResponders(waiting ? std::vector<engine::BoardPlace>(places.begin(), places.end())
                                 : std::vector<engine::BoardPlace>{});
  m_responseWait = waiting;
  UpdateResponseWords();
}

void CDuelScene::UpdateResponseWords() {
  const int hint = m_responseWait ? CHelpHint::ForDevice(CHelpHint::kRespondWords, KeysInUse()) : -1;
  m_helpHint.SetStanding(CHelpHint::kStandWait, hint, kResponseWordsCentre);
}

void CDuelScene::RunEngineTick() {
  const engine::Duel& duel = *m_parts.duel;
  const std::uint32_t polls = duel.pick_polls;
  const std::uint32_t reads = duel.click_reads;
  m_over = engine::duel_frame(*m_parts.duel) != 0;
  ++m_ticks;
  NameTheListAfterTheMessage();
  // A step looked at the click (or at the pointer for a pick): the kept
  // click has done what it does there.
  if (duel.pick_polls != polls || duel.click_reads != reads) m_keptClick = false;
  UpdatePickWait(duel.pick_polls != polls);
  UpdateShownHandNotice();
}

bool CDuelScene::UpdateViewerWords() {
  // A duel nobody plays here (a replay, the computer against itself) says
  // so over the board, and how the viewer leaves it.
  const int mode = m_parts.setup->mode;
  const bool replay = mode == engine::SETUP_REPLAY_FILE;
  if (!replay && !engine::is_auto_duel(mode)) return false;
  m_pickWords.SetWords(GameText(replay ? kReplayText : kDemonstrationText),
                       GameText(replay ? kEscapeLeavesText : kAnyInputLeavesText));
  return true;
}

void CDuelScene::UpdateShownHandNotice() {
  if (UpdateViewerWords()) return;
  // A card in force that keeps a player from activating cards shows his
  // hand: while no pick has the words over the board, they say which card.
  const engine::Duel& duel = *m_parts.duel;
  const int local = duel.rec.local_player();
  engine::CardNumber blocker = engine::kNoCard;
  for (const int player : {1 - local, local}) {
    if (blocker == engine::kNoCard && engine::player_hand_is_shown(duel, player)) blocker = engine::duel_activation_blocker(duel, player);
  }
  if (m_shuffleNotice > 0) --m_shuffleNotice;
  if (m_picking) return;
  if (blocker != engine::kNoCard) {
    const char* name = card_get_name(duel.facts().number_to_index(blocker));
    std::string what = GameText(kBlockerText);
    if (const auto at = what.find("%s"); at != std::string::npos) what.replace(at, 2, name != nullptr ? name : "");
    m_pickWords.SetWords(what, GameText(kHandShownText));
    m_handNotice = true;
  } else if (m_shuffleNotice > 0) {
    // A hand reordered under the player's eyes says why.
    m_pickWords.SetWords(GameText(m_shuffledHand == local ? kOwnHandShuffledText : kOtherHandShuffledText), {});
    m_handNotice = true;
  } else {
    if (m_handNotice) m_pickWords.SetWords({}, {});
    m_handNotice = false;
  }
}

void CDuelScene::TellHandShuffled(int player) {
  m_shuffledHand = player & 1;
  m_shuffleNotice = kShuffleNoticeFrames;
}

void CDuelScene::UpdatePickWait(bool polled) {
  engine::Duel& duel = *m_parts.duel;
  // A discard or ritual prompt runs its step while it stands; the tick's
  // own looks at the pointer come from the duel's steps.
  int prompt = -1;
  engine::PickStep step;
  CDuelComponent* dialog = m_dialog && m_dialog->IsAlive() ? m_dialog.Get() : nullptr;
  if (dynamic_cast<CCardListDialog*>(dialog) != nullptr) {
    prompt = engine::DLG_CARD_LIST;
    step = [](engine::Duel& d) { engine::req_dialog_discard_step(d); };
  } else if (dynamic_cast<CRitualDialog*>(dialog) != nullptr) {
    prompt = engine::DLG_RITUAL;
    step = [](engine::Duel& d) { effects::eff_ritual_pick_tribute(d); };
  } else if (dialog == nullptr && !m_over && (polled || (m_picking && ++m_pickQuiet <= kPickQuietTicks))) {
    if (polled) m_pickQuiet = 0;
    step = [](engine::Duel& d) { engine::duel_tick_rules(d); };
  }
  if (!step || duel.rec.is_replay()) {
    EndPickWait();
    return;
  }
  // The places are found on a board at rest: while an event plays or a
  // card moves, the last ones stand (none before the first).
  const bool settled = duel.rec.events.count == 0 && !engine::play_step_running(duel) &&
                       !engine::card_request_pending(duel);
  if (settled && (prompt >= 0 || polled)) {
    const std::uint64_t key = PickKey(duel, prompt);
    if (key != m_pickKey) {
      m_pick = engine::probe_pick_wait(duel, step);
      m_pickKey = key;
    }
  } else if (!m_picking) {
    return;
  }
  // A pick with nothing to pick and no way back is none the player makes:
  // the duel moves on by itself.
  if (m_pick.places.empty() && !m_pick.goes_back) {
    HidePickWait();
    return;
  }
  if (!m_picking) {
    m_picking = true;
    m_pickQuiet = 0;
    m_pickStartTick = m_ticks;
  }
  m_pickWords.SetWords(PickWhat(), PickHow());
  m_affect.SetResponders(m_pick.places);
}

void CDuelScene::MarkHandCards() {
  std::vector<Rect> marks;
  for (const engine::BoardPlace& place : m_affect.GetResponders()) {
    if (place.location != engine::LOC_HAND) continue;
    const CCardSprite* sprite = m_sprites.GetSprite(place.player, kHand, place.index);
    if (sprite == nullptr) continue;
    // A hand card is drawn at half the large picture's size.
    const Size size{CCardPictures::LargeSize().width / 2, CCardPictures::LargeSize().height / 2};
    const Rect card{sprite->GetX() - size.width / 2, sprite->GetY() - size.height / 2,
                    sprite->GetX() - size.width / 2 + size.width, sprite->GetY() - size.height / 2 + size.height};
    marks.push_back({card.left, std::max(card.top, 0), card.right, std::min(card.bottom, duel_screen::kScreenHeight)});
  }
  m_pickWords.SetHandMarks(std::move(marks));
}

void CDuelScene::EndPickWait() {
  // The next wait's places are found afresh, even on the same board.
  m_pickKey = 0;
  HidePickWait();
  m_pick = {};
}

void CDuelScene::HidePickWait() {
  if (!m_picking) return;
  m_picking = false;
  // The message shown before this wait began was its own; one shown since
  // belongs to what comes next.
  if (m_pickMessageTick < m_pickStartTick) m_pickMessageFresh = false;
  m_pickWords.SetWords({}, {});
  m_affect.SetResponders({});
}

std::string CDuelScene::PickWhat() const {
  const engine::Duel& duel = *m_parts.duel;
  // The discard and ritual prompts show the rule themselves; the words say
  // what is left to do.
  const CDuelComponent* dialog = m_dialog && m_dialog->IsAlive() ? m_dialog.Get() : nullptr;
  if (dynamic_cast<const CCardListDialog*>(dialog) != nullptr) {
    const int left = engine::req_dialog_count(duel);
    return left == 1 ? GameText(kDiscardOneMoreText) : WithNumber(GameText(kDiscardMoreText), left);
  }
  if (dynamic_cast<const CRitualDialog*>(dialog) != nullptr)
    return WithNumber(GameText(kTributeLevelsText), effects::eff_ritual_remaining_level(duel));
  // A message before the pick tells what it is for.
  if (m_pickMessageFresh) return OneLine(m_pickMessage);
  if (m_attack.GetState() == CAttackEffect::kHeld) return GameText(kChooseAttackTargetText);
  const auto empty = [&duel](const engine::BoardPlace& p) {
    return p.location != engine::LOC_HAND && engine::zone_is_empty(duel, p.player, p.location + p.index);
  };
  const std::vector<engine::BoardPlace>& places = m_pick.places;
  if (!places.empty() && std::all_of(places.begin(), places.end(), empty)) return GameText(kChooseZoneText);
  const bool monsters = !places.empty() && std::all_of(places.begin(), places.end(), [](const engine::BoardPlace& p) {
    return p.location == engine::LOC_MONSTER_ZONE;
  });
  return GameText(monsters ? kChooseMonsterText : kChooseCardText);
}

std::string CDuelScene::PickHow() const {
  const engine::Duel& duel = *m_parts.duel;
  const std::vector<engine::BoardPlace>& places = m_pick.places;
  std::string how;
  if (!places.empty()) {
    const int local = duel.rec.local_player();
    const bool hand = std::all_of(places.begin(), places.end(), [local](const engine::BoardPlace& p) {
      return p.location == engine::LOC_HAND && p.player == local;
    });
    const bool zones = std::all_of(places.begin(), places.end(), [&duel](const engine::BoardPlace& p) {
      return p.location != engine::LOC_HAND && engine::zone_is_empty(duel, p.player, p.location + p.index);
    });
    // The way to pick follows the device in use.
    if (KeysInUse()) {
      how = GameText(hand ? kKeysToGlowingHandCardText : zones ? kKeysToGlowingZoneText : kKeysToGlowingCardText);
    } else {
      how = GameText(hand ? kClickGlowingHandCardText : zones ? kClickGlowingZoneText : kClickGlowingCardText);
    }
  }
  if (m_pick.goes_back) how += (how.empty() ? "" : " ") + GameText(KeysInUse() ? kEscapeBackText : kRightClickBackText);
  return how;
}

void CDuelScene::Leave(CImage* target, int nextScene, bool fadeSound) {
  m_left = true;
  m_nextScene = nextScene;
  if (m_parts.stage != nullptr) {
    ReplaceWithTransition(*this, *m_parts.stage, target, kLeaveTransition, nextScene);
  } else if (CSceneManager* manager = GetManager()) {
    manager->Replace(nextScene);
  }
  if (fadeSound) FadeOutSoundGroup1(0);
}

duel_screen::LanWait CDuelScene::GetLanWait() const {
  const engine::Duel& duel = *m_parts.duel;
  if (!engine::is_lan_duel(m_parts.setup->mode) || m_over || m_left || AnyDuelEffectAlive()) return {};
  const std::string peer = LanPeerName();
  if (engine::duel_end_awaits_peer(duel)) {
    return {OnScreenText(NoticeText(kLanWaitingForEndText, {peer})), OnScreenText(NoticeText(kLanGoOnHowText)), false};
  }
  if (duel_screen::LanCaptionWanted(duel, false)) {
    return {OnScreenText(NoticeText(kLanWaitingForPlayText, {peer})), OnScreenText(NoticeText(kLanLeaveHowText)), true};
  }
  return {};
}

std::string CDuelScene::LanPeerName() const {
  constexpr std::size_t kShownNameBytes = 32;
  return os::DecodeToUtf8(os::TextCodePage(), NameInMarkup(duel_screen::g_LanPlayerNames[1], kShownNameBytes));
}

const duel_screen::CLanDuelBanner* CDuelScene::GetLanBanner() const {
  for (std::size_t i = 0; i < m_runningEffects.Size(); ++i) {
    if (const auto* banner = dynamic_cast<const duel_screen::CLanDuelBanner*>(m_runningEffects[i])) return banner;
  }
  return nullptr;
}

void CDuelScene::ShowLanBanner() {
  if (GetLanBanner() == nullptr) AddDuelEffect(new duel_screen::CLanDuelBanner(EffectContext(), [this] { return GetLanWait(); }));
}

void CDuelScene::LeaveLanWaitOnRequest() {
  if (m_over || m_left || IsDialogAlive()) return;
  const duel_screen::CLanDuelBanner* banner = GetLanBanner();
  if (banner == nullptr || !banner->ShowsWords()) return;
  engine::PlayerInput input;
  if (m_parts.humanInput) m_parts.humanInput(input);
  const bool asked = (input.buttons & engine::pointer_button::kRightPressed) != 0 ||
                     (input.actions & engine::input_action::bit(engine::input_action::kCancel)) != 0;
  if (!asked) return;
  if (!banner->GetWait().rivalPlays) {
    // The duel is decided here: go on to its result.
    engine::duel_end_without_peer(*m_parts.duel);
    return;
  }
  const std::string question = OnScreenText(NoticeText(kLanLeaveQuestionText, {LanPeerName()}));
  // A yes cannot be taken back: the question rests on No.
  m_dialog.Attach(new duel_screen::CYesNoDialog(question, [this](int yes) { m_leaveLanDuel = yes == 1; }, true));
}

void CDuelScene::FinishDuel(CImage* target) {
  switch (m_parts.setup->mode) {
    case engine::SETUP_LAN:
      m_left = true;
      m_nextScene = SCENE_MATCH_END;
      if (engine::net_link_broken(*m_parts.duel) && m_parts.stage != nullptr) {
        // The match-end scene shows the last frame half darkened.
        CaptureDarkenedScreen(*m_parts.stage, target, kHalfDark, kLeaveTransition);
      }
      if (m_parts.closeLan) m_parts.closeLan();
      if (CSceneManager* manager = GetManager()) manager->Replace(SCENE_MATCH_END);
      break;
    case engine::SETUP_REPLAY_FILE:
    case engine::SETUP_REPLAY_5:
      // A whole replay ends on its duel's result.
      if (m_parts.replayCutShort && (engine::duel_get_fault(*m_parts.duel).kind != engine::EngineFault::None ||
                                     engine::duel_get_result(*m_parts.duel) == engine::DUEL_RESULT_NONE)) {
        m_parts.replayCutShort();
      }
      Leave(target, SCENE_MAIN_MENU, false);
      break;
    case engine::SETUP_TWO_CPU: Leave(target, SCENE_MAIN_MENU, false); break;
    case engine::SETUP_TUTORIAL: Leave(target, SCENE_TUTORIAL, false); break;
    default:
      m_left = true;
      m_nextScene = SCENE_MATCH_END;
      if (CSceneManager* manager = GetManager()) manager->Replace(SCENE_MATCH_END);
      break;
  }
}

void CDuelScene::PlayBgmByLead() {
  const engine::DuelRecords& rec = m_parts.duel->rec;
  const int local = rec.local_player();
  const int lead = static_cast<int>(rec.player(1 - local).life_points) - static_cast<int>(rec.player(local).life_points);
  int stream = kStreamDuel;
  if (lead >= kLeadForTheme) {
    stream = kStreamOtherAhead;
  } else if (lead <= -kLeadForTheme) {
    stream = kStreamLocalAhead;
  } else if (m_parts.setup->mode == engine::SETUP_LAN) {
    stream = kStreamLan;
  } else if (m_parts.setup->mode == engine::SETUP_MATCH) {
    stream = kStreamMatch;
  }
  m_bgmStream = StreamRequest(stream);
  PlaySound(m_bgmStream, kMusicParameter);
}

void CDuelScene::SetFieldKind(int kind) { m_field.SetFieldKind(kind); }

void CDuelScene::DrawBoard(CImage* target) {
  // Left of the board lies the card detail window's column, the first of the
  // tasks drawn; the board itself is the field's. Their pictures cover the
  // screen between them, so it is cleared only where one of them is missing.
  if (target != nullptr && !(m_detail.HasBackground() && m_field.HasBoard())) target->Clear();
}

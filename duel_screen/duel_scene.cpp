#include "duel_screen/duel_scene.h"

#include <algorithm>

#include "display/image.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "effects/cpu/cpu_rules.h"
#include "effects/resolve/ritual_summon.h"
#include "duel_screen/windows/request_dialogs.h"
#include "duel_screen/windows/zone_list_window.h"
#include "engine/flow/card_choice.h"
#include "engine/flow/duel_flow.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/net.h"
#include "engine/flow/turn/phases.h"
#include "engine/flow/turn/requests.h"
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
  m_geometry.SetLargeCardSize(CCardPictures::LargeSize().width, CCardPictures::LargeSize().height);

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
    TrackPointerFocus();
    RunEngineTick();
    UpdateRefusedButtonHint();
    const CCardSprite* focused = m_sprites.View().focused;
    const bool handFocus = focused != nullptr && WordLocation(focused->GetPosition()) == kHand;
    m_geometry.UpdateHandLayout(handFocus ? WordPlayer(focused->GetPosition()) : -1,
                                handFocus ? WordIndex(focused->GetPosition()) : -1);
    UpdateTasks(m_taskMask);
    m_sprites.Step();
    DrawBoard(target);
    DrawTasks(target, m_taskMask);
  } else if (m_curtain.IsClosed()) {
    RunEngineTick();
    UpdateTasks(TASK_GROUP_OVERLAY);
    DrawTasks(target, TASK_GROUP_OVERLAY);
  }
  m_curtain.Draw(target);

  const int mode = m_parts.setup->mode;
  if (m_over) {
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

bool CDuelScene::HelpHintConfirmed() const {
  if (m_parts.leftPressed && m_parts.leftPressed()) return true;
  return !m_pointerTaken && (m_port.input.actions & engine::input_action::bit(engine::input_action::kDecide)) != 0;
}

bool CDuelScene::AnyTaskAlive() const {
  for (std::size_t i = 0; i < m_runningEffects.Size(); ++i) {
    const CTask* task = m_runningEffects[i];
    if (task != nullptr && task->IsAlive() && (task->GetGroupMask() & TASK_GROUP_POINTER) == 0) return true;
  }
  return false;
}

void CDuelScene::OpenDialog(int kind, int value, int second, std::string_view text) {
  engine::Duel* duel = m_parts.duel;
  const DialogAnswer answer = [duel](int result) { engine::duel_answer_request(*duel, static_cast<engine::u16>(result)); };
  DialogServices services;
  services.sprites = &m_sprites.View();
  services.showCard = [this](int card) { ShowCardDetail(card); };
  services.spritesBusy = [this] { return m_sprites.IsBusy(); };
  services.discardStep = [duel] { return engine::req_dialog_discard_step(*duel); };
  services.discardCount = [duel] { return engine::req_dialog_count(*duel); };
  services.ritualStep = [duel] { return effects::eff_ritual_pick_tribute(*duel); };
  services.ritualRemaining = [duel] { return effects::eff_ritual_remaining_level(*duel); };
  const DialogRequest request{.kind = kind, .value = value, .second = second, .text = text};
  m_dialog.Attach(MakeRequestDialog(request, services, answer));
}

void CDuelScene::OpenChoiceWindow(int player, int kind) {
  engine::Duel* duel = m_parts.duel;
  // A CPU side looking through a list decides nothing: no window waits for
  // a click nobody gives.
  if (kind <= engine::kChoiceViewOnly && duel->rec.is_cpu(player)) return;
  const DialogAnswer answer = [duel](int result) { engine::duel_answer_request(*duel, static_cast<engine::u16>(result)); };
  m_dialog.Attach(
      new CZoneListWindow(duel, m_sprites.View(), player, kind, answer, [this] { ResetPointerHoldCount(); }));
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
  const bool pressed = m_parts.leftPressed && m_parts.leftPressed();
  return m_status.Indicator().PickPhaseByPointer(duel, pointer, pressed);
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

void CDuelScene::ShowResponseWait(bool waiting, std::span<const engine::BoardPlace> places) {
  m_affect.SetResponders(waiting ? std::vector<engine::BoardPlace>(places.begin(), places.end())
                                 : std::vector<engine::BoardPlace>{});
  m_helpHint.SetStanding(CHelpHint::kStandWait, waiting ? CHelpHint::kRespondWords : -1, kResponseWordsCentre);
}

void CDuelScene::RunEngineTick() {
  m_over = engine::duel_frame(*m_parts.duel) != 0;
  ++m_ticks;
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
  // tasks drawn; the board itself is the field's.
  if (target != nullptr) target->Clear();
}

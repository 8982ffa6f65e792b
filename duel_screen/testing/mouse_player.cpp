/*
 * Plays the duel screen by mouse gestures alone, chosen at random from a seeded generator. Each
 * call of Act carries out one step from a queue, and when the queue is empty Plan looks at the
 * scene and fills it with the next gesture. Plan tries an open dialog first, then a pick, then a
 * chance to respond, and last any place on the board. The choices share one generator, so adding,
 * dropping or reordering a draw changes the rest of a seed's play. The counters record what the
 * player met and did.
 */
#include "duel_screen/testing/mouse_player.h"

#include <algorithm>
#include <vector>

#include "duel_screen/duel_scene.h"
#include "duel_screen/windows/choice_dialogs.h"
#include "duel_screen/windows/prompt_dialogs.h"
#include "duel_screen/windows/request_dialogs.h"
#include "duel_screen/windows/zone_list_window.h"
#include "engine/flow/card_choice.h"
#include "engine/flow/player_requests.h"

namespace duel_screen::testing {

namespace {

// How the player plays: it rests 2-4 frames on a place before it acts; on
// the board it clicks more often than it right-clicks; on its own turn one
// gesture in `kPhaseOneIn` moves the phase on; an up-to list is finished
// early now and then; a looking-only list is looked through for a moment.
constexpr int kMinRest = 2;
constexpr int kRestSpread = 3;
constexpr int kPhaseOneIn = 7;
constexpr int kFinishEarlyOneIn = 3;
constexpr int kLookFrames = 6;

// These numbers serve both as the phase the indicator reports and as the button to click on it.
constexpr int kBattle = 3;
constexpr int kMain2 = 4;
constexpr int kEnd = 5;

constexpr int kScreenHeight = 600;

}  // namespace

// Hand cards can reach past the screen's edge, so the middle of the part that shows is taken
// rather than the sprite's own centre. For a height of 100 at y 580 the card spans 530 to 630, of
// which 530 to 600 shows, giving y 565. Only the height is clipped; x stays the sprite's.
ScreenPoint VisibleCentre(const CCardSprite& sprite) {
  const bool hand = WordLocation(sprite.GetPosition()) == kHand;
  // A hand card is measured at half the large picture's height, a card elsewhere at the small
  // picture's.
  const int h = hand ? CCardPictures::LargeSize().height / 2 : CCardPictures::SmallSize().height;
  const int top = std::max(sprite.GetY() - h / 2, 0);
  const int bottom = std::min(sprite.GetY() - h / 2 + h, kScreenHeight);
  return {sprite.GetX(), (top + bottom) / 2};
}

// The result indexes the dialogKinds counters, and PlanDialog tests for 8 and 9 by number, so the
// values must stay in step with both. An option dialog is 3 with three rows and 2 with any other
// number. A dialog of no listed class gives -1.
int RequestDialogKind(CDuelComponent& dialog) {
  if (dynamic_cast<COkDialog*>(&dialog) != nullptr) return 0;
  if (dynamic_cast<CYesNoDialog*>(&dialog) != nullptr) return 1;
  if (auto* options = dynamic_cast<COptionDialog*>(&dialog)) return options->GetRowCount() == 3 ? 3 : 2;
  if (dynamic_cast<CIconChoice20Dialog*>(&dialog) != nullptr) return 4;
  if (dynamic_cast<CIconChoice6Dialog*>(&dialog) != nullptr) return 5;
  if (dynamic_cast<CTwoCardChoiceDialog*>(&dialog) != nullptr) return 6;
  if (dynamic_cast<CCoinCallDialog*>(&dialog) != nullptr) return 7;
  if (dynamic_cast<CCardListDialog*>(&dialog) != nullptr) return 8;
  if (dynamic_cast<CRitualDialog*>(&dialog) != nullptr) return 9;
  return -1;
}

const char* PickKindName(int kind) {
  // Indexed by the kPick values, so the order of the names has to follow theirs.
  static constexpr const char* kNames[kPickKinds] = {"tribute",      "own hand card", "other side's hand card",
                                                     "attack target", "discard",       "ritual tribute",
                                                     "card effect"};
  return kind >= 0 && kind < kPickKinds ? kNames[kind] : "?";
}

// The order decides: an open card list or ritual dialog wins over a held attack, and that over a
// pending request. What none of them explains counts as a card effect, so the result can always
// index the pick counters.
int PickKindOf(CDuelScene& scene) {
  const engine::Duel& duel = scene.GetDuel();
  CDuelComponent* dialog = scene.GetCurrentDialog();
  if (dialog != nullptr && dynamic_cast<CCardListDialog*>(dialog) != nullptr) return kPickDiscard;
  if (dialog != nullptr && dynamic_cast<CRitualDialog*>(dialog) != nullptr) return kPickRitual;
  if (scene.GetAttackEffect().GetState() == CAttackEffect::kHeld) return kPickAttackTarget;
  if (engine::req_pending(duel)) {
    switch (engine::req_kind(duel)) {
      case engine::REQ_TRIBUTE: return kPickTribute;
      case engine::REQ_PICK_HAND_CARD: return kPickOwnHand;
      case engine::REQ_PICK_OPPONENT_HAND: return kPickOtherHand;
      default: break;
    }
  }
  return kPickCardEffect;
}

CScriptedMousePlayer::CScriptedMousePlayer(std::uint64_t seed, int side, MouseHands hands, bool picksMarked)
    : m_random{seed}, m_side(side & 1), m_hands(std::move(hands)), m_picksMarked(picksMarked) {}

// One step per frame of waiting, as Act takes a single step per call.
void CScriptedMousePlayer::Wait(int frames) {
  for (int i = 0; i < frames; ++i) m_steps.push_back({Step::kWait});
}

// Press and release are separate steps, so the button stays down from one Act to the next. With a
// rest of 3 the click takes 6 calls: the move, three waits, down and up.
void CScriptedMousePlayer::Click(ScreenPoint at, int rest) {
  m_steps.push_back({Step::kMove, at.x, at.y});
  Wait(rest);
  m_steps.push_back({Step::kLeftDown});
  m_steps.push_back({Step::kLeftUp});
}

void CScriptedMousePlayer::RightClick(ScreenPoint at, int rest) {
  m_steps.push_back({Step::kMove, at.x, at.y});
  Wait(rest);
  m_steps.push_back({Step::kRightDown});
  m_steps.push_back({Step::kRightUp});
}

void CScriptedMousePlayer::Act(CDuelScene& scene) {
  // A new plan is made only when the last gesture is finished. A gesture under way is not broken
  // off when the scene changes, and it keeps the positions found when it was planned.
  if (m_steps.empty()) Plan(scene);
  if (m_steps.empty()) return;
  const Step step = m_steps.front();
  m_steps.pop_front();
  switch (step.kind) {
    case Step::kMove:
      // Remembered even without a moveTo callback, because PlanPick right-clicks at the pointer's
      // last place.
      m_pointer = {step.x, step.y};
      if (m_hands.moveTo) m_hands.moveTo(step.x, step.y);
      break;
    case Step::kLeftDown: if (m_hands.left) m_hands.left(true); break;
    case Step::kLeftUp: if (m_hands.left) m_hands.left(false); break;
    case Step::kRightDown: if (m_hands.right) m_hands.right(true); break;
    case Step::kRightUp: if (m_hands.right) m_hands.right(false); break;
    // A wheel step carries its direction in x.
    case Step::kWheel: if (m_hands.wheel) m_hands.wheel(step.x); break;
    case Step::kWait: break;
  }
}

void CScriptedMousePlayer::Plan(CDuelScene& scene) {
  CDuelComponent* dialog = scene.GetCurrentDialog();
  if (dialog != nullptr && dialog->IsAlive()) {
    // A window on its way in or out, or blinking its answer, is waited for.
    if (!dialog->IsShown() || dialog->IsAnswered()) return Wait(1);
    // A dialog that PlanDialog does not know answers false, and the player goes on as if none were
    // open.
    if (PlanDialog(scene, *dialog)) return;
  }
  // Now and then a click while the battle plays (the duel keeps it for the
  // frame after); otherwise the player waits for the board to rest.
  if (m_picksMarked && scene.GetAttackEffect().IsBusy() && !scene.HasKeptClick() && Below(4) == 0) {
    // The one-in-four draw comes last in the condition, so it is made only while a battle plays
    // and no click is kept. The counter rises for whatever PlanBoard chooses, be it a click, a
    // right click or a mere move.
    ++m_counts.battleClicks;
    PlanBoard(scene);
    return;
  }
  if (scene.AnyDuelEffectAlive()) return Wait(1);
  // Without m_picksMarked the pick is only counted and the call answers false, so the player goes
  // on to the board and has to hit a valid card by chance.
  if (PlanPick(scene, !m_picksMarked)) return;
  if (PlanResponse(scene)) return;
  PlanBoard(scene);
}

// The list must not be empty, as one of its entries is drawn. A hand card is clicked where its
// sprite shows; without a sprite the place from the geometry stands.
void CScriptedMousePlayer::ClickMarked(CDuelScene& scene, const std::vector<engine::BoardPlace>& marked, int rest) {
  const engine::BoardPlace place = marked[static_cast<std::size_t>(Below(static_cast<int>(marked.size())))];
  ScreenPoint at = scene.GetGeometry().GetCardScreenPos(place.player, place.location, place.index);
  if (place.location == kHand) {
    if (const CCardSprite* s = scene.GetSprites().GetSprite(place.player, kHand, place.index)) at = VisibleCentre(*s);
  }
  Click(at, rest);
}

bool CScriptedMousePlayer::PlanPick(CDuelScene& scene, bool countOnly) {
  if (!scene.IsPickWaiting()) {
    m_inPick = false;
    return false;
  }
  const engine::PickWait& wait = scene.GetPickWait();
  const int kind = PickKindOf(scene);
  // A wait lasts over many plans, so m_inPick lets only the first of them count it. It falls again
  // when a plan finds no pick waiting; two picks with no such plan between them count as one.
  if (!m_inPick) {
    m_inPick = true;
    const auto at = static_cast<std::size_t>(kind);
    ++m_counts.pickWaits[at];
    const CPickWords& words = scene.GetPickWords();
    if (!words.GetWhat().empty() && !words.GetHow().empty()) ++m_counts.pickWordsShown[at];
    // Counts the pick as marked only when the marks equal the allowed places, in the same order.
    if (!wait.places.empty() && scene.GetAffectEffect().GetResponders() == wait.places) ++m_counts.pickMarked[at];
  }
  if (countOnly) return false;
  // The comma queues the wait and then answers true, so the caller plans nothing else while cards
  // are moving.
  if (scene.GetSprites().IsBusy()) return Wait(1), true;
  const int rest = kMinRest + Below(kRestSpread);
  // With no place to click, a right click is the only gesture left. Where the pick can be taken
  // back, one in six is a right click too; that draw is skipped when goes_back is false.
  if (wait.places.empty() || (wait.goes_back && Below(6) == 0)) {
    ++m_counts.boardRightClicks;
    RightClick(m_pointer, rest);
  } else {
    ++m_counts.pickClicks[static_cast<std::size_t>(kind)];
    ClickMarked(scene, wait.places, rest);
  }
  // Two idle frames let the scene take the click before the next plan looks at it.
  Wait(2);
  return true;
}

bool CScriptedMousePlayer::PlanResponse(CDuelScene& scene) {
  const std::vector<engine::BoardPlace>& marked = scene.GetAffectEffect().GetResponders();
  // During a pick the marks belong to the pick, so they are not taken for a chance to respond.
  if (marked.empty() || scene.IsPickWaiting()) {
    m_inWait = false;
    return false;
  }
  // Works like m_inPick: the wait and its words are counted once, by the first plan that sees
  // them.
  if (!m_inWait) {
    m_inWait = true;
    ++m_counts.responseWaits;
    if (scene.GetHelpHint().GetStanding(CHelpHint::kStandWait) == CHelpHint::kRespondWords) ++m_counts.responseWordsShown;
  }
  const int rest = kMinRest + Below(kRestSpread);
  const engine::BoardPlace place = marked[static_cast<std::size_t>(Below(static_cast<int>(marked.size())))];
  ScreenPoint at = scene.GetGeometry().GetCardScreenPos(place.player, place.location, place.index);
  if (place.location == kHand) {
    if (const CCardSprite* s = scene.GetSprites().GetSprite(place.player, kHand, place.index)) at = VisibleCentre(*s);
  }
  // One gesture in four is a right click on the marked card instead of a click, counted with the
  // board's right clicks.
  if (Below(4) == 0) {
    ++m_counts.boardRightClicks;
    RightClick(at, rest);
  } else {
    ++m_counts.responseClicks;
    Click(at, rest);
  }
  Wait(2);
  return true;
}

bool CScriptedMousePlayer::PlanDialog(CDuelScene& scene, CDuelComponent& dialog) {
  // Drawn before the kind of dialog is known, so a zone list uses up this draw as well, though
  // PlanList then draws a rest of its own.
  const int rest = kMinRest + Below(kRestSpread);
  if (auto* list = dynamic_cast<CZoneListWindow*>(&dialog)) {
    PlanList(*list);
    return true;
  }
  const int kind = RequestDialogKind(dialog);
  if (kind < 0) return false;
  // Counts plans rather than dialogs: a prompt that stays open through three plans adds 3.
  ++m_counts.dialogKinds[static_cast<std::size_t>(kind)];
  // The prompts leave the board the clicks: a marked card, now and then
  // any card of the side's own.
  if (kind == 8 || kind == 9) {
    // PlanPick answers false when no pick waits, when the marks are not used, or in the one case
    // of four that only counts. PlanOwnCard then clicks a card of the side's own, with the
    // monsters included for the ritual prompt (9).
    if (!PlanPick(scene, !m_picksMarked || Below(4) == 0)) PlanOwnCard(scene, kind == 9);
    return true;
  }
  ++m_counts.dialogAnswers;
  if (auto* cards = dynamic_cast<CTwoCardChoiceDialog*>(&dialog)) {
    Click(cards->CardPoint(Below(2)), rest);
  } else if (auto* coin = dynamic_cast<CCoinCallDialog*>(&dialog)) {
    Click(coin->OptionPoint(Below(2)), rest);
  } else if (auto* types = dynamic_cast<CIconChoice20Dialog*>(&dialog)) {
    Click(types->IconCentre(Below(CIconChoice20Dialog::kIcons)), rest);
  } else if (auto* attributes = dynamic_cast<CIconChoice6Dialog*>(&dialog)) {
    // Each bit of the mask allows the icon of that number: a mask of 10 has bits 1 and 3 set, so
    // icons 1 and 3 are collected.
    std::vector<int> allowed;
    for (int icon = 0; icon < CIconChoice6Dialog::kIcons; ++icon)
      if ((attributes->GetAllowed() >> icon) & 1) allowed.push_back(icon);
    // An empty choice is waited out, as there would be nothing to draw from.
    if (allowed.empty()) return Wait(1), true;
    Click(attributes->IconCentre(allowed[static_cast<std::size_t>(Below(static_cast<int>(allowed.size())))]), rest);
  } else if (auto* yesNo = dynamic_cast<CYesNoDialog*>(&dialog)) {
    CDialogButton& button = Below(2) == 0 ? yesNo->GetYes() : yesNo->GetNo();
    Click({button.PointX(), button.PointY()}, rest);
  } else if (auto* ok = dynamic_cast<COkDialog*>(&dialog)) {
    Click({ok->GetButton().PointX(), ok->GetButton().PointY()}, rest);
  } else if (auto* options = dynamic_cast<COptionDialog*>(&dialog)) {
    CDialogButton& row = options->GetRow(Below(options->GetRowCount()));
    Click({row.PointX(), row.PointY()}, rest);
  }
  Wait(2);
  return true;
}

void CScriptedMousePlayer::PlanList(CZoneListWindow& list) {
  const int rest = kMinRest + Below(kRestSpread);
  const int count = list.GetCount();
  const int scroll = list.GetScrollPos();
  // Kinds below 6 are for looking only, and no entry is picked from them.
  if (list.GetKind() < 6) {
    // Looks at a card or two, now and then scrolls, then closes the list.
    if (Below(2) == 0) {
      m_steps.push_back({Step::kMove, list.GetSlotPoint(Below(CZoneListWindow::kSlots)).x,
                         list.GetSlotPoint(0).y});
      Wait(kLookFrames);
      if (list.GetScrollBar().IsBarEnabled() && Below(2) == 0) {
        m_steps.push_back({Step::kWheel, Below(2) == 0 ? -1 : 1});
        ++m_counts.listScrolls;
        Wait(2);
      }
      // The list stays open, so the next plan comes back here and again has an even chance of
      // looking on or closing it.
      return;
    }
    ++m_counts.listsClosed;
    RightClick(list.GetSlotPoint(Below(CZoneListWindow::kSlots)), rest);
    Wait(2);
    return;
  }
  // An up-to list with a pick already may be finished by a right click.
  if (list.GetKind() >= 24 && list.GetKind() <= 39 && list.GetPicks() > 0 && Below(kFinishEarlyOneIn) == 0) {
    // Reached only with at least one pick made, and then in one plan out of three; otherwise the
    // player goes on picking.
    RightClick(list.GetSlotPoint(2), rest);
    Wait(2);
    return;
  }
  std::vector<int> open;
  for (int i = 0; i < count; ++i) {
    // In a multi-pick list only entries with tag 0 can be chosen; in any other list each entry
    // can.
    if (!list.IsMultiPick() || list.GetTag(i) == 0) open.push_back(i);
  }
  if (open.empty()) return Wait(1);
  const int wanted = open[static_cast<std::size_t>(Below(static_cast<int>(open.size())))];
  // Slots count from the scroll position: with scroll 3, entry 5 lies in slot 2.
  if (wanted >= scroll && wanted < scroll + CZoneListWindow::kSlots) {
    ++m_counts.listPicks;
    Click(list.GetSlotPoint(wanted - scroll), rest);
    Wait(2);
    return;
  }
  // Out of sight: one entry nearer, by the wheel over the window or by the
  // bar's arrow.
  ++m_counts.listScrolls;
  // The wanted entry is not remembered. The next plan draws again from the open entries, so after
  // one scroll step the player may turn to another card or back the other way.
  const bool forward = wanted >= scroll + CZoneListWindow::kSlots;
  if (Below(2) == 0) {
    const ScreenPoint over = list.GetSlotPoint(2);
    m_steps.push_back({Step::kMove, over.x, over.y});
    Wait(1);
    m_steps.push_back({Step::kWheel, forward ? -1 : 1});
    Wait(1);
  } else {
    Click(list.GetScrollBar().PartCentre(forward ? SCROLL_PART_LAST_ARROW : SCROLL_PART_FIRST_ARROW), 1);
    Wait(1);
  }
}

void CScriptedMousePlayer::PlanOwnCard(CDuelScene& scene, bool monstersToo) {
  std::vector<ScreenPoint> places;
  const CCardSpriteManager& sprites = scene.GetSprites();
  for (int i = 0; i < sprites.GetHandCount(m_side); ++i) {
    if (const CCardSprite* s = sprites.GetSprite(m_side, kHand, i)) places.push_back(VisibleCentre(*s));
  }
  if (monstersToo) {
    // Zones 0 to 4 are the monster zones here; zones without a sprite are left out.
    for (int zone = 0; zone < 5; ++zone) {
      if (const CCardSprite* s = sprites.GetSprite(m_side, zone, 0)) places.push_back({s->GetX(), s->GetY()});
    }
  }
  // Nothing is drawn or counted while cards are moving or when the side has no card to click.
  if (places.empty() || sprites.IsBusy()) return Wait(1);
  ++m_counts.promptClicks;
  // The rest is drawn first, then the place: two draws in one call's
  // arguments came in either order, as the compiler chose.
  const int rest = kMinRest + Below(kRestSpread);
  Click(places[static_cast<std::size_t>(Below(static_cast<int>(places.size())))], rest);
  Wait(4);
}

void CScriptedMousePlayer::PlanBoard(CDuelScene& scene) {
  const engine::Duel& duel = scene.GetDuel();
  const bool ownTurn = duel.rec.turn_player() == m_side;
  const int rest = kMinRest + Below(kRestSpread);
  // The draw is made only on the side's own turn, so the other side's turn uses up one draw fewer
  // per plan.
  if (ownTurn && Below(kPhaseOneIn) == 0) {
    CPhaseIndicator& indicator = scene.GetStatus().Indicator();
    const int phase = indicator.GetPhase();
    // The end button is the default. From phase 2 half the choices go to battle, from battle half
    // go to button 4; from any other phase it is the end.
    int button = kEnd;
    if (phase == 2 && Below(2) == 0) button = kBattle;
    if (phase == kBattle && Below(2) == 0) button = kMain2;
    ++m_counts.phaseClicks;
    Click(indicator.ButtonCentre(button), rest);
    Wait(2);
    return;
  }
  // Every place of the board once; the side's own hand and monsters, where
  // most of its moves start, three times, and the other side's monsters,
  // its targets, twice.
  std::vector<ScreenPoint> places;
  const CCardSpriteManager& sprites = scene.GetSprites();
  const CBoardGeometry& geometry = scene.GetGeometry();
  for (int p = 0; p < 2; ++p) {
    const bool own = p == m_side;
    for (int zone = 0; zone <= engine::LOC_FIELD_ZONE; ++zone) {
      const CCardSprite* s = sprites.GetSprite(p, zone, 0);
      // An empty zone has no sprite, so the geometry gives its place; it is still worth a click.
      const ScreenPoint at = s != nullptr ? ScreenPoint{s->GetX(), s->GetY()} : geometry.GetZoneScreenPos(p, zone, 0);
      // Only an occupied monster zone gets extra weight; an empty one counts once, like the rest
      // of the board.
      const int weight = zone < 5 && s != nullptr ? (own ? 3 : 2) : 1;
      places.insert(places.end(), static_cast<std::size_t>(weight), at);
    }
    // A hand of five puts 15 entries in the list if it is the side's own and 5 if it is the
    // other's, each at the visible part of its card.
    for (int i = 0; i < sprites.GetHandCount(p); ++i) {
      if (const CCardSprite* s = sprites.GetSprite(p, kHand, i))
        places.insert(places.end(), own ? 3u : 1u, VisibleCentre(*s));
    }
    for (int pile = kExtraDeck; pile <= kRemovedPile; ++pile) places.push_back(geometry.GetCardScreenPos(p, pile, 0));
  }
  // The zones and piles add entries on any board, so the list is never empty and needs no test
  // before the draw.
  const ScreenPoint at = places[static_cast<std::size_t>(Below(static_cast<int>(places.size())))];
  // Of 20 rolls, 0 to 11 click, 12 to 14 right-click, and 15 to 19 only rest the pointer on the
  // place, which tries the screen's response to hovering.
  const int roll = Below(20);
  if (roll < 12) {
    ++m_counts.boardClicks;
    Click(at, rest);
  } else if (roll < 15) {
    ++m_counts.boardRightClicks;
    RightClick(at, rest);
  } else {
    m_steps.push_back({Step::kMove, at.x, at.y});
    Wait(rest);
  }
  Wait(1);
}

}  // namespace duel_screen::testing

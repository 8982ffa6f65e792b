/*
 * Picks the cards a duel hands out, shows them in a timed animation and adds them to the saved
 * collection. The constructor draws the pick and then loads the layout; after that each call to
 * Draw moves a clock, from which the phase functions near the top work out what the title and the
 * cards look like. The pick and the new gauge stay in memory until CommitRewards stores them
 * together, once at most. When the gauge fills without a new card, a question may discard the
 * pick: a countdown plays the showing out, then picking and loading run again from clock zero.
 */
#include "deck/reward/reward_screen.h"

#include <algorithm>
#include <cstdlib>

#include "blit/polygon/cos_table.h"
#include "deck/list/card_list_scene.h"
#include "display/image.h"
#include "display/table_picture.h"
#include "card_view/card_pictures.h"
#include "engine/cards/card_db.h"
#include "engine/cards/card_files.h"
#include "platform/app/random.h"
#include "platform/input/action_map.h"
#include "shell/cursor/cursor_layer.h"
#include "shell/input/game_input.h"
#include "shell/input/game_mouse.h"
#include "shell/language/language.h"
#include "shell/save/collection.h"
#include "shell/save/save_block.h"
#include "shell/save/system_file.h"
#include "shell/sound/sound_requests.h"
#include "shell/transitions/transition.h"

namespace reward {

namespace {

constexpr const char* kLayout = "duel/get/youget.txt";
// The words of the wait at the showing's end (a game text).
constexpr unsigned kGoOnText = 365;
constexpr int kScreenCentreX = 400;
constexpr int kScreenHeight = 600;
// The whole of a rise, a scale or a sparkle's run, all counted in 256ths.
constexpr int kFull = 256;
// The three columns of a match's cards.
constexpr std::array<int, kMaxCards> kColumns = {160, 400, 640};
// How far the title and the cards rise while the draw-again question is up.
constexpr int kTitleRise = 50;
constexpr int kCardRise = 90;
// The card names stand this far above the cards.
constexpr int kNameAbove = 16;
constexpr int kNameFace = 1;
constexpr int kNameSize = 14;
constexpr int kNameWeight = 700;
constexpr ColorRef kNameColour = 0x0000FFFF;  // yellow
constexpr int kFallHeight = 600;
constexpr int kBlockScatterMode = 3;
// The duel's last picture behind the rewards darkens while the title
// assembles, down to this level (of 255).
constexpr int kBackdropLevel = 96;

// A full turn is 512 steps. The mask brings negative angles onto the circle, so -128 reads entry
// 384; the callers below rely on this.
std::int32_t Cos(int angle) {
  BuildCosTable();
  return CosOfAngle(angle & 511);
}

// The picture centred on (x, y) at its size scaled to `size`.
Point CentredCorner(int x, int y, Size size) { return {x - size.width / 2, y - size.height / 2}; }

}  // namespace

// A lone card stands in the middle of the screen. With two or more, card i takes column i, so a
// pick of two fills 160 and 400 and leaves 640 empty.
int CardColumn(int count, int i) {
  if (count <= 1) return kScreenCentreX;
  return kColumns[static_cast<std::size_t>(std::clamp(i, 0, kMaxCards - 1))];
}

// A fuller collection gets more tries at a new card: one below 80 percent, two from 80, three from
// 90. The percentage is cut to a whole number, so 899 of 1000 counts as 89 and gives two. A total
// of zero returns early, before the division.
int AttemptsFor(int owned, int total) {
  if (total <= 0) return 1;
  const int percent = owned * 100 / total;
  return 1 + (percent >= 80 ? 1 : 0) + (percent >= 90 ? 1 : 0);
}

bool Pick::AnyNew() const {
  for (int i = 0; i < count; ++i) {
    if (isNew[static_cast<std::size_t>(i)] != 0) return true;
  }
  return false;
}

// Draws the whole hand afresh on each attempt and stops at the first hand with a new card; if none
// has one, the last hand stands. The pool must hold each card once, because the clamp of the count
// to the pool's size is what lets the search for distinct cards end. An empty pool gives a pick of
// count zero.
Pick DrawCards(const std::vector<int>& pool, int count, int attempts, const std::function<bool(int)>& owned,
               Mt19937& random) {
  Pick pick;
  const auto size = static_cast<std::uint32_t>(pool.size());
  if (size == 0) return pick;
  pick.count = std::clamp(count, 0, std::min(kMaxCards, static_cast<int>(size)));
  for (int attempt = 0; attempt < std::max(attempts, 1); ++attempt) {
    for (int i = 0; i < pick.count; ++i) {
      int card = 0;
      do {
        // Compared with the cards before position i alone, since the later places may still hold
        // cards of the previous attempt.
        card = pool[random.Next() % size];
      } while (std::find(pick.cards.begin(), pick.cards.begin() + i, card) != pick.cards.begin() + i);
      pick.cards[static_cast<std::size_t>(i)] = card;
      pick.isNew[static_cast<std::size_t>(i)] = owned(card) ? 0 : 1;
    }
    if (pick.AnyNew()) break;
  }
  return pick;
}

// A match adds 3 to 10 to the gauge, a single duel 1 to 10. Reaching kGaugeFull with a new card in
// the pick drops it to kGaugeAfterNewCard; without one it returns to 0 and the draw-again question
// is offered. After a draw again the gauge is simply 0, with no second offer, and no random number
// is used up.
GaugeStep StepGauge(int stored, bool match, bool anyNew, bool afterDrawAgain, Mt19937& random) {
  if (afterDrawAgain) return {0, false};
  const std::uint32_t r = random.Next();
  const int gauge = stored + (match ? static_cast<int>(r & 7) + 3 : static_cast<int>(r % 10) + 1);
  if (gauge < kGaugeFull) return {gauge, false};
  if (anyNew) return {kGaugeAfterNewCard, false};
  return {0, true};
}

TitlePhase TitlePhaseAt(int t) {
  if (t <= 128) return TitlePhase::kAssemble;
  if (t < 256) return TitlePhase::kCrossFade;
  if (t < 512) return TitlePhase::kShine;
  return TitlePhase::kStand;
}

// The backs appear 64 ticks apart (b), but the turning and all that follows run 256 ticks apart
// (a). Card 1 at t = 640 has b = 576 and a = 384, so it still shows its back and starts to flip on
// the next tick.
CardPhase CardPhaseAt(int t, int card) {
  const int a = t - 256 * card;
  const int b = t - 64 * card;
  if (b <= 128) return CardPhase::kHidden;
  if (b < 256) return CardPhase::kBackFadeIn;
  if (a <= 384) return CardPhase::kBack;
  if (a <= 512) return CardPhase::kFlip;
  if (a <= 768) return CardPhase::kShine;
  return CardPhase::kFace;
}

// The width follows a cosine over half a turn: full at a = 384, zero at 448 where the card is edge
// on, full again at 512. The cosine is negative in the second half, hence the absolute value.
int FlipWidth(int a, int width) {
  const int q = 2 * a - 768;
  return std::abs(static_cast<int>((static_cast<std::int64_t>(Cos(q)) * width) >> 16));
}

// True from a = 448, the moment the width is zero, so the change from back to face is not seen.
bool FlipShowsFace(int a) { return 2 * a - 768 >= 128; }

// Starts slowly and gains speed: 0 pixels at countdown 64, the full 600 at countdown 0.
int FallDistance(int countdown) {
  return static_cast<int>(((65536 - static_cast<std::int64_t>(Cos(2 * countdown - 128))) * kFallHeight) >> 16);
}

// ---- The sparkle -----------------------------------------------------------------

CRewardSparkle::CRewardSparkle() : CTask(TASK_GROUP_SCREEN) {
  SetSortKey(kSparkleSortKey);
  // Idle until Start wakes it.
  SetAlive(false);
}

void CRewardSparkle::Start(int x, int y, CImage* picture) {
  m_x = x;
  m_y = y;
  m_progress = 0;
  m_picture = picture;
  SetAlive(true);
}

void CRewardSparkle::Draw(CImage* target) {
  // Progress moves before drawing, so the first picture has progress 16 and k = 32. The size and
  // the opacity peak at progress 128 (k = 256) and shrink back to nothing at 256, where the task
  // also goes idle.
  m_progress += 16;
  SetAlive(m_progress < kFull);
  const int k = 2 * (128 - std::abs(m_progress - 128));
  if (target == nullptr || m_picture == nullptr || k <= 0) return;
  const Size picture = PictureSize(m_picture);
  const Size size{picture.width * k / kFull, picture.height * k / kFull};
  if (size.width <= 0 || size.height <= 0) return;
  const Point at = CentredCorner(m_x, m_y, size);
  target->BltAlphaKeyed(m_picture, at.x, at.y, std::min(k, 255), nullptr, &size);
}

}  // namespace reward

using namespace reward;

// ---- The screen ------------------------------------------------------------------

CRewardScreen::CRewardScreen(bool matchDuel) : CTask(TASK_GROUP_SCREEN), m_match(matchDuel) {
  SetSortKey(kSortKey);
  m_pictures = std::make_unique<duel_screen::CCardPictures>();
  // Must come before LoadLayout, which chooses the title and renders the names from the pick.
  PickRewards();
  LoadLayout();
}

CRewardScreen::~CRewardScreen() { m_layout.UnloadByLevel(kAllLevels); }

void CRewardScreen::PickRewards() {
  const std::uint16_t bit = GetOpponentBit();
  std::vector<int> pool;
  for (int card = 1; card <= LastCardIndex(); ++card) {
    if ((card_get_pack_bits(static_cast<unsigned>(card)) & bit) != 0) pool.push_back(card);
  }
  int owned = 0, total = 0;
  CountEditionCards(&owned, &total);
  const auto ownedCard = [](int card) {
    return collection_word::owned(g_SaveBlock.card_count(static_cast<std::size_t>(card))) != 0;
  };
  // The pool is built from ascending card numbers, each added at most once, which is the
  // distinctness DrawCards needs.
  m_pick = DrawCards(pool, m_match ? kMaxCards : 1, AttemptsFor(owned, total), ownedCard, g_Random);
  if (m_pick.count == 0) {
    // Nothing to hand out: nothing is committed, and nobody waits.
    m_busy = false;
    m_drawAgain = false;
    return;
  }
  // m_drawAgain is still true here when the countdown has led to a second pick; StepGauge takes
  // that as its sign to leave the gauge at 0. The result is kept in m_gauge and reaches the save
  // with the cards.
  const GaugeStep step = StepGauge(g_SaveBlock.reward_gauge(), m_match, m_pick.AnyNew(), m_drawAgain, g_Random);
  m_gauge = step.gauge;
  m_drawAgain = step.offerDrawAgain;
}

void CRewardScreen::LoadLayout() {
  // Runs again for the showing after a draw again, so it sets the clock back and releases the old
  // surfaces before making new ones.
  m_clock = 0;
  m_layout.UnloadByLevel(kAllLevels);
  m_layout.LoadFromDataFolder(kLayout);
  SetSortKey(kSortKey);
  const int titleBase = m_pick.count > 1 ? kThreeCards : 0;
  const Size titleMask = PictureSize(Picture(titleBase + kTitleMask));
  const Size emblemMask = PictureSize(Picture(kEmblemMask));
  m_titleShine.Release();
  m_emblemShine.Release();
  // The shine surfaces take the size of their masks. DrawTitle also centres the title by this
  // surface's size.
  if (titleMask.width > 0 && titleMask.height > 0) m_titleShine.Create(titleMask.width, titleMask.height, true);
  if (emblemMask.width > 0 && emblemMask.height > 0) m_emblemShine.Create(emblemMask.width, emblemMask.height, true);
  for (int i = 0; i < m_pick.count; ++i) {
    CTextSurface& name = m_names[static_cast<std::size_t>(i)];
    name.label.SetFace(FontSizeForLanguage(kNameFace));
    name.label.SetShadowColor(-1);
    name.label.SetTextColor(kNameColour);
    name.label.SetFontSize(kNameSize);
    name.label.SetWeight(kNameWeight);
    const char* text = card_get_name(static_cast<unsigned>(m_pick.cards[static_cast<std::size_t>(i)]));
    name.label.SetText(text != nullptr ? text : "");
    name.RenderPlain();
  }
}

// The flag is set first, so a further call adds no cards twice. The change is made after the save
// has been reloaded, which keeps cards that another running copy has stored since this screen
// picked.
void CRewardScreen::CommitRewards() {
  if (m_committed) return;
  m_committed = true;
  const Pick pick = m_pick;
  const int gauge = m_gauge;
  ReloadModifySave([&pick, gauge](SaveBlock& block) {
    for (int i = 0; i < pick.count; ++i) {
      AddOwnedCard(static_cast<std::uint16_t>(pick.cards[static_cast<std::size_t>(i)]));
    }
    block.reward_gauge() = static_cast<std::uint8_t>(gauge & 0xFF);
  });
}

void CRewardScreen::ButtonCentre(int k, int* x, int* y) {
  // A layout number holds a point as x * 1000 + y: 120045 means x 120, y 45. The button's point is
  // relative to the panel's, so the two are added part by part.
  const int panel = Number(kPanel);
  const int point = Number(kButtonHover + 2 * k);
  const Size size = PictureSize(Picture(kButtonHover + 2 * k));
  *x = panel / 1000 + point / 1000 + size.width / 2;
  *y = panel % 1000 + point % 1000 + size.height / 2;
}

void CRewardScreen::GlideToItem(int k) {
  int x = 0, y = 0;
  ButtonCentre(k, &x, &y);
  if (g_CursorLayer != nullptr) g_CursorLayer->GlideIfKeyInput(x, y);
}

void CRewardScreen::CardCentre(int i, int* x, int* y) const {
  *x = CardColumn(m_pick.count, i);
  *y = Number(kEmblem);
}

// Null for a slot outside the loaded layout; the drawing code tests for it before using a picture.
CImage* CRewardScreen::Picture(int slot) {
  if (slot < 0 || slot >= m_layout.GetCount()) return nullptr;
  return TablePicture(m_layout, slot);
}

int CRewardScreen::Number(int slot) const { return slot >= 0 && slot < m_layout.GetCount() ? m_layout.GetValue(slot) : 0; }

bool CRewardScreen::ConfirmPressed() const {
  return (g_Mouse != nullptr && g_Mouse->LeftPressed()) || (g_Input != nullptr && g_Input->IsPressed(kActionDecide));
}

void CRewardScreen::Draw(CImage* target) {
  if (m_pick.count == 0) return;
  const int end = GetEndTime();
  // 1. Time.
  if (m_countdown != 0) {
    // While the countdown runs the clock stands still, so the title and cards keep their final
    // phase as they leave.
    m_countdown -= kClockStep;
    if (m_countdown <= 0) {
      m_countdown = 0;
      // The order matters: PickRewards must still see m_drawAgain set, and LoadLayout needs the
      // new pick. The first pick was not committed and is lost here.
      PickRewards();
      LoadLayout();
      m_drawAgain = false;
    }
  } else if (m_clock != end) {
    // The clock rests when it equals the end exactly, so the end must be a whole number of steps.
    // Once a confirmation has moved it past the end, it runs on and drives the question's rise.
    m_clock += kClockStep;
  }
  const int t = m_clock;
  // 2. The rise while the draw-again question is up.
  int rise = 0;
  // Reaches 256 at 64 ticks past the end, the same tick at which the pointer glides to the first
  // button.
  if (m_drawAgain && t >= end) rise = std::min(4 * (t - end), kFull);
  // 3. The music.
  if (t == kClockStep) PlaySound(kMusicRequest, 0);
  if (target != nullptr) {
    // (A new showing after a draw again keeps it dark.)
    if (t >= 128) m_backdropDark = true;
    if (auto* backdrop = dynamic_cast<CSurface*>(target)) {
      // Falls from 255 to 96 over 128 ticks; at t = 64 it is 255 - 79 = 176.
      backdrop->Fade(m_backdropDark ? kBackdropLevel : 255 - t * (255 - kBackdropLevel) / 128);
    }
    DrawTitle(target, t, rise);
    for (int i = 0; i < m_pick.count; ++i) DrawCard(target, i, t, rise);
  }
  // A second pass, so that the emblems lie over all the cards. Cards already owned get neither
  // emblem nor sparkles.
  for (int i = 0; i < m_pick.count; ++i) {
    const int a = t - 256 * i;
    if (m_pick.isNew[static_cast<std::size_t>(i)] == 0) continue;
    if (target != nullptr && a > 768 && a <= 1280) DrawEmblem(target, i, a);
    // Eight starts, at a = 640, 656 and so on up to 752.
    if (a >= 640 && a < 768 && (a - 640) % 16 == 0) StartSparkle(i, a);
  }
  // 7. The end of the showing: words say how to go on while it waits.
  const char* goOn = card_get_dlg_text(kGoOnText);
  m_words.SetWords({}, IsWaitingAtTheEnd() && goOn != nullptr ? goOn : "");
  m_words.Draw(target, kWordsCentre);
  if (m_clock == end && !m_committed && ConfirmPressed()) {
    if (m_drawAgain) {
      PlaySound(kConfirmSound, 0);
      // One step past the end opens the question. It shows from the next call, as t was read
      // before this.
      m_clock += kClockStep;
    } else {
      CommitRewards();
      m_busy = false;
    }
  }
  // 8. The draw-again question.
  if (m_drawAgain && t > end) {
    // On the way out the same rise value runs backwards, sliding the panel down again.
    if (m_countdown != 0) {
      rise = 4 * m_countdown;
    } else if (t == end + 64) {
      GlideToItem(0);
    }
    const int answer = DrawQuestion(target, rise);
    if (answer == kAnswerDrawAgain) {
      m_countdown = kCountdownStart;
      FadeOutSoundGroup2(8);
    } else if (answer == kAnswerKeep) {
      CommitRewards();
      m_busy = false;
    }
  }
}

void CRewardScreen::DrawTitle(CImage* target, int t, int rise) {
  const int base = m_pick.count > 1 ? kThreeCards : 0;
  CImage* first = Picture(base + kTitleFirst);
  CImage* final = Picture(base + kTitleFinal);
  int w = 0, h = 0;
  m_titleShine.GetSize(&w, &h);
  const int x0 = kScreenCentreX - w / 2;
  const int y0 = Number(base + kTitleFirst) - h / 2;
  switch (TitlePhaseAt(t)) {
    case TitlePhase::kAssemble:
      if (first != nullptr) TransitionBlockScatter(target, first, x0, y0, 2 * t, kBlockScatterMode, 255, nullptr);
      break;
    case TitlePhase::kCrossFade:
      if (final != nullptr) target->DrawOpaque(final, x0, y0);
      // The first picture thins out over the finished one: 254 at t = 129, down to 2 at t = 255.
      if (first != nullptr) target->Draw(first, x0, y0, 2 * (256 - t));
      break;
    case TitlePhase::kShine: {
      const int u = t - 256;
      CImage* strip = Picture(kTitleShine);
      CImage* mask = Picture(base + kTitleMask);
      if (final != nullptr) target->DrawOpaque(final, x0, y0);
      auto* surface = dynamic_cast<CSurface*>(target);
      if (strip != nullptr && mask != nullptr && surface != nullptr && w > 0) {
        m_titleShine.Clear();
        // The strip travels from one title width left of the surface (u = 0) to its right edge as
        // u nears 256. Clearing first removes the strip from its previous place.
        m_titleShine.Blt(strip, (w + w) * u / 256 - w, 0);
        m_titleShine.AlphaRampRect(mask, 0, 255, 0, 255, nullptr);
        surface->Add(&m_titleShine, x0, y0);
      }
      break;
    }
    case TitlePhase::kStand:
      if (final == nullptr) break;
      if (m_countdown != 0) {
        // Stays at the raised position and fades with the countdown.
        target->Draw(final, x0, y0 - kTitleRise, 4 * m_countdown);
      } else {
        target->DrawOpaque(final, x0, y0 - rise * kTitleRise / 256);
      }
      break;
  }
}

void CRewardScreen::DrawCard(CImage* target, int i, int t, int rise) {
  CLocalizedImageTable* table = duel_screen::CCardPictures::LargeTable();
  if (table == nullptr) return;
  const duel_screen::CardPictureSize card = duel_screen::CCardPictures::LargeSize();
  const int W = card.width, H = card.height;
  int cx = 0, cy = 0;
  CardCentre(i, &cx, &cy);
  const int a = t - 256 * i;
  const int b = t - 64 * i;
  // Card numbers start at 1 in the pool, so slot 0 is free for the back.
  CImage* back = TablePicture(*table, 0);
  CImage* face = TablePicture(*table, m_pick.cards[static_cast<std::size_t>(i)]);
  const int left = cx - W / 2, top = cy - H / 2;
  switch (CardPhaseAt(t, i)) {
    case CardPhase::kHidden: break;
    case CardPhase::kBackFadeIn:
      if (back != nullptr) target->BltAlpha(back, left, top, 2 * b - 256);
      break;
    case CardPhase::kBack:
      if (back != nullptr) target->Blt(back, left, top);
      break;
    case CardPhase::kFlip: {
      CImage* shown = FlipShowsFace(a) ? face : back;
      const Size size{FlipWidth(a, W), H};
      if (shown != nullptr && size.width > 0) target->Blt(shown, cx - size.width / 2, top, nullptr, &size);
      break;
    }
    case CardPhase::kShine: {
      if (face != nullptr) target->Blt(face, left, top);
      CImage* strip = Picture(kCardShine);
      auto* surface = dynamic_cast<CSurface*>(target);
      if (strip != nullptr && surface != nullptr) {
        const int u = a - 512;
        const int w8 = PictureSize(strip).width;
        const Rect clip{left, top, cx + W / 2, cy + H / 2};
        // Enters from just outside the card's left edge at u = 0 and has left past the right edge
        // at u = 256; the clip keeps the light off the screen around the card.
        surface->Add(strip, cx + (W + w8) * u / 256 - W / 2 - w8, top, nullptr, nullptr, &clip);
      }
      break;
    }
    case CardPhase::kFace:
      if (face == nullptr) break;
      if (m_countdown != 0) {
        // Falls from the raised position, 90 above the resting place, where the question left the
        // card.
        target->Blt(face, left, top - kCardRise + FallDistance(m_countdown));
      } else {
        const int raised = top - rise * kCardRise / 256;
        target->Blt(face, left, raised);
        if (GetLanguageIndex() != LANG_ENGLISH) {
          target->DrawAnchored(&m_names[static_cast<std::size_t>(i)], cx, raised - kNameAbove, ANCHOR_CENTRE, kFull);
        }
      }
      break;
  }
}

void CRewardScreen::DrawEmblem(CImage* target, int i, int a) {
  CImage* base = Picture(kEmblem);
  CImage* mask = Picture(kEmblemMask);
  CImage* pattern = Picture(kEmblemPattern);
  int sw = 0, sh = 0;
  m_emblemShine.GetSize(&sw, &sh);
  if (base == nullptr || mask == nullptr || pattern == nullptr || sw <= 0) return;
  const int s = a % 256;
  const int w11 = PictureSize(pattern).width;
  // The pattern scrolls to the right and repeats every 256 ticks. The second copy fills the gap
  // the first leaves on its right.
  const int o = (256 - s) * w11 / 256;
  m_emblemShine.Blt(pattern, -o, 0);
  if (w11 - o < sw) m_emblemShine.Blt(pattern, w11 - o, 0);
  m_emblemShine.AlphaRampRect(mask, 0, 255, 0, 255, nullptr);
  Size size{sw, sh};
  // In the last 128 ticks the emblem grows to about three times its size while it fades: at a =
  // 1216, s is 192, giving double size and an alpha of 181. At a = 1280, s wraps to 0 and the size
  // turns negative, so the check below draws nothing.
  if (a > 1152) size = {(s - 64) * sw / 64, (s - 64) * sh / 64};
  const int level = Cos(s - 128) >> 8;
  // Holds the emblem solid between fade-in and fade-out; the cosine alone would sink to zero at a
  // = 1024.
  const bool plateau = a > 896 && a < 1152;
  const int alpha = plateau ? 255 : std::clamp(level, 0, 255);
  if (size.width <= 0 || size.height <= 0 || alpha <= 0) return;
  int cx = 0, cy = 0;
  CardCentre(i, &cx, &cy);
  const Point at = CentredCorner(cx, cy, size);
  target->BltAlphaKeyed(base, at.x, at.y, alpha, nullptr, &size);
  target->Draw(&m_emblemShine, at.x, at.y, alpha, nullptr, &size);
}

void CRewardScreen::StartSparkle(int i, int a) {
  const duel_screen::CardPictureSize card = duel_screen::CCardPictures::LargeSize();
  int cx = 0, cy = 0;
  CardCentre(i, &cx, &cy);
  const int x = card.width > 0 ? static_cast<int>(g_Random.Next() % static_cast<std::uint32_t>(card.width)) : 0;
  const int y = card.height > 0 ? static_cast<int>(g_Random.Next() % static_cast<std::uint32_t>(card.height)) : 0;
  // Draw's window for a keeps this index within 0 to 7. The cards share these eight sparkles, each
  // card's starts coming 256 ticks after those of the card before.
  m_sparkles[static_cast<std::size_t>((a - 640) / 16)].Start(cx - card.width / 2 + x, cy - card.height / 2 + y,
                                                             Picture(kSparkle));
}

int CRewardScreen::DrawQuestion(CImage* target, int rise) {
  CImage* panel = Picture(kPanel);
  const int x12 = Number(kPanel) / 1000;
  const int y12 = Number(kPanel) % 1000;
  // Slides up from below the screen: at rise 0 the top is at 600, at 256 it is at y12. With y12 =
  // 400, a rise of 128 puts it at 500.
  const int py = kScreenHeight - (kScreenHeight - y12) * rise / 256;
  if (target != nullptr && panel != nullptr) target->DrawOpaque(panel, x12, py);
  // A panel still moving in or out takes no answer, nor does one whose rewards are already
  // committed.
  if (rise != kFull || m_committed) return kAnswerNone;
  int answer = kAnswerNone;
  int px = -1, py0 = -1;
  if (g_Mouse != nullptr) g_Mouse->GetPosition(&px, &py0);
  const bool decide = g_Input != nullptr && g_Input->IsPressed(kActionDecide);
  for (int k = 0; k < 2; ++k) {
    CImage* hover = Picture(kButtonHover + 2 * k);
    const int point = Number(kButtonHover + 2 * k);
    const Size size = PictureSize(hover);
    const int bx = x12 + point / 1000, by = py + point % 1000;
    const bool inside = px >= bx && px < bx + size.width && py0 >= by && py0 < by + size.height;
    if (!inside) continue;
    const bool held = g_Mouse != nullptr && g_Mouse->IsLeftDown();
    CImage* shown = held ? Picture(kButtonPressed + 2 * k) : hover;
    if (target != nullptr && shown != nullptr) target->DrawOpaque(shown, bx, by);
    // The button's index is the answer, so the buttons must keep the order of kAnswerDrawAgain and
    // kAnswerKeep. The decide key counts only with the pointer on a button, which is why the arrow
    // keys below move the pointer.
    if ((g_Mouse != nullptr && g_Mouse->LeftReleased()) || decide) answer = k;
  }
  if (g_Input != nullptr) {
    if (g_Input->IsPressed(kActionLeft)) GlideToItem(0);
    if (g_Input->IsPressed(kActionRight)) GlideToItem(1);
    // Tested last, so cancel keeps the cards even with the pointer on the other button.
    if (g_Input->IsPressed(kActionCancel)) answer = kAnswerKeep;
  }
  return answer;
}

// The card reward screen: after a won duel (not a LAN duel) the match-end
// scene hands the player one card, three after a match, drawn from the
// current opponent's edition. The title assembles from flying blocks and
// shines, each card fades in as its back, flips to its face and shines; a
// card the player did not own yet gets sparkles and a growing "new" emblem.
// A reward gauge in the save data fills with every reward; when it overflows
// and nothing new came up, the player may draw again once (the gauge starts
// over at 0). A click or the decide key takes the cards: they are added to
// the collection under the shared save mutex, the system file reloaded
// before so that another running copy's cards are kept.
//
// The screen is one task (group 1, sort key 1792) whose update does nothing:
// time, input and drawing all happen in its draw, once per frame, the clock
// running 8 units a frame. Eight sparkle tasks (sort key 1793) are owned by
// it and re-armed as they are needed.
//
// The pictures are "duel/get/youget.txt": 0-2 the title's first form, final
// form and mask for one card (slot 0's number the title's centre y), 3-5 the
// same for three; 6 the title's shine strip, 7 the sparkle, 8 the card's
// shine strip; 9 the new emblem (its number the cards' centre y), 10 its mask
// and 11 its scrolling pattern; 12 the draw-again panel (its number its
// top-left as x * 1000 + y), 13-14 and 15-16 the hover and pressed pictures
// of its buttons "draw again" and "keep" (13's and 15's numbers their points
// inside the panel).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "display/surface.h"
#include "display/text/text_image.h"
#include "platform/files/image_table.h"
#include "shell/core/task.h"
#include "shell/widgets/words_plaque.h"

class CImage;
class Mt19937;

namespace duel_screen {
class CCardPictures;
}

namespace reward {

inline constexpr int kMaxCards = 3;
inline constexpr int kClockStep = 8;
inline constexpr int kSparkleCount = 8;
inline constexpr std::int32_t kSortKey = 1792;
inline constexpr std::int32_t kSparkleSortKey = 1793;
// The countdown of a draw again: the cards fall away over 8 frames.
inline constexpr int kCountdownStart = 64;
// The gauge overflows here.
inline constexpr int kGaugeFull = 20;
// Kept after an overflow that brought a new card.
inline constexpr int kGaugeAfterNewCard = 17;
inline constexpr std::uint32_t kMusicRequest = 0x2000000D;
inline constexpr std::uint32_t kConfirmSound = 0x10000001;

// Layout slots.
enum Slot : int {
  kTitleFirst = 0,  // + kThreeCards for three cards
  kTitleFinal = 1,
  kTitleMask = 2,
  kThreeCards = 3,
  kTitleShine = 6,
  kSparkle = 7,
  kCardShine = 8,
  kEmblem = 9,
  kEmblemMask = 10,
  kEmblemPattern = 11,
  kPanel = 12,
  kButtonHover = 13,  // + 2 x the button
  kButtonPressed = 14,
};
enum Answer : int { kAnswerNone = -1, kAnswerDrawAgain = 0, kAnswerKeep = 1 };

// The clock's end: (count + 4) x 256.
constexpr int EndTime(int count) { return (count + 4) * 256; }

// The x of card i's centre among `count` cards: 400 alone, else 160, 400, 640.
int CardColumn(int count, int i);

// How many draws look for a card the player does not own: 1, 2 from 80 % of
// the pool owned, 3 from 90 %. 1 for an empty pool.
int AttemptsFor(int owned, int total);

// The cards of one showing.
struct Pick {
  int count = 0;  // the cards drawn: min (the count asked, the pool's size)
  std::array<int, kMaxCards> cards{};
  std::array<int, kMaxCards> isNew{};
  bool AnyNew() const;
};

// Draws up to `attempts` times `count` distinct cards of the pool (card
// indexes in ascending order), each as the (r mod size + 1)-th of the pool
// for the generator's next value r, drawing again a card already drawn for
// a lower place; an attempt that brings a card `owned` denies ends the draws.
// A pool smaller than the count gives all its cards' worth of distinct ones;
// an empty pool gives none and draws nothing.
Pick DrawCards(const std::vector<int>& pool, int count, int attempts, const std::function<bool(int)>& owned,
               Mt19937& random);

// The gauge after a showing, and whether a draw again is offered.
struct GaugeStep {
  int gauge = 0;
  bool offerDrawAgain = false;
};
// A showing after a draw again stores 0 and draws nothing; otherwise the
// stored gauge grows by 3-10 for a match, 1-10 for a single duel (one value
// of the generator), and at 20 or more becomes 17 when a card is new, else
// 0 with the draw again offered.
GaugeStep StepGauge(int stored, bool match, bool anyNew, bool afterDrawAgain, Mt19937& random);

// What the title and a card show at clock t.
enum class TitlePhase { kAssemble, kCrossFade, kShine, kStand };
TitlePhase TitlePhaseAt(int t);
enum class CardPhase { kHidden, kBackFadeIn, kBack, kFlip, kShine, kFace };
CardPhase CardPhaseAt(int t, int card);

// The flipped card's width at a = t - 256 x card in the flip (384 < a <= 512),
// and whether its face shows.
int FlipWidth(int a, int width);
bool FlipShowsFace(int a);

// How far (pixels) the cards have fallen at this countdown of a draw again.
int FallDistance(int countdown);

// A sparkle over a new card: 16 frames, largest and brightest at its eighth.
class CRewardSparkle : public CTask {
 public:
  // Not alive until started.
  CRewardSparkle();
  void Start(int x, int y, CImage* picture);
  int GetProgress() const { return m_progress; }
  int GetX() const { return m_x; }
  int GetY() const { return m_y; }
  void Draw(CImage* target) override;

 private:
  int m_x = 0;
  int m_y = 0;
  int m_progress = 0;
  CImage* m_picture = nullptr;
};

}  // namespace reward

class CRewardScreen : public CTask {
 public:
  // `matchDuel`: three cards (the duel set-up's match), else one. Picks the
  // cards and loads the pictures.
  explicit CRewardScreen(bool matchDuel);
  ~CRewardScreen() override;

  // Until the cards are committed (never for an empty pool).
  bool IsBusy() const override { return m_busy; }
  void Draw(CImage* target) override;

  // Draws the cards and steps the gauge (reward::DrawCards, StepGauge).
  void PickRewards();
  // Clock 0, the pictures, the shine surfaces and the card names.
  void LoadLayout();
  // Under the save mutex: reload, one more copy of every card, the gauge, save.
  void CommitRewards();
  // The pointer glides onto draw-again button k.
  void GlideToItem(int k);

  int GetClock() const { return m_clock; }
  int GetCountdown() const { return m_countdown; }
  int GetCount() const { return m_pick.count; }
  int GetCard(int i) const { return m_pick.cards[static_cast<std::size_t>(i)]; }
  bool IsNew(int i) const { return m_pick.isNew[static_cast<std::size_t>(i)] != 0; }
  int GetGauge() const { return m_gauge; }
  bool IsDrawAgainOffered() const { return m_drawAgain; }
  bool IsCommitted() const { return m_committed; }
  int GetEndTime() const { return reward::EndTime(m_pick.count); }
  // Whether the showing waits for a click (or Enter) at its end, and the
  // words that say so at the bottom.
  bool IsWaitingAtTheEnd() const { return m_clock == GetEndTime() && !m_committed && m_countdown == 0; }
  const CWordsPlaque& GetWords() const { return m_words; }
  static constexpr Point kWordsCentre{400, 572};
  // The centre of card i, and of draw-again button k at rest.
  void CardCentre(int i, int* x, int* y) const;
  void ButtonCentre(int k, int* x, int* y);
  const reward::CRewardSparkle& GetSparkle(int i) const { return m_sparkles[static_cast<std::size_t>(i)]; }

 private:
  CImage* Picture(int slot);
  int Number(int slot) const;
  void DrawTitle(CImage* target, int t, int rise);
  void DrawCard(CImage* target, int i, int t, int rise);
  void DrawEmblem(CImage* target, int i, int a);
  void StartSparkle(int i, int a);
  // The draw-again panel and its buttons; the answer of this frame.
  int DrawQuestion(CImage* target, int rise);
  bool ConfirmPressed() const;

  bool m_match;
  int m_clock = 0;
  int m_countdown = 0;
  bool m_busy = true;
  bool m_committed = false;
  reward::Pick m_pick;
  int m_gauge = 0;
  bool m_drawAgain = false;
  bool m_backdropDark = false;
  std::array<CTextSurface, reward::kMaxCards> m_names;
  std::array<reward::CRewardSparkle, reward::kSparkleCount> m_sparkles;
  std::unique_ptr<duel_screen::CCardPictures> m_pictures;
  CSurface m_titleShine;
  CSurface m_emblemShine;
  CLocalizedImageTable m_layout;
  CWordsPlaque m_words{240, 520};
};

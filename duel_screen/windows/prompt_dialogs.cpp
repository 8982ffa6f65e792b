/*
 * Runs prompts that advance the engine from Update() and show progress in Draw(). The services
 * passed to each constructor supply the step, the remaining count and the sprite check as
 * callbacks, so the prompts keep no progress of their own. Draw() asks for the count anew each
 * time and lays out a row of pictures that tightens when it would grow too wide.
 */
#include "duel_screen/windows/prompt_dialogs.h"

#include <algorithm>

#include "display/surface.h"
#include "display/table_picture.h"

namespace duel_screen {

namespace {

enum RitualMarker : int { kMarkerUnpaid = 0, kMarkerPaid = 1 };

// The count sits this far above the dialog's bottom edge (its middle).
constexpr int kRowLift = 25;

}  // namespace

CPromptDialog::CPromptDialog(std::string_view text, Step step, Step remaining, std::function<bool()> spritesBusy,
                             DialogAnswer answer)
    : CDuelDialog(std::move(answer)),
      m_step(std::move(step)),
      m_remaining(std::move(remaining)),
      m_spritesBusy(std::move(spritesBusy)) {
  Init(text, false);
  SetSize(0, m_height + kExtraHeight);
}

void CPromptDialog::Update() {
  CDuelDialog::Update();
  // During a fade or after closing, the engine must not be stepped.
  if (m_fade != 0 || m_closed) return;
  if (m_spritesBusy && m_spritesBusy()) return;
  // Any answer other than 1 keeps the prompt open for another step next frame.
  if (!m_step || m_step() == 1) Close(0);
}

// ---- the discard prompt --------------------------------------------------------------------------

CCardListDialog::CCardListDialog(std::string_view text, const DialogServices& services, DialogAnswer answer)
    : CPromptDialog(text, services.discardStep, services.discardCount, services.spritesBusy, std::move(answer)) {}

void CCardListDialog::Draw(CImage* target) {
  CDuelDialog::Draw(target);
  if (target == nullptr || m_fade != 0) return;
  const int n = Remaining();
  CSurface* back = m_back.GetSmall(0);
  // Leaving at zero also protects the division by n below.
  if (n <= 0 || back == nullptr) return;
  int mw = 0, mh = 0;
  back->GetSize(&mw, &mh);
  const int room = m_width - 2 * mw;
  // Cards overlap once the row outgrows the room: with mh 60 and room 200, 6 cards stay 30 apart,
  // but 8 would need 240 and drop to 25.
  const int step = n * (mh / 2) > room ? room / n : mh / 2;
  const Size half{mw / 2, mh / 2};
  const int left = m_centreX - m_width / 2 + mw - mw / 4;
  const int top = m_centreY + m_height / 2 - mh / 4 - kRowLift;
  for (int k = 0; k < n; ++k) target->Blt(back, left + k * step, top, nullptr, &half);
}

// ---- the ritual prompt ---------------------------------------------------------------------------

CRitualDialog::CRitualDialog(std::string_view text, int level, const DialogServices& services, DialogAnswer answer)
    : CPromptDialog(text, services.ritualStep, services.ritualRemaining, services.spritesBusy, std::move(answer)),
      m_markers(std::max(level, 0)) {
  m_table.LoadFromDataFolder(kRitualMarkerList);
  // It stands above the board's middle, clear of the monster zones.
  SetCentre(m_centreX, m_centreY - m_height / 2);
}

void CRitualDialog::Draw(CImage* target) {
  CDuelDialog::Draw(target);
  if (target == nullptr || m_fade != 0 || m_markers <= 0) return;
  CImage* unpaid = TablePicture(m_table, kMarkerUnpaid);
  CImage* paid = TablePicture(m_table, kMarkerPaid);
  if (unpaid == nullptr || paid == nullptr) return;
  int iw = 0, ih = 0;
  unpaid->GetSize(&iw, &ih);
  const int tw = std::max(m_textWidth, iw);
  const int n = m_markers;
  // Reserving one marker's width keeps the last one inside tw: with tw 200 and iw 30, 8 markers
  // stand 21 apart and end at 177.
  const int step = n * (iw + 2) > tw - iw ? (tw - iw) / n : iw + 2;
  // Clamping keeps the result within 0 to n; 8 markers with 3 remaining give 5 paid, drawn from
  // the left.
  const int paidCount = n - std::clamp(Remaining(), 0, n);
  const int top = m_centreY + m_height / 2 - ih / 2 - kRowLift;
  for (int i = 0; i < n; ++i) {
    target->DrawOpaque(i < paidCount ? paid : unpaid, m_centreX + i * step - tw / 2, top);
  }
}

}  // namespace duel_screen

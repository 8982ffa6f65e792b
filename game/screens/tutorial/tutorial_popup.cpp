/*
 * Lays marked-up text out in a box, reveals it step by step and draws it in a frame with an
 * optional arrow and continue marker. ShowText fills the box and later Update calls do the rest:
 * they reveal, wait for a click or decide where one is needed, then turn the page or hide the
 * popup. Draw picks the frame by the height of the laid-out text, so the popup can change size
 * between pages while its centre line stays put.
 */
#include "game/screens/tutorial/tutorial_popup.h"

#include <array>

#include "display/image.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "platform/input/action_map.h"
#include "shell/input/game_input.h"
#include "shell/input/game_mouse.h"
#include "shell/language/language.h"

namespace {

enum : int {
  kPartFrame = 0,  // 0-2
  kPartSideArrow = 3,  // 3-6
  kPartMarker = 7,
  kPartArrowAbove = 8,
  kPartArrowBelow = 9,
};
// Entries whose numbers are the height limits of frames 0 and 1.
constexpr int kEntryShortLimit = 0;
constexpr int kEntryMiddleLimit = 1;
constexpr int kMarkerFrames = 6;
// The arrow's centre stands this far above or below the frame's centre line.
constexpr int kSideArrowRise = 32;
// Arrows reach this far into the frame.
constexpr int kArrowOverlap = 2;

int Width(CImage* image) { return PictureSize(image).width; }
int Height(CImage* image) { return PictureSize(image).height; }

}  // namespace

CTutorialPopup::CTutorialPopup(std::uint32_t groupMask) : CTask(groupMask) {
  m_parts.LoadFromDataFolder(kTutorialPopupLayout);
}

void CTutorialPopup::ShowText(int x, int y, std::string_view text, int arrowKind, bool waitForClick) {
  m_wait = waitForClick;
  m_shown = true;
  m_x = x;
  m_y = y;
  m_arrowKind = arrowKind;
  // SetText is given a C string, and a string_view need not end in a null, so the member's copy
  // supplies it.
  m_text.assign(text);
  const int frameWidth = Width(TablePicture(m_parts, kPartFrame));
  CreateMarkupState(m_state);
  CMarkupState& state = *m_state;
  state.SetText(m_text.c_str());
  state.face = FontSizeForLanguage(1);
  state.SetBaseSize(kTextBaseSize);
  state.color = kTextColour;
  // Frame 0 sets the text width for all three frames, because the frame is chosen by a height that
  // is known only after Layout.
  state.widthLimit = frameWidth - 2 * kTextInset;
  m_box.SetState(state);
  m_box.Layout();
}

void CTutorialPopup::Hide() {
  m_shown = false;
  m_wait = false;
}

// Without waitForClick the popup stops being busy once its last page is revealed, yet it stays on
// screen until Hide or the next ShowText.
bool CTutorialPopup::IsBusy() const {
  // A hidden popup holds nobody up, whatever it was showing.
  return m_shown && (!m_box.IsComplete() || m_wait || m_box.HasText());
}

bool CTutorialPopup::IsAwaitingClick() const { return m_shown && m_box.IsComplete() && (m_wait || m_box.HasText()); }

bool CTutorialPopup::ClickedOrDecided() const {
  return (g_Mouse != nullptr && g_Mouse->LeftPressed()) || (g_Input != nullptr && g_Input->IsPressed(kActionDecide));
}

void CTutorialPopup::Update() {
  m_blink = (m_blink + 1) % kBlinkPeriod;
  if (!m_shown) return;
  m_box.Reveal(1);
  // A click on an unfinished page is ignored here; one in the update that completes the page
  // already counts, as Reveal runs first.
  if (!IsAwaitingClick() || !ClickedOrDecided()) return;
  if (m_box.HasText()) {
    m_box.NextPage();
    m_box.Layout();
  } else {
    // No pages are left, so only m_wait can have let the click through.
    Hide();
  }
}

int CTutorialPopup::FramePart() const {
  int textHeight = 0;
  if (CSurface* surface = const_cast<CTextBoxRef&>(m_box).GetSurface()) {
    int w = 0;
    surface->GetSize(&w, &textHeight);
  }
  int part = kPartFrame;
  // The two tests add up: with limits of 60 and 100, a height of 60 keeps frame 0, 80 gives frame
  // 1 and 101 gives frame 2.
  if (m_parts.GetValue(kEntryShortLimit) < textHeight) ++part;
  if (m_parts.GetValue(kEntryMiddleLimit) < textHeight) ++part;
  return part;
}

int CTutorialPopup::FrameHeight() { return Height(TablePicture(m_parts, FramePart())); }

int CTutorialPopup::ReachAbove() {
  return Height(TablePicture(m_parts, FramePart())) / 2 + Height(TablePicture(m_parts, kPartArrowAbove)) -
         kArrowOverlap;
}

int CTutorialPopup::MarkerFrame(int blink) {
  // A step lasts three updates, so the 12 steps fill kBlinkPeriod exactly: frame 0 holds for
  // counts 0-8, frames 1-4 for three counts each, frame 5 for 21-35.
  static constexpr std::array<int, 12> kFrames = {0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5, 5};
  return kFrames[static_cast<std::size_t>((blink / 3) % 12)];
}

void CTutorialPopup::Draw(CImage* target) {
  if (!m_shown || target == nullptr) return;
  CImage* frame = TablePicture(m_parts, FramePart());
  const int fw = Width(frame), fh = Height(frame);
  const int top = m_y - fh / 2;
  if (frame != nullptr) target->DrawOpaque(frame, m_x, top);

  if (m_arrowKind >= 0 && m_arrowKind < kArrowAbove) {
    // Kinds 4-7 reuse the arrows of 0-3: kind 6 takes part 3 + 2 = 5, on the right edge above the
    // centre line.
    CImage* arrow = TablePicture(m_parts, kPartSideArrow + m_arrowKind % 4);
    const bool right = (m_arrowKind & 2) != 0;
    const bool below = (m_arrowKind & 1) != 0;
    const int aw = Width(arrow), ah = Height(arrow);
    const int ax = right ? m_x + fw - kArrowOverlap : m_x + kArrowOverlap - aw;
    const int ay = m_y + (below ? kSideArrowRise : -kSideArrowRise) - ah / 2;
    if (arrow != nullptr) target->DrawOpaque(arrow, ax, ay);
  } else if (m_arrowKind >= kArrowAbove) {
    const bool above = m_arrowKind == kArrowAbove;
    CImage* arrow = TablePicture(m_parts, above ? kPartArrowAbove : kPartArrowBelow);
    const int aw = Width(arrow), ah = Height(arrow);
    const int ay = above ? top + kArrowOverlap - ah : top + fh - kArrowOverlap;
    if (arrow != nullptr) target->DrawOpaque(arrow, m_x + (fw - aw) / 2, ay);
  }

  if (CSurface* text = m_box.GetSurface()) {
    int tw = 0, th = 0;
    text->GetSize(&tw, &th);
    target->BltKeyed(text, m_x + kTextInset, m_y - th / 2);
  }

  if (IsAwaitingClick()) {
    // A value of 40030 puts the marker's top-left corner 40 left of and 30 above the frame's
    // bottom-right corner.
    const std::int32_t offset = m_parts.GetValue(kPartMarker);
    DrawMarker(target, m_parts, m_blink, m_x + fw - offset / 1000, top + fh - offset % 1000);
  }
}

Size CTutorialPopup::MarkerSize(CImageTableBase& parts) {
  CImage* strip = TablePicture(parts, kPartMarker);
  return {Width(strip) / kMarkerFrames, Height(strip)};
}

void CTutorialPopup::DrawMarker(CImage* target, CImageTableBase& parts, int blink, int x, int y) {
  CImage* strip = TablePicture(parts, kPartMarker);
  const Size cell = MarkerSize(parts);
  if (target == nullptr || strip == nullptr || cell.width <= 0) return;
  const int f = MarkerFrame(blink);
  const Rect part{f * cell.width, 0, (f + 1) * cell.width, cell.height};
  target->DrawOpaque(strip, x, y, &part);
}

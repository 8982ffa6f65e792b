/*
 * Builds and runs the dialogs, which open in their constructors and close on a button or a cancel.
 * The picture popups share one constructor that loads everything from a variant table entry. The
 * warning lays out its text first, because the text's height decides the frame's growth, and the
 * grown frame in turn decides the scratch surface, the centring, the button's place and the scroll
 * range. Update() then refreshes the position, handles input and advances the base popup, and
 * Draw() stops painting once the page reaches 1.
 */
#include "deck/deck_popups.h"

#include <algorithm>
#include <utility>

#include "display/image.h"
#include "shell/input/game_input.h"
#include "shell/language/language.h"

namespace {

// An index outside the table gives entry 0: with a count of 2, both -1 and 2 do. The popups still
// store the number they were given.
const DeckPopupVariant& VariantOf(const DeckPopupVariant* table, int count, int variant) {
  return table[variant >= 0 && variant < count ? variant : 0];
}

constexpr std::string_view kWarningFrame = "deck_c/warning.txt";
constexpr std::string_view kWarningButton = "deck_c/dlg_text_ok.txt";
constexpr int kTextPlaceSlot = 0;

}  // namespace

// --- CPicturePopup -----------------------------------------------------------

CPicturePopup::CPicturePopup(CGameMouse* pointer, const DeckPopupVariant& variant, int x, int y, bool greenKey,
                             int picture)
    : CDeckDialog(pointer, variant.frame, kDeckPopupSortKey, variant.buttonCount), m_greenKey(greenKey) {
  SetFramePart(picture);
  CentreOn(x, y);
  BuildButtons(variant.buttons, nullptr, variant.buttonCount, kDeckPopupButtonSortKey);
  if (variant.focusButton >= 0) GlideToButton(static_cast<std::size_t>(variant.focusButton));
  Open();
}

void CPicturePopup::Update() {
  GetPosition(&m_x, &m_y);
  UpdateOpenInput();
  if (PopupActionPressed(kPopupActionRight)) GlideToNextChild();
  if (PopupActionPressed(kPopupActionLeft)) GlideToPrevChild();
  CPopup::Update();
}

void CPicturePopup::Draw(CImage* target) {
  CImage* frame = FrameImage();
  if (frame != nullptr) {
    if (m_greenKey) {
      frame->SetColorKeyRgb(0, 255, 0);
    } else {
      frame->SetColorKeyAt(0, 0);
    }
  }
  if (m_page >= 1) return;
  DrawFrameAndButtons(target, frame);
}

CConfirmPopup::CConfirmPopup(int variant, CGameMouse* pointer, int x, int y)
    : CPicturePopup(pointer, VariantOf(kConfirmVariants, kConfirmVariantCount, variant), x, y, true),
      m_variant(variant) {}

CNoticePopup::CNoticePopup(CGameMouse* pointer, int variant, int x, int y, int picture)
    : CPicturePopup(pointer, VariantOf(kNoticeVariants, kNoticeVariantCount, variant), x, y, false, picture),
      m_variant(variant) {}

// --- CWarningPopup -----------------------------------------------------------

CWarningPopup::CWarningPopup(CGameMouse* pointer, std::string text, int x, int y)
    : CDeckDialog(pointer, kWarningFrame, kDeckPopupSortKey, 1), m_text(std::move(text)) {
  const std::int32_t packed = m_images.GetValue(kTextPlaceSlot);
  // One value packs both coordinates as x * 1000 + y, so 40048 would give x 40 and y 48; y has to
  // stay below 1000.
  m_textPlace = Point{packed / 1000, packed % 1000};
  LayOutText();
  GrowFrame();
  int w = 0, h = 0;
  if (CImage* frame = FrameImage()) frame->GetSize(&w, &h);
  if (w > 0 && h > 0) m_scratch.Create(w, h, false);
  CentreOn(x, y);
  BuildContents();
  Open();
}

CImage* CWarningPopup::FrameImage() {
  return m_growth > 0 ? static_cast<CImage*>(&m_grownFrame) : CDeckDialog::FrameImage();
}

void CWarningPopup::PlaceScrollBar() { m_scroll.SetPosition(m_x + kScrollBarOffset.x, m_y + kScrollBarOffset.y); }

void CWarningPopup::LayOutText() {
  // The box reads the text in place: it lives as long as the popup.
  m_text += "<HR>";
  CMarkupState state;
  state.face = FontSizeForLanguage(0);
  state.SetBaseSize(kTextSize);
  state.widthLimit = kTextWidth;
  state.lineSpacing = 0;
  state.lineHeight = 0;
  state.bold = false;
  state.color = kTextColor;
  // m_text must be complete by here: a later append could move its buffer and leave the box with a
  // stale pointer.
  state.SetText(m_text.c_str());
  m_textBox.SetState(state);
  m_textBox.Layout();
  m_textBox.Reveal(-1);
  int w = 0, h = 0;
  if (CSurface* surface = m_textBox.GetSurface()) surface->GetSize(&w, &h);
  m_textHeight = h;
}

void CWarningPopup::GrowFrame() {
  CImage* frame = CDeckDialog::FrameImage();
  int w = 0, h = 0;
  if (frame != nullptr) frame->GetSize(&w, &h);
  // Growth is the text's excess over 97 rows, capped by the room left up to 560. For a 200-row
  // frame, a 150-row text gives 53 and a 1000-row text 360. The inner max keeps clamp's upper
  // bound from falling below its lower one.
  m_growth = std::clamp(m_textHeight - kTextHeight, 0, std::max(kMaxFrameHeight - h, 0));
  // A missing frame leaves h at 0 and so returns here, before it is used as a source. With
  // m_growth back at 0, FrameImage() gives the loaded frame and a long text scrolls instead.
  if (m_growth == 0 || h <= kStretchRow || m_grownFrame.Create(w, h + m_growth, false) != 0) {
    m_growth = 0;
    return;
  }
  const Rect top{0, 0, w, kStretchRow};
  const Rect row{0, kStretchRow, w, kStretchRow + 1};
  const Rect rest{0, kStretchRow, w, h};
  const Size stretched{w, m_growth};
  m_grownFrame.Blt(frame, 0, 0, &top);
  // With a growth of 53, row 100 is stretched over rows 100 to 152, and the original rows from 100
  // down follow at 153.
  m_grownFrame.Blt(frame, 0, kStretchRow, &row, &stretched);
  m_grownFrame.Blt(frame, 0, kStretchRow + m_growth, &rest);
}

void CWarningPopup::BuildContents() {
  const std::string_view layouts[] = {kWarningButton};
  BuildButtons(layouts, nullptr, 1, kDeckPopupButtonSortKey);
  // The button stands below the grown text area.
  m_offsets[0].y += m_growth;
  m_buttons[0]->SetPosition(m_x + m_offsets[0].x, m_y + m_offsets[0].y);
  m_scroll.SetPageStep(kPageStep);
  m_scroll.SetBarGeometry(16, 16, 16, 128 + m_growth);
  PlaceScrollBar();

  const int visible = GetVisibleTextHeight();
  if (m_textHeight > visible) {
    // The last position puts the text's final row at the bottom: 500 rows with 457 visible give a
    // range of 0 to 43.
    m_scroll.SetRange(0, m_textHeight - visible);
    m_scroll.SetScrollPos(0);
    m_scroll.SetBarEnabled(true);
  } else {
    m_scroll.SetBarEnabled(false);
  }
  GlideToButton(0);
}

// Held keys change the position before the bar handles the pointer. Steps are cut at the ends:
// from 30 with a maximum of 43, a page of 19 stops at 43.
void CWarningPopup::Scroll() {
  if (!m_scroll.IsBarEnabled()) return;
  const std::int32_t low = m_scroll.GetMinimum(), high = m_scroll.GetMaximum();
  std::int32_t s = m_scroll.GetScrollPos();
  if (PopupActionHeld(kPopupActionRight)) s = std::min(s + kPageStep, high);
  if (PopupActionHeld(kPopupActionLeft)) s = std::max(s - kPageStep, low);
  if (PopupActionHeld(kPopupActionUp) && s > low) --s;
  if (PopupActionHeld(kPopupActionDown) && s < high) ++s;
  m_scroll.SetScrollPos(s);
  PlaceScrollBar();
  m_scroll.UpdateScrollBar();
  // While a part of the bar is held, nothing under it takes a click.
  if (m_scroll.GetCapturedPart() != SCROLL_PART_NONE && g_Mouse != nullptr) g_Mouse->Lock();
}

void CWarningPopup::Update() {
  // Scroll() places the bar from m_x and m_y, so they must be fresh before it runs or the bar
  // would trail a moved popup.
  GetPosition(&m_x, &m_y);
  const int chosen = UpdateOpenInput();
  if (chosen >= 0) m_buttons[static_cast<std::size_t>(chosen)]->SetEnabled(false);
  Scroll();
  CPopup::Update();
}

void CWarningPopup::PrepareFrameImage(CImage* scratch) {
  CImage* frame = FrameImage();
  if (scratch == nullptr || frame == nullptr) return;
  scratch->Blt(frame, 0, 0);
  CSurface* text = m_textBox.GetSurface();
  if (text == nullptr) return;
  int w = 0, h = 0;
  text->GetSize(&w, &h);
  const std::int32_t s = GetScrollPos();
  // The cap at h keeps a text shorter than the window from being read past its last row.
  const Rect source{0, s, w, std::min(h, s + GetVisibleTextHeight())};
  if (source.bottom > source.top) scratch->DrawOpaque(text, m_textPlace.x, m_textPlace.y, &source);
  m_scroll.Draw(scratch);
}

void CWarningPopup::Draw(CImage* target) {
  if (m_page >= 1 || FrameImage() == nullptr) return;
  DrawFrame(target, &m_scratch);
  if (m_state == POPUP_OPEN) m_buttons[0]->Draw(target);
}

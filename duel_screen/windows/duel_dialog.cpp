/*
 * Lays a message out as markup, sizes a picture frame to it, then draws, animates and hit-tests
 * that frame. Init comes first, as it loads the pictures that give the width. DrawFrame and
 * HitTest both take their edges from PlaceFrame, so the drawn and the hit shape agree.
 */
#include "duel_screen/windows/duel_dialog.h"

#include "blit/polygon/cos_table.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "engine/cards/card_db.h"
#include "engine/cards/card_files.h"
#include "shell/save/save_block.h"

namespace duel_screen {

namespace {

constexpr int kBody = 0;
constexpr int kBottom = 1;
// The text box keeps a margin of this much inside the dialog's width.
constexpr int kTextMargin = 8;
// The faces of the dialog text: Japanese uses its own.
constexpr int kTextFace = 1;
constexpr int kJapaneseTextFace = 3;

int CosAt(int index) { return g_CosTable[((index % 512) + 512) % 512]; }

}  // namespace

CDuelDialog::CDuelDialog(DialogAnswer answer) : CDuelComponent(std::move(answer)) { BuildCosTable(); }

void CDuelDialog::Init(unsigned textId, bool buttonRow) {
  const char* text = card_get_dlg_text(textId);
  // A string_view must not be built from a null pointer.
  Init(std::string_view(text != nullptr ? text : ""), buttonRow);
}

void CDuelDialog::Init(std::string_view text, bool buttonRow) {
  SetCentre(kCentreX, kCentreY);
  m_frame.LoadFromDataFolder(kDialogFrameList);
  m_buttonRow = buttonRow ? 1 : 0;
  // Called for the width alone, which limits the text layout below; the height follows once the
  // text is measured.
  SetSize(0, 0);
  m_message.assign(text);
  m_message += "<HR>";
  LayOutText(m_textBox, m_state, m_message.c_str(), m_width - kTextMargin);
  m_textWidth = m_textHeight = 0;
  if (CSurface* surface = m_textBox.GetSurface()) surface->GetSize(&m_textWidth, &m_textHeight);
  SetSize(m_textWidth, m_textHeight + kTextPadding);
  m_fade = kFadeStart;
}

void CDuelDialog::LayOutText(CTextBoxRef& box, CLinkedPtr<CMarkupState>& state, const char* text, int widthLimit,
                             ColorRef colour) {
  CreateMarkupState(state);
  state->SetText(text);
  state->face = GetLanguageIndex() == LANG_JAPANESE ? kJapaneseTextFace : kTextFace;
  state->widthLimit = widthLimit;
  state->bold = true;
  state->SetBaseSize(kTextBaseSize);
  state->lineHeight = kTextLineHeight;
  if (colour != kNoColor) state->color = colour;
  box.SetState(*state);
  box.Layout();
}

int CDuelDialog::FrameBodyWidth() const {
  CImage* body = TablePicture(m_frame, kBody);
  int w = 0, h = 0;
  if (body != nullptr) body->GetSize(&w, &h);
  return w;
}

void CDuelDialog::SetSize(int /*width*/, int height) {
  // A frame value of 12030 gives margin 12, so a picture 400 wide makes a dialog 376 wide. An even
  // height splits equally about the centre: 51 + 12 + 40 = 103 becomes 104.
  const int margin = m_frame.GetValue(kBody) / 1000;
  int h = height + (m_buttonRow != 0 ? kButtonRowHeight : 0);
  if (h % 2 != 0) ++h;
  CDuelComponent::SetSize(FrameBodyWidth() - 2 * margin, h);
}

void CDuelDialog::Update() {
  CDuelComponent::Update();
  // Tested after the base update, so the text starts on the frame the fade-in ends and stops once
  // Close runs.
  if (m_fade == 0) m_textBox.Reveal(1);
}

void CDuelDialog::Draw(CImage* target) {
  if (target == nullptr) return;
  if (m_fade != 0) {
    DrawTransition(target);
    return;
  }
  DrawFrame(target, m_centreX, m_centreY, 0);
  DrawText(target);
}

void CDuelDialog::DrawText(CImage* target) {
  CSurface* surface = m_textBox.GetSurface();
  if (target == nullptr || surface == nullptr) return;
  int tw = 0, th = 0;
  surface->GetSize(&tw, &th);
  target->BltKeyed(surface, m_centreX - tw / 2, Top() + kTextTop);
}

CDuelDialog::FramePlace CDuelDialog::PlaceFrame(int cx, int cy, int offsetY) const {
  const int top = cy + offsetY - m_height / 2;
  return {cx - FrameBodyWidth() / 2, top, top + m_height, m_frame.GetValue(kBody) % 1000};
}

void CDuelDialog::DrawFrame(CImage* target, int cx, int cy, int offsetY) {
  if (target == nullptr) return;
  const FramePlace at = PlaceFrame(cx, cy, offsetY);
  if (CImage* body = TablePicture(m_frame, kBody)) {
    // With height 104 and reach 30, the picture's top 134 rows start 30 above the dialog and end
    // at its bottom edge.
    const Rect part{0, 0, FrameBodyWidth(), m_height + at.reach};
    target->DrawOpaque(body, at.left, at.top - at.reach, &part);
  }
  if (CImage* bottom = TablePicture(m_frame, kBottom)) {
    target->DrawOpaque(bottom, at.left, at.bottom - m_frame.GetValue(kBottom));
  }
}

int CDuelDialog::TransitionOffset(int fade) {
  if (fade > 0) {
    const int t = kFadeStart - fade;
    // The straight fall: t = 0 gives -600, t = 96 gives -150.
    if (t < 128) return (3 * t - 384) * 200 / 128;
    // The bounce: at t = 192 the index 512 wraps to 0, the cosine's peak, and lifts the frame
    // about 32 pixels.
    return -((CosAt(2 * t + 128) * 32) >> 16);
  }
  // Fade -1 gives h = 127, next to the peak, so an offset near 0; as h nears 0 the offset nears
  // -600.
  const int h = (fade + kFadeStart) / 2;
  return ((CosAt(h - 128) * 600) >> 16) - 600;
}

void CDuelDialog::DrawTransition(CImage* target) {
  DrawFrame(target, m_centreX, m_centreY, TransitionOffset(m_fade));
}

bool CDuelDialog::HitTest(int px, int py) const {
  const FramePlace at = PlaceFrame(m_centreX, m_centreY, 0);
  // Above the bottom edge only the body's pixels count, even where the bottom piece overlaps them.
  if (py < at.bottom) {
    CImage* body = TablePicture(m_frame, kBody);
    return body != nullptr && body->GetAlpha(px - at.left, py - (at.top - at.reach)) != 0;
  }
  CImage* bottom = TablePicture(m_frame, kBottom);
  return bottom != nullptr && bottom->GetAlpha(px - at.left, py - (at.bottom - m_frame.GetValue(kBottom))) != 0;
}

}  // namespace duel_screen

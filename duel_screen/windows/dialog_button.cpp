/*
 * Runs the push buttons of the dialogs and draws them from one picture table that they all share.
 * The first live button loads the table and the last one to go frees it, so the picture and number
 * helpers cope with there being no table. Update turns the mouse of the current frame into hover,
 * arming and a click, and Press starts the flash. Draw picks the look from that state and also
 * counts the flash down, so a button that is not drawn keeps flashing and a dialog waiting for it
 * would not go on.
 */
#include "duel_screen/windows/dialog_button.h"

#include <algorithm>
#include <memory>

#include "display/table_picture.h"
#include "shell/input/game_mouse.h"

namespace duel_screen {

namespace {

// Entries of the shared table beyond the kinds' own four.
constexpr int kRowLine = 13;
constexpr int kRowLineLit = 14;
constexpr int kRowGlow = 15;
constexpr int kRowPressedBar = 16;
constexpr int kFirstFlashFrame = 17;
// A row's flash lasts 256 / 64 = 4 drawn frames, against 256 / 32 = 8 for the other kinds.
constexpr int kRowFlashStep = 64;
// The row's glow and bar sit a little below its point; its lines above and
// below it.
constexpr int kRowGlowDrop = 3;
constexpr int kRowLineAbove = -9;
constexpr int kRowLineBelow = 14;

// `live` decides when the table is loaded and freed. `loads` only grows, and so shows whether the
// table was loaded again after all buttons had gone.
struct SharedButtonTable {
  std::unique_ptr<CLocalizedImageTable> table;
  int live = 0;
  int loads = 0;
};

SharedButtonTable& Shared() {
  static SharedButtonTable shared;
  return shared;
}

CImage* Picture(int entry) {
  CLocalizedImageTable* table = Shared().table.get();
  return table != nullptr ? TablePicture(*table, entry) : nullptr;
}

int Number(int entry) {
  CLocalizedImageTable* table = Shared().table.get();
  return table != nullptr ? table->GetValue(entry) : 0;
}

// A missing picture gives 0 x 0, so callers can go on centring without a check of their own.
void Size(CImage* image, int* w, int* h) {
  *w = *h = 0;
  if (image != nullptr) image->GetSize(w, h);
}

// Draws a picture opaque (its own alpha kept) with its top-left corner at
// (x, y) centred as a w x h box would be on (cx, cy).
void DrawCentred(CImage* target, CImage* image, int cx, int cy, int w, int h) {
  if (target != nullptr && image != nullptr) target->DrawOpaque(image, cx - w / 2, cy - h / 2);
}

}  // namespace

CDialogButton::CDialogButton(int kind, int row) : m_kind(kind), m_row(kind == DIALOG_BUTTON_OPTION ? row : 0) {
  SharedButtonTable& shared = Shared();
  if (shared.live++ == 0) {
    shared.table = std::make_unique<CLocalizedImageTable>();
    shared.table->LoadFromDataFolder(kDialogButtonList);
    ++shared.loads;
  }
  SetPointerDevice(GameMouseHandle());
  // The mask and the normal look are wanted at once.
  Picture(Base());
  Picture(Base() + 1);
}

CDialogButton::~CDialogButton() {
  SharedButtonTable& shared = Shared();
  // Pictures belong to the table, so none may be kept past the last button.
  if (--shared.live == 0) shared.table.reset();
}

CLocalizedImageTable* CDialogButton::SharedTable() { return Shared().table.get(); }
int CDialogButton::LiveCount() { return Shared().live; }
int CDialogButton::TableLoads() { return Shared().loads; }

void CDialogButton::SetOffset(int dx, int dy) {
  CLayoutButton::SetOffset(dx + Number(Base()), dy + Number(Base() + 1));
}

bool CDialogButton::HitTestAt(int px, int py) {
  CImage* mask = Picture(Base());
  if (mask == nullptr) return false;
  int w = 0, h = 0;
  mask->GetSize(&w, &h);
  // Turns the screen point into a mask pixel: with the button at x 100 and a mask 40 wide, px 90
  // reads column 90 - 100 + 20 = 10.
  return mask->GetAlpha(px - PointX() + w / 2, py - PointY() + h / 2) != 0;
}

bool CDialogButton::HitTest() {
  CGameMouse* mouse = Pointer();
  if (mouse == nullptr) return false;
  int px = 0, py = 0;
  mouse->GetPosition(&px, &py);
  return HitTestAt(px, py);
}

bool CDialogButton::Update() {
  CGameMouse* mouse = Pointer();
  if (mouse == nullptr) return false;
  if (m_enabled && HitTest()) {
    // The cap keeps the counter from growing without end; the row's glow is already full at 16.
    m_hover = std::min(m_hover + 1, 255);
    if (mouse->LeftPressed()) m_armed = true;
    // Arming is checked first, so a press and release reported in the same frame still click.
    if (m_armed && mouse->LeftReleased()) {
      m_armed = false;
      Press();
    }
    mouse->Lock();
    return true;
  }
  m_hover = 0;
  // Off the button, arming lasts as long as the left button is held, and a release out here drops
  // it without a click.
  if (!mouse->IsLeftDown()) m_armed = false;
  return false;
}

void CDialogButton::Press() {
  m_clicked = true;
  m_flash = kFlashStart;
}

int CDialogButton::Draw(CImage* target) {
  if (m_kind == DIALOG_BUTTON_OPTION) {
    DrawRow(target);
  } else {
    DrawButton(target);
  }
  return 0;
}

void CDialogButton::DrawButton(CImage* target) {
  const int b = Base();
  int w = 0, h = 0;
  Size(Picture(b), &w, &h);
  const int cx = PointX(), cy = PointY();
  if (m_flash != 0) {
    // Counted down before drawing, so the first flash frame uses 224. The eight draws show flash
    // frames 0, 1, 2 and then 3 for the rest.
    m_flash = std::max(0, m_flash - 32);
    DrawCentred(target, Picture(b + 3), cx, cy, w, h);
    CImage* flash = Picture(kFirstFlashFrame + FlashFrame(m_flash));
    int fw = 0, fh = 0;
    Size(flash, &fw, &fh);
    DrawCentred(target, flash, cx + Number(b + 2), cy, fw, fh);
    return;
  }
  if (m_hover != 0) {
    DrawCentred(target, Picture(m_armed ? b + 3 : b + 2), cx, cy, w, h);
  } else {
    DrawCentred(target, Picture(b + 1), cx, cy, w, h);
  }
}

void CDialogButton::DrawRow(CImage* target) {
  const int cx = PointX(), cy = PointY();
  const bool lit = m_hover != 0 || m_flash != 0;
  if (lit && target != nullptr) {
    CImage* glow = Picture(kRowGlow);
    int gw = 0, gh = 0;
    Size(glow, &gw, &gh);
    if (!m_armed && m_flash == 0) {
      // The glow gains 16 of opacity for each hovered frame: 48 after three, and the full 256 from
      // the sixteenth.
      if (glow != nullptr) target->Draw(glow, cx - gw / 2, cy - gh / 2 + kRowGlowDrop, std::min(16 * m_hover, 256));
    } else {
      DrawCentred(target, Picture(kRowPressedBar), cx, cy + kRowGlowDrop, gw, gh);
    }
  }
  CImage* line = Picture(lit ? kRowLineLit : kRowLine);
  int lw = 0, lh = 0;
  Size(line, &lw, &lh);
  if (target != nullptr && line != nullptr) {
    if (m_row == 0 || lit) target->DrawOpaque(line, cx - lw / 2, cy - lh / 2 + kRowLineAbove);
    target->DrawOpaque(line, cx - lw / 2, cy - lh / 2 + kRowLineBelow);
  }
  // Counted after drawing, unlike the other kinds, so the row is lit at 256, 192, 128 and 64. This
  // runs without a target too.
  if (m_flash != 0) m_flash = std::max(0, m_flash - kRowFlashStep);
}

}  // namespace duel_screen

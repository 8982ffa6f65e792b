#include "shell/widgets/words_plaque.h"

#include <algorithm>

#include "display/image.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "shell/language/language.h"
#include "shell/save/save_block.h"

namespace {

constexpr const char* kHelpLayout = "duel/help/help.txt";
// The face of the duel's texts (Japanese uses its own, two faces on).
constexpr int kTextFace = 1;
constexpr int kWhatSize = 12;
constexpr int kHowSize = 11;
// Light gold for what to pick, pale parchment for how.
constexpr ColorRef kWhatColour = MakeColorRef(0xFF, 0xE5, 0x8A);
constexpr ColorRef kHowColour = MakeColorRef(0xF3, 0xE7, 0xC4);
// The words keep this far from the plaque's edges; the badge takes the
// left end.
constexpr int kBadgeWidth = 28;
constexpr int kRightMargin = 10;
constexpr int kWhatTop = 2;
constexpr int kHowTop = 16;
// The badge widens with the plaque, which is its picture stretched.
constexpr int BadgeWidth(int plateWidth) { return kBadgeWidth * plateWidth / CWordsPlaque::kPictureWidth; }
// A line's height is measured on these letters, the tallest and the lowest.
constexpr const char* kLineSample = "Hg";

// Words wider than `limit` wrap.
void LayOut(CTextBoxRef& box, CLinkedPtr<CMarkupState>& state, const std::string& text, int size, ColorRef colour,
            int limit, int align = ALIGN_LEFT) {
  CreateMarkupState(state);
  state->SetText(text.c_str());
  state->face = FontSizeForLanguage(kTextFace);
  state->widthLimit = limit;
  state->bold = true;
  state->SetBaseSize(size);
  state->lineHeight = 0;
  state->lineSpacing = 0;
  state->color = colour;
  state->hAlign = align;
  box.SetState(*state);
  box.Layout();
  box.Reveal(-1);
}

Size SizeOf(CTextBoxRef& box) {
  int w = 0, h = 0;
  if (CSurface* surface = box.GetSurface()) surface->GetSize(&w, &h);
  return {w, h};
}

// How much taller than one line the laid-out words are.
int ExtraHeight(CTextBoxRef& box, int size, ColorRef colour, int limit) {
  CTextBoxRef line;
  CLinkedPtr<CMarkupState> state;
  LayOut(line, state, kLineSample, size, colour, limit);
  return std::max(SizeOf(box).height - SizeOf(line).height, 0);
}

}  // namespace

CWordsPlaque::CWordsPlaque(int minWidth, int widest, Look look)
    : m_minWidth(minWidth), m_widest(widest), m_look(look) {
  if (m_look == Look::kPlaque) m_pictures.LoadFromDataFolder(kHelpLayout);
}

void CWordsPlaque::SetWords(const std::string& what, const std::string& how) {
  if (what == m_what && how == m_how) return;
  m_what = what;
  m_how = how;
  m_wordsWidth = 0;
  m_whatHeight = 0;
  m_howHeight = 0;
  m_whatExtra = 0;
  m_howExtra = 0;
  // Words wider than the widest plaque wrap inside it; bare, they wrap at
  // the widest.
  const int limit = m_look == Look::kBare ? m_widest : m_widest - BadgeWidth(m_widest) - kRightMargin;
  const int align = m_look == Look::kBare ? ALIGN_CENTRE : ALIGN_LEFT;
  if (!m_what.empty()) {
    LayOut(m_whatBox, m_whatState, m_what, kWhatSize, kWhatColour, limit, align);
    m_wordsWidth = SizeOf(m_whatBox).width;
    m_whatHeight = SizeOf(m_whatBox).height;
    m_whatExtra = ExtraHeight(m_whatBox, kWhatSize, kWhatColour, limit);
  }
  if (!m_how.empty()) {
    LayOut(m_howBox, m_howState, m_how, kHowSize, kHowColour, limit, align);
    m_wordsWidth = std::max(m_wordsWidth, SizeOf(m_howBox).width);
    m_howHeight = SizeOf(m_howBox).height;
    m_howExtra = ExtraHeight(m_howBox, kHowSize, kHowColour, limit);
  }
}

int CWordsPlaque::PlateWidth() const {
  // Longer words widen the plaque, until the part right of its badge holds
  // them or it is at its widest (they wrap then).
  const int fit = ((m_wordsWidth + kRightMargin) * kPictureWidth + kPictureWidth - kBadgeWidth - 1) /
                  (kPictureWidth - kBadgeWidth);
  return std::clamp(fit, m_minWidth, m_widest);
}

Rect CWordsPlaque::Covered(Point centre) const {
  if (!IsShown()) return {};
  if (m_look == Look::kBare) return BareCovered(centre);
  const int w = PlateWidth();
  // Lines beyond one each raise the plaque's top edge; its bottom edge stays
  // where one line's would be.
  const int bottom = centre.y - kHeight / 2 + kHeight;
  return {centre.x - w / 2, bottom - kHeight - m_whatExtra - m_howExtra, centre.x - w / 2 + w, bottom};
}

Rect CWordsPlaque::BareCovered(Point centre) const {
  const int gap = m_whatHeight > 0 && m_howHeight > 0 ? kBareGap : 0;
  const int height = m_whatHeight + gap + m_howHeight;
  const int top = centre.y - height / 2;
  // A word longer than the width stands out of it.
  const int width = std::max(m_widest, m_wordsWidth);
  return {centre.x - width / 2, top, centre.x - width / 2 + width, top + height};
}

void CWordsPlaque::DrawBare(CImage* target, Point centre) {
  const Rect at = BareCovered(centre);
  int top = at.top;
  for (CTextBoxRef* box : {&m_whatBox, &m_howBox}) {
    const std::string& words = box == &m_whatBox ? m_what : m_how;
    CSurface* surface = words.empty() ? nullptr : box->GetSurface();
    if (surface == nullptr) continue;
    const Size size = SizeOf(*box);
    target->BltKeyed(surface, centre.x - size.width / 2, top);
    top += size.height + kBareGap;
  }
}

void CWordsPlaque::Draw(CImage* target, Point centre) {
  if (target == nullptr || !IsShown()) return;
  if (m_look == Look::kBare) {
    DrawBare(target, centre);
    return;
  }
  const Rect at = Covered(centre);
  if (CImage* plate = TablePicture(m_pictures, kPlateSlot)) {
    const Size size{at.Width(), at.Height()};
    target->DrawOpaque(plate, at.left, at.top, nullptr, &size);
  }
  // Each line centred in the part of the plaque right of the badge.
  const int badge = BadgeWidth(at.Width());
  const int middle = at.left + badge + (at.Width() - badge - kRightMargin) / 2;
  const auto line = [&](CTextBoxRef& box, int top) {
    CSurface* surface = box.GetSurface();
    if (surface == nullptr) return;
    int w = 0, h = 0;
    surface->GetSize(&w, &h);
    target->BltKeyed(surface, middle - w / 2, at.top + top);
  };
  if (!m_what.empty()) line(m_whatBox, m_how.empty() ? (kHeight - kWhatSize) / 2 - 2 : kWhatTop);
  if (!m_how.empty()) line(m_howBox, m_what.empty() ? (kHeight - kHowSize) / 2 - 2 : kHowTop + m_whatExtra);
}

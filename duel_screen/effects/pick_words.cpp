#include "duel_screen/effects/pick_words.h"

#include <algorithm>

#include "display/image.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "duel_screen/effects/effect_task.h"
#include "engine/cards/card_files.h"
#include "shell/save/save_block.h"

namespace duel_screen {

namespace {

constexpr const char* kHelpLayout = "duel/help/help.txt";
// The faces of the duel's texts: Japanese uses its own.
constexpr int kTextFace = 1;
constexpr int kJapaneseTextFace = 3;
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
constexpr int kScreenWidth = 800;
constexpr int kMarkRings = 3;
// The widest plaque: the board's width.
constexpr int kWidest = 540;

void LayOut(CTextBoxRef& box, CLinkedPtr<CMarkupState>& state, const std::string& text, int size, ColorRef colour) {
  CreateMarkupState(state);
  state->SetText(text.c_str());
  state->face = GetLanguageIndex() == LANG_JAPANESE ? kJapaneseTextFace : kTextFace;
  state->widthLimit = kScreenWidth;
  state->bold = true;
  state->SetBaseSize(size);
  state->lineHeight = 0;
  state->lineSpacing = 0;
  state->color = colour;
  box.SetState(*state);
  box.Layout();
  box.Reveal(-1);
}

int WidthOf(CTextBoxRef& box) {
  int w = 0, h = 0;
  if (CSurface* surface = box.GetSurface()) surface->GetSize(&w, &h);
  return w;
}

}  // namespace

CWordsPlaque::CWordsPlaque(int minWidth) : m_minWidth(minWidth) { m_pictures.LoadFromDataFolder(kHelpLayout); }

void CWordsPlaque::SetWords(const std::string& what, const std::string& how) {
  if (what == m_what && how == m_how) return;
  m_what = what;
  m_how = how;
  m_wordsWidth = 0;
  if (!m_what.empty()) {
    LayOut(m_whatBox, m_whatState, m_what, kWhatSize, kWhatColour);
    m_wordsWidth = WidthOf(m_whatBox);
  }
  if (!m_how.empty()) {
    LayOut(m_howBox, m_howState, m_how, kHowSize, kHowColour);
    m_wordsWidth = std::max(m_wordsWidth, WidthOf(m_howBox));
  }
}

int CWordsPlaque::PlateWidth() const {
  // A long line widens the plaque rather than leaving it.
  return std::clamp(m_wordsWidth + kBadgeWidth + kRightMargin, m_minWidth, kWidest);
}

Rect CWordsPlaque::Covered(ScreenPoint centre) const {
  if (!IsShown()) return {};
  const int w = PlateWidth();
  return {centre.x - w / 2, centre.y - kHeight / 2, centre.x - w / 2 + w, centre.y - kHeight / 2 + kHeight};
}

void CWordsPlaque::Draw(CImage* target, ScreenPoint centre) {
  if (target == nullptr || !IsShown()) return;
  const Rect at = Covered(centre);
  if (CImage* plate = TablePicture(m_pictures, kPlateSlot)) {
    const Size size{at.Width(), at.Height()};
    target->DrawOpaque(plate, at.left, at.top, nullptr, &size);
  }
  // Each line centred in the part of the plaque right of the badge.
  const int middle = at.left + kBadgeWidth + (at.Width() - kBadgeWidth - kRightMargin) / 2;
  const auto line = [&](CTextBoxRef& box, int top) {
    CSurface* surface = box.GetSurface();
    if (surface == nullptr) return;
    int w = 0, h = 0;
    surface->GetSize(&w, &h);
    target->BltKeyed(surface, middle - w / 2, at.top + top);
  };
  if (!m_what.empty()) line(m_whatBox, m_how.empty() ? (kHeight - kWhatSize) / 2 - 2 : kWhatTop);
  if (!m_how.empty()) line(m_howBox, m_what.empty() ? (kHeight - kHowSize) / 2 - 2 : kHowTop);
}

CPickWords::CPickWords() : CTask(TASK_GROUP_SCREEN) { SetSortKey(kSortKey); }

void CPickWords::DrawHandMarks(CImage* target) {
  auto* surface = dynamic_cast<CSurface*>(target);
  if (surface == nullptr) return;
  // A gold frame three pixels wide, brighter inward, pulsing with the
  // board's marks.
  const int pulse = (Cos(m_pulse - 128) >> 8) + 256;  // 0-512
  for (const Rect& r : m_handMarks) {
    for (int ring = 0; ring < kMarkRings; ++ring) {
      const int level = pulse * (kMarkRings - ring) / (2 * kMarkRings);
      const ColorRef gold = MakeColorRef(level * 255 / 256, level * 200 / 256, level * 80 / 256);
      const Rect edge{r.left - ring, r.top - ring, r.right + ring, r.bottom + ring};
      const Rect sides[4] = {{edge.left, edge.top, edge.right, edge.top + 1},
                             {edge.left, edge.bottom - 1, edge.right, edge.bottom},
                             {edge.left, edge.top + 1, edge.left + 1, edge.bottom - 1},
                             {edge.right - 1, edge.top + 1, edge.right, edge.bottom - 1}};
      for (const Rect& side : sides) surface->AddFill(gold, &side);
    }
  }
}

void CPickWords::Draw(CImage* target) {
  if (target == nullptr) return;
  DrawHandMarks(target);
  m_plaque.Draw(target, kCentre);
}

}  // namespace duel_screen

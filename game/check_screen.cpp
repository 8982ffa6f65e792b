#include "game/check_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "blit/polygon/cos_table.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "display/transform/screen_effects.h"
#include "display/text/char_wrap_box.h"
#include "display/text/word_wrap_box.h"
#include "display/transform/sprite_transform.h"
#include "engine/cards/card_db.h"
#include "platform/os/codepage.h"

namespace {

using namespace check_layout;

enum { kSlotBackdrop = 0, kSlotEmblem = 1, kSlotGlow = 2 };

constexpr int kShadowOffset = 8;
constexpr int kShadowLevel = 110;  // of 255

CSurface* SurfaceAt(CImageTableBase& table, int slot) { return dynamic_cast<CSurface*>(TablePicture(table, slot)); }

// "Welcome!" and "Win the duel by the power of your cards." in code page
// 932: a fixed sample until the Japanese texts are written.
constexpr const char* kJapaneseSample =
    "\x82\xe6\x82\xa4\x82\xb1\x82\xbb\x81\x49\n"
    "\x83\x4a\x81\x5b\x83\x68\x82\xcc\x97\xcd\x82\xc5\x8c\x88\x93\xac\x82\xc9\x8f\x9f\x82\xc4\x81\x42";

// The third card's text in Japanese, "Ritual monster. Brought out by the
// Rite of the Grizzled Vigil." in code page 932, its first sentence bold: a
// fixed sample until the Japanese card texts are written.
constexpr const char* kJapaneseCardText =
    "<B>"
    "\x8b\x56\x8e\xae\x83\x82\x83\x93\x83\x58\x83\x5e\x81\x5b\x81\x42"
    "</B>"
    "\x81\x75\x8a\x44\x95\x45\x82\xcc\x96\xe9\x94\xd4\x82\xcc\x8b\x56\x81\x76\x82\xc5\x8c\xc4\x82\xd1"
    "\x8f\x6f\x82\xb3\x82\xea\x82\xe9\x81\x42";

// The ink of the card texts on the light panels (never black: the boxes
// are drawn keyed on black).
constexpr ColorRef kPanelInk = MakeColorRef(40, 26, 14);

// The text code page for one scope: the sample is Japanese whatever the
// language in force.
class TextCodePageScope {
 public:
  explicit TextCodePageScope(os::CodePage page) : old_(os::TextCodePage()) { os::SetTextCodePage(page); }
  ~TextCodePageScope() { os::SetTextCodePage(old_); }
  TextCodePageScope(const TextCodePageScope&) = delete;
  TextCodePageScope& operator=(const TextCodePageScope&) = delete;

 private:
  os::CodePage old_;
};

}  // namespace

bool BoxHoldsText(const Rect& box, const std::function<std::uint32_t(int x, int y)>& shownXrgb, CSurface& backdrop) {
  if (box.Width() < 100 || box.Height() < 40) return false;
  int w = 0, h = 0;
  backdrop.GetSize(&w, &h);
  int text = 0;
  for (int y = std::max(box.top, 0); y < std::min(box.bottom, h); ++y) {
    for (int x = std::max(box.left, 0); x < std::min(box.right, w); ++x) {
      const ColorRef c = backdrop.GetPixel(x, y);
      const std::uint32_t shown = shownXrgb(x, y);
      const int channels[3][2] = {{static_cast<int>(c & 0xFF), static_cast<int>(shown >> 16 & 0xFF)},
                                  {static_cast<int>(c >> 8 & 0xFF), static_cast<int>(shown >> 8 & 0xFF)},
                                  {static_cast<int>(c >> 16 & 0xFF), static_cast<int>(shown & 0xFF)}};
      bool far = false;
      for (const auto& ch : channels) far = far || std::abs(ch[0] - ch[1]) > 48;
      text += far;
    }
  }
  return text >= box.Width() * box.Height() / 12;
}

int CCheckScreen::Load() {
  BuildCosTable();
  if (m_check.LoadFromDataFolder("check/check.txt") != 0 || m_cards.Load("Vask/card/list_card.txt") != 0 ||
      m_smallCards.Load("Vask/mini/list_card.txt") != 0) {
    return 1;
  }
  for (int slot : {kSlotBackdrop, kSlotEmblem, kSlotGlow}) {
    if (SurfaceAt(m_check, slot) == nullptr) return 1;
  }
  for (int index : kCardIndexes) {
    if (SurfaceAt(m_cards, index) == nullptr) return 1;
  }
  m_smallCardCount = m_smallCards.GetCount();

  // English lines in Arial's place, bold and anti-aliased, rendered once;
  // the text surface renders them again after a display-mode change.
  m_western.label.SetFace(1);
  m_western.label.SetFontSize(21);
  m_western.label.SetLinePitch(26);
  m_western.label.SetWeight(700);
  m_western.label.SetTextColor(MakeColorRef(255, 214, 96));
  m_western.label.SetShadowColor(MakeColorRef(16, 10, 32));
  m_western.label.SetText("Shuffle up, draw five.\nThe duel is about to begin!");
  m_western.mode = TEXT_RENDER_SMOOTH4;
  m_western.Render();
  // Japanese lines in the Gothic face, drawn into every frame.
  m_japanese.SetFace(2);
  m_japanese.SetFontSize(21);
  m_japanese.SetLinePitch(26);
  m_japanese.SetQuality(3);
  m_japanese.SetTextColor(MakeColorRef(236, 240, 255));
  m_japanese.SetShadowColor(MakeColorRef(16, 10, 32));
  m_japanese.SetText(kJapaneseSample);
  LoadCardTexts();
  return m_smallCardCount > 1 ? 0 : 1;
}

void CCheckScreen::LoadCardTexts() {
  // The card texts in English until the language selection runs at start-up.
  if (card_db().language() < 0) card_db_load_language(LANG_ENGLISH);
  for (int i = 0; i < kCardCount; ++i) {
    CardText& t = m_cardTexts[i];
    t.japanese = i == kCardCount - 1;
    t.text = t.japanese ? kJapaneseCardText : card_get_desc(static_cast<unsigned>(kCardIndexes[i]));
    if (t.japanese) {
      t.box = std::make_unique<CCharWrapTextBox>();
    } else {
      t.box = std::make_unique<CWordWrapTextBox>();
    }
    t.state = CMarkupState{};
    t.state.gap = 0;
    t.state.face = t.japanese ? 2 : 1;
    t.state.lineSpacing = t.japanese ? 1 : 2;
    t.state.SetBaseSize(t.japanese ? 12 : 11);
    t.state.widthLimit = kPanelWidth;
    t.state.color = kPanelInk;
    t.state.SetText(t.text.c_str());
    t.revealed = -1;
  }
}

void CCheckScreen::DrawCardTexts(CSurface& target, std::uint32_t frame) {
  for (int i = 0; i < kCardCount; ++i) {
    CardText& t = m_cardTexts[i];
    const auto start = static_cast<std::uint32_t>(kWipeEnd + kWipeStagger * i);
    if (!t.box || frame < start) continue;
    // Any frame can be drawn alone: a frame before the last one drawn lays
    // the text out again.
    const int wanted = frame >= static_cast<std::uint32_t>(kSettledFrame) ? INT32_MAX : static_cast<int>(frame - start) + 1;
    TextCodePageScope page(t.japanese ? os::CodePage::kJapanese : os::CodePage::kWestern);
    if (t.revealed < 0 || wanted < t.revealed) {
      t.box->SetState(t.state);
      t.box->Layout();
      t.revealed = 0;
    }
    if (wanted > t.revealed && !t.box->IsComplete()) t.box->Reveal(wanted == INT32_MAX ? -1 : wanted - t.revealed);
    t.revealed = wanted;
    target.BltKeyed(t.box->GetSurface(), kCardX[i] + kPanelX, kCardY + kPanelY);
  }
}

Rect CCheckScreen::WesternLabelBox() const {
  int w = 0, h = 0;
  m_western.GetSize(&w, &h);
  return Rect{kWesternLabelX, kLabelY, kWesternLabelX + w, kLabelY + h};
}

Rect CCheckScreen::JapaneseLabelBox() const {
  TextCodePageScope japanese(os::CodePage::kJapanese);
  int w = 0, h = 0;
  if (m_japanese.Measure(w, h) != 0) return Rect{};
  return Rect{kJapaneseLabelRight - w, kLabelY, kJapaneseLabelRight, kLabelY + h};
}

void CCheckScreen::DrawJapaneseLabel(CSurface& target) {
  const Rect box = JapaneseLabelBox();
  CDrawContext* dc = target.GetDC();
  if (dc == nullptr) return;
  {
    TextCodePageScope japanese(os::CodePage::kJapanese);
    m_japanese.Draw(dc, box.left, box.top);
  }
  target.ReleaseDC(dc);
}

void CCheckScreen::Draw(CSurface& target, std::uint32_t frame) {
  CSurface* backdrop = SurfaceAt(m_check, kSlotBackdrop);
  if (backdrop == nullptr) {
    target.Clear();
    return;
  }
  // The title's fade: the level steps every second frame, the upper half
  // faded in one frame and the lower half in the next.
  if (frame < kFadeFrames) {
    const auto step = static_cast<int>(frame / 2);
    DrawFadeHalves(&target, m_fadeShown, m_fadeWork, backdrop, step * 255 / 15, frame % 2 == 1);
    return;
  }
  // The fade is over: its pictures are let go.
  m_fadeShown.reset();
  m_fadeWork.reset();
  target.Blt(backdrop, 0, 0);

  // The moon's glow breathes: its opacity swings between 160 and 255 over
  // four seconds.
  if (CSurface* glow = SurfaceAt(m_check, kSlotGlow)) {
    int w = 0, h = 0;
    glow->GetSize(&w, &h);
    const int swing = SinOfAngle(static_cast<std::int32_t>(frame * 4)) + 65536;  // 0 .. 131072
    target.BltSrcAlphaOpacity(glow, kMoonX - w / 2, kMoonY - h / 2, 160 + swing * 95 / 131072);
  }
  if (CSurface* emblem = SurfaceAt(m_check, kSlotEmblem)) target.BltKeyed(emblem, kEmblemX, kEmblemY);

  DrawLargeCards(target, frame);
  DrawCardTexts(target, frame);
  const Rect western = WesternLabelBox();
  target.BltSrcAlpha(&m_western, western.left, western.top);
  DrawJapaneseLabel(target);
  DrawSmallCard(target, frame);
}

void CCheckScreen::DrawLargeCards(CSurface& target, std::uint32_t frame) {
  for (int i = 0; i < kCardCount; ++i) {
    CSurface* card = SurfaceAt(m_cards, kCardIndexes[i]);
    const auto start = static_cast<std::uint32_t>(kFadeFrames + kWipeStagger * i);
    if (card == nullptr || frame < start) continue;
    const int progress = static_cast<int>(std::min<std::uint32_t>(frame - start, 256 / kWipeStep)) * kWipeStep;
    int w = 0, h = 0;
    card->GetSize(&w, &h);
    // The shadow follows the wipe's front.
    const int shown = std::min(w, SoftWipeFront(w, progress));
    const Rect shadow{kCardX[i] + kShadowOffset, kCardY + kShadowOffset, kCardX[i] + shown + kShadowOffset,
                      kCardY + h + kShadowOffset};
    target.Fade(kShadowLevel, &shadow);
    BltWipeSoft(&target, card, kCardX[i], kCardY, progress);
    const Rect plate{kCardX[i] + kPlate.left, kCardY + kPlate.top, kCardX[i] + std::min(kPlate.right, shown),
                     kCardY + kPlate.bottom};
    if (plate.right > plate.left) target.AddFill(kPlateLight, &plate);
  }
}

std::vector<Rect> CCheckScreen::MovingAreas() {
  std::vector<Rect> areas;
  if (CSurface* glow = SurfaceAt(m_check, kSlotGlow)) {
    int w = 0, h = 0;
    glow->GetSize(&w, &h);
    areas.push_back({kMoonX - w / 2, kMoonY - h / 2, kMoonX - w / 2 + w, kMoonY - h / 2 + h});
  }
  if (CSurface* small = m_smallCardCount > 1 ? SurfaceAt(m_smallCards, 1) : nullptr) {
    int w = 0, h = 0;
    small->GetSize(&w, &h);
    // The turning card stays within the circle of its zoomed diagonal.
    const int radius = static_cast<int>(std::ceil(std::hypot(w, h) * kSmallCardZoom / 65536.0 / 2)) + 2;
    areas.push_back({kSmallCardX - radius, kSmallCardY - radius, kSmallCardX + radius, kSmallCardY + radius});
  }
  return areas;
}

void CCheckScreen::DrawSmallCard(CSurface& target, std::uint32_t frame) {
  if (m_smallCardCount < 2) return;
  // Cards 1 .. count - 1 in turn, one per turn; the back is never shown.
  const auto turn = static_cast<int>(frame / kFramesPerTurn);
  const int index = 1 + turn % (m_smallCardCount - 1);
  // One small picture is held at a time: the last turn's card is let go.
  if (frame % kFramesPerTurn == 0 && turn > 0) m_smallCards.Unload(1 + (turn - 1) % (m_smallCardCount - 1));
  if (CSurface* small = SurfaceAt(m_smallCards, index)) {
    const auto angle = static_cast<std::int32_t>(frame % kFramesPerTurn * 512 / kFramesPerTurn);
    BltRotoZoom(&target, small, kSmallCardX, kSmallCardY, angle, kSmallCardZoom, kSmallCardZoom);
  }
}

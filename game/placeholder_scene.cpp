#include "game/placeholder_scene.h"

#include <array>
#include <utility>

#include "display/surface.h"
#include "display/text/text_label.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/core/stage.h"
#include "shell/input/game_input.h"
#include "shell/input/game_mouse.h"

namespace {

// 0x00BBGGRR, dark enough for a caption in light text.
constexpr std::array<ColorRef, kSceneCount> kColors = {
    0x00602818,  // title: navy
    0x00383838,  // movie: grey
    0x00204820,  // main menu: green
    0x00183060,  // duel: brown
    0x00501850,  // match end: purple
    0x00505018,  // card list: teal
    0x00203868,  // portrait: rust
    0x00184848,  // rock-paper-scissors: olive
    0x00683818,  // deck edit: blue
    0x00385018,  // tutorial: sea green
    0x00402060,  // deck swap: plum
    0x00604018,  // LAN connect: steel blue
    0x00181850,  // ending: wine
};

std::function<bool()>& LeaveQuery() {
  static std::function<bool()> query;
  return query;
}

bool PlaceholderLeaveAsked() {
  if (LeaveQuery()) return LeaveQuery()();
  return (g_Mouse != nullptr && g_Mouse->RightPressed()) || (g_Input != nullptr && g_Input->IsPressed(kActionEscape));
}

// The screen's name, large, and a line saying what the screen is.
void WriteCaption(CSurface& surface, int id) {
  CDrawContext* dc = surface.GetDC();
  if (dc == nullptr) return;
  CTextLabel label;
  label.SetFaceName("Liberation Serif");
  label.SetQualityValue(ANTIALIASED_QUALITY);
  label.SetFontSize(44);
  label.SetWeight(700);
  label.SetTextColor(0xE8F4F8);
  label.SetShadowColor(0x101010);
  label.SetShadowOffset(2, 2);
  label.SetText(SceneName(id));
  label.Draw(dc, kCaptionX, kCaptionY);
  label.SetFontSize(20);
  label.SetWeight(400);
  label.SetItalic(true);
  label.SetTextColor(0xB8C8D0);
  label.SetShadowOffset(1, 1);
  label.SetText(id == SCENE_MAIN_MENU ? "This screen is still being built." :
                "This screen is still being built. Right-click or Escape: main menu.");
  label.Draw(dc, kCaptionX, kCaptionY + 58);
  surface.ReleaseDC(dc);
}

}  // namespace

ColorRef PlaceholderColor(int id) { return IsSceneId(id) ? kColors[static_cast<std::size_t>(id)] : 0; }

void SetPlaceholderLeaveQuery(std::function<bool()> query) { LeaveQuery() = std::move(query); }


void CPlaceholderScene::Enter() {
  // The key or click that left the screen before does nothing here.
  if (g_Input != nullptr) g_Input->Lock();
  if (g_Mouse != nullptr) g_Mouse->Lock();
  std::unique_ptr<CImage> picture = CreateImage();
  if (!picture || picture->GetKind() != IMAGE_KIND_SURFACE) return;
  auto* surface = static_cast<CSurface*>(picture.get());
  if (surface->Create(kStageWidth, kStageHeight, false) != 0) return;
  surface->SetClearColor(PlaceholderColor(m_id));
  surface->Clear();
  WriteCaption(*surface, m_id);
  m_picture = std::move(picture);
}

void CPlaceholderScene::Process(CImage*) {
  if (m_id == SCENE_MAIN_MENU || !PlaceholderLeaveAsked()) return;
  if (CSceneManager* manager = GetManager()) manager->Replace(SCENE_MAIN_MENU);
}

int CPlaceholderScene::Draw(CImage* target) {
  if (target == nullptr || !m_picture) return 1;
  return target->Blt(m_picture.get(), 0, 0);
}

/*
 * Runs the duel tutorial's guide: a talking portrait that slides in from a screen edge, a speech
 * popup, and a spotlight made with the duel curtain. Engine presentations enter through the
 * overlay's Present, which hands each tutorial kind to one of these parts or stores it as a lesson
 * mode, a wait mask or an expected place. Each Update then ties the parts together, aiming the
 * popup's arrow at the portrait, moving its mouth while text is still appearing, and checking the
 * focused card against the stored wait and expectation. The spotlight is drawn by the overlay's
 * own Draw, before the lesson background.
 */
#include "game/screens/tutorial/tutorial_guide.h"

#include <array>

#include "blit/polygon/cos_table.h"
#include "display/image.h"
#include "display/table_picture.h"
#include "duel_screen/duel_scene.h"
#include "duel_screen/effects/duel_curtain.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/screen_commands.h"
#include "platform/app/random.h"
#include "shell/core/scene_manager.h"
#include "shell/core/stage.h"
#include "shell/cursor/cursor_layer.h"

namespace {

constexpr const char* kBustUpLayouts[2] = {"tutorial/bustup_l.txt", "tutorial/bustup_r.txt"};
enum : int { kPartBody = 0, kPartEyesHalf = 1, kPartEyesShut = 2, kPartMouth = 3 };
constexpr int kMouthFrames = 2;
constexpr int kScreenWidth = 800;
constexpr int kScreenHalf = 399;
// Below this the portrait is out of sight.
constexpr int kFirstVisibleSlide = 17;
constexpr std::uint32_t kBlinkChance = 63;
constexpr int kStageClosedLayer = 2;
// Popups above this line point down at the portrait, below it up.
constexpr int kPopupMidLine = 300;
constexpr int kFirstLessonArrow = 4;
constexpr std::uint32_t kGuideParts = TASK_GROUP_POINTER;
// Holds both groups between which SetLessonMode moves the duel's tasks.
constexpr std::uint32_t kOverlayGroups = TASK_GROUP_SCREEN | TASK_GROUP_OVERLAY | TASK_GROUP_TUTORIAL;

}  // namespace

// ---- the portrait ---------------------------------------------------------------------------

CTutorialBustUp::CTutorialBustUp(std::uint32_t groupMask) : CTask(groupMask) { BuildCosTable(); }

// The slide is left as it is, so changing sides while the portrait is fully in swaps the picture
// without a new slide.
void CTutorialBustUp::ShowSide(int side) {
  m_side = side & 1;
  m_parts.LoadFromDataFolder(kBustUpLayouts[m_side]);
  m_showing = true;
}

// Busy until the slide reaches the end it is heading for; the clamps in Update make it land there
// exactly.
bool CTutorialBustUp::IsBusy() const { return m_slide != (m_showing ? kSlideEnd : 0); }

void CTutorialBustUp::Update() {
  if (m_showing) m_slide = std::min(m_slide + kSlideStep, kSlideEnd);
  else m_slide = std::max(m_slide - kSlideStep, 0);
  // 256 is a multiple of the eight-step mouth cycle, so the wrap causes no jump.
  m_mouth = (m_mouth + 1) % 256;
  ++m_blink;
  // The counter restarts when the six low random bits are all zero, about once in 64 frames, and a
  // restart may cut into a running blink.
  if ((g_Random.Next() & kBlinkChance) == 0) m_blink = 0;
}

// A blink lasts four frames: half, shut, shut, half. Later counts give 0, which is the body's slot
// and here means that no eye picture is laid over it.
int CTutorialBustUp::EyePart(int blink) {
  switch (blink) {
    case 0:
    case 3: return kPartEyesHalf;
    case 1:
    case 2: return kPartEyesShut;
    default: return 0;
  }
}

int CTutorialBustUp::MouthFrame(int mouth) {
  static constexpr std::array<int, 8> kFrames = {0, 1, 1, 2, 2, 2, 1, 1};
  return kFrames[static_cast<std::size_t>(mouth % 8)];
}

// Layout values pack a position as x * 1000 + y, so 120045 means x 120, y 45. The body's centre
// decides the edge it leaves by: with away at 65536 the right-hand portrait stands at x 800 and
// the left-hand one at -w, both just off screen, and with away at 0 it rests at its layout x.
int CTutorialBustUp::BodyX() const {
  const int w = PictureSize(TablePicture(const_cast<CLocalizedImageTable&>(m_parts), kPartBody)).width;
  const int x = m_parts.GetValue(kPartBody) / 1000;
  const std::int64_t away = 65536 - CosOfAngle(m_slide / 2 - 128);
  if (x + w / 2 > kScreenHalf) return x + static_cast<int>(away * (kScreenWidth - x) / 65536);
  return x - static_cast<int>(away * (x + w) / 65536);
}

void CTutorialBustUp::Draw(CImage* target) {
  if (target == nullptr || m_slide < kFirstVisibleSlide) return;
  CImage* body = TablePicture(m_parts, kPartBody);
  if (body == nullptr) return;
  const int x = BodyX(), y = m_parts.GetValue(kPartBody) % 1000;
  target->Draw(body, x, y, 256);
  // Eye and mouth positions are packed the same way, but count from the body's corner.
  auto drawAtOffset = [&](int part, const Rect* cell) {
    CImage* picture = TablePicture(m_parts, part);
    const std::int32_t offset = m_parts.GetValue(part);
    if (picture != nullptr) target->Draw(picture, x + offset / 1000, y + offset % 1000, 256, cell);
  };
  if (const int eyes = EyePart(m_blink); eyes != 0) drawAtOffset(eyes, nullptr);
  if (!m_talking) return;
  if (const int frame = MouthFrame(m_mouth); frame != 0) {
    const Size strip = PictureSize(TablePicture(m_parts, kPartMouth));
    const int cell = strip.width / kMouthFrames;
    // Frame 0 draws nothing, so the strip starts with frame 1: in a strip 60 wide, frame 2 is the
    // cell from x 30 to 60.
    const Rect part{(frame - 1) * cell, 0, frame * cell, strip.height};
    drawAtOffset(kPartMouth, &part);
  }
}

// ---- the spotlight --------------------------------------------------------------------------

CTutorialSpotlight::CTutorialSpotlight(std::uint32_t groupMask, duel_screen::CDuelCurtain* curtain, CStage* stage)
    : CTask(groupMask), m_curtain(curtain), m_stage(stage) {}

void CTutorialSpotlight::Spot(int kind, int x, int y, int a, int b) {
  // Only an open curtain is sent to the spot; the request is recorded either way.
  if (m_curtain != nullptr && m_curtain->IsOpen()) m_curtain->CloseOnSpot(kind, x, y, a, b);
  m_requested = true;
}

void CTutorialSpotlight::SpotRect(int centreX, int centreY, int halfWidth, int halfHeight) {
  Spot(duel_screen::CURTAIN_SPOT_RECT, centreX, centreY, halfWidth, halfHeight);
}

void CTutorialSpotlight::SpotPoint(int x, int y, int size) { Spot(duel_screen::CURTAIN_SPOT_DISC, x, y, size, size); }

void CTutorialSpotlight::Hide() {
  if (m_curtain != nullptr) m_curtain->Open();
  m_requested = false;
}

bool CTutorialSpotlight::IsBusy() const { return m_curtain != nullptr && m_curtain->IsMoving(); }

void CTutorialSpotlight::Draw(CImage* target) {
  if (m_active && target != nullptr && m_curtain != nullptr && m_stage != nullptr && m_curtain->GetTarget() == 1 &&
      m_curtain->GetProgress() == duel_screen::CDuelCurtain::kClosed) {
    if (CImage* closed = m_stage->GetLayer(kStageClosedLayer)) target->Blt(closed, 0, 0);
  }
  // Latched after drawing, so a request counts from the next Draw on.
  m_active = m_requested;
}

// ---- the overlay ----------------------------------------------------------------------------

CTutorialOverlay::CTutorialOverlay(CDuelScene& scene)
    : CTask(kOverlayGroups),
      m_scene(scene),
      m_bustUp(kGuideParts),
      m_popup(kGuideParts),
      m_spotlight(0, &scene.GetCurtain(), scene.EffectContext().stage) {
  m_backs.LoadFromDataFolder(kTutorialBackLayout);
  SetSortKey(kSortKey);
  const engine::ShellPort* shell = scene.GetDuel().io.shell;
  // If the replay stands at a lesson-mode record when the overlay is created, the mode is taken
  // from it at once instead of from a later presentation.
  const auto record = shell != nullptr && !shell->is_replay_at_end() ? shell->replay_record() : std::nullopt;
  if (record && engine::event_code(*record) == engine::EVT_TUTORIAL_SET) SetLessonMode(record->param1);
}

void CTutorialOverlay::SetLessonMode(int mode) {
  m_mode = mode;
  m_scene.SetDuelTaskMask(mode != 0 ? TASK_GROUP_TUTORIAL : TASK_GROUP_SCREEN);
}

// Returns whether the presentation was a tutorial one. The meaning of a to d depends on the kind,
// and for text the player field serves as a flag.
bool CTutorialOverlay::Present(const engine::Presentation& what) {
  using engine::Show;
  switch (what.kind) {
    case Show::TutorialBustupShow: m_bustUp.ShowSide(what.a); return true;
    case Show::TutorialBustupHide: m_bustUp.Hide(); return true;
    case Show::TutorialTextShow: m_popup.ShowText(what.a, what.b, what.text, what.c, what.player != 0); return true;
    case Show::TutorialTextHide: m_popup.Hide(); return true;
    case Show::TutorialSpotRect: m_spotlight.SpotRect(what.a, what.b, what.c, what.d); return true;
    case Show::TutorialSpotPoint: m_spotlight.SpotPoint(what.a, what.b, what.c); return true;
    case Show::TutorialSpotlightHide: m_spotlight.Hide(); return true;
    case Show::TutorialExpect: SetExpected(what.a, what.at); return true;
    case Show::TutorialWait: SetWaitMask(static_cast<std::uint32_t>(what.a)); return true;
    case Show::TutorialLessonMode: SetLessonMode(what.a); return true;
    default: return false;
  }
}

bool CTutorialOverlay::IsBusy() const { return m_bustUp.IsBusy() || m_popup.IsBusy() || m_spotlight.IsBusy(); }

// Adds index (bits 6-13), location (bits 1-5) and 16 for player 1. For example, 135 is index 2,
// location 3, player 1, giving bit 21. Sums past 31 have no bit in the mask and give -1, which
// callers must test before shifting.
int CTutorialOverlay::WaitBit(engine::LocationWord at) {
  const int bit = ((at >> 6) & 255) + ((at >> 1) & 31) + 16 * (at & 1);
  return bit < 32 ? bit : -1;
}

void CTutorialOverlay::Update() {
  m_bustUp.SetTalking(m_popup.IsShown() && !m_popup.IsPageComplete());
  if (m_popup.GetArrowKind() < kFirstLessonArrow) {
    // Gives side * 2, plus 1 for a popup in the upper half: side 1 at y 200 gives 3. The result
    // stays below kFirstLessonArrow, so the arrow is aimed anew each frame, while lesson arrows
    // from 4 up are kept.
    const int toPortrait = m_bustUp.IsShowing() ? m_bustUp.GetSide() * 2 + (m_popup.GetY() < kPopupMidLine ? 1 : 0) : -1;
    m_popup.SetArrowKind(toPortrait);
  }
  duel_screen::SpriteView& view = m_scene.GetSprites().View();
  if (view.focused != nullptr) {
    const engine::LocationWord at = view.focused->GetPosition();
    const int bit = WaitBit(at);
    if (bit >= 0 && (m_waitMask >> bit & 1) != 0) {
      view.focusFrozen = true;
      if ((m_scene.GetDuel().rec.screen_commands & engine::screen_command::kConfirmMask) != 0) {
        engine::duel_answer_request(m_scene.GetDuel(), static_cast<engine::u16>(bit));
        // Clearing the mask lets a wait be answered only once.
        m_waitMask = 0;
      }
    }
    constexpr engine::LocationWord kPlace = 0x3FFF;  // player, location and index
    // An expected value of 0 means nothing is expected; otherwise it is also the pointer shape
    // shown over the place.
    if (m_expectedValue != 0 && (at & kPlace) == (m_expectedAt & kPlace)) {
      view.focusFrozen = true;
      SetPointerShape(m_expectedValue);
      return;
    }
  }
  SetPointerShape(0);
}

// Only the overlay's own shapes are taken back: the pointer keeps whatever
// else set it.
void CTutorialOverlay::SetPointerShape(int value) {
  if (g_CursorLayer == nullptr || (value == 0 && !m_shapeSet)) return;
  g_CursorLayer->SetShapeOverride(value);
  m_shapeSet = value != 0;
}

void CTutorialOverlay::Draw(CImage* target) {
  // Comes before the early return so that the spotlight's latch advances outside lessons too.
  m_spotlight.Draw(target);
  const duel_screen::CDuelCurtain& curtain = m_scene.GetCurtain();
  if (m_mode <= 0 || target == nullptr || !curtain.IsOpen()) return;
  // Mode 1 uses the first background, slot 0.
  if (CImage* back = TablePicture(m_backs, m_mode - 1)) target->Blt(back, 0, 0);
}

/*
 * Plays the computer character's portrait scenes as tasks driven by a counter, m_c, whose value
 * decides what slides in, which voice plays and when the task ends. Each portrait loads a layout
 * table whose slots hold pictures and packed numbers. The full-screen portraits paint what stays
 * put once into the stage's standing picture, and their Draw copies that picture to the target
 * before adding the moving parts. Once the voice has ended, their counter jumps to kVoiceDone,
 * which stops the mouth and starts the run to the closing threshold. Reactions instead draw into a
 * small picture of their own, shrunk into the left column, and advance their voices from Draw.
 */
#include "game/screens/bust_up/bust_up_tasks.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "blit/polygon/cos_table.h"
#include "display/image.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "display/transform/screen_effects.h"
#include "display/transform/sprite_transform.h"
#include "duel_screen/effects/duel_curtain.h"
#include "duel_screen/windows/card_detail_window.h"
#include "platform/app/random.h"
#include "shell/core/scene_manager.h"
#include "shell/core/stage.h"
#include "shell/sound/sound_requests.h"

namespace bust_up {

namespace {

// Angles count 512 to a full turn, and callers mask them with 511, so -128, a quarter turn back,
// becomes 384. Results are fixed point with 16 fraction bits: callers shift by 16 for a factor, or
// by 8 for a 0 to 256 weight. The table has to be built before the lookup.
std::int32_t Cos(std::int32_t angle) {
  BuildCosTable();
  return CosOfAngle(angle);
}

// The step of a three-frame mouth or blink cycle: 1, 2, 3 pick the first,
// the second and the first picture again; 0 none.
int CycleSlot(int step, int first) { return step == 2 ? first + 1 : first; }

int Width(CImage* image) { return PictureSize(image).width; }
int Height(CImage* image) { return PictureSize(image).height; }

}  // namespace

// --- common ----------------------------------------------------------------

CPortraitTask::CPortraitTask(const PortraitContext& context, std::uint32_t group, const std::string& layout,
                             bool acquireAll)
    : CTask(group), m_context(context) {
  // Keyed pictures are transparent where they hold magenta.
  m_layout.SetColorKey(255, 0, 255);
  // Reactions pass acquireAll as false, so their pictures are not acquired here but are asked for
  // one by one through Picture.
  if (m_layout.LoadFromDataFolder(layout) != kTableOk || !acquireAll) return;
  for (int n = 0; n < m_layout.GetCount(); ++n) m_layout.Acquire(n, -1);
}

CPortraitTask::~CPortraitTask() { m_layout.UnloadByLevel(kAllLevels); }

// Returns null for a slot outside the layout, so a layout may leave out optional pictures; callers
// test the result before drawing.
CImage* CPortraitTask::Picture(int slot) {
  if (slot < 0 || slot >= m_layout.GetCount()) return nullptr;
  return TablePicture(m_layout, slot);
}

// A slot outside the layout reads as 0, which DrawOffsetPart takes to mean that there is no part.
std::int32_t CPortraitTask::Number(int slot) const {
  if (slot < 0 || slot >= m_layout.GetCount()) return 0;
  return m_layout.GetValue(slot);
}

void CPortraitTask::Release(int slot) {
  if (slot >= 0 && slot < m_layout.GetCount()) m_layout.Unload(slot);
}

// Null without a stage. The picture is shared with the stage, so what Update paints into it stays
// there for later frames.
CImage* CPortraitTask::StandingPicture() {
  return m_context.stage != nullptr ? m_context.stage->GetLayer(kStageNewScreenLayer) : nullptr;
}

void CPortraitTask::CopyStandingPicture(CImage* target) {
  CImage* standing = StandingPicture();
  if (target != nullptr && standing != nullptr) target->Blt(standing, 0, 0);
}

// Remembers whether this task closed the curtain, so that Finish reopens it only in that case and
// leaves alone a curtain that was already shut.
void CPortraitTask::CloseCurtain() {
  if (m_context.curtain != nullptr && m_context.curtain->IsOpen()) {
    m_closedCurtain = m_context.curtain->Close(duel_screen::CURTAIN_INSTANT, duel_screen::CDuelCurtain::kSpeed);
  }
}

void CPortraitTask::Finish() {
  Kill();
  if (m_closedCurtain && m_context.curtain != nullptr) m_context.curtain->Open();
}

// The slot's number packs the offset from the portrait as x * 1000 + y: 120045 puts the part 120
// right of and 45 below (x, y). Because 0 means no part, a part cannot sit at offset (0, 0).
void CPortraitTask::DrawOffsetPart(CImage* target, int slot, int x, int y, Copy how) {
  const std::int32_t number = Number(slot);
  CImage* part = Picture(slot);
  if (number == 0 || part == nullptr || target == nullptr) return;
  const int px = x + number / 1000;
  const int py = y + number % 1000;
  switch (how) {
    case Copy::kKeyed: target->BltKeyed(part, px, py); break;
    case Copy::kOpaque: target->Blt(part, px, py); break;
    case Copy::kDrawOpaque: target->DrawOpaque(part, px, py); break;
  }
}

// --- start -----------------------------------------------------------------

namespace {
// Slot 6 is the second mouth picture, reached through CycleSlot; slots 7 to 9 hold one bubble for
// each of the three greetings.
constexpr int kStartBackground = 0, kStartPanel = 1, kStartPortrait = 2, kStartBlink = 3, kStartEyes = 4,
              kStartMouth = 5, kStartBubble = 7;
}

CStartPortrait::CStartPortrait(const PortraitContext& context)
    : CPortraitTask(context, TASK_GROUP_OVERLAY, "bust_up/start.txt", true) {
  m_greeting = static_cast<int>(g_Random.Next() % 3);
  m_x = SlotX(kStartPortrait);
  m_y = SlotY(kStartPortrait);
  m_w = Width(Picture(kStartPortrait));
  CloseCurtain();
}

// Slides in from the left while c runs from 64 to 96, then stays at m_x. With a width of 320, c =
// 64 gives m_x - 320, c = 80 gives m_x - 160 and c = 96 gives m_x. Below 64 the result lies
// further left still.
int CStartPortrait::PortraitX(std::int32_t c) const {
  return m_x + ((std::min(c - 64, 32) * m_w) >> 5) - m_w;
}

void CStartPortrait::Update() {
  CImage* standing = StandingPicture();
  if (m_c == 0 && standing != nullptr) {
    if (CImage* background = Picture(kStartBackground)) standing->Blt(background, 0, 0);
  }
  // The counter moves in fours from 0, so it meets 128 exactly once. By then the slide is over and
  // the portrait can be painted into the standing picture at its resting place without a jump. Its
  // own picture is no longer needed after that and is released.
  if (m_c == 128) {
    for (int slot : {kStartPanel, kStartPortrait, kStartBubble + m_greeting}) {
      CImage* picture = Picture(slot);
      if (picture != nullptr && standing != nullptr) standing->DrawOpaque(picture, SlotX(slot), SlotY(slot));
      Release(slot);
    }
    PlaySound(kFirstVoice + static_cast<std::uint32_t>(m_greeting));
  }
  // The voice is not asked about until the counter has passed 384, which gives the greeting a
  // minimum time on screen. Setting kVoiceDone makes this test false from then on, so the jump
  // happens once.
  if (m_c > 384 && m_c < kVoiceDone && IsSoundDone(kFirstVoice + static_cast<std::uint32_t>(m_greeting))) {
    m_c = kVoiceDone;
  }
  m_c += 4;
}

void CStartPortrait::Draw(CImage* target) {
  CopyStandingPicture(target);
  const int px = PortraitX(m_c);
  // At 128 the portrait is still drawn here, because Update paints it into the standing picture on
  // its next call. From 132 on the copy in the standing picture replaces it.
  if (m_c <= 128 && target != nullptr) {
    if (CImage* portrait = Picture(kStartPortrait)) target->BltKeyed(portrait, px, m_y);
  }
  if (m_c >= 128) DrawOffsetPart(target, m_c == 128 ? kStartBlink : kStartEyes, px, m_y, Copy::kKeyed);
  // Each step lasts 8 counts, or two updates: 136 gives step 1, 144 step 2, 152 step 3 and 160
  // step 0, where no mouth is drawn. The mouth uses px, so it follows the portrait during the
  // slide.
  const int step = (m_c / 8) & 3;
  if (m_c < kVoiceDone && step != 0) DrawOffsetPart(target, CycleSlot(step, kStartMouth), px, m_y, Copy::kKeyed);
  if (m_c > 65791) Finish();
}

// --- result ----------------------------------------------------------------

namespace {
// Slots 5 and 7 are the second blink and mouth pictures. The comment bubbles start at 8, and the
// band for a single duel comes straight after the last of them.
constexpr int kResultBackground = 0, kResultPanel = 1, kResultBubble = 2, kResultPortrait = 3, kResultBlink = 4,
              kResultMouth = 6, kResultVariantBubble = 8;

using engine::DuelEnding;
// Gives each ending its own bit, so that a comment can list several endings in one mask.
constexpr unsigned EndBit(DuelEnding how) { return 1u << static_cast<unsigned>(how); }
constexpr unsigned kAnyEnding = ~0u;
// A duel played to its end on the board, not given up.
constexpr unsigned kFoughtOut = EndBit(DuelEnding::LifePoints) | EndBit(DuelEnding::DeckOut) |
                                EndBit(DuelEnding::SpecialWin);

// Where each comment of a result's layout may be said; a comment beyond
// its row fits any ending.
struct Comment {
  unsigned endings;
  bool needsUntouched;  // a boast of a duel in which she lost no life points
};
constexpr Comment kAnyComment{kAnyEnding, false};
// The player lost: "I win! Better luck next time!"; "Victory! Did you see
// that? Flawless!"; "That was fun! Come back when you're stronger."
constexpr Comment kLostComments[] = {kAnyComment, {kFoughtOut, true}, {kFoughtOut, false}};
}

// Uses no member, since the base class initialiser calls it before the object is built. It has to
// branch on the same results as VoiceBaseOf, or the pictures and the voice would disagree.
const char* CResultPortrait::LayoutOf(int matchResult) {
  if (matchResult == 2) return "bust_up/lose.txt";
  if (matchResult == 3) return "bust_up/draw.txt";
  return "bust_up/win.txt";
}

std::uint32_t CResultPortrait::VoiceBaseOf(int matchResult) {
  if (matchResult == 2) return 0x10000059;
  if (matchResult == 3) return 0x1000005c;
  return 0x1000005d;
}

// Only a lost match result (2) is filtered. After a surrender just comment 0 passes, even if she
// is untouched, because kFoughtOut lacks that bit. After a fight to the end with life points lost,
// 0 and 2 pass; untouched, all three do.
bool CResultPortrait::CommentFits(const ResultEnding& ending, int v) {
  if (ending.result != 2 || v < 0 || v >= static_cast<int>(std::size(kLostComments))) return true;
  const Comment& comment = kLostComments[v];
  return (comment.endings & EndBit(ending.how)) != 0 && (!comment.needsUntouched || ending.characterUntouched);
}

CResultPortrait::CResultPortrait(const PortraitContext& context, const ResultEnding& ending)
    : CPortraitTask(context, TASK_GROUP_OVERLAY, LayoutOf(ending.result), true),
      m_voiceBase(VoiceBaseOf(ending.result)) {
  // The background slot's number packs two settings: an odd thousands part makes the portrait
  // enter from the right, and the last three digits count the comments. So 1003 means from the
  // right with three comments, in slots 8 to 10, and puts the single duel's band in slot 11.
  const std::int32_t packed = Number(kResultBackground);
  m_fromRight = ((packed / 1000) & 1) != 0;
  const int variants = packed % 1000;
  m_bandSlot = ending.match ? kResultBubble : kResultVariantBubble + variants;
  // One draw among the comments that fit; the first when none does.
  std::vector<int> fitting;
  for (int v = 0; v < variants; ++v) {
    if (CommentFits(ending, v)) fitting.push_back(v);
  }
  // The random number is drawn even when nothing fits, so the constructor takes exactly one from
  // the generator in every case.
  const std::uint32_t draw = g_Random.Next();
  m_variant = fitting.empty() ? 0 : fitting[draw % fitting.size()];
  m_x = SlotX(kResultPortrait);
  m_y = SlotY(kResultPortrait);
  m_w = Width(Picture(kResultPortrait));
  CloseCurtain();
}

// The same slide as the start portrait's, over c = 64 to 96, but mirrored when the layout asks for
// it: from the right it starts at m_x + m_w and moves left to m_x.
int CResultPortrait::PortraitX(std::int32_t c) const {
  const int k = std::min(c - 64, 32);
  return m_fromRight ? m_x + m_w - ((k * m_w) >> 5) : m_x + ((k * m_w) >> 5) - m_w;
}

// Finds the band's place on the 800 by 600 screen; the number in its slot picks the corner it
// comes to rest in.
CResultPortrait::Point2 CResultPortrait::BubbleAt(std::int32_t c) {
  CImage* bubble = Picture(m_bandSlot);
  const int bw = Width(bubble), bh = Height(bubble);
  Point2 corner{0, 0};
  switch (Number(m_bandSlot)) {
    case 2: corner = {800 - bw, 0}; break;
    case 3: corner = {0, 600 - bh}; break;
    case 4: corner = {800 - bw, 600 - bh}; break;
    default: break;  // 1, and any corner the layout leaves open
  }
  // The band glides in over c = 96 to 160, slowing as it arrives. With a width of 400, c = 96
  // gives an offset of 400, fully off screen; c = 128 takes the cosine of an eighth turn and
  // leaves 118; c = 160 leaves 0.
  const int d = std::min(c - 96, 64);
  const int offset = bw - static_cast<int>((static_cast<std::int64_t>(bw) * Cos((2 * d - 128) & 511)) >> 16);
  // The band enters from the side its centre rests on. A band 800 wide has its centre at 400,
  // which is not below 400, so it comes from the right even when its corner is on the left.
  const bool fromLeft = corner.x + bw / 2 < 400;
  return {fromLeft ? corner.x - offset : corner.x + offset, corner.y};
}

void CResultPortrait::Update() {
  CImage* standing = StandingPicture();
  if (m_c == 0) {
    CImage* background = Picture(kResultBackground);
    if (background != nullptr && standing != nullptr) standing->Blt(background, 0, 0);
    Release(kResultBackground);
  }
  // At 96 the portrait has just reached its place. The panel and the comment go into the standing
  // picture for good, while the portrait does not: Draw repaints it every frame, so its picture
  // must stay loaded.
  if (m_c == 96) {
    CImage* panel = Picture(kResultPanel);
    if (panel != nullptr && standing != nullptr) standing->DrawOpaque(panel, SlotX(kResultPanel), SlotY(kResultPanel));
    Release(kResultPanel);
    const int slot = kResultVariantBubble + m_variant;
    CImage* bubble = Picture(slot);
    if (bubble != nullptr && standing != nullptr) standing->BltKeyed(bubble, SlotX(slot), SlotY(slot));
    Release(slot);
    PlaySound(GetVoice());
  }
  if (m_c > 480 && m_c < kVoiceDone && IsSoundDone(GetVoice())) m_c = kVoiceDone;
  m_c += 4;
}

void CResultPortrait::Draw(CImage* target) {
  CopyStandingPicture(target);
  const int px = PortraitX(m_c);
  if (m_c >= 64 && target != nullptr) {
    if (CImage* portrait = Picture(kResultPortrait)) target->DrawOpaque(portrait, px, m_y);
  }
  const int step = (m_c / 8) & 3;
  if (m_c >= 96 && step != 0) {
    // True for 32 counts out of every 256, so she blinks once per 256 counts, first just after
    // 256. Blinking goes on after the voice has ended, unlike the mouth.
    if (((m_c / 32) & 7) == 0) DrawOffsetPart(target, CycleSlot(step, kResultBlink), px, m_y, Copy::kOpaque);
    if (m_c < kVoiceDone) DrawOffsetPart(target, CycleSlot(step, kResultMouth), px, m_y, Copy::kOpaque);
  }
  if (m_c >= 97 && target != nullptr) {
    if (CImage* bubble = Picture(m_bandSlot)) {
      const Point2 at = BubbleAt(m_c);
      target->DrawOpaque(bubble, at.x, at.y);
    }
  }
  if (m_c > 65663) Finish();
}

// --- summon ----------------------------------------------------------------

namespace {
constexpr int kSummonFlash = 1, kSummonBody = 2, kSummonEyesOnce = 3, kSummonEyes = 4, kSummonMouth = 5,
              kSummonCaption = 7;
}

// Fades a sound group out before playing its own sound; Draw calls playDuelBgm once the portrait
// is over. The curtain is closed on a picture from this task's own layout, not by the plain
// CloseCurtain.
CSummonPortrait::CSummonPortrait(const PortraitContext& context, int variant)
    : CPortraitTask(context, TASK_GROUP_OVERLAY, variant == 1 ? "bust_up/summon2.txt" : "bust_up/summon.txt", true),
      m_voice(variant == 1 ? 0x10000064 : 0x1000002d) {
  FadeOutSoundGroup2(0);
  PlaySound(0x2000000b);
  if (m_context.curtain != nullptr && m_context.curtain->IsOpen()) {
    m_closedCurtain = m_context.curtain->CloseOnPicture(&m_layout);
  }
}

void CSummonPortrait::Update() {
  if (m_c == 0) PlaySound(0x1000000b);
  // The counter moves before the later tests, so the voice starts in the update that brings it to
  // 96, the value at which Draw stops showing the flash.
  m_c += 4;
  if (m_c == 96) PlaySound(m_voice);
  if (m_c >= 353 && m_c < kVoiceDone && IsSoundDone(m_voice)) m_c = kVoiceDone;
}

void CSummonPortrait::Draw(CImage* target) {
  // The last call draws nothing: it ends the task first, then asks for the music if a callback was
  // given.
  if (m_c >= 65632) {
    Finish();
    if (m_context.playDuelBgm) m_context.playDuelBgm();
    return;
  }
  if (m_c == 4 || target == nullptr) return;
  CopyStandingPicture(target);
  if (m_c >= 32) {
    const int x = SlotX(kSummonBody), y = SlotY(kSummonBody);
    if (CImage* body = Picture(kSummonBody)) target->DrawOpaque(body, x, y);
    DrawOffsetPart(target, m_c == 64 ? kSummonEyesOnce : kSummonEyes, x, y, Copy::kDrawOpaque);
    const int step = (m_c / 8) & 3;
    if (m_c < kVoiceDone && step != 0) DrawOffsetPart(target, CycleSlot(step, kSummonMouth), x, y, Copy::kDrawOpaque);
    if (m_c < 96) {
      if (CImage* flash = Picture(kSummonFlash)) {
        // The flash fades out over the body along a quarter cosine: weight 256 at 32, 181 at 64
        // and 25 at 92, the last count that draws it.
        target->Draw(flash, SlotX(kSummonFlash), SlotY(kSummonFlash), Cos((2 * m_c - 64) & 511) >> 8);
      }
    }
  }
  if (m_c >= 256) {
    if (CImage* caption = Picture(kSummonCaption)) {
      // The caption is centred on x = 400 with its lower edge at 592. The wipe value starts at 0
      // for a count of 256, reaches 256 at 320 and keeps growing after that.
      BltWipeSoft(target, caption, 400 - Width(caption) / 2, 592 - Height(caption), 4 * m_c - 1024);
    }
  }
}

// --- reaction --------------------------------------------------------------

CReactionPortrait::CReactionPortrait(const PortraitContext& context, const std::string& layout, std::uint32_t voice,
                                     std::uint32_t secondVoice, bool modal)
    : CPortraitTask(context, modal ? TASK_GROUP_OVERLAY : TASK_GROUP_SCREEN, layout, false),
      m_voice(voice),
      m_secondVoice(secondVoice),
      m_modal(modal) {
  SetSortKey(kSortKey);
  m_bx = SlotX(0);
  m_by = SlotY(0);
  if (m_modal) CloseCurtain();
}

// Counts a frame as 33 ms, so a voice of 1000 ms gives 30. Without a known length it falls back to
// 32. A voice shorter than 33 ms gives 0, which the users of this value have to cope with.
int CReactionPortrait::VoiceFrames() const {
  const int ms = GetEffectLengthMs(m_voice);
  return ms > 0 ? ms / 33 : 32;
}

// Slots 1 to 4 hold the corners as x * 1000 + y. They are taken in the order 1, 2, 4, 3, and both
// point lists must keep that order so that source and target corners pair up. A negative alpha
// means a plain copy without blending.
void CReactionPortrait::DrawPortrait(CImage* target, CImage* picture, int alpha) {
  auto* dst = dynamic_cast<CSurface*>(target);
  auto* src = dynamic_cast<CSurface*>(picture);
  if (dst == nullptr || src == nullptr) return;
  Point from[4], to[4];
  const int corners[4] = {1, 2, 4, 3};
  for (int i = 0; i < 4; ++i) {
    const std::int32_t n = Number(corners[i]);
    from[i] = {n / 1000, n % 1000};
    to[i] = {from[i].x + m_bx, from[i].y + m_by};
  }
  if (alpha < 0) {
    dst->BltPolygon(src, from, to, nullptr, 0, 4);
  } else {
    BltQuadAlpha(dst, src, alpha, from, to, nullptr, 0, 4);
  }
}

// Draws one animated part. The number in kindSlot packs parameter * 1000 + kind, and the part's
// pictures start at first. The counter is read as 8 counts to a frame, while mouth and blink kinds
// run on the global frame counter and so do not start in step with the reaction.
void CReactionPortrait::DrawPart(CImage* target, int kindSlot, int first, int frames) {
  if (target == nullptr) return;
  const std::int32_t packed = Number(kindSlot);
  const int kind = packed % 1000;
  const int parameter = packed / 1000;
  const int last = m_layout.GetCount() - 1;
  const int c = m_c;
  const int g = static_cast<int>(g_FrameCounter);
  const int T = std::min(frames / 2, 16);
  // Picture k of the part at its own position, copied as the kind copies.
  auto put = [&](int k, bool opaqueCopy) {
    const int slot = first + k;
    if (k < 0 || slot > last) return;
    CImage* picture = Picture(slot);
    if (picture == nullptr) return;
    const std::int32_t at = Number(slot);
    const int x = m_bx + at / 1000, y = m_by + at % 1000;
    if (opaqueCopy) {
      target->Blt(picture, x, y);
    } else {
      target->DrawOpaque(picture, x, y);
    }
  };
  const bool plainByParameter = parameter == 0;
  auto mouth = [&](int step) {  // steps 0-3: nothing, 0, 1, 0
    if (step != 0) put(step == 2 ? 1 : 0, plainByParameter);
  };
  switch (kind) {
    case 1: mouth((g / 2) & 3); break;
    case 2:
      // Runs one mouth cycle of 8 frames and then rests for 24.
      if ((g & 24) == 0) mouth((g / 2) & 3);
      break;
    case 9: {
      if ((g & 24) != 0) {
        put(1, plainByParameter);
        break;
      }
      // The blink takes picture 1, then 0, then none, then 0, two frames each. At -1 nothing is
      // drawn, so the portrait beneath shows.
      static constexpr int kBlink[4] = {1, 0, -1, 0};
      const int k = kBlink[(g / 2) & 3];
      if (k >= 0) put(k, plainByParameter);
      break;
    }
    case 3:
    case 8:
    case 10: {
      // Waits T frames, then moves on one picture every two frames and holds the last. With 40
      // frames and parameter 4, T is 16: picture 0 at frame 16, 1 at 18, 2 at 20 and 3 from 22 on.
      // Kind 10 first lays picture k + 2 underneath.
      if (c / 8 < T) break;
      const int u = std::max(parameter - 1, 1);
      const int k = std::min((c / 8 - T) / 2, u);
      if (kind == 10) put(k + 2, true);
      put(k, true);
      break;
    }
    case 4:
      if (c / 8 >= frames / 2) put(0, false);
      break;
    case 5: {
      CImage* picture = Picture(first);
      if (picture == nullptr) break;
      const std::int32_t p0 = Number(first), p1 = Number(first + 1);
      int W = 0, H = 0;
      picture->GetSize(&W, &H);
      // Two copies run half a cycle apart, so one is strong while the other fades. Each drifts
      // from the first position to the second over 256 counts, growing from half size and fading
      // in and out. At m = 64 it is fully opaque, three quarters of full size and 181/256 of the
      // way along.
      for (int k : {0, 64}) {
        const int a = c / 2 + k;
        const int m = a & 127;
        const int w = Cos((m - 128) & 511) >> 8;
        const int alpha = Cos(((2 * a & 255) - 128) & 511) >> 8;
        const int s = 128 + m;
        const int cx = m_bx + (((p0 / 1000) * (256 - w) + (p1 / 1000) * w) >> 8);
        const int cy = m_by + (((p0 % 1000) * (256 - w) + (p1 % 1000) * w) >> 8);
        const Size size{(W * s) >> 8, (H * s) >> 8};
        target->Draw(picture, cx - size.width / 2, cy - size.height / 2, alpha, nullptr, &size);
      }
      break;
    }
    case 6:
      if (c <= 511) {
        DrawPortrait(target, Picture(first), c / 2);
      } else {
        DrawPortrait(target, Picture(first), -1);
      }
      break;
    case 7: {
      // Each picture lasts 24 counts, and the last slot of the layout is held at the end.
      const int k = (c - 64) / 24;  // rounds toward zero: picture 0 from c = 48
      if (k < 0) break;
      put(std::min(k, last - first), true);
      break;
    }
    case 11: {
      CImage* picture = Picture(first);
      if (picture == nullptr) break;
      const std::int32_t p0 = Number(first), p1 = Number(first + 1);
      // When T is 0 the comparison fails and f becomes 256, which also avoids dividing by zero.
      const int f = c / 8 < T ? (c / 8) * 256 / T : 256;
      const int x = m_bx + (((p0 / 1000) * (256 - f) + (p1 / 1000) * f) >> 8);
      const int y = m_by + (((p0 % 1000) * (256 - f) + (p1 % 1000) * f) >> 8);
      const int bottom = m_by + p0 % 1000;
      int W = 0, H = 0;
      picture->GetSize(&W, &H);
      // The picture rises from behind the line where it started, and only the rows above that line
      // are shown. Starting at 200 and heading for 120, halfway it stands at 160 and shows 40
      // rows. A path leading downwards shows nothing.
      const int visible = std::clamp(bottom - y, 0, H);
      if (visible <= 0) break;
      const Rect part{0, 0, W, visible};
      target->DrawOpaque(picture, x, y, &part);
      break;
    }
    case 12: {
      const int n = last - first + 1;
      if (n > 0) put((c / 24) % n, true);
      break;
    }
    case 13: {
      CImage* mask = Picture(first);
      CImage* scene = Picture(first + 1);
      if (mask == nullptr || scene == nullptr) break;
      int W0 = 0, H0 = 0;
      mask->GetSize(&W0, &H0);
      const int H1 = Height(scene);
      // The scene pans over the voice's length, but over no fewer than 256 counts. It starts with
      // its lower end in the window and finishes with its top: for heights 300 and 100, the offset
      // goes from -200 through -100 to 0.
      const int p = std::min(c * 256 / std::max(8 * frames, 256), 256);
      if (!m_window) {
        std::unique_ptr<CImage> made = CreateImage();
        if (made == nullptr || made->Create(W0, H0, true) != 0) break;
        m_window = ImageHandle(std::move(made));
      }
      // The window picture is kept between frames, so the scene is copied in afresh before the
      // mask is applied to it.
      m_window->Blt(scene, 0, -((H1 - H0) * (256 - p) / 256));
      if (auto* window = dynamic_cast<CSurface*>(m_window.get())) window->AlphaRampRect(mask, 0, 255, 0, 255, nullptr);
      target->DrawOpaque(m_window.get(), m_bx, m_by);
      break;
    }
    default: break;  // an unknown kind draws nothing
  }
}

// The voices are stepped even without a target, because this is also what ends the reaction.
void CReactionPortrait::Draw(CImage* target) {
  if (m_modal) CopyStandingPicture(target);
  if (target != nullptr) DrawInColumn(target);
  StepVoices();
}

void CReactionPortrait::DrawInColumn(CImage* target) {
  // The portrait and its parts are drawn at their own size into a picture
  // of their own, keyed around the quadrilateral, which then stands shrunk
  // in the left column over the card picture's art: over the board it would
  // hide the cards and the phase banner, over the card's name the card.
  int w = 0, h = 0;
  for (int corner = 1; corner <= 4; ++corner) {
    w = std::max(w, SlotX(corner) + 1);
    h = std::max(h, SlotY(corner) + 1);
  }
  if (w <= 1 || h <= 1) return;
  if (!m_portrait) {
    std::unique_ptr<CImage> made = CreateImage();
    if (made == nullptr || made->Create(w, h, false) != 0) return;
    m_portrait = ImageHandle(std::move(made));
    m_portrait->SetColorKeyRgb(kKeyRed, kKeyGreen, kKeyBlue);
  }
  auto* portrait = dynamic_cast<CSurface*>(m_portrait.get());
  if (portrait == nullptr) return;
  // Clearing to the key colour each time removes the last frame's parts and keeps the area outside
  // the quadrilateral transparent.
  portrait->SetClearColor(MakeColorRef(kKeyRed, kKeyGreen, kKeyBlue));
  portrait->Clear();
  const int bx = m_bx, by = m_by;
  // DrawPortrait and DrawPart add m_bx and m_by, so these are set to zero while drawing into the
  // private picture. They must be restored before leaving, so no return may come in between.
  m_bx = m_by = 0;
  DrawPortrait(portrait, Picture(0), -1);
  const int frames = VoiceFrames();
  DrawPart(portrait, 5, 6, frames);
  DrawPart(portrait, 8, 9, frames);
  m_bx = bx;
  m_by = by;
  // As large as the art window holds it, centred in it.
  const Rect area = ColumnArea();
  // Fits the portrait into the window without distorting it. For 200 by 300 in a 100 by 100
  // window, side is min(150, 100) = 100, the size becomes 66 by 100, and it starts 17 pixels in
  // from the left.
  const int side = std::min(area.Width() * std::max(w, h) / w, area.Height() * std::max(w, h) / h);
  const Size size{side * w / std::max(w, h), side * h / std::max(w, h)};
  target->Draw(portrait, area.left + (area.Width() - size.width) / 2, area.top + (area.Height() - size.height) / 2, 256,
               nullptr, &size);
}

Rect CReactionPortrait::ColumnArea() {
  const int left = duel_screen::CCardDetailWindow::kPictureX + kArtWindow.x;
  const int top = duel_screen::CCardDetailWindow::kPictureY + kArtWindow.y;
  return {left, top, left + kArtWindow.width, top + kArtWindow.height};
}

// Starts the first voice at count 8 and the second as soon as the first is done. With no voice
// left, the reaction still stays until the counter passes 255. VoiceFrames reads m_voice, so the
// switch also changes the timing of the parts.
void CReactionPortrait::StepVoices() {
  if (m_c == 8) {
    PlaySound(m_voice);
  } else if (m_secondVoice != 0 && IsSoundDone(m_voice)) {
    m_voice = m_secondVoice;
    m_secondVoice = 0;
    PlaySound(m_voice);
  } else if (m_c > 255 && IsSoundDone(m_voice)) {
    Finish();
  }
}

// --- voice only ------------------------------------------------------------

CVoiceOnlyTask::CVoiceOnlyTask(std::uint32_t voice, std::uint32_t secondVoice)
    : CTask(TASK_GROUP_SCREEN), m_voice(voice), m_secondVoice(secondVoice) {
  PlaySound(m_voice);
}

// Clearing m_secondVoice when it starts makes the next finished voice end the task.
void CVoiceOnlyTask::Update() {
  if (!IsSoundDone(m_voice)) return;
  if (m_secondVoice != 0) {
    m_voice = m_secondVoice;
    m_secondVoice = 0;
    PlaySound(m_voice);
  } else {
    Kill();
  }
}

}  // namespace bust_up

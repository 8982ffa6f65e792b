/*
 * Holds what duel effects share: a picture table kept for the life of the task, the place of a
 * card on screen, and drawing centred on a point. A derived effect hands its layout to the
 * constructor, may set its place from a location word with PlaceAt, and fetches pictures by number
 * while drawing. The drawing helpers do nothing when the target or the picture is null.
 */
#include "duel_screen/effects/effect_task.h"

#include "display/table_picture.h"
#include "engine/state/card_word.h"
#include "shell/core/stage.h"
#include "shell/sound/sound_requests.h"

namespace duel_screen {

EffectPlace PlaceOfWord(const CBoardGeometry& geometry, std::uint16_t word) {
  const int player = engine::location_word_player(word);
  EffectPlace place;
  place.centre = geometry.GetCardScreenPos(player, engine::location_word_location(word),
                                           engine::location_word_index(word));
  const int farSide = player != geometry.GetLocalSide() ? 1 : 0;
  // Bit 1 tells the far side and bit 0 defence, so a defending card across the board gets 3.
  place.turn = 2 * farSide + (engine::location_word_defence(word) ? 1 : 0);
  return place;
}

CDuelEffectTask::CDuelEffectTask(const DuelEffectContext& context, std::uint32_t groupMask, std::int32_t sortKey,
                                 std::string_view layout, bool acquireAll)
    : CTask(groupMask), m_context(context) {
  SetSortKey(sortKey);
  // Without a layout, or when it fails to load, the task is still built, with nothing acquired.
  if (layout.empty() || m_layout.LoadFromDataFolder(layout) != kTableOk) return;
  if (!acquireAll) return;
  for (int n = 0; n < m_layout.GetCount(); ++n) m_layout.Acquire(n, -1);
}

CDuelEffectTask::~CDuelEffectTask() { m_layout.UnloadByLevel(kAllLevels); }

CImage* CDuelEffectTask::Picture(int n) { return TablePicture(m_layout, n); }

void CDuelEffectTask::DrawClosedPicture(CImage* target) {
  if (target == nullptr || m_context.stage == nullptr) return;
  if (CImage* closed = m_context.stage->GetLayer(kStageNewScreenLayer)) target->Blt(closed, 0, 0);
}

void CDuelEffectTask::PlaceAt(std::uint16_t word) {
  // The word is kept even without a geometry; centre and turn then stay as they were.
  m_word = word;
  if (m_context.geometry == nullptr) return;
  const EffectPlace place = PlaceOfWord(*m_context.geometry, word);
  m_centre = place.centre;
  m_turn = place.turn;
}

void DrawCentred(CImage* target, CImage* picture, const Rect* source, ScreenPoint centre, int scale, int alpha) {
  if (target == nullptr || picture == nullptr) return;
  int w = 0, h = 0;
  if (source != nullptr) {
    w = source->right - source->left;
    h = source->bottom - source->top;
  } else {
    picture->GetSize(&w, &h);
  }
  // 256 is full size: a 100 x 60 picture at 384 becomes 150 x 90 and starts 75 left of and 45
  // above the centre. The division can bring a tiny size to 0, which is not drawn.
  const Size size{w * scale / 256, h * scale / 256};
  if (size.width <= 0 || size.height <= 0 || alpha <= 0) return;
  target->Draw(picture, centre.x - size.width / 2, centre.y - size.height / 2, alpha, source, &size);
}

void BltCentred(CImage* target, CImage* picture, ScreenPoint centre, const Size* size) {
  if (target == nullptr || picture == nullptr) return;
  const Size drawn = size != nullptr ? *size : PictureSize(picture);
  target->Blt(picture, centre.x - drawn.width / 2, centre.y - drawn.height / 2, nullptr, size);
}

void PlayDuelSoundCue(int cue) {
  int effect = -1;
  switch (cue) {
    case 6: effect = 16; break;
    case 7: effect = 15; break;
    case 9: effect = 9; break;
    case 25: effect = 10; break;
    // Unlisted cues are silent; returning here keeps the -1 from reaching PlaySound.
    default: return;
  }
  PlaySound(EffectRequest(effect), 0);
}

}  // namespace duel_screen

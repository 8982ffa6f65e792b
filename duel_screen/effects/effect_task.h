// Effect tasks: every animation the duel screen plays for an engine event is
// a small task that owns its pictures, counts its own frames (the counter t)
// and draws itself from that count alone. The screen's presenter of the
// event builds the task and hands it to the scene's running-effect list; the
// engine stays in the event until no task of that list is busy.
//
// CDuelEffectTask holds what the effects share: the counter, the centre and
// turn of the board place they play on, the layout table of their pictures
// and the duel objects they reach (the curtain, the stage, the geometry).
// An effect whose layout or one of whose pictures is missing keeps its
// counter and lifetime and leaves out only what is missing, so the engine
// waits the same with or without pictures.
//
// Curves: cos(a) is the cosine table's entry at a & 511 (65536 = 1.0, one
// turn = 512); bump(t) = cos(t - 128) rises from 0 at t = 0 to 65536 at
// t = 128 and falls back to 0 at t = 256.
#pragma once

#include <cstdint>
#include <string_view>

#include "blit/core/geometry.h"
#include "blit/polygon/cos_table.h"
#include "display/table_picture.h"
#include "duel_screen/board_geometry.h"
#include "platform/files/image_table.h"
#include "shell/core/task.h"

class CImage;
class CStage;

namespace duel_screen {

class CDuelCurtain;

inline std::int32_t Cos(std::int32_t angle) {
  BuildCosTable();
  return CosOfAngle(angle);
}
inline std::int32_t Bump(std::int32_t t) { return Cos(t - 128); }

// The duel objects an effect reaches; any may be null (an effect then leaves
// out what needs it).
struct DuelEffectContext {
  CDuelCurtain* curtain = nullptr;
  CStage* stage = nullptr;
  const CBoardGeometry* geometry = nullptr;
};

// Where a position word's card lies on the screen: the centre of a card at
// that place (on a pile, the top of its stack) and its turn index,
// 2 x far side + sideways (0-3): a card picture is taken turned by 90 x turn
// degrees, a rotated card-shaped image by 128 x turn.
struct EffectPlace {
  ScreenPoint centre;
  int turn = 0;
};
EffectPlace PlaceOfWord(const CBoardGeometry& geometry, std::uint16_t word);

class CDuelEffectTask : public CTask {
 public:
  // Registers the task with its group mask and sort key and loads the layout
  // script under "Vask/y/" (empty: none); with acquireAll every picture of it
  // is loaded at once.
  CDuelEffectTask(const DuelEffectContext& context, std::uint32_t groupMask, std::int32_t sortKey,
                  std::string_view layout, bool acquireAll);
  // Unloads every picture of the layout.
  ~CDuelEffectTask() override;

  std::int32_t GetCounter() const { return m_t; }
  // Golden frames draw an effect at a chosen count.
  void SetCounter(std::int32_t t) { m_t = t; }

 protected:
  // Picture n of the layout; null when the layout or the picture is missing.
  CImage* Picture(int n);
  // Copies the closed curtain's picture (stage layer 2) onto the target: the
  // first step of every full-screen presentation.
  void DrawClosedPicture(CImage* target);
  // The number of picture n's layout entry (0 when missing).
  int LayoutNumber(int n) const { return m_layout.GetValue(n); }
  // Sets the centre and turn index from a position word.
  void PlaceAt(std::uint16_t word);
  // One update of a counter that lives while it is at most `end`.
  void Advance(std::int32_t step, std::int32_t end) {
    m_t += step;
    if (m_t > end) Kill();
  }

  DuelEffectContext m_context;
  std::int32_t m_t = 0;
  ScreenPoint m_centre;
  std::uint16_t m_word = 0;
  int m_turn = 0;
  CLocalizedImageTable m_layout;
};

// Draws `source` of the picture (null: all of it) scaled by scale / 256 and
// centred on `centre`, with CImage::Draw's alpha (255 or more: opaque). Nothing
// for a null picture or an empty size.
void DrawCentred(CImage* target, CImage* picture, const Rect* source, ScreenPoint centre, int scale, int alpha);

// Copies the picture opaque (no key: card pictures keep their dark pixels)
// centred on `centre`, at `size` (null: its own). Nothing for a null target
// or picture.
void BltCentred(CImage* target, CImage* picture, ScreenPoint centre, const Size* size = nullptr);

// The sound of a cue number that engine and screen code pass: 6 effect 16,
// 7 effect 15, 9 effect 9, 25 effect 10; every other cue is silent. Nothing
// while sound is closed.
void PlayDuelSoundCue(int cue);

}  // namespace duel_screen

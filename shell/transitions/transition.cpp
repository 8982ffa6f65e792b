/*
 * Turns an effect id and a progress value into drawing on the target. DrawTransition sends
 * negative ids to the registered objects, folds progress above 256 back onto a mirror partner, and
 * calls the routine found in a table of function pointers. Each built-in routine only packs its
 * arguments and picks its piece function; RunEffect then handles the checks and end states they
 * have in common, so piece functions see progress 1 to 255 and a picture that is not empty.
 */
#include "shell/transitions/transition.h"

#include <array>
#include <utility>

#include "shell/transitions/transition_effects.h"

std::vector<std::unique_ptr<CCustomTransition>> g_CustomTransitions;

namespace {

// The rules every effect shares: nothing without a picture or at progress 0
// or less, the whole picture from 256 on, the effect's pieces in between.
int RunEffect(const TransitionArgs& args, transition::Pieces pieces) {
  // This has to come before the canvas, whose constructor asks the image for its size.
  if (args.target == nullptr || args.image == nullptr) return 1;
  EnsureTransitionTables();
  TransitionCanvas canvas(args);
  if (canvas.W() == 0 || canvas.H() == 0 || args.progress <= 0) return 0;
  if (args.progress >= 256) {
    canvas.Whole();
    return 0;
  }
  return pieces(canvas);
}

// The two arrays split the ids at 36, so id 56 is entry 20 of the second. There is no range check:
// ids must lie in 0-82.
transition::Pieces PiecesOf(int id) {
  return id < 36 ? transition::kPiecesFrom0[id] : transition::kPiecesFrom36[id - 36];
}

// The table's function type carries no effect id, so each instance has its own built in.
template <int Id>
int EffectRoutine(CImage* target, CImage* image, int x, int y, int progress, int blitMode, int modeParam,
                  const Rect* clip) {
  return RunEffect(TransitionArgs{target, image, x, y, progress, blitMode, modeParam, clip}, PiecesOf(Id));
}

// Ids 0 and 1 share a routine; 5 and 56 are the routines called by name.
template <std::size_t... Id>
constexpr std::array<TransitionEffectFn, sizeof...(Id)> MakeEffectTable(std::index_sequence<Id...>) {
  // Id 1 takes the instance of id 0, so both entries hold the same pointer.
  return {(Id == 5    ? &TransitionRowJitter
           : Id == 56 ? &TransitionBlockScatter
                      : &EffectRoutine<Id == 1 ? 0 : static_cast<int>(Id)>)...};
}

}  // namespace

int TransitionRowJitter(CImage* target, CImage* image, int x, int y, int progress, int blitMode, int modeParam,
                        const Rect* clip) {
  return RunEffect(TransitionArgs{target, image, x, y, progress, blitMode, modeParam, clip}, PiecesOf(5));
}

int TransitionBlockScatter(CImage* target, CImage* image, int x, int y, int progress, int blitMode,
                           int modeParam, const Rect* clip) {
  return RunEffect(TransitionArgs{target, image, x, y, progress, blitMode, modeParam, clip}, PiecesOf(56));
}

const std::array<TransitionEffectFn, kTransitionEffectCount> g_TransitionEffects =
    MakeEffectTable(std::make_index_sequence<kTransitionEffectCount>());

// Partners are mutual: if a answers b, b answers a. Ids in the first group are their own partner.
int TransitionMirrorPartner(int id) {
  switch (id) {
    case 5: case 7: case 17: case 18: case 19: case 20: case 21: case 54: case 55: case 56: case 57: case 58:
    case 59: case 60: case 67: case 68:
      return id;
    case 8: case 9: case 10: case 11: case 22: case 23: case 26: case 27: case 36: case 37: case 38: case 39:
    case 40: case 41: case 42: case 43: case 44: case 45:
      // Flipping the lowest bit swaps an even id with the odd one above it, such as 8 and 9.
      return id ^ 1;
    case 13: case 14: case 15: case 16:
      // Pairs from the outside in: 13 with 16, 14 with 15.
      return 29 - id;
    case 71: case 73: case 75: case 77:
      // These pairs start on an odd id, so flipping the lowest bit would pair 71 with 70 instead
      // of 72.
      return id + 1;
    case 72: case 74: case 76: case 78:
      return id - 1;
    default:
      return -1;
  }
}

int DrawTransition(int id, CImage* target, CImage* image, int x, int y, int progress, int blitMode, int modeParam,
                   const Rect* clip) {
  if (id < 0) {
    // Id -1 is entry 0 and -2 is entry 1. Custom entries receive the progress as given, even above
    // 256.
    const std::size_t entry = static_cast<std::size_t>(-(static_cast<std::int64_t>(id) + 1));
    if (entry >= g_CustomTransitions.size() || !g_CustomTransitions[entry]) return 1;
    return g_CustomTransitions[entry]->Draw(target, image, x, y, progress, blitMode, modeParam, clip);
  }
  if (progress > 256) {
    const int partner = TransitionMirrorPartner(id);
    if (partner < 0) {
      progress = 0;
    } else {
      id = partner;
      // Effect 8 at 300 becomes effect 9 at 212; at 512 or more the result is 0 or less and
      // nothing is drawn.
      progress = 512 - progress;
    }
  }
  if (id >= kTransitionEffectCount) return 1;
  return g_TransitionEffects[static_cast<std::size_t>(id)](target, image, x, y, progress, blitMode, modeParam,
                                                            clip);
}

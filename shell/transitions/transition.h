// Screen transitions: 83 ways of drawing one picture over another, driven by a
// progress value (0 shows nothing of the picture, 256 all of it). The frame
// loop draws the new screen over the old one with them while a screen change
// runs; the duel's effect animations and the card reward screen call effects
// 5 and 56 directly.
//
// Every effect takes the same arguments: the target image drawn into, the
// picture, where the picture's top-left corner lands (x, y), the progress,
// the blit mode, the mode's parameter and a clip rectangle of the target (or
// null). The picture is drawn in pieces (source rectangles of the picture,
// never reaching outside it) by the blit mode:
//   0 CImage::Blt, 1 CImage::BltKeyed, 2 CImage::BltSrcAlphaOpacity with the
//   mode parameter as opacity, 3 CImage::DrawOpaque, any other: nothing.
// Progress 0 or less draws nothing, 256 or more the whole picture; effects
// answer 0 (effect 54 answers -1 for a blit mode it has no blend for).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "blit/core/geometry.h"
#include "display/image.h"
#include "shell/transitions/transition_tables.h"

inline constexpr int kTransitionEffectCount = 83;

using TransitionEffectFn = int (*)(CImage* target, CImage* image, int x, int y, int progress, int blitMode,
                                   int modeParam, const Rect* clip);

// The effects by id (ids 0 and 1 share one routine).
extern const std::array<TransitionEffectFn, kTransitionEffectCount> g_TransitionEffects;

// A transition registered at run time; entry k of the list is reached with
// the effect id -k - 1. The list starts empty and this game adds none.
class CCustomTransition {
 public:
  virtual ~CCustomTransition() = default;
  virtual int Draw(CImage* target, CImage* image, int x, int y, int progress, int blitMode, int modeParam,
                   const Rect* clip) = 0;
};
extern std::vector<std::unique_ptr<CCustomTransition>> g_CustomTransitions;

// Draws effect `id`. A negative id reaches the custom list (1 when it has no
// such entry). Progress 257-512 plays the picture backwards: the effect's
// mirror partner runs at 512 - progress (an effect without a partner runs at
// 0 and draws nothing). An id of 83 or more answers 1.
int DrawTransition(int id, CImage* target, CImage* image, int x, int y, int progress, int blitMode, int modeParam,
                   const Rect* clip);

// The id that plays effect `id` backwards, or -1 when none does.
int TransitionMirrorPartner(int id);

// Effect 5: every row shifted sideways by a random amount that shrinks as the
// progress grows (one draw of the shell generator per row).
int TransitionRowJitter(CImage* target, CImage* image, int x, int y, int progress, int blitMode, int modeParam,
                        const Rect* clip);
// Effect 56: 4 x 2 blocks flying in from every direction out of the centre.
int TransitionBlockScatter(CImage* target, CImage* image, int x, int y, int progress, int blitMode,
                           int modeParam, const Rect* clip);


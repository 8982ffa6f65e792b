/*
 * Maps a presentation's kind to a newly built effect task, with a matching test for the kinds it
 * covers.
 */
#include "duel_screen/effects/card_effects.h"

#include "duel_screen/effects/arrival_effects.h"
#include "duel_screen/effects/picture_break_explosion.h"

namespace duel_screen {

// These cases must stay the same as those of MakeCardEffect, or a kind accepted here would yield
// null there.
bool IsCardEffect(engine::Show kind) {
  using engine::Show;
  switch (kind) {
    case Show::SetEffect:
    case Show::SummonEffect:
    case Show::SpecialSummonEffect:
    case Show::ActivateEffect:
    case Show::CardPicture:
    case Show::BreakEffect:
    case Show::ExplosionEffect: return true;
    default: return false;
  }
}

// The card index inside the presentation is not read, so the caller settles `card` first. The
// caller also takes charge of the new task.
CTask* MakeCardEffect(const DuelEffectContext& context, const engine::Presentation& what, int card) {
  using engine::Show;
  switch (what.kind) {
    case Show::SetEffect: return new CSetEffect(context, card, what.at);
    case Show::SummonEffect: return new CSummonEffect(context, card, what.at);
    case Show::SpecialSummonEffect: return new CSpecialSummonEffect(context, card, what.at);
    case Show::ActivateEffect: return new CActivateEffect(context, card, what.at);
    case Show::CardPicture: return new CCardPictureEffect(context, card);
    case Show::BreakEffect: return new CBreakEffect(context, card, what.at);
    case Show::ExplosionEffect: return new CExplosionEffect(context, card, what.at);
    default: return nullptr;
  }
}

}  // namespace duel_screen

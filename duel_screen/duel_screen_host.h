// The duel scene as its engine port reaches it: the parts that present what
// the engine plays (sprites, field, status, battle and chain marks, effect
// tasks) and the dialogs that take the player's answers. CDuelScene is the
// one implementation; the port holds it by this interface, below the scene.
#pragma once

#include <span>
#include <string_view>

#include "duel_screen/effects/effect_task.h"
#include "engine/flow/board_place.h"
#include "engine/flow/duel_setup.h"
#include "engine/state/duel.h"
#include "platform/app/linked_ptr.h"


namespace duel_screen {

class CAttackEffect;
class CBoardGeometry;
class CCardSpriteManager;
class CChainMarkers;
class CDuelField;
class CDuelStatus;
class CTributeFusionEffects;
class DuelSceneHooks;
struct LanWait;

class DuelScreenHost {
 public:
  virtual ~DuelScreenHost() = default;

  virtual engine::Duel& GetDuel() = 0;
  virtual engine::DuelSetupRecord& GetSetup() = 0;
  virtual CCardSpriteManager& GetSprites() = 0;
  virtual CBoardGeometry& GetGeometry() = 0;
  virtual CDuelField& GetField() = 0;
  virtual CDuelStatus& GetStatus() = 0;
  virtual CAttackEffect& GetAttackEffect() = 0;
  virtual CTributeFusionEffects& GetTributeFusionEffects() = 0;
  virtual CChainMarkers& GetChainMarkers() = 0;
  virtual DuelSceneHooks& GetHooks() = 0;
  virtual DuelEffectContext EffectContext() = 0;

  // Hands an effect task to the running-effect list, which owns it.
  virtual void AddDuelEffect(const CLinkedPtr<CTask>& task) = 0;
  template <class T>
  T* AddDuelEffect(T* task) {
    AddDuelEffect(CLinkedPtr<CTask>(task));
    return task;
  }
  virtual bool AnyDuelEffectAlive() const = 0;
  virtual bool AnyTaskAlive() const = 0;

  virtual void PlayBgmByLead() = 0;
  virtual void SetFieldKind(int kind) = 0;
  virtual void ShowCardDetail(int card) = 0;
  virtual void SetHelpHintRequest(int hintId) = 0;
  virtual void OpenDialog(int kind, int value, int second, std::string_view text) = 0;
  virtual void OpenChoiceWindow(int player, int kind, engine::CardNumber cardNumber) = 0;
  virtual bool IsDialogAlive() const = 0;
  virtual bool IsDialogBusy() const = 0;
  virtual int PickPhaseByPointer(engine::Duel& duel) = 0;
  virtual void ShowResponseWait(bool waiting, std::span<const engine::BoardPlace> places) = 0;
  // A player's hand was shuffled after a card of it was shown: the words
  // over the board say so for a while.
  virtual void TellHandShuffled(int player) = 0;
  // What a LAN duel waits for from the other player now (nothing: empty).
  virtual LanWait GetLanWait() const = 0;
  // The banner of that wait joins the running effects, unless one stands.
  virtual void ShowLanBanner() = 0;

 protected:
  DuelScreenHost() = default;
  DuelScreenHost(const DuelScreenHost&) = default;
  DuelScreenHost& operator=(const DuelScreenHost&) = default;
};

}  // namespace duel_screen

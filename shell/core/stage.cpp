/*
 * Holds the picture layers and the state of one screen transition. A leaving scene's picture is
 * copied into a layer and a transition is requested; CaptureNewScreen then takes the next picture,
 * and StepTransition advances the tween until it finishes and clears the running flag. The layers
 * are made when GetLayer is first asked for them.
 */
#include "shell/core/stage.h"

#include "display/surface.h"
#include "shell/core/scene.h"
#include "shell/core/scene_manager.h"

std::uint32_t g_FrameCounter = 0;

CStage::CStage() {
  m_tween.SetRange(0, kTransitionEnd, kTransitionStep);
  m_tween.Reset();
}

CStage::~CStage() = default;

void CStage::SetSceneManager(const CLinkedPtr<CSceneManager>& manager) { m_manager = manager; }

CImage* CStage::GetLayer(int index) {
  ImageHandle* layer = LayerHandle(index);
  if (layer == nullptr) return nullptr;
  if (!*layer) *layer = MakeStageLayer();
  return layer->get();
}

ImageHandle* CStage::LayerHandle(int index) {
  if (index < 0 || index >= kStageLayerCount) return nullptr;
  return &m_layers[static_cast<std::size_t>(index)];
}

void CStage::RequestTransition(std::int32_t effectId, std::int32_t step, std::int32_t from, std::int32_t to) {
  m_running = true;
  m_capturePending = true;
  m_effectId = effectId;
  m_tween.SetRange(from, to, step);
  m_tween.Reset();
}

void CStage::CaptureNewScreen(CImage* target) {
  if (CImage* layer = GetLayer(kStageNewScreenLayer); layer != nullptr && target != nullptr) layer->Blt(target, 0, 0);
  // Cleared even when nothing could be copied, so a missing layer or target does not leave the
  // capture pending.
  m_capturePending = false;
}

void CStage::StepTransition() {
  m_tween.Tick();
  if (m_tween.finished) m_running = false;
}

void CaptureDarkenedScreen(CStage& stage, CImage* target, int level, std::int32_t effectId) {
  // Without a target no transition is requested, whereas ReplaceWithTransition skips just the copy
  // and goes on.
  if (target == nullptr) return;
  if (CImage* oldScreen = stage.GetLayer(kStageOldScreenLayer)) oldScreen->Blt(target, 0, 0);
  if (CImage* newScreen = stage.GetLayer(kStageNewScreenLayer)) {
    newScreen->Blt(target, 0, 0);
    if (auto* surface = dynamic_cast<CSurface*>(newScreen)) surface->Fade(level);
  }
  stage.RequestTransition(effectId, kTransitionStep, 0, kTransitionEnd);
}

void ReplaceWithTransition(CScene& scene, CStage& stage, CImage* target, std::int32_t effectId, int nextId) {
  if (CImage* layer = stage.GetLayer(kStageOldScreenLayer); layer != nullptr && target != nullptr) {
    layer->Blt(target, 0, 0);
  }
  stage.RequestTransition(effectId, kTransitionStep, 0, kTransitionEnd);
  // Replace just posts a command, so the calling scene is still alive when this returns.
  if (CSceneManager* manager = scene.GetManager()) manager->Replace(nextId);
}

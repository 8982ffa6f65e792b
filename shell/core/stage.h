// The stage: the game object's full-screen picture buffers and its one screen
// transition. Four 800 x 600 layers are made on first use and keep their
// pixels across a display-mode change. A scene that leaves its screen copies
// its last picture into layer 1 and requests a transition; the main loop then
// captures the next screen's first picture into layer 2 and, while the
// transition runs, draws the effect between the two instead of the scenes.
// Layer 2 is also a shared 800 x 600 scratch picture at other times.
#pragma once

#include <array>
#include <cstdint>

#include "display/image_factory.h"
#include "platform/app/linked_ptr.h"
#include "platform/app/tween.h"

class CScene;
class CSceneManager;

inline constexpr int kStageLayerCount = 4;
inline constexpr int kStageOldScreenLayer = 1;
inline constexpr int kStageNewScreenLayer = 2;

// Every request of the game's screens runs 16 frames: progress 0, 16, ..., 240.
inline constexpr int kTransitionStep = 16;
inline constexpr int kTransitionEnd = 256;

class CStage {
 public:
  CStage();
  CStage(const CStage&) = delete;
  CStage& operator=(const CStage&) = delete;
  virtual ~CStage();

  // The layer (0-3), made on first use as an 800 x 600 image of the screen's
  // kind without alpha that keeps its pixels across a mode change; later
  // calls give the same image. Null for another index or when no image can
  // be made (no screen on this thread).
  CImage* GetLayer(int index);
  // The layer's handle, empty until the layer is made, for the effects that
  // make a missing layer themselves (DrawFadeHalves works in layers 1 and
  // 2); null for another index.
  ImageHandle* LayerHandle(int index);

  // Starts a transition: running and capture pending, the effect kept, the
  // tween set to from..to by step and reset to its start.
  void RequestTransition(std::int32_t effectId, std::int32_t step, std::int32_t from, std::int32_t to);
  // Keeps a handle to the game's scene manager; the stage never deletes it.
  // (This and the destructor are out of line, where the manager the handle
  // could delete is a whole class.)
  void SetSceneManager(const CLinkedPtr<CSceneManager>& manager);
  CSceneManager* GetSceneManager() const { return m_manager.Get(); }

  bool IsRunning() const { return m_running; }
  bool IsCapturePending() const { return m_capturePending; }
  std::int32_t GetEffectId() const { return m_effectId; }
  // The progress of the transition frame to draw now.
  std::int32_t GetProgress() const { return m_tween.value; }

  // The main loop, in the frame a transition was requested: copies the new
  // screen's first picture into layer 2 and clears the capture-pending flag.
  void CaptureNewScreen(CImage* target);
  // After drawing a transition frame: steps the tween; the transition ends
  // (running cleared) when the tween reaches its end.
  void StepTransition();

 private:
  std::array<ImageHandle, kStageLayerCount> m_layers;
  bool m_running = false;
  bool m_capturePending = false;
  CTween m_tween;
  std::int32_t m_effectId = 0;
  CLinkedPtr<CSceneManager> m_manager;
};

// How every screen leaves with a transition, inside its Frame once it has
// drawn its picture into `target`: the picture is copied into layer 1, the
// transition `effectId` requested over 16 frames, and Replace (nextId)
// posted to the scene's manager.
void ReplaceWithTransition(CScene& scene, CStage& stage, CImage* target, std::int32_t effectId, int nextId);

// How a screen leaves when the LAN peer is lost: its picture into layers 1
// and 2, layer 2 darkened to `level` / 256, and the transition requested (the
// caller posts the next scene).
void CaptureDarkenedScreen(CStage& stage, CImage* target, int level, std::int32_t effectId);

// Frames since start-up, counted by the main loop; a few screens reset it.
extern std::uint32_t g_FrameCounter;

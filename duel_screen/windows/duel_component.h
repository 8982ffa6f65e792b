// The base of every window the duel screen opens over the board (the request
// dialogs and, later, the zone card lists): a screen task with a centre and a
// size, eight-frame fades in and out, dragging with the left button, and
// Close, which hands the window's result to the engine as the answer to its
// pending request. The duel scene holds at most one such window, its current
// dialog, and asks it each frame whether it takes the pointer (Drag).
//
// The window reads the game's mouse (g_Mouse); without one it never takes the
// pointer.
#pragma once

#include <cstdint>
#include <functional>

#include "shell/core/task.h"

class CGameMouse;

namespace duel_screen {

// Where a window's answer goes: the engine's pending request
// (engine::duel_answer_request on the scene's duel).
using DialogAnswer = std::function<void(int result)>;

inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 600;

class CDuelComponent : public CTask {
 public:
  // Every window draws above the board and its sprites.
  static constexpr std::int32_t kSortKey = 1792;
  // The fade counts 256 down to 0 (in), and from -1 down past -256 (out).
  static constexpr int kFadeStart = 256;
  static constexpr int kFadeStep = 32;

  // Group 1, sort key 1792, result 0, fading in.
  explicit CDuelComponent(DialogAnswer answer);

  // Fades; once shown, an answered window closes as soon as IsDone.
  void Update() override;
  // Stores the size.
  virtual void SetSize(int width, int height);
  // The pointer handling of this frame: false while fading (the board takes
  // the pointer) or when the pointer is off the window; drags the window
  // with the left button, clamped so that a quarter of it stays on screen.
  virtual bool Drag();
  // The point lies inside the centred width x height rectangle.
  virtual bool HitTest(int px, int py) const;
  // False while an answer animation still runs.
  virtual bool IsDone() const { return true; }
  // Hovering and clicks of the shown window; a click it uses is consumed
  // (the mouse locked).
  virtual void OnPointer(CGameMouse& /*mouse*/) {}
  // Once when the fade-in ends.
  virtual void OnShown() {}
  // From Close.
  virtual void OnClose() {}
  // Once when the fade-out ends, before the window dies.
  virtual void OnClosed() {}

  // Answers the engine with the result at once, then fades out. Acts once:
  // a later call would answer a later request, so it does nothing.
  void Close(int result);
  // Answers at once and is never shown (a skipped question, a request with
  // nothing to ask).
  void CloseUnshown(int result) {
    Close(result);
    SetAlive(false);
  }

  int GetResult() const { return m_result; }
  int GetFade() const { return m_fade; }
  bool IsShown() const { return m_fade == 0; }
  bool IsAnswered() const { return m_answered; }
  bool IsClosed() const { return m_closed; }
  bool IsDragging() const { return m_dragging; }
  int GetCentreX() const { return m_centreX; }
  int GetCentreY() const { return m_centreY; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  void SetCentre(int x, int y) {
    m_centreX = x;
    m_centreY = y;
  }

 protected:
  // The user's answer: the window waits for IsDone, then closes with it.
  void Answer(int result) {
    m_answered = true;
    m_result = result;
  }

  std::int32_t m_result = 0;
  std::int32_t m_fade = kFadeStart;
  bool m_dragging = false;
  bool m_answered = false;
  bool m_closed = false;
  std::int32_t m_centreX = 0;
  std::int32_t m_centreY = 0;
  std::int32_t m_grabX = 0;
  std::int32_t m_grabY = 0;
  std::int32_t m_width = 0;
  std::int32_t m_height = 0;

 private:
  DialogAnswer m_answer;
};

}  // namespace duel_screen

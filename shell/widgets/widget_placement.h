// What every positioned widget holds: the anchor on the screen, the offset
// added when it is drawn, and the pointer device it reads (a shared handle;
// handles on the game's mouse never delete it).
#pragma once

#include <cstdint>

#include "platform/app/linked_ptr.h"
#include "shell/input/game_mouse.h"

class CWidgetPlacement {
 public:
  CWidgetPlacement() = default;
  CWidgetPlacement(const CWidgetPlacement&) = delete;
  CWidgetPlacement& operator=(const CWidgetPlacement&) = delete;
  virtual ~CWidgetPlacement() = default;

  virtual void SetPosition(int x, int y) {
    m_x = x;
    m_y = y;
  }
  virtual void GetPosition(int* x, int* y) const {
    *x = m_x;
    *y = m_y;
  }
  virtual void SetOffset(int dx, int dy) {
    m_offsetX = dx;
    m_offsetY = dy;
  }
  virtual void GetOffset(int* dx, int* dy) const {
    *dx = m_offsetX;
    *dy = m_offsetY;
  }
  // Calls OnPointerDeviceChanging, then shares the given handle (releasing the
  // old one, which deletes an owned device when it was its last handle).
  virtual void SetPointerDevice(const CLinkedPtr<CGameMouse>& device) {
    OnPointerDeviceChanging();
    m_pointer = device;
  }
  virtual CLinkedPtr<CGameMouse> GetPointerDevice() const { return m_pointer; }
  virtual void OnPointerDeviceChanging() {}

 protected:
  CGameMouse* Pointer() const { return m_pointer.Get(); }

  CLinkedPtr<CGameMouse> m_pointer;
  std::int32_t m_x = 0;
  std::int32_t m_offsetX = 0;
  std::int32_t m_y = 0;
  std::int32_t m_offsetY = 0;
};

// The click pulse: a ring that grows from the pointer to full size and fades
// out over 16 frames whenever the player presses the left button, drawn with
// the pointer above every screen and dialog.
#pragma once

#include <cstdint>

#include "platform/files/image_table.h"
#include "shell/core/task.h"

// The table whose slot 0 is the pulse picture; the cursor layer points it at
// its own table when it starts a pulse. Null: pulses draw nothing.
extern CImageTableBase* g_ClickPulseImages;

class CClickPulseEffect : public CTask {
 public:
  static constexpr std::int32_t kSortKey = 3840;
  static constexpr int kCounterStep = 16;
  static constexpr int kCounterEnd = 256;

  // A pulse centred on (x, y), of the pointer-feedback group.
  CClickPulseEffect(int x, int y);

  // Nothing waits for a pulse.
  bool IsBusy() const override { return false; }
  // 16 steps; the pulse dies at the sixteenth.
  void Update() override;
  // The picture scaled by counter / 256 about the point, at the opacity of
  // the cosine of counter / 2 (in 512ths of a turn): almost full at the
  // start, about a tenth at the end.
  void Draw(CImage* target) override;

  int GetCounter() const { return m_counter; }

 private:
  int m_counter = 0;
  int m_x;
  int m_y;
};

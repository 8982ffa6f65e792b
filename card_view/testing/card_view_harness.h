// The card views under test: the headless display (800x600, XRGB8888) and
// the built data tree as the base folder, with the card tables in English.
#pragma once

#include "display/headless_display.h"
#include "display/surface.h"
#include "display/testing/generated_data.h"
#include "engine/cards/card_db.h"
#include "platform/app/application.h"

namespace duel_screen::testing {

class CardViewHarness {
 public:
  CardViewHarness()
      : m_ready(m_display.SetMode(800, 600, PF_XRGB8888) == 0 && !picturetest::GeneratedDataFolder().empty() &&
                ::card_db_load_language(1)) {}
  CardViewHarness(const CardViewHarness&) = delete;
  CardViewHarness& operator=(const CardViewHarness&) = delete;

  // False when the card tables or the built pictures are missing.
  bool Ready() const { return m_ready; }
  CHeadlessDisplay& Display() { return m_display; }
  CSurface& BackBuffer() { return m_display.GetBackBuffer(); }

 private:
  ScopedThreadContext m_context;
  CHeadlessDisplay m_display;
  picturetest::ScopedDataBaseDirectory m_base;
  bool m_ready = false;
};

}  // namespace duel_screen::testing

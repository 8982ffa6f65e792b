// The speech balloons of a LAN duel's quick messages: the local player's at
// the bottom of the screen, the peer's at the top, each headed by the
// sender's name in blue and shown for 32 frames. The balloons are tutorial
// popups drawn by the cursor layer above everything (group 4); the task
// itself (groups 1 and 2) counts their frames down, whether the board or the
// closed curtain shows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/core/task.h"
#include "game/screens/tutorial/tutorial_popup.h"

class CLanMessageBalloons : public CTask {
 public:
  static constexpr std::int32_t kSortKey = -256;
  static constexpr int kShownFrames = 32;

  // Sets g_LanBalloons; the names are the two players' (0 local, 1 peer).
  explicit CLanMessageBalloons(std::array<std::string, 2> names);
  ~CLanMessageBalloons() override;

  // Side 0 the local player's balloon, 1 the peer's: the side's name, then
  // the message, for kShownFrames frames (a new message starts them again).
  void ShowMessage(int side, std::string_view message);
  bool IsShown(int side) const { return Counter(side) > 0; }
  int Counter(int side) const { return (side == 0 || side == 1) ? m_counters[static_cast<std::size_t>(side)] : 0; }
  CTutorialPopup& Balloon(int side) { return side == 0 ? m_local : m_remote; }

  bool IsBusy() const override { return false; }
  void Update() override;

  // The balloon's markup: the name (its tags shown as text) in blue, a line
  // break, the message.
  static std::string BalloonText(std::string_view name, std::string_view message);
  // A text with every "<" kept from starting a tag.
  static std::string EscapeMarkup(std::string_view text);

 private:
  std::array<std::string, 2> m_names;
  CTutorialPopup m_local;
  CTutorialPopup m_remote;
  std::array<int, 2> m_counters{};
};

// The balloons of the LAN duel on screen; null outside a LAN duel.
extern CLanMessageBalloons* g_LanBalloons;

// What the engine's shell port asks: a message in a balloon, and whether a
// side's balloon shows. Outside a LAN duel nothing shows.
void ShowLanMessage(int side, std::string_view message);
void ShowLanQuickMessage(int side, std::string_view message);
bool IsLanBalloonShown(int side);

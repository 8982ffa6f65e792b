#include "game/screens/tutorial/lan_balloons.h"

#include <algorithm>
#include <utility>

CLanMessageBalloons* g_LanBalloons = nullptr;

namespace {

struct BalloonPlace {
  int x, y, arrow;
};
// The local balloon at the bottom points down, the peer's at the top up.
constexpr BalloonPlace kPlaces[2] = {{260, 500, CTutorialPopup::kArrowBelow}, {260, 100, CTutorialPopup::kArrowAbove}};
// While the peer acts, the LAN caption stands over the board from y 16 to 56
// (drawn above everything, like the balloons); the peer's balloon hangs just
// below it, so that its arrow shows whatever the text's height.
constexpr int kPeerArrowTop = 60;

}  // namespace

CLanMessageBalloons::CLanMessageBalloons(std::array<std::string, 2> names)
    : CTask(TASK_GROUP_SCREEN | TASK_GROUP_OVERLAY),
      m_names(std::move(names)),
      m_local(TASK_GROUP_POINTER),
      m_remote(TASK_GROUP_POINTER) {
  SetSortKey(kSortKey);
  g_LanBalloons = this;
}

CLanMessageBalloons::~CLanMessageBalloons() {
  if (g_LanBalloons == this) g_LanBalloons = nullptr;
}

std::string CLanMessageBalloons::EscapeMarkup(std::string_view text) {
  // A "<" followed by an empty font change is no tag of its own, and the
  // change itself alters nothing.
  std::string escaped;
  for (char c : text) {
    escaped += c;
    if (c == '<') escaped += "<FONT></FONT>";
  }
  return escaped;
}

std::string CLanMessageBalloons::BalloonText(std::string_view name, std::string_view message) {
  std::string text = "<FONT color=\"#0000FF\">";
  text += EscapeMarkup(name);
  text += "</FONT><BR> ";
  text += message;
  return text;
}

void CLanMessageBalloons::ShowMessage(int side, std::string_view message) {
  if (side != 0 && side != 1) return;
  const BalloonPlace& place = kPlaces[side];
  CTutorialPopup& balloon = Balloon(side);
  balloon.ShowText(place.x, place.y, BalloonText(m_names[static_cast<std::size_t>(side)], message), place.arrow, false);
  if (side == 1) balloon.SetY(std::max(place.y, kPeerArrowTop + balloon.ReachAbove()));
  m_counters[static_cast<std::size_t>(side)] = kShownFrames;
}

void CLanMessageBalloons::Update() {
  for (int side = 0; side < 2; ++side) {
    int& counter = m_counters[static_cast<std::size_t>(side)];
    if (counter > 0 && --counter == 0) Balloon(side).Hide();
  }
}

void ShowLanMessage(int side, std::string_view message) {
  if (g_LanBalloons != nullptr) g_LanBalloons->ShowMessage(side, message);
}

void ShowLanQuickMessage(int side, std::string_view message) { ShowLanMessage(side, message); }

bool IsLanBalloonShown(int side) { return g_LanBalloons != nullptr && g_LanBalloons->IsShown(side); }

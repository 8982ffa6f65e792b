// The LAN connect screen (SCENE_LAN_CONNECT): the player confirms a name,
// chooses to host a duel or to join one, sees the hosts found on the network
// and picks one, waits for the second player; then the two programs exchange
// their decks and the duel's seed, and the screen hands over to
// rock-paper-scissors. Cancelling returns to the main menu.
//
// The screen is a panel that slides down from the top: at first hidden (name
// entry), then its host/join part, then its host-list part. The pictures and
// every position come from "lan_duel/connect.txt"; a slot's number is a point
// (x * 1000 + y) or a size (w * 1000 + h):
//   0 background            1 panel (x: left edge; y: hidden offset)
//   3 name-entry caption     4 name box corner, 5 name box size
//   6 confirm strip (five bands)   7 x: button hit base; y: first resting offset
//   8 host/join caption      9, 10 lit host and join buttons (inside the panel)
//   11 y: second resting offset    12 the host's waiting notice
//   13 "no host" notice      14 selected host row (its height is the row pitch)
//   15, 16 marks above and below the list while it holds hosts out of view
//   (inside the panel)       17 the number of rows the list shows
//   18 the frame of the words about connecting, in the left column
//
// The list shows that many rows at a time; when more hosts answer, it
// scrolls: the keys bring the row they move to into view, the wheel scrolls.
//
// On the list of open duels, the words in the left column say how one is
// joined; from the pick of a host (or a joiner's arrival) to
// rock-paper-scissors, they say what the screen waits for, naming the other
// player; Cancel steps back at every step (a joiner to the list, a host to
// the choice). A join that fails, and a peer that leaves or breaks the
// protocol before the duel, is told there in words that say what happened: a
// joiner is back on the list, a host waits for another opponent.
//
// It also owns the three LAN settings of the "system" key: the player name,
// the host name searched for (empty: the local network) and the port.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/text/text_image.h"
#include "display/text/text_markup.h"
#include "platform/app/linked_ptr.h"
#include "platform/files/image_table.h"
#include "platform/os/net.h"
#include "shell/core/scene.h"
#include "shell/widgets/text_input_box.h"

namespace engine {
struct Duel;
struct DuelSetupRecord;
}  // namespace engine
class CStage;
class RegistryStore;

inline constexpr const char* kLanConnectLayout = "lan_duel/connect.txt";

// Ids of the words about connecting in the game's text table; "%s" is the
// other player's name.
namespace lan_words {
inline constexpr unsigned kWaitingForAnswer = 4240;
inline constexpr unsigned kWaitingForDeck = 4241;
inline constexpr unsigned kWaitingForStart = 4242;
inline constexpr unsigned kSeatTaken = 4243;
inline constexpr unsigned kNoAnswer = 4244;
inline constexpr unsigned kDuelClosed = 4245;
inline constexpr unsigned kUnreachable = 4246;
inline constexpr unsigned kClosedWithoutAWord = 4247;
inline constexpr unsigned kOtherGame = 4248;
inline constexpr unsigned kNotThisGame = 4249;
inline constexpr unsigned kLeftBeforeTheDuel = 4250;
inline constexpr unsigned kPickAgain = 4251;
inline constexpr unsigned kOpenAgain = 4252;
inline constexpr unsigned kHostNotOpened = 4253;  // "%d": the port
inline constexpr unsigned kSearchNotStartedAt = 4254;  // "%s": the host name searched for
inline constexpr unsigned kSearchNotStarted = 4255;
inline constexpr unsigned kNetworkNotOpened = 4256;
inline constexpr unsigned kStoppedAnswering = 4266;
// The list of open duels: what it waits for, and how a duel is joined.
inline constexpr unsigned kPickADuel = 4267;
inline constexpr unsigned kClickOrEnterJoins = 4268;
}  // namespace lan_words

// The three settings; a port outside 1-65535 reads as the default.
struct LanSettings {
  std::string playerName;
  std::string hostName;
  std::uint32_t port = 0;
};
LanSettings LoadLanSettings(RegistryStore& registry);
// The first failed write's result, or kSettingsOk.
long SaveLanSettings(RegistryStore& registry, const LanSettings& settings);

// What the screen borrows from the game: the engine's one duel and its
// set-up record (the start exchange runs on them), the stage for the leave,
// the LAN duel set-up, and the message box over the main window.
struct LanConnectParts {
  engine::Duel* duel = nullptr;
  engine::DuelSetupRecord* setup = nullptr;
  CStage* stage = nullptr;
  // The game's duel set-up of a LAN duel: 0, or the failing file code.
  std::function<int()> setupLanDuel;
  // Shows a message box with an OK button over the main window.
  std::function<void(std::string_view text)> showMessage;
};
// The scene factory's maker asks the game for the parts.
void SetLanConnectPartsSource(std::function<LanConnectParts()> source);
std::unique_ptr<CScene> MakeLanConnectScene(int id);

// One row of the host list: the host list entry it shows and the host's name
// with its label (the name cut to the row's width).
struct LanHostRow {
  int id = 0;
  os::NetGuid instance{};  // the hosted session the entry answered for
  std::string name;
  std::string address;  // dotted, of the host that answered
  CTextSurface label;
};

class CLanConnectScene : public CScene {
 public:
  enum State : int {
    kStart = 0,
    kNameEntry = 1,
    kSlideIn = 2,
    kHostOrJoin = 3,
    kSlide = 4,
    kOpenRole = 5,
    kHostList = 6,
    kConnected = 7,
  };
  static constexpr int kSlideFrames = 32;
  static constexpr int kDefaultPort = 2573;

  explicit CLanConnectScene(LanConnectParts parts);
  ~CLanConnectScene() override;

  void Enter() override;
  int Frame(CImage* target) override;
  // One frame of the state machine.
  void Step();
  // Glides the pointer (only after key input) to an item: 0 the name box,
  // 1 the confirm strip, 2 host, 3 join, 4 + n host row n.
  void GlideToItem(int item);

  // The panel offset on frame i (0-31) of a slide from y a to y b.
  static int EasedOffset(int a, int b, int i);
  // The band of the confirm strip drawn in a state at a counter.
  static int ConfirmBand(int state, int counter);

  int GetState() const { return m_state; }
  int GetCounter() const { return m_counter; }
  int GetSelectedRow() const { return m_selectedRow; }
  // The first host row in the list's view.
  int GetFirstRow() const { return m_firstRow; }
  int GetChoice() const { return m_choice; }
  int GetNextScene() const { return m_nextScene; }
  const std::string& GetPlayerName() const { return m_settings.playerName; }
  // The words about connecting shown now (UTF-8), naming the other player as
  // the frame shows it when there is room; empty for none.
  std::string GetWords() const;
  // The words as they were last laid out in their frame (the other player's
  // name shortened until they fit), in the text code page, and their size.
  const std::string& GetShownWords() const { return m_wordsShown; }
  void GetWordsSize(int* w, int* h);
  // The room the words have in their frame.
  static constexpr int kWordsWidth = 220, kWordsHeight = 96;
  // Frames a failed join's words stand at least beside the new list before
  // a change of the list takes them away.
  static constexpr int kFailureReadFrames = 300;
  // Frames a new search after a failed join has to hear the listed hosts
  // again before their rows give up their places: on a LAN every host
  // answers the search's first query within a moment (a third of a second
  // at 30 frames a second), and a host gone since leaves no gap for long.
  static constexpr int kRegatherFrames = 10;
  // Hosts whose place in the list's order is remembered, at most.
  static constexpr std::size_t kRememberedHosts = 128;
  const CLinkedPtrVector<LanHostRow>& GetRows() const { return m_rows; }
  // Where an item's glide goes; false for no such item.
  bool ItemPoint(int item, int* x, int* y) const;

 private:
  int SlotX(int slot) const;
  int SlotY(int slot) const;
  void ImageSize(int slot, int* w, int* h) const;
  // Screen rectangle of the first host row (its width and height) and the
  // panel's x base.
  void RowGeometry(int* left, int* top, int* w, int* h) const;
  int VisibleRows() const;
  int RowCount() const;
  // Scrolls the list so that the row is in view.
  void ScrollTo(int row);
  void ClampFirstRow();
  // The host's place in the order the list shows its hosts; a host not seen
  // before takes the next.
  std::size_t HostPlace(const os::NetGuid& instance);
  // The next row after `from` in steps of `step` (1 down, -1 up) that shows a
  // host; -1 for none.
  int NextHostRow(int from, int step) const;
  // The row in view under the point that shows a host; -1 for none.
  int RowAt(int px, int py) const;
  bool AnyHostOutOfView() const;

  void StepNameEntry(int px, int py);
  void StepHostOrJoin(int px, int py);
  void StepOpenRole();
  void StepHostList(int px, int py);
  void StepConnected();
  void SlideBack();
  // Cancel while connecting: a joiner back to the list, a host to the choice.
  void CancelConnecting();
  // A joiner whose join failed (or whose host left before the duel) is back
  // on a fresh list, told why; a host waits for another opponent.
  void ConnectionFailed(const std::string& why);
  void BackToList(std::string words);
  // One of the words about connecting, naming the other player (a mark
  // stands for the player until the words are shown).
  static std::string PeerWords(unsigned id);
  // The other player as the words name it (UTF-8), the name cut to at most
  // `nameBytes`; the words with it in place of the mark.
  std::string PeerText(std::size_t nameBytes) const;
  std::string WordsNaming(std::size_t nameBytes) const;
  // Words about a failed join shown beside the host list, until the list
  // changes once they have been read.
  void TellBesideList(std::string words);
  void ForgetToldWordsOnChange();
  // The words of the list itself, while nothing else is told beside it.
  static std::string JoinListWords();
  std::vector<int> ShownHostIds() const;
  void LayOutWords();
  void DrawWords(CImage* target);
  void RefreshRows();
  void RenderRowLabel(LanHostRow& row);
  void ForgetRows();
  bool IsClosedHost(const os::NetGuid& instance) const;
  // The words for the other player gone before the duel: it left, or it
  // stopped answering.
  static unsigned GoneWords();
  bool HandshakeStep();

  void DrawScreen(CImage* target);
  void Leave(CImage* target);

  LanConnectParts m_parts;
  CLocalizedImageTable m_layout;
  int m_state = kStart;
  int m_direction = 0;
  int m_counter = 0;
  LanSettings m_settings;
  int m_panelOffset = 0;
  int m_selectedRow = -1;
  int m_firstRow = 0;
  int m_choice = -1;
  int m_nextScene = -1;
  CTextInputBox m_nameBox;
  CLinkedPtrVector<LanHostRow> m_rows;
  // Every host the list has shown, in the order it showed them first.
  std::vector<os::NetGuid> m_hostOrder;
  int m_regatherFrames = 0;
  // The other player as the words name it: the name (in the text code page)
  // and, for a host picked from the list, its address.
  std::string m_peerName;
  std::string m_peerAddress;
  // The hosted session the joiner picked, and those whose game port turned
  // a join away while they still answer the search: their rows are dropped.
  os::NetGuid m_pickedHost{};
  std::vector<os::NetGuid> m_closedHosts;
  std::string m_words;
  // A failed join's words beside the list: the frames they have stood and
  // the hosts the list showed when they were told.
  struct ToldBesideList {
    std::string words;
    int frames = 0;
    std::vector<int> hosts;
  };
  std::optional<ToldBesideList> m_toldBesideList;
  std::string m_wordsLaidOut;
  std::string m_wordsShown;
  CTextBoxRef m_wordsBox;
  CLinkedPtr<CMarkupState> m_wordsState;
};

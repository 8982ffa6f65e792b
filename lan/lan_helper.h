// Setting up a LAN session: hosting, searching for hosts, the list of hosts
// that answered (refreshed by their answers, expired when they fall silent)
// and connecting to one of them.
//
// The session creates one helper each time it opens and releases it once
// hosting or connecting has succeeded. Answers arrive on the network thread;
// everything else runs on the game thread. The host list has its own lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "lan/lan_result.h"
#include "platform/os/net.h"

// One host that answered. The answer keeps the session name (UTF-16) and
// where to connect.
struct LanHostEntry {
  os::NetHostAnswer answer;
  std::uint32_t lastAnswerMs = 0;
  bool valid = false;  // cleared once the host has been silent too long
  int id = 0;          // never 0, never handed out twice while the program runs
};

using LanHostList = std::vector<LanHostEntry>;

// More answering hosts than this are ignored until an entry expires.
inline constexpr std::size_t kLanMaxHosts = 32;
// The most hosts one address lists at a time: a machine that answers for
// more (a flood of made-up sessions) leaves the rest of the list to others.
inline constexpr std::size_t kLanMaxHostsPerAddress = 4;
// Bytes of a player name, the terminator not counted.
inline constexpr std::size_t kLanMaxNameBytes = 259;

class CLanHelper {
 public:
  CLanHelper();
  ~CLanHelper();
  CLanHelper(const CLanHelper&) = delete;
  CLanHelper& operator=(const CLanHelper&) = delete;

  LanResult SetPeer(os::NetPeer* peer);
  void SetMaxPlayers(std::uint32_t count) { maxPlayers_ = count; }
  void SetPort(std::uint32_t port) { port_ = port; }
  void SetPlayerName(std::string_view name);

  LanResult Host();
  LanResult Search(std::string_view hostName);
  LanResult CancelSearch();
  // Expires silent hosts, then returns the list with its lock held until
  // UnlockHostList.
  const LanHostList* LockHostList();
  void UnlockHostList();
  LanResult Connect(int entryId);

  // From the network thread.
  void OnHostAnswer(const os::NetHostAnswer& answer);
  void OnSearchDone();


 private:
  LanResult PrepareProvider();
  LanResult WideName(std::u16string& name) const;
  void ExpireHosts();
  void ClearHostList();

  os::NetPeer* peer_ = nullptr;
  std::mutex listLock_;
  std::uint32_t maxPlayers_ = 0;
  std::uint32_t port_ = 0;
  std::string playerName_;
  std::string hostName_;
  LanHostList hosts_;
  std::atomic<bool> searching_{false};
  std::uint32_t hostExpiryMs_ = 0;
};

// The next entry id of the whole program.
int NextLanEntryId();

/*
 * Passes host, search and connect requests to the network peer and keeps the list of hosts that
 * answered. The peer, port and player name must be set before Host, the peer and port before
 * Search. Answers enter through OnHostAnswer, LockHostList ages them before a reader sees them,
 * and Connect looks the chosen entry up by its id. The network thread and the game thread share
 * the list under listLock_.
 */
#include "lan/lan_helper.h"

#include <algorithm>
#include <atomic>

#include "lan/lan_text.h"
#include "platform/os/clock.h"

namespace {

std::atomic<int> g_LanEntryIdCounter{0};

constexpr int kWideNameCapacity = static_cast<int>(kLanMaxNameBytes) + 1;

// At most kLanMaxNameBytes, cut before a character rather than inside one.
std::string BoundedName(std::string_view name) {
  // Without a NUL, find gives npos and substr keeps the whole name.
  name = name.substr(0, name.find('\0'));
  return std::string(name.substr(0, WholeCharacterBytes(name, kLanMaxNameBytes)));
}

// Checked before the cast to 16 bits, which would turn 65536 into port 0.
bool PortFits(std::uint32_t port) { return port <= 0xFFFF; }

}  // namespace

int NextLanEntryId() { return ++g_LanEntryIdCounter; }

CLanHelper::CLanHelper() { NextLanEntryId(); }

CLanHelper::~CLanHelper() { ClearHostList(); }

LanResult CLanHelper::SetPeer(os::NetPeer* peer) {
  if (!peer) return kLanInvalidArg;
  peer_ = peer;
  return kLanOk;
}

void CLanHelper::SetPlayerName(std::string_view name) { playerName_ = BoundedName(name); }

LanResult CLanHelper::PrepareProvider() {
  if (!peer_) return kLanFail;
  // A host may miss answers to a search or two and stay listed: with a retry of 1000 ms it expires
  // after more than 3000 ms of silence.
  hostExpiryMs_ = 3 * peer_->SearchRetryMs();
  return kLanOk;
}

LanResult CLanHelper::WideName(std::u16string& name) const {
  char16_t wide[kWideNameCapacity];
  const LanResult result = AnsiToWide(wide, playerName_.c_str(), kWideNameCapacity);
  name = wide;
  return result;
}

LanResult CLanHelper::Host() {
  if (const LanResult result = PrepareProvider(); result != kLanOk) return result;
  if (!PortFits(port_)) return kLanInvalidArg;
  std::u16string name;
  WideName(name);
  return LanResultOf(peer_->Host(name, static_cast<std::uint16_t>(port_), maxPlayers_));
}

LanResult CLanHelper::Search(std::string_view hostName) {
  hostName_ = BoundedName(hostName);
  if (const LanResult result = PrepareProvider(); result != kLanOk) return result;
  if (!PortFits(port_)) return kLanInvalidArg;
  const LanResult result = LanResultOf(peer_->StartSearch(hostName_, static_cast<std::uint16_t>(port_)));
  if (result == kLanOk) searching_ = true;
  return result;
}

LanResult CLanHelper::CancelSearch() {
  // A running search ends with OnSearchDone, which empties the list.
  if (searching_ && peer_) {
    peer_->CancelSearch();
  } else {
    OnSearchDone();
  }
  return kLanOk;
}

const LanHostList* CLanHelper::LockHostList() {
  // ExpireHosts takes the same non-recursive lock and lets it go, so it has to run before the lock
  // is taken for the caller.
  ExpireHosts();
  listLock_.lock();
  return &hosts_;
}

void CLanHelper::UnlockHostList() { listLock_.unlock(); }

void CLanHelper::ExpireHosts() {
  std::lock_guard lock(listLock_);
  const std::uint32_t now = os::TickCount();
  for (auto& entry : hosts_) {
    // Unsigned subtraction stays right when the tick count wraps: last answer 0xFFFFFF00 and now
    // 0x100 give 0x200, or 512 ms. The entry keeps its place and id; only the flag is cleared.
    if (entry.valid && static_cast<std::uint32_t>(now - entry.lastAnswerMs) > hostExpiryMs_) entry.valid = false;
  }
}

void CLanHelper::OnHostAnswer(const os::NetHostAnswer& answer) {
  if (answer.currentPlayers >= answer.maxPlayers) return;  // full
  std::lock_guard lock(listLock_);
  // Expired entries match too, so a host that comes back gets its old id.
  auto entry = std::find_if(hosts_.begin(), hosts_.end(),
                            [&](const LanHostEntry& e) { return e.answer.instance == answer.instance; });
  if (entry == hosts_.end()) {
    const auto sameAddress = std::count_if(hosts_.begin(), hosts_.end(), [&](const LanHostEntry& e) {
      return e.valid && e.answer.address == answer.address;
    });
    // Only sessions new to the list reach this check; those already listed are refreshed even when
    // their address has used up its share.
    if (static_cast<std::size_t>(sameAddress) >= kLanMaxHostsPerAddress) return;
    entry = std::find_if(hosts_.begin(), hosts_.end(), [](const LanHostEntry& e) { return !e.valid; });
    if (entry == hosts_.end()) {
      if (hosts_.size() >= kLanMaxHosts) return;
      entry = hosts_.insert(hosts_.end(), LanHostEntry{});
    }
    // A reused entry gets a new id, so an id picked earlier for the expired host cannot connect to
    // its successor.
    entry->id = NextLanEntryId();
  }
  entry->answer = answer;
  entry->lastAnswerMs = os::TickCount();
  entry->valid = true;
}

void CLanHelper::OnSearchDone() {
  ClearHostList();
  searching_ = false;
}

void CLanHelper::ClearHostList() {
  std::lock_guard lock(listLock_);
  hosts_.clear();
}

LanResult CLanHelper::Connect(int entryId) {
  // The lock stays held so that the chosen entry cannot change meanwhile.
  std::lock_guard lock(listLock_);
  const auto entry = std::find_if(hosts_.begin(), hosts_.end(),
                                  [&](const LanHostEntry& e) { return e.valid && e.id == entryId; });
  if (entry == hosts_.end() || !peer_) return kLanFail;
  std::u16string name;
  WideName(name);
  return LanResultOf(peer_->Connect(entry->answer, name));
}

/*
 * Runs a session of two players on a network peer, which moves the packets, and a helper, which
 * lives from Open until Host or Connect succeeds. The peer reports back through the On... methods,
 * which fill in names, ids and the queue that the game reads with Receive or PopReceived. Send
 * puts a header before each payload and OnReceive checks it. Helper, names and queue have a lock
 * each, as the callbacks may run on the network thread. The free functions at the end act on the
 * session constructed last.
 */
#include "lan/lan_session.h"

#include <algorithm>
#include <cstring>

#include "lan/lan_text.h"
#include "platform/files/little_endian.h"

CLanSession* g_LanSession = nullptr;

CLanSession::CLanSession(LanConfig config) : config_(std::move(config)) { g_LanSession = this; }

CLanSession::~CLanSession() {
  CloseQuiet();
  // A newer session may have taken the pointer over; it must stay registered when an older one
  // goes.
  if (g_LanSession == this) g_LanSession = nullptr;
}

LanResult CLanSession::Open() {
  // The old transport has to be silent before the state is reset, or a late callback could change
  // it again.
  Close();
  playerCount_ = 0;
  // The id for all players belongs to no single player, so here it means nobody.
  brokenPlayer_ = os::kNetAllPlayers;
  protocolBreaker_ = os::kNetAllPlayers;
  joinFailure_ = kNoJoinFailure;
  remoteLeft_ = false;
  remoteSilent_ = false;
  for (auto& id : playerIds_) id = 0;
  peer_ = config_.factory ? config_.factory(*this) : os::CreateNetPeer(config_.net, *this);
  if (!peer_) return kLanFail;
  auto helper = std::make_unique<CLanHelper>();
  helper->SetPeer(peer_.get());
  helper->SetMaxPlayers(kLanMaxPlayers);
  // The helper is fully set up before it is published, since the network thread may look for it as
  // soon as the peer exists.
  std::lock_guard lock(helperLock_);
  helper_ = std::move(helper);
  return kLanOk;
}

LanResult CLanSession::Host(std::string_view playerName, std::uint32_t port) {
  if (!helper_) return kLanFail;
  isHost_ = true;
  helper_->SetPlayerName(playerName);
  helper_->SetPort(port);
  const LanResult result = helper_->Host();
  if (result == kLanOk) ReleaseHelper();
  return result;
}

LanResult CLanSession::Search(std::string_view hostName, std::uint32_t port) {
  // Without a helper, as after a successful Host or Connect, there is nothing to search with and
  // the call counts as a success.
  if (!helper_) return kLanOk;
  helper_->SetPort(port);
  return helper_->Search(hostName);
}

LanResult CLanSession::CancelSearch() { return helper_ ? helper_->CancelSearch() : kLanOk; }

const LanHostList* CLanSession::LockHostList() { return helper_ ? helper_->LockHostList() : nullptr; }

void CLanSession::UnlockHostList() {
  if (helper_) helper_->UnlockHostList();
}

LanResult CLanSession::Connect(std::string_view playerName, int entryId) {
  if (!helper_) return kLanFail;
  isHost_ = false;
  // Cleared before the attempt: a failure of this one may be reported at any moment after it
  // starts and must not be wiped out, nor an old one mistaken for it.
  joinFailure_ = kNoJoinFailure;
  helper_->SetPlayerName(playerName);
  const LanResult result = helper_->Connect(entryId);
  if (result == kLanOk) ReleaseHelper();
  return result;
}

std::optional<os::NetConnectFailure> CLanSession::JoinFailure() const {
  const int why = joinFailure_.load();
  if (why == kNoJoinFailure) return std::nullopt;
  return static_cast<os::NetConnectFailure>(why);
}

void CLanSession::ReleaseHelper() {
  // The helper is taken out under the lock but destroyed after its release. A callback that comes
  // later finds none and does nothing.
  std::unique_ptr<CLanHelper> helper;
  {
    std::lock_guard lock(helperLock_);
    helper = std::move(helper_);
  }
}

LanResult CLanSession::Close() {
  ReleaseHelper();
  if (peer_) {
    // The transport reports the players gone before Close returns; nothing
    // arrives afterwards.
    peer_->Close();
    peer_.reset();
  }
  // Emptied after the peer has closed, so no late packet can fill the queue again.
  ClearQueue();
  return kLanOk;
}

void CLanSession::ClearQueue() {
  std::lock_guard lock(receiveLock_);
  received_.clear();
  receivedCount_ = 0;
}

std::string CLanSession::GetPlayerName(int index) const {
  if (index < 0 || index > 1) return {};
  std::lock_guard lock(namesLock_);
  return playerNames_[static_cast<std::size_t>(index)];
}

bool CLanSession::Send(const void* payload, int length) {
  // An empty payload may come with a null pointer; any other length needs a real one.
  if (length < 0 || static_cast<std::size_t>(length) > kLanMaxPayloadBytes || (length > 0 && !payload))
    return false;
  const auto n = static_cast<std::size_t>(length);
  std::vector<std::uint8_t> packet(kLanPacketHeaderBytes + n);
  // Byte 0 is the tag, bytes 1 to 4 the sender's id, bytes 5 and 6 the payload length, low byte
  // first: a length of 300 is stored as 2C 01.
  packet[0] = kLanPacketTag;
  StoreLe32(&packet[1], playerIds_[0]);
  StoreLe16(&packet[5], static_cast<std::uint16_t>(n));
  if (n != 0) std::memcpy(&packet[kLanPacketHeaderBytes], payload, n);
  // Read once, so that after a failed send the link broken is that of the player the packet was
  // meant for, even if the id changes meanwhile.
  const os::NetPlayerId remote = playerIds_[1];
  if (peer_ && peer_->SendTo(remote, packet.data(), packet.size())) return true;
  BreakLink(remote);
  return false;
}

void CLanSession::BreakLink(os::NetPlayerId player) {
  // Before a remote player has been reported there is no link to break.
  if (player == os::kNetAllPlayers) return;
  brokenPlayer_ = player;
  if (peer_) peer_->DropPlayer(player);
}

void CLanSession::BreakProtocolLink(os::NetPlayerId player) {
  if (player == os::kNetAllPlayers) return;
  protocolBreaker_ = player;
  BreakLink(player);
}

// Reports a break once: the exchange puts the marker back to nobody in the same step. A break by
// an earlier player does not match the current remote id and gives false.
bool CLanSession::TakeRemoteProtocolBreak() {
  os::NetPlayerId remote = playerIds_[1].load();
  return remote != os::kNetAllPlayers && protocolBreaker_.compare_exchange_strong(remote, os::kNetAllPlayers);
}

bool CLanSession::PopReceived(Received& received) {
  // A quick look without the lock for the common case of an empty queue. The queue is tested again
  // under the lock because it may have been emptied in between.
  if (receivedCount_.load() == 0) return false;
  std::lock_guard lock(receiveLock_);
  if (received_.empty()) return false;
  received = std::move(received_.front());
  received_.pop_front();
  --receivedCount_;
  return true;
}

bool CLanSession::PopReceived(std::vector<std::uint8_t>& payload) {
  Received received;
  if (!PopReceived(received)) return false;
  payload = std::move(received.payload);
  return true;
}

unsigned CLanSession::Receive(void* destination, unsigned capacity) {
  Received received;
  if (!PopReceived(received)) return 0;
  const std::vector<std::uint8_t>& payload = received.payload;
  // The payload has already left the queue, so it is lost. The link broken is that of the player
  // who sent it, who need not be the current remote player.
  if (payload.size() > capacity) {
    BreakProtocolLink(received.from);
    return 0;
  }
  if (!payload.empty()) std::memcpy(destination, payload.data(), payload.size());
  return static_cast<unsigned>(payload.size());
}

void CLanSession::OnPlayerCreated(os::NetPlayerId id, bool local, const std::u16string& name) {
  char narrow[kLanPlayerNameBytes];
  WideToAnsi(narrow, name.c_str(), kLanPlayerNameBytes);
  const std::size_t slot = local ? 0 : 1;
  {
    std::lock_guard lock(namesLock_);
    playerNames_[slot] = narrow;
  }
  if (!local) {
    // A new remote player starts a new conversation: what an earlier one
    // left unread is not for this one.
    std::lock_guard lock(receiveLock_);
    // Payloads from the new player itself stay, in case some were queued before this report.
    std::erase_if(received_, [id](const Received& r) { return r.from != id; });
    receivedCount_ = received_.size();
  }
  playerIds_[slot] = id;
  if (!local) remoteLeft_ = remoteSilent_ = false;
  // After the name and id: whoever sees the new count sees both.
  ++playerCount_;
}

void CLanSession::OnPlayerDestroyed(os::NetPlayerId id, os::NetLeave why) {
  // The count drops for either player, but only the remote one's departure sets these flags. The
  // reason is stored first, so whoever sees that the player left can already read why.
  if (id == playerIds_[1]) {
    remoteSilent_ = why == os::NetLeave::kSilent;
    remoteLeft_ = true;
  }
  --playerCount_;
}

void CLanSession::OnReceive(os::NetPlayerId from, const std::uint8_t* data, std::size_t size) {
  // A packet of another tag is not for this session and is dropped. The
  // sender id inside the packet is not looked at; the length must account
  // for every byte, or the sender is not speaking this game's protocol.
  if (size == 0 || data[0] != kLanPacketTag) return;
  // The size is tested first, because a shorter packet may not have the length bytes that the
  // second test reads.
  if (size < kLanPacketHeaderBytes || kLanPacketHeaderBytes + LoadLe16(&data[5]) != size) {
    BreakProtocolLink(from);
    return;
  }
  // Only noted under the lock; the link is broken after its release, so the transport is not
  // called while the queue is locked.
  bool overflow = false;
  {
    std::lock_guard lock(receiveLock_);
    if (received_.size() >= kLanMaxQueuedPayloads) {
      overflow = true;
    } else {
      received_.push_back(Received{from, std::vector<std::uint8_t>(data + kLanPacketHeaderBytes, data + size)});
      ++receivedCount_;
    }
  }
  if (overflow) BreakProtocolLink(from);
}

void CLanSession::OnHostAnswer(const os::NetHostAnswer& answer) {
  // Held during the whole call, so that ReleaseHelper cannot take the helper away while it handles
  // the answer.
  std::lock_guard lock(helperLock_);
  if (helper_) helper_->OnHostAnswer(answer);
}

void CLanSession::OnConnectFailed(os::NetConnectFailure why) { joinFailure_ = static_cast<int>(why); }

void CLanSession::OnSearchDone() {
  std::lock_guard lock(helperLock_);
  if (helper_) helper_->OnSearchDone();
}

int LanSend(const void* payload, int length) { return g_LanSession && g_LanSession->Send(payload, length) ? 1 : 0; }

// A result of 0 can mean no session, nothing waiting, an empty payload or one too long for the
// destination.
unsigned LanReceive(void* destination, unsigned capacity) {
  return g_LanSession ? g_LanSession->Receive(destination, capacity) : 0;
}

int LanIsHost() { return g_LanSession && g_LanSession->IsHost() ? 1 : 0; }

int LanBothPlayersPresent() { return g_LanSession && g_LanSession->BothPlayersPresent() ? 1 : 0; }

void LanClose() {
  // The session stays registered after closing, so these functions reach it again once it is
  // reopened.
  if (g_LanSession) g_LanSession->Close();
}

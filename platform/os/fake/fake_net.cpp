/*
 * Stands in for the network by writing down each call in a shared FakeNetRecord and answering with
 * the result the test has put there. The factory and its peers share ownership of that record, so
 * either may outlive the FakeNet.
 */
#include "platform/os/fake/fake_net.h"

namespace os {

FakeNetPeer::~FakeNetPeer() {
  Close();
  // Cleared only if no newer peer has taken the place: an owner may make its next peer before it
  // destroys the last one.
  if (record_->current == this) record_->current = nullptr;
}

NetResult FakeNetPeer::Host(const std::u16string& playerName, std::uint16_t port, std::uint32_t maxPlayers) {
  record_->hostedName = playerName;
  record_->hostedPort = port;
  record_->hostedMaxPlayers = maxPlayers;
  return record_->hostResult;
}

NetResult FakeNetPeer::StartSearch(const std::string& hostName, std::uint16_t port) {
  record_->searches.push_back(hostName);
  record_->searchPort = port;
  return record_->searchResult;
}

void FakeNetPeer::CancelSearch() { ++record_->cancels; }

NetResult FakeNetPeer::Connect(const NetHostAnswer& host, const std::u16string& playerName) {
  record_->connects.push_back(host);
  record_->connectName = playerName;
  return record_->connectResult;
}

bool FakeNetPeer::SendTo(NetPlayerId to, const std::uint8_t* data, std::size_t size) {
  if (closed_ || !record_->sendSucceeds) return false;
  // The bytes are copied because the caller may reuse its buffer after the call.
  record_->sent.push_back({to, std::vector<std::uint8_t>(data, data + size)});
  return true;
}

void FakeNetPeer::DropPlayer(NetPlayerId id) { record_->dropped.push_back(id); }

void FakeNetPeer::Close() {
  // An explicit Close followed by the destructor counts as one close.
  if (closed_) return;
  closed_ = true;
  ++record_->closes;
}

NetPeerFactory FakeNet::Factory() {
  return [record = record_](NetEvents& events) -> std::unique_ptr<NetPeer> {
    // Read at each call, so a test can switch peers off after it has handed out the factory.
    if (!record->makePeers) return nullptr;
    ++record->peersMade;
    auto peer = std::make_unique<FakeNetPeer>(record, events);
    record->current = peer.get();
    return peer;
  };
}

}  // namespace os

// A transport for tests: it records what its owner asks of it and lets the
// test play the network's side by raising the events itself (on the test's
// thread). The record outlives the peers, so a test can inspect it after the
// owner has closed and destroyed its peer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/net.h"

namespace os {

class FakeNetPeer;

struct FakeNetRecord {
  // The latest peer made while it lives.
  FakeNetPeer* current = nullptr;
  struct Sent {
    NetPlayerId to;
    std::vector<std::uint8_t> bytes;
  };
  int peersMade = 0;
  int closes = 0;
  std::vector<Sent> sent;
  std::vector<NetPlayerId> dropped;
  std::u16string hostedName;
  std::uint16_t hostedPort = 0;
  std::uint32_t hostedMaxPlayers = 0;
  std::vector<std::string> searches;  // host names searched for
  std::uint16_t searchPort = 0;
  int cancels = 0;
  std::vector<NetHostAnswer> connects;
  std::u16string connectName;

  // What the next calls answer.
  NetResult hostResult = NetResult::kOk;
  NetResult searchResult = NetResult::kOk;
  NetResult connectResult = NetResult::kOk;
  bool sendSucceeds = true;
  bool makePeers = true;
  std::uint32_t retryMs = 1000;
};

class FakeNetPeer final : public NetPeer {
 public:
  FakeNetPeer(std::shared_ptr<FakeNetRecord> record, NetEvents& events) : record_(std::move(record)), events_(events) {}
  ~FakeNetPeer() override;

  NetResult Host(const std::u16string& playerName, std::uint16_t port, std::uint32_t maxPlayers) override;
  NetResult StartSearch(const std::string& hostName, std::uint16_t port) override;
  void CancelSearch() override;
  NetResult Connect(const NetHostAnswer& host, const std::u16string& playerName) override;
  bool SendTo(NetPlayerId to, const std::uint8_t* data, std::size_t size) override;
  void DropPlayer(NetPlayerId id) override;
  void Close() override;
  std::uint32_t SearchRetryMs() const override { return record_->retryMs; }

  // The network's side.
  NetEvents& events() { return events_; }
  bool closed() const { return closed_; }

 private:
  std::shared_ptr<FakeNetRecord> record_;
  NetEvents& events_;
  bool closed_ = false;
};

// Makes fake peers for an owner and keeps the latest one reachable.
class FakeNet {
 public:
  FakeNet() : record_(std::make_shared<FakeNetRecord>()) {}
  NetPeerFactory Factory();
  FakeNetRecord& record() { return *record_; }
  // The latest peer made; null once it has been destroyed.
  FakeNetPeer* peer() { return record_->current; }

 private:
  std::shared_ptr<FakeNetRecord> record_;
};

}  // namespace os

// A hostile machine on the loopback for LAN tests: it hears the host
// search's queries on a port and answers each of them for many sessions of
// its own making, from its own address, as a peer that means to fill every
// joiner's list would.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/os/net.h"

namespace os {

class AnswerFlood {
 public:
  // Answers from `address` (dotted, 127.x.y.z) the queries sent to
  // `queryAddress`:`port` (a loopback broadcast address hears every search
  // of the loopback) for `sessions` sessions; with `freshEachTime` each
  // answer round claims new sessions, else the same ones again.
  AnswerFlood(const NetGuid& application, const std::string& address, const std::string& queryAddress,
              std::uint16_t port, int sessions, bool freshEachTime);
  ~AnswerFlood();
  AnswerFlood(const AnswerFlood&) = delete;
  AnswerFlood& operator=(const AnswerFlood&) = delete;

  // Both sockets are bound and it answers.
  bool ok() const { return ok_; }
  // Queries answered so far.
  int answered() const { return answered_.load(); }

 private:
  void Run();

  NetGuid application_;
  std::uint16_t port_;
  int sessions_;
  bool fresh_;
  int hear_ = -1;
  int speak_ = -1;
  int stop_[2] = {-1, -1};
  bool ok_ = false;
  std::atomic<int> answered_{0};
  std::thread thread_;
};

}  // namespace os

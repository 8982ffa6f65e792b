/*
 * Answers host queries heard on one loopback socket with many made-up sessions sent from another.
 * The constructor binds both sockets and opens a pipe before it starts the thread, and the thread
 * then serves queries until the destructor writes to that pipe. If an earlier step fails, no
 * thread runs and ok() stays false.
 */
#include "platform/os/fake/answer_flood.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "platform/os/posix/net_wire.h"

namespace os {
namespace {

// Takes the address and port in host byte order and returns the descriptor, which the caller must
// close, or -1. Port 0 lets the system pick a free one.
int BoundSocket(std::uint32_t address, std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(address);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

AnswerFlood::AnswerFlood(const NetGuid& application, const std::string& address, const std::string& queryAddress,
                         std::uint16_t port, int sessions, bool freshEachTime)
    : application_(application), port_(port), sessions_(sessions), fresh_(freshEachTime) {
  std::uint32_t own = 0, heard = 0;
  // Only on the loopback: this is a test's machine, never the network's.
  if (!ParseIpv4(address, own) || !ParseIpv4(queryAddress, heard) || !IsLoopbackIpv4(own) || !IsLoopbackIpv4(heard)) {
    return;
  }
  hear_ = BoundSocket(heard, port);
  speak_ = BoundSocket(own, 0);
  if (hear_ < 0 || speak_ < 0 || ::pipe2(stop_, O_CLOEXEC) != 0) return;
  ok_ = true;
  // Started last, because Run reads the descriptors set above without a lock.
  thread_ = std::thread([this] { Run(); });
}

AnswerFlood::~AnswerFlood() {
  // The thread is joinable only if the constructor got to its end. The byte wakes a poll that has
  // no timeout, and the join comes before the closes so that Run can't use a closed descriptor.
  if (thread_.joinable()) {
    const char byte = 1;
    (void)!::write(stop_[1], &byte, 1);
    thread_.join();
  }
  for (int fd : {hear_, speak_, stop_[0], stop_[1]}) {
    if (fd >= 0) ::close(fd);
  }
}

void AnswerFlood::Run() {
  // One byte more than the largest datagram, so an oversized one shows by its length instead of
  // being cut to a size that could pass.
  std::uint8_t buffer[netwire::kMaxDatagramBytes + 1];
  std::uint32_t round = 0;
  for (;;) {
    pollfd fds[2] = {{hear_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    // Checked before the query socket, so a steady stream of queries can't hold up the end.
    if (fds[1].revents != 0) return;
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t n = ::recvfrom(hear_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (n <= 0 || !netwire::DecodeQuery(buffer, static_cast<std::size_t>(n), application_)) continue;
    if (!IsLoopbackIpv4(ntohl(from.sin_addr.s_addr))) continue;
    for (int s = 0; s < sessions_; ++s) {
      NetHostAnswer answer;
      // With 3 sessions, round 2 numbers them 6, 7 and 8 when fresh, and 0, 1 and 2 otherwise. The
      // number's four bytes go into the instance, lowest first, which keeps the sessions of a
      // round apart.
      const std::uint32_t number =
          (fresh_ ? round * static_cast<std::uint32_t>(sessions_) : 0) + static_cast<std::uint32_t>(s);
      answer.instance = {0xF1, 0x00, static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                         static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
      answer.sessionName = u"Flood";
      answer.currentPlayers = 1;
      answer.maxPlayers = 2;
      answer.port = port_;
      const std::vector<std::uint8_t> bytes = netwire::EncodeAnswer(application_, answer);
      ::sendto(speak_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&from), length);
    }
    ++round;
    answered_.fetch_add(1);
  }
}

}  // namespace os

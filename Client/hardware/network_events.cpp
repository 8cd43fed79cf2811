#include "network_events.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace quorix::hardware {

namespace {

// The most reads one question makes; a longer queue is a change in any
// case, and the rest waits for the next question.
constexpr int kMostNoticeReadsPerQuestion = 256;

// Takes what the socket holds, without waiting; true when it held a notice,
// notices were lost, or more were queued than one question takes.
bool drainFoundNetworkChange(int descriptor) {
  bool changed = false;
  char buffer[8192];
  for (int reads = 0; reads < kMostNoticeReadsPerQuestion; ++reads) {
    const ssize_t got = ::recv(descriptor, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0) {
      changed = true;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // The queue overflowed: what was lost may have been a change.
    if (got < 0 && errno == ENOBUFS) {
      changed = true;
      continue;
    }
    return changed;  // EAGAIN: nothing more queued
  }
  return true;
}

}  // namespace

NetworkChangeWatch::~NetworkChangeWatch() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::optional<std::uint64_t> NetworkChangeWatch::generation() {
  std::lock_guard lock(mutex_);
  if (!opened_) {
    opened_ = true;
    descriptor_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (descriptor_ < 0) return std::nullopt;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
    if (::bind(descriptor_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
      ::close(descriptor_);
      descriptor_ = -1;
      return std::nullopt;
    }
    return generation_;
  }
  if (descriptor_ < 0) return std::nullopt;
  if (drainFoundNetworkChange(descriptor_)) ++generation_;
  return generation_;
}

}  // namespace quorix::hardware

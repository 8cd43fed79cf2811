// What the request tests share: a server target on 127.0.0.1, a notice that
// records what a worker reported (standing in for the window it posts to),
// and reply bytes built field by field.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Client/Quorix/inventory/licence_request.h"
#include "Client/Quorix/inventory/server_target.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Common/byte_codec.h"
#include "Common/inventory_buffer.h"
#include "Common/wire_codes.h"
#include "Platform/network/socket.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/testing/eventually.h"

namespace quorix::client::testing {

inline ServerTarget loopbackTarget(std::uint16_t port,
                                   std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
  return {platform::kLoopbackAddress, port, timeout};
}

// A port of 127.0.0.1 on which nothing listens any more.
inline std::uint16_t closedPort() {
  platform::Socket listener;
  platform::Ipv4Endpoint at;
  if (!platform::openListener({platform::kLoopbackAddress, 0}, 1, listener).ok() ||
      !platform::localEndpoint(listener, at).ok()) {
    return 0;
  }
  return at.port;  // closed with the listener
}

// A request code followed by the login block of user and hash.
inline std::vector<std::uint8_t> loginRequest(std::uint16_t code, const std::string& user, const std::string& hash) {
  ByteWriter w;
  w.writeU16(code);
  (void)w.writeString16(user);
  (void)w.writeString16(hash);
  return w.take();
}

// A GET_SOFTWARE_INFO reply: the code, result 0, the announced count and
// the rows, less cutAtEnd bytes at the end.
inline std::vector<std::uint8_t> licenceTableReply(const std::vector<LicenceRecord>& rows, std::uint32_t count,
                                                   std::size_t cutAtEnd = 0) {
  ByteWriter w;
  w.writeU16(GET_SOFTWARE_INFO);
  w.writeU16(0);
  w.writeU32(count);
  for (const LicenceRecord& r : rows) {
    w.writeU8(r.alertFlag);
    (void)w.writeString16(r.name);
    w.writeU32(r.installations);
    w.writeU32(r.licences);
    w.writeU32(r.alertLimit);
    w.writeString32(r.machineList);
  }
  std::vector<std::uint8_t> bytes = w.take();
  bytes.resize(bytes.size() - std::min(cutAtEnd, bytes.size()));
  return bytes;
}

// One PC of a MACHINE_STATUS reply.
struct PcEntry {
  std::string name;
  std::string os;
  std::uint16_t state;
};

// The entries of a MACHINE_STATUS reply; empty when a text does not fit its
// u16 length.
inline std::vector<std::uint8_t> entriesOf(const std::vector<PcEntry>& pcs) {
  ByteWriter w;
  for (const PcEntry& pc : pcs) {
    if (!w.writeString16(pc.name) || !w.writeString16(pc.os)) return {};
    w.writeU16(pc.state);
  }
  return w.take();
}

// A MACHINE_STATUS reply: the code, the announced count, the entries' byte
// length (off by lengthDelta) and the entries.
inline std::vector<std::uint8_t> statusReply(std::uint16_t code, std::uint16_t count,
                                             const std::vector<std::uint8_t>& entries, int lengthDelta = 0) {
  ByteWriter w;
  w.writeU16(code);
  w.writeU16(count);
  w.writeU16(static_cast<std::uint16_t>(static_cast<int>(entries.size()) + lengthDelta));
  w.writeBytes(entries.data(), entries.size());
  return w.take();
}

// A MACHINE_INFO request for name, as the client sends it.
inline std::vector<std::uint8_t> machineInfoRequest(const std::string& name) {
  ByteWriter w;
  w.writeU16(MACHINE_INFO);
  (void)w.writeString16(name);
  return w.take();
}

// A MACHINE_INFO reply carrying the report as the server stores it: the
// item count, then the hardware and the software item. Empty when the
// report does not fit whole.
inline std::vector<std::uint8_t> machineInfoReply(const InventoryReport& report) {
  std::vector<std::uint8_t> buffer;
  if (writeInventoryBuffer(report, buffer) != InventoryWriteResult::Complete) return {};
  ByteWriter reply;
  reply.writeU16(MACHINE_INFO);
  reply.writeBytes(buffer.data(), buffer.size());
  return reply.take();
}

// Counts the notices a worker posts, with their parameters.
class RecordedNotices {
 public:
  void post(std::intptr_t wParam, std::intptr_t lParam) {
    std::lock_guard lock(mutex_);
    posted_.push_back({wParam, lParam});
    count_.store(static_cast<int>(posted_.size()));
  }
  bool waitFor(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
    return quorix::testing::eventually([&] { return count_.load() >= count; }, timeout);
  }
  int count() const { return count_.load(); }
  std::pair<std::intptr_t, std::intptr_t> at(std::size_t i) {
    std::lock_guard lock(mutex_);
    return posted_.at(i);
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::intptr_t, std::intptr_t>> posted_;
  std::atomic<int> count_{0};
};

// Message boxes shown during a test: their texts and icons, answered OK.
class RecordedBoxes : public platform::MessageBoxPresenter {
 public:
  RecordedBoxes() { setMessageBoxPresenter(this); }
  ~RecordedBoxes() override { setMessageBoxPresenter(nullptr); }
  MessageBoxAnswer show(std::string_view text, std::string_view, const platform::MessageBoxStyle& style) override {
    std::lock_guard lock(mutex_);
    texts.emplace_back(text);
    icons.push_back(style.icon);
    return MessageBoxAnswer::Ok;
  }
  std::mutex mutex_;
  std::vector<std::string> texts;
  std::vector<platform::MessageBoxIcon> icons;
};

}  // namespace quorix::client::testing

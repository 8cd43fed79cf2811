#include "Common/remote_install.h"

namespace quorix {
namespace {

std::size_t listSize(const std::vector<std::string>& paths) {
  std::size_t size = 2;
  for (const std::string& p : paths) size += 2 + p.size();
  return size;
}

bool writeList(ByteWriter& w, const std::vector<std::string>& paths) {
  if (paths.size() > 0xFFFF) return false;
  w.writeU16(static_cast<std::uint16_t>(paths.size()));
  for (const std::string& p : paths) {
    if (!w.writeString16(p)) return false;
  }
  return true;
}

DecodeError readList(ByteReader& r, std::vector<std::string>& out, bool skipEmpty) {
  std::uint16_t count = 0;
  if (DecodeError e = r.readU16(count); e != DecodeError::None) return e;
  out.clear();
  for (std::uint16_t i = 0; i < count; ++i) {
    std::string path;
    if (DecodeError e = r.readString16(path); e != DecodeError::None) return e;
    if (!(skipEmpty && path.empty())) out.push_back(std::move(path));
  }
  return DecodeError::None;
}

bool finish(std::size_t size, ByteWriter& w, bool ok, std::vector<std::uint8_t>& out) {
  out.clear();
  if (!ok || size > kMaxRemoteInstallPayload || w.size() != size) return false;
  out = w.take();
  return true;
}

}  // namespace

std::size_t RequestSize(const RemoteInstallRequest& request) {
  return 4 + (2 + request.name.size()) + (2 + request.pcNames.size()) + listSize(request.filesToCopy) +
         listSize(request.filesToExecute);
}

std::size_t OrderSize(const RemoteInstallOrder& order) {
  return 4 + (2 + order.name.size()) + listSize(order.filesToCopy) + listSize(order.filesToExecute);
}

std::size_t AckSize(const RemoteInstallAck& ack) { return 4 + (2 + ack.name.size()) + 2 + (2 + ack.message.size()); }

bool writeRemoteInstallRequest(const RemoteInstallRequest& request, std::vector<std::uint8_t>& out) {
  const std::size_t size = RequestSize(request);
  ByteWriter w;
  bool ok = size <= kMaxRemoteInstallPayload;
  if (ok) {
    w.writeU32(request.sequenceId);
    ok = w.writeString16(request.name) && w.writeString16(request.pcNames) && writeList(w, request.filesToCopy) &&
         writeList(w, request.filesToExecute);
  }
  return finish(size, w, ok, out);
}

bool writeRemoteInstallOrder(const RemoteInstallOrder& order, std::vector<std::uint8_t>& out) {
  const std::size_t size = OrderSize(order);
  ByteWriter w;
  bool ok = size <= kMaxRemoteInstallPayload;
  if (ok) {
    w.writeU32(order.sequenceId);
    ok = w.writeString16(order.name) && writeList(w, order.filesToCopy) && writeList(w, order.filesToExecute);
  }
  return finish(size, w, ok, out);
}

bool writeRemoteInstallAck(const RemoteInstallAck& ack, std::vector<std::uint8_t>& out) {
  const std::size_t size = AckSize(ack);
  ByteWriter w;
  bool ok = size <= kMaxRemoteInstallPayload;
  if (ok) {
    w.writeU32(ack.sequenceId);
    ok = w.writeString16(ack.name);
    w.writeU16(ack.status);
    ok = ok && w.writeString16(ack.message);
  }
  return finish(size, w, ok, out);
}

DecodeError readRemoteInstallRequest(std::span<const std::uint8_t> bytes, RemoteInstallRequest& out) {
  if (bytes.size() > kMaxRemoteInstallPayload) return DecodeError::OverCap;
  ByteReader r(bytes);
  RemoteInstallRequest request;
  DecodeError e = r.readU32(request.sequenceId);
  if (e == DecodeError::None) e = r.readString16(request.name);
  if (e == DecodeError::None) e = r.readString16(request.pcNames);
  if (e == DecodeError::None) e = readList(r, request.filesToCopy, false);
  if (e == DecodeError::None) e = readList(r, request.filesToExecute, false);
  if (e == DecodeError::None) out = std::move(request);
  return e;
}

DecodeError readRemoteInstallOrder(std::span<const std::uint8_t> bytes, RemoteInstallOrder& out) {
  if (bytes.size() > kMaxRemoteInstallPayload) return DecodeError::OverCap;
  ByteReader r(bytes);
  RemoteInstallOrder order;
  DecodeError e = r.readU32(order.sequenceId);
  if (e == DecodeError::None) e = r.readString16(order.name);
  if (e == DecodeError::None) e = readList(r, order.filesToCopy, true);
  if (e == DecodeError::None) e = readList(r, order.filesToExecute, true);
  if (e == DecodeError::None) out = std::move(order);
  return e;
}

DecodeError readRemoteInstallAck(std::span<const std::uint8_t> bytes, RemoteInstallAck& out) {
  if (bytes.size() > kMaxRemoteInstallPayload) return DecodeError::OverCap;
  ByteReader r(bytes);
  RemoteInstallAck ack;
  DecodeError e = r.readU32(ack.sequenceId);
  if (e == DecodeError::None) e = r.readString16(ack.name);
  if (e == DecodeError::None) e = r.readU16(ack.status);
  if (e == DecodeError::None) e = r.readString16(ack.message);
  if (e == DecodeError::None) out = std::move(ack);
  return e;
}

}  // namespace quorix

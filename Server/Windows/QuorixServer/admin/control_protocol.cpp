#include "Server/Windows/QuorixServer/admin/control_protocol.h"

#include <algorithm>

#include "Platform/files/paths.h"
#include "Platform/network/tcp_stream.h"

namespace quorix::server {

namespace {

constexpr std::uint8_t kWhatTimeSync = 1;
constexpr std::uint8_t kWhatLogSize = 2;

bool writeText(ByteWriter& w, const std::string& text) { return w.writeString16(text); }

// Reads the fields of one request or reply, remembering the first failure.
class FieldReader {
 public:
  explicit FieldReader(const std::vector<std::uint8_t>& body) : in_(body) {}

  bool ok() const { return result_ == ControlDecode::Ok; }
  ControlDecode finish() {
    if (ok() && !in_.atEnd()) result_ = ControlDecode::TrailingBytes;
    return result_;
  }
  void fail(ControlDecode why) {
    if (ok()) result_ = why;
  }

  std::uint8_t u8() {
    std::uint8_t v = 0;
    if (ok() && in_.readU8(v) != DecodeError::None) fail(ControlDecode::ShortInput);
    return v;
  }
  std::uint16_t u16() {
    std::uint16_t v = 0;
    if (ok() && in_.readU16(v) != DecodeError::None) fail(ControlDecode::ShortInput);
    return v;
  }
  bool flag() {
    const std::uint8_t v = u8();
    if (v > 1) fail(ControlDecode::BadValue);
    return v == 1;
  }
  std::string text() {
    std::string v;
    if (ok() && in_.readString16(v) != DecodeError::None) fail(ControlDecode::ShortInput);
    return v;
  }

 private:
  ByteReader in_;
  ControlDecode result_ = ControlDecode::Ok;
};

bool knownCommand(std::uint16_t code) {
  return code >= static_cast<std::uint16_t>(ControlCommand::Status) &&
         code <= static_cast<std::uint16_t>(ControlCommand::Exit);
}

}  // namespace

std::string controlSocketPath() { return platform::joinPath(platform::runtimeDirectory(), kControlSocketName); }

const char* describe(ControlDecode result) {
  switch (result) {
    case ControlDecode::Ok: return "ok";
    case ControlDecode::ShortInput: return "a field runs past the end";
    case ControlDecode::OverCap: return "too many lines";
    case ControlDecode::UnknownCommand: return "unknown command";
    case ControlDecode::BadValue: return "invalid value";
    case ControlDecode::TrailingBytes: return "bytes after the last field";
  }
  return "unknown";
}

bool encodeControlRequest(const ControlRequest& r, std::vector<std::uint8_t>& out) {
  ByteWriter w;
  w.writeU16(static_cast<std::uint16_t>(r.command));
  bool ok = true;
  switch (r.command) {
    case ControlCommand::SetPreferences:
      w.writeU8(static_cast<std::uint8_t>((r.timeSync ? kWhatTimeSync : 0) | (r.maxLogText ? kWhatLogSize : 0)));
      w.writeU8(r.timeSync.value_or(false) ? 1 : 0);
      ok = writeText(w, r.maxLogText.value_or(""));
      break;
    case ControlCommand::ChangePassword:
      ok = writeText(w, r.current) && writeText(w, r.newPassword) && writeText(w, r.confirmation);
      break;
    case ControlCommand::SetAlerts: {
      const AlertChanges& a = r.alerts;
      std::uint16_t bits = 0;
      if (a.noteOn) bits |= kAlertNoteOn;
      if (a.noteRecipients) bits |= kAlertNoteRecipients;
      if (a.mailOn) bits |= kAlertMailOn;
      if (a.mailRecipients) bits |= kAlertMailRecipients;
      if (a.smtp) bits |= kAlertMethod;
      if (a.smtpServer) bits |= kAlertSmtpServer;
      if (a.sender) bits |= kAlertSender;
      if (a.port) bits |= kAlertPort;
      w.writeU16(bits);
      if (a.noteOn) w.writeU8(*a.noteOn ? 1 : 0);
      if (a.noteRecipients) ok = ok && writeText(w, *a.noteRecipients);
      if (a.mailOn) w.writeU8(*a.mailOn ? 1 : 0);
      if (a.mailRecipients) ok = ok && writeText(w, *a.mailRecipients);
      if (a.smtp) w.writeU8(*a.smtp ? 1 : 0);
      if (a.smtpServer) ok = ok && writeText(w, *a.smtpServer);
      if (a.sender) ok = ok && writeText(w, *a.sender);
      if (a.port) ok = ok && writeText(w, *a.port);
      break;
    }
    case ControlCommand::ChangeDatabasePath:
      ok = writeText(w, r.folder);
      w.writeU8(r.move ? 1 : 0);
      break;
    default: break;
  }
  if (ok) out = w.take();
  return ok;
}

ControlDecode decodeControlRequest(const std::vector<std::uint8_t>& body, ControlRequest& out) {
  FieldReader in(body);
  ControlRequest r;
  const std::uint16_t code = in.u16();
  if (in.ok() && !knownCommand(code)) in.fail(ControlDecode::UnknownCommand);
  r.command = static_cast<ControlCommand>(code);
  switch (r.command) {
    case ControlCommand::SetPreferences: {
      const std::uint8_t what = in.u8();
      if (what & ~(kWhatTimeSync | kWhatLogSize)) in.fail(ControlDecode::BadValue);
      const bool timeSync = in.flag();
      const std::string logSize = in.text();
      if (what & kWhatTimeSync) r.timeSync = timeSync;
      if (what & kWhatLogSize) r.maxLogText = logSize;
      break;
    }
    case ControlCommand::ChangePassword:
      r.current = in.text();
      r.newPassword = in.text();
      r.confirmation = in.text();
      break;
    case ControlCommand::SetAlerts: {
      const std::uint16_t bits = in.u16();
      if (bits & ~kAllAlertFieldBits) in.fail(ControlDecode::BadValue);
      AlertChanges& a = r.alerts;
      if (bits & kAlertNoteOn) a.noteOn = in.flag();
      if (bits & kAlertNoteRecipients) a.noteRecipients = in.text();
      if (bits & kAlertMailOn) a.mailOn = in.flag();
      if (bits & kAlertMailRecipients) a.mailRecipients = in.text();
      if (bits & kAlertMethod) a.smtp = in.flag();
      if (bits & kAlertSmtpServer) a.smtpServer = in.text();
      if (bits & kAlertSender) a.sender = in.text();
      if (bits & kAlertPort) a.port = in.text();
      break;
    }
    case ControlCommand::ChangeDatabasePath:
      r.folder = in.text();
      r.move = in.flag();
      break;
    default: break;
  }
  const ControlDecode result = in.finish();
  if (result == ControlDecode::Ok) out = std::move(r);
  return result;
}

bool encodeControlReply(const ControlReply& reply, std::vector<std::uint8_t>& out) {
  if (reply.lines.size() > kMaxControlReplyLines) return false;
  ByteWriter w;
  w.writeU8(reply.done ? 0 : 1);
  w.writeU16(static_cast<std::uint16_t>(reply.lines.size()));
  for (const std::string& line : reply.lines) {
    if (!writeText(w, line)) return false;
  }
  out = w.take();
  return true;
}

ControlDecode decodeControlReply(const std::vector<std::uint8_t>& body, ControlReply& out) {
  FieldReader in(body);
  ControlReply reply;
  const bool failed = in.flag();
  reply.done = !failed;
  const std::uint16_t count = in.u16();
  if (in.ok() && count > kMaxControlReplyLines) in.fail(ControlDecode::OverCap);
  for (std::uint16_t i = 0; i < count && in.ok(); ++i) reply.lines.push_back(in.text());
  const ControlDecode result = in.finish();
  if (result == ControlDecode::Ok) out = std::move(reply);
  return result;
}

bool sendControlFrame(const platform::Socket& socket, const std::vector<std::uint8_t>& body,
                      std::chrono::milliseconds timeout) {
  if (body.size() > kMaxControlFrameBytes) return false;
  std::vector<std::uint8_t> frame(4 + body.size());
  storeU32(frame.data(), static_cast<std::uint32_t>(body.size()));
  std::copy(body.begin(), body.end(), frame.begin() + 4);
  return platform::sendAll(socket, frame.data(), frame.size(), timeout).ok();
}

bool receiveControlFrame(const platform::Socket& socket, std::vector<std::uint8_t>& body,
                         std::chrono::milliseconds timeout) {
  std::uint8_t length[4];
  if (!platform::receiveExact(socket, length, sizeof length, timeout).ok()) return false;
  const std::uint32_t size = loadU32(length);
  if (size > kMaxControlFrameBytes) return false;
  body.assign(size, 0);
  return platform::receiveExact(socket, body.data(), size, timeout).ok();
}

}  // namespace quorix::server

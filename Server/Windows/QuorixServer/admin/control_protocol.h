// The control channel between a running QuorixServer and the command-line
// tool qxserverctl: a local socket in the run-time directory that only the
// server's own user (and root) may use. One request and one reply per
// connection, each a frame: u32 length, then that many bytes.
//
// Request: u16 command, then its fields (little-endian; a text is a u16
// length and its bytes):
//   Status, ShowPreferences, ShowAlerts, UpdateDatabase, About, Exit: none
//   SetPreferences    u8 what (1 time sync, 2 log size), u8 time sync on,
//                     text log size
//   ChangePassword    text current, text new, text confirmation
//   SetAlerts         u16 which fields follow (AlertField bits), then each
//                     of them in this order: u8 note alerts on, text note
//                     recipients, u8 mail alerts on, text mail recipients,
//                     u8 SMTP (0 the local mail program), text SMTP server,
//                     text sender, text port
//   ChangeDatabasePath  text parent folder, u8 move the old folder
// Reply: u8 outcome (0 done, 1 refused or failed), u16 line count, the lines
// as texts: what the tray's boxes would have said.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <chrono>

#include "Common/byte_codec.h"
#include "Platform/network/socket.h"

namespace quorix::server {

// The socket's name in the run-time directory.
inline constexpr const char* kControlSocketName = "QuorixServer.control";
// No frame is larger: five texts of at most 32,766 bytes and some change.
inline constexpr std::uint32_t kMaxControlFrameBytes = 256 * 1024;
inline constexpr std::size_t kMaxControlReplyLines = 256;

// <run-time directory>/QuorixServer.control.
std::string controlSocketPath();

enum class ControlCommand : std::uint16_t {
  Status = 1,
  ShowPreferences = 2,
  SetPreferences = 3,
  ChangePassword = 4,
  ShowAlerts = 5,
  SetAlerts = 6,
  UpdateDatabase = 7,
  ChangeDatabasePath = 8,
  About = 9,
  Exit = 10,
};

enum AlertField : std::uint16_t {
  kAlertNoteOn = 1 << 0,
  kAlertNoteRecipients = 1 << 1,
  kAlertMailOn = 1 << 2,
  kAlertMailRecipients = 1 << 3,
  kAlertMethod = 1 << 4,
  kAlertSmtpServer = 1 << 5,
  kAlertSender = 1 << 6,
  kAlertPort = 1 << 7,
};
inline constexpr std::uint16_t kAllAlertFieldBits = 0xFF;

// The alert settings a SetAlerts request changes; the others keep their values.
struct AlertChanges {
  std::optional<bool> noteOn;
  std::optional<std::string> noteRecipients;
  std::optional<bool> mailOn;
  std::optional<std::string> mailRecipients;
  std::optional<bool> smtp;
  std::optional<std::string> smtpServer;
  std::optional<std::string> sender;
  std::optional<std::string> port;

  friend bool operator==(const AlertChanges&, const AlertChanges&) = default;
};

struct ControlRequest {
  ControlCommand command = ControlCommand::Status;
  // SetPreferences
  std::optional<bool> timeSync;
  std::optional<std::string> maxLogText;
  // ChangePassword
  std::string current, newPassword, confirmation;
  // SetAlerts
  AlertChanges alerts;
  // ChangeDatabasePath
  std::string folder;
  bool move = false;

  friend bool operator==(const ControlRequest&, const ControlRequest&) = default;
};

struct ControlReply {
  bool done = false;
  std::vector<std::string> lines;

  friend bool operator==(const ControlReply&, const ControlReply&) = default;
};

// The frame's body; false when a text does not fit its u16 length.
bool encodeControlRequest(const ControlRequest& request, std::vector<std::uint8_t>& out);
bool encodeControlReply(const ControlReply& reply, std::vector<std::uint8_t>& out);

enum class ControlDecode {
  Ok,
  ShortInput,      // a field runs past the end of the body
  OverCap,         // more reply lines than kMaxControlReplyLines
  UnknownCommand,  // a command code this server does not know
  BadValue,        // a flag other than 0 or 1, or unknown field bits
  TrailingBytes,   // bytes after the last field
};

const char* describe(ControlDecode result);

// Decodes a frame's body; out is changed only on Ok.
ControlDecode decodeControlRequest(const std::vector<std::uint8_t>& body, ControlRequest& out);
ControlDecode decodeControlReply(const std::vector<std::uint8_t>& body, ControlReply& out);

// Sends one frame: the u32 length and the body. False when it did not all go.
bool sendControlFrame(const platform::Socket& socket, const std::vector<std::uint8_t>& body,
                      std::chrono::milliseconds timeout);
// Receives one frame's body; false when it did not all arrive in time or
// announces more than kMaxControlFrameBytes (nothing is allocated for it then).
bool receiveControlFrame(const platform::Socket& socket, std::vector<std::uint8_t>& body,
                         std::chrono::milliseconds timeout);

}  // namespace quorix::server

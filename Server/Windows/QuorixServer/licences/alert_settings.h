// The alert settings file "alerts" in the server's own folder: whether and to
// whom licence alerts go by note and by mail. Little-endian, byte-packed; a
// text is a u16 length and its bytes without a terminator:
//   u32 reserved (0), u32 note alerts on, text note recipients (PC names
//   joined by ";"), u32 mail alerts on, text mail recipients (addresses
//   joined by ";" or ","), u32 mail method (0 local mail program, 1 SMTP),
//   text SMTP server, text sender address, u32 SMTP port.
//
// Invariants:
//   - every reader and writer holds the context's alerts lock while it uses
//     the file; the licence check takes it after the software-info lock;
//   - the file is always replaced whole through a temporary copy, so a failed
//     save keeps the previous settings;
//   - every text length read from the file is checked against what remains.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorix::server {

struct ServerContext;

inline constexpr const char* kAlertInfoFileName = "alerts";
// A settings file is a few texts; anything larger is not one.
inline constexpr std::size_t kMaxAlertInfoBytes = 1u << 20;

inline constexpr std::uint32_t kMailMethodLocal = 0;  // the local mail program
inline constexpr std::uint32_t kMailMethodSmtp = 1;

// The defaults written at first start-up stand in for values the
// administrator has not entered yet; mail goes out only once they are gone.
inline constexpr const char* kPlaceholderMailRecipient = "licence-alerts@example.com";
inline constexpr const char* kPlaceholderSmtpServer = "smtp.example.com";
inline constexpr const char* kPlaceholderSender = "quorix-server@example.com";

struct AlertSettings {
  std::uint32_t reserved = 0;
  std::uint32_t noteAlertsOn = 1;
  std::string noteRecipients;
  std::uint32_t mailAlertsOn = 1;
  std::string mailRecipients = kPlaceholderMailRecipient;
  std::uint32_t mailMethod = kMailMethodLocal;
  std::string smtpServer = kPlaceholderSmtpServer;
  std::string senderAddress = kPlaceholderSender;
  std::uint32_t smtpPort = 25;

  friend bool operator==(const AlertSettings&, const AlertSettings&) = default;
};

// How many leading fields a reader needs: the note sender stops after the
// note recipients, everybody else reads the whole file.
inline constexpr int kNoteAlertFields = 3;
inline constexpr int kAllAlertFields = 9;

std::string alertInfoFilePath(ServerContext& context);

// The file's bytes; false (nothing usable) when a text does not fit its u16 length.
bool encodeAlertSettings(const AlertSettings& settings, std::vector<std::uint8_t>& out);
// Reads the first `fields` fields in file order; false when one runs past the end.
bool decodeAlertSettings(const std::vector<std::uint8_t>& bytes, AlertSettings& out, int fields = kAllAlertFields);

// 1 when alerts exists and is not a folder; 0 when it does not exist;
// 0xFFFE when a folder of that name exists (logged).
std::uint32_t IsAlertInfoFilePresent(ServerContext& context);

// Writes alerts with the defaults: note alerts on to this machine's name,
// mail alerts on through the local mail program to the placeholder
// recipient, port 25. 0; 0xFFFE when the name or the write failed (logged,
// any previous file kept).
std::uint32_t CreateAlertInfoFile(ServerContext& context);

// Reads alerts under the alerts lock (the fields a caller needs). 0; 0xFFFE
// when it cannot be opened ("Unable to create alert file") or a field is
// missing ("Unable to read from alert file"), logged under function.
std::uint32_t ReadAlertSettings(ServerContext& context, const char* function, AlertSettings& out,
                                int fields = kAllAlertFields);

// Replaces alerts with settings under the alerts lock. 0 once the new file
// is in place (config/store_file.h); 0xFFFE when the file cannot be
// replaced (logged under function; the old file is kept, and *failure, when
// given, holds the errno that says why).
std::uint32_t WriteAlertSettings(ServerContext& context, const char* function, const AlertSettings& settings,
                                 int* failure = nullptr);

}  // namespace quorix::server

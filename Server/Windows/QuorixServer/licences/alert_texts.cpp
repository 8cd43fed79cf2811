#include "Server/Windows/QuorixServer/licences/alert_texts.h"

#include "Server/Windows/QuorixServer/relay/receipt_notes.h"

namespace quorix::server {

namespace {

std::string cutTitle(const std::string& title) { return title.substr(0, kAlertTitleLimit); }

std::string escapeHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

// The counts are unsigned on the wire and in the table; they are shown as
// such, so a count above 2^31 never reads as a negative number.
std::string number(std::uint32_t value) { return std::to_string(value); }

}  // namespace

std::string formatAlertNoteText(const AlertReport& r) {
  return std::string(
             "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\froman\\fprq13\\fcharset0 Times New "
             "Roman;}{\\f1\\fswiss\\fcharset0 Arial;}}{\\colortbl ;\\red0\\green0\\blue0;}\\viewkind4\\uc1\\pard\\cf1\\f0\\fs20 "
             "Hello,\\par\n"
             "This is to alert you that the number of installations has exceeded the alert limit for:\\par\n"
             "\\par\n") +
         "Software: \\b " + escapeRichText(cutTitle(r.title)) + "\\b0\\par\n" +
         "Number of Licences: \\b " + number(r.licences) + "\\b0\\par\n" +
         "Number of installations: \\b " + number(r.installations) + "\\b0\\par\n" +
         "Alert limit: \\b " + number(r.alertLimit) + "\\b0\\par\n" +
         "\\par\n"
         "Regards,\\par\n"
         "AutoAlert\\par\n"
         "from QuorixServer\\par\n"
         "\\par\n"
         "PS: This is an automated note. \\b DO NOT REPLY\\b0\\par\n"
         "\\cf0\\f1\\par\n"
         "}";
}

std::string formatLocalMailText(const AlertReport& r) {
  return "Hello,\n\nThis is to alert you that the number of installations has exceeded the alert limit for:\n\n"
         "Software:" + cutTitle(r.title) + "\n" +
         "Number of Licences: " + number(r.licences) + "\n" +
         "Number of installations: " + number(r.installations) + "\n" +
         "Alert limit: " + number(r.alertLimit) + "\n" +
         "\nRegards,\nAutoAlert\nfrom QuorixServer\n\n\nPS: This is an automated mail. DO NOT REPLY";
}

std::string formatSmtpMailText(const AlertReport& r) {
  return "<b>Hello,</b><br><br>This is to alert you that the number of installations has exceeded the alert limit "
         "for:<br><br>Software:<b>" + escapeHtml(cutTitle(r.title)) + "</b><br>" +
         "Number of Licences: <b>" + number(r.licences) + "</b><br>" +
         "Number of installations: <b>" + number(r.installations) + "</b><br>" +
         "Alert limit: <b>" + number(r.alertLimit) + "</b><br><br>" +
         "Regards,<br><b>AutoAlert<br>from QuorixServer</b><br><br><br><b>PS: This is an automated mail. DO NOT "
         "REPLY</b>";
}

std::vector<std::string> splitMailRecipients(const std::string& recipients) {
  std::vector<std::string> addresses;
  std::size_t start = 0;
  while (start <= recipients.size() && addresses.size() < kMaxAlertAddresses) {
    std::size_t end = recipients.find_first_of(",;", start);
    if (end == std::string::npos) end = recipients.size();
    const std::size_t length = end - start;
    if (length > 0 && length <= kMaxAlertAddressLength) addresses.push_back(recipients.substr(start, length));
    start = end + 1;
  }
  return addresses;
}

std::string trimmedAddress(const std::string& address) {
  const std::size_t first = address.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return address.substr(first, address.find_last_not_of(" \t") - first + 1);
}

}  // namespace quorix::server

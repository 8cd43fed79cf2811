#include "Server/Windows/QuorixServer/licences/violation_check.h"

#include <cerrno>

#include "Server/Windows/QuorixServer/licences/note_mail_info.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/licences/software_table.h"

namespace quorix::server {

namespace {

void logFailure(const char* message, const std::string& title) {
  WriteErrorLog(quotedFunction("IsAlertLimitExceeded"), message, title, EIO);
}

// Reports one way when it is due and records its success.
void reportOneWay(const AlertWay& way, const AlertReport& report, std::uint32_t onlyNew, std::uint32_t& flag,
                  AlertRecord& record) {
  if (flag != 0 && onlyNew != 0) return;
  if (!way || way(report) != 0) return;  // tried again at the next check
  flag = 1;
  if (WriteNoteMailSentInfo(record) != 0) logFailure("Unable to Write Note mail Info.", report.title);
}

}  // namespace

std::uint32_t violationCheckArgument(const SystemTime& local) {
  return local.hour == 10 && local.minute < 15 ? 0 : 1;
}

bool isLicenceViolation(const SwNode& title) {
  return title.alertFlag == 1 && (title.installations > title.alertLimit || title.installations > title.licences);
}

std::uint32_t IsAlertLimitExceeded(const SoftwareList& list, std::uint32_t onlyNew, const AlertWays& ways) {
  for (const SwNode& title : list) {
    if (!isLicenceViolation(title)) continue;
    AlertRecord record;
    record.title = title.name;
    if (ReadNoteMailSentInfo(record) != 0) {
      logFailure("Unable to read Note mail Info.", title.name);
      continue;
    }
    const AlertReport report{title.name, title.licences, title.installations, title.alertLimit};
    reportOneWay(ways.byNote, report, onlyNew, record.noteSent, record);
    reportOneWay(ways.byMail, report, onlyNew, record.mailSent, record);
  }
  return 0;
}

std::uint32_t CheckSoftwareViolation(std::uint32_t onlyNew, const AlertWays& ways) {
  return RefreshSoftwareTable([&](const SoftwareList& list, const std::vector<std::uint8_t>&) {
    return IsAlertLimitExceeded(list, onlyNew, ways) == 0;
  });
}

}  // namespace quorix::server

#include "Server/Windows/QuorixServer/licences/violation_check.h"

#include <cerrno>

#include "Server/Windows/QuorixServer/licences/note_mail_info.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/licences/software_table.h"

namespace quorix::server {

namespace {

void logViolationCheckFailure(ServerContext& context, const char* message, const std::string& title) {
  WriteErrorLog(context, quotedFunction("IsAlertLimitExceeded"), message, title, EIO);
}

// Reports one way when it is due and records its success.
void reportOneWay(ServerContext& context, const AlertWay& way, const AlertReport& report, std::uint32_t onlyNew,
                  std::uint32_t& flag, AlertRecord& record) {
  if (flag != 0 && onlyNew != 0) return;
  if (!way || way(report) != 0) return;  // tried again at the next check
  flag = 1;
  if (WriteNoteMailSentInfo(context, record) != 0)
    logViolationCheckFailure(context, "Unable to Write Note mail Info.", report.title);
}

}  // namespace

std::uint32_t violationCheckArgument(const SystemTime& local) {
  return local.hour == 10 && local.minute < 15 ? 0 : 1;
}

bool isLicenceViolation(const SwNode& title) {
  return title.alertFlag == 1 && (title.installations > title.alertLimit || title.installations > title.licences);
}

std::uint32_t IsAlertLimitExceeded(ServerContext& context, const SoftwareList& list, std::uint32_t onlyNew,
                                   const AlertWays& ways) {
  for (const SwNode& title : list) {
    // Each report may wait on a mail server: a stopping server sends no more.
    if (context.state.stopping()) break;
    if (!isLicenceViolation(title)) continue;
    AlertRecord record;
    record.title = title.name;
    if (ReadNoteMailSentInfo(context, record) != 0) {
      logViolationCheckFailure(context, "Unable to read Note mail Info.", title.name);
      continue;
    }
    const AlertReport report{title.name, title.licences, title.installations, title.alertLimit};
    reportOneWay(context, ways.byNote, report, onlyNew, record.noteSent, record);
    reportOneWay(context, ways.byMail, report, onlyNew, record.mailSent, record);
  }
  return 0;
}

std::uint32_t CheckSoftwareViolation(ServerContext& context, std::uint32_t onlyNew, const AlertWays& ways) {
  return RefreshSoftwareTable(context, [&](const SoftwareList& list, const std::vector<std::uint8_t>&) {
    return IsAlertLimitExceeded(context, list, onlyNew, ways) == 0;
  });
}

}  // namespace quorix::server

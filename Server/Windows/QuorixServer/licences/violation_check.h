// The licence check of the alert thread: after each refresh of the licence
// table, every title whose alert switch is on and whose installations
// exceed its licences or its alert limit is reported by note and by mail,
// each way once per title (remembered in notemailinfo) unless the check
// repeats every report (the daily run that starts between 10:00 and 10:14).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Common/time_layouts.h"
#include "Server/Windows/QuorixServer/licences/swinfo_file.h"

namespace quorix::server {

struct ServerContext;

// The values one report carries.
struct AlertReport {
  std::string title;
  std::uint32_t licences = 0;
  std::uint32_t installations = 0;
  std::uint32_t alertLimit = 0;
};

// One way of reporting: 0 when the report went out, anything else when not.
using AlertWay = std::function<std::uint32_t(const AlertReport& report)>;
struct AlertWays {
  AlertWay byNote;
  AlertWay byMail;
};

// The argument of the check that starts at this local time: 0 (report every
// due title again) from 10:00 to 10:14, 1 (only what has not been reported) otherwise.
std::uint32_t violationCheckArgument(const SystemTime& local);

// True when a title is due: alert switch 1 and installations greater than
// its licences or its alert limit.
bool isLicenceViolation(const SwNode& title);

// The check proper, over the titles in list order. Failures of single
// titles are logged and never stop the check; a server that begins to stop
// does (between titles). Returns 0.
std::uint32_t IsAlertLimitExceeded(ServerContext& context, const SoftwareList& list, std::uint32_t onlyNew,
                                   const AlertWays& ways);

// Refreshes the licence table (software-info lock held throughout, the
// reports included) and runs the check over it. 0; 0xFFFE when the refresh failed.
std::uint32_t CheckSoftwareViolation(ServerContext& context, std::uint32_t onlyNew, const AlertWays& ways);

}  // namespace quorix::server

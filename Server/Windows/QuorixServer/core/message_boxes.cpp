#include "Server/Windows/QuorixServer/core/message_boxes.h"

#include <cstring>

#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

platform::MessageBoxStyle stopBox() {
  return {platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Stop, false, true};
}

std::string textWithReason(std::string_view text, int errorNumber) {
  std::string out(text);
  if (errorNumber == 0) return out;
  // The GNU strerror_r returns the text, which need not be in the buffer.
  char buffer[128];
  return out.append(" (").append(strerror_r(errorNumber, buffer, sizeof buffer)).append(")");
}

platform::MessageBoxAnswer ShowMessageBox(ServerContext& context, std::string_view text, std::string_view caption,
                                          const platform::MessageBoxStyle& style) {
  // Before the log folder is known a server.log would land in whatever folder
  // the program was started from; the presenter's own trace has to do then.
  if (!context.settings.current().logPath.empty()) WriteMsgLog(context, EventLog::Server, "ShowMessageBox", text);
  return context.boxes->show(text, caption, style);
}

}  // namespace quorix::server

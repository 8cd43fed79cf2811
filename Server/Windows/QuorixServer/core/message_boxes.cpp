#include "Server/Windows/QuorixServer/core/message_boxes.h"

#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

platform::MessageBoxStyle stopBox() {
  return {platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Stop, false, true};
}

platform::MessageBoxAnswer ShowMessageBox(ServerContext& context, std::string_view text, std::string_view caption,
                                          const platform::MessageBoxStyle& style) {
  // Before the log folder is known a server.log would land in whatever folder
  // the program was started from; the presenter's own trace has to do then.
  if (!context.settings.current().logPath.empty()) WriteMsgLog(context, EventLog::Server, "ShowMessageBox", text);
  return context.boxes->show(text, caption, style);
}

}  // namespace quorix::server

#include "Server/Windows/QuorixServer/admin/tray_commands.h"

#include "Server/Windows/QuorixServer/core/message_boxes.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/machines/system_list.h"

namespace quorix::server {

bool UpdateQuorixDatabase(ServerContext& context, std::vector<AdminNotice>& notices) {
  if (!context.state.ready()) {
    notices.push_back(stopNotice("The Quorix Database can be updated once the server is ready"));
    return false;
  }
  PollAllSystems(context);
  notices.push_back(informationNotice("Quorix Database updated"));
  return true;
}

AdminNotice exitQuestion() {
  return {"Are you sure you want to exit QuorixServer?", kServerCaption,
          {platform::MessageBoxButtons::YesNo, platform::MessageBoxIcon::Question, false, true}};
}

}  // namespace quorix::server

#include "Server/Windows/QuorixServer/admin/admin_notice.h"

#include "Server/Windows/QuorixServer/core/message_boxes.h"

namespace quorix::server {

AdminNotice informationNotice(std::string text) {
  return {std::move(text), kServerCaption,
          {platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Information, false, true}};
}

AdminNotice stopNotice(std::string text) { return {std::move(text), kServerCaption, stopBox()}; }

AdminNotice folderNotice(std::string text, std::string caption) {
  return {std::move(text), std::move(caption),
          {platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Stop, false, false}};
}

void showNotices(ServerContext& context, const std::vector<AdminNotice>& notices) {
  for (const AdminNotice& notice : notices) ShowMessageBox(context, notice.text, notice.caption, notice.style);
}

}  // namespace quorix::server

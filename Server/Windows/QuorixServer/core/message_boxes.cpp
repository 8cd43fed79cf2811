#include "Server/Windows/QuorixServer/core/message_boxes.h"

#include <atomic>

#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/config/server_settings.h"

namespace quorix::server {

namespace {
std::atomic<platform::MessageBoxPresenter*> gPresenter{nullptr};
}

platform::MessageBoxStyle stopBox() {
  return {platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Stop, false, true};
}

platform::MessageBoxStyle informationBox() {
  return {platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Information, false, true};
}

platform::MessageBoxStyle yesNoQuestionBox() {
  return {platform::MessageBoxButtons::YesNo, platform::MessageBoxIcon::Question, false, true};
}

void setMessageBoxPresenter(platform::MessageBoxPresenter* presenter) { gPresenter.store(presenter); }

platform::MessageBoxAnswer ShowMessageBox(std::string_view text, std::string_view caption,
                                          const platform::MessageBoxStyle& style) {
  // Before the log folder is known a server.log would land in whatever folder
  // the program was started from; the presenter's own trace has to do then.
  if (!currentSettings().logPath.empty()) WriteMsgLog(EventLog::Server, "ShowMessageBox", text);
  platform::MessageBoxPresenter* presenter = gPresenter.load();
  if (presenter) return presenter->show(text, caption, style);
  platform::HeadlessMessageBoxes headless;
  return headless.show(text, caption, style);
}

}  // namespace quorix::server

#include "Client/Quorix/settings/message_boxes.h"

#include <mutex>
#include <set>

namespace quorix::client {
namespace {

platform::HeadlessMessageBoxes gHeadless;
std::mutex gMutex;
platform::MessageBoxPresenter* gPresenter = &gHeadless;
std::multiset<std::string> gOpenKinds;

}  // namespace

void setMessageBoxPresenter(platform::MessageBoxPresenter* presenter) {
  std::lock_guard lock(gMutex);
  gPresenter = presenter != nullptr ? presenter : &gHeadless;
}

MessageBoxAnswer showMessage(const BoxRequest& request) {
  platform::MessageBoxPresenter* presenter = nullptr;
  {
    std::lock_guard lock(gMutex);
    if (!request.kind.empty()) {
      if (gOpenKinds.count(request.kind) != 0) return platform::defaultAnswer(request.style);
      gOpenKinds.insert(request.kind);
    }
    presenter = gPresenter;
  }
  const MessageBoxAnswer answer = presenter->show(request.text, request.caption, request.style);
  if (!request.kind.empty()) {
    std::lock_guard lock(gMutex);
    gOpenKinds.erase(gOpenKinds.find(request.kind));
  }
  return answer;
}

MessageBoxAnswer showMessage(const std::string& text, MessageBoxButtons buttons, MessageBoxIcon icon) {
  BoxRequest request;
  request.text = text;
  request.style.buttons = buttons;
  request.style.icon = icon;
  return showMessage(request);
}

}  // namespace quorix::client

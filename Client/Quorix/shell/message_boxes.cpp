#include "message_boxes.h"

#include <cstdio>

namespace quorix::client {
namespace {

LoggedMessageBoxes gLogged;
std::mutex gMutex;
MessageBoxes* gBoxes = &gLogged;
std::multiset<std::string> gOpenKinds;

const char* answerText(BoxAnswer answer) {
  switch (answer) {
    case BoxAnswer::Ok: return "OK";
    case BoxAnswer::Yes: return "Yes";
    case BoxAnswer::No: return "No";
    case BoxAnswer::Cancel: return "Cancel";
  }
  return "?";
}

}  // namespace

BoxAnswer defaultAnswer(BoxButtons buttons) {
  return buttons == BoxButtons::YesNo ? BoxAnswer::Yes : BoxAnswer::Ok;
}

void setMessageBoxes(MessageBoxes* boxes) {
  std::lock_guard lock(gMutex);
  gBoxes = boxes != nullptr ? boxes : &gLogged;
}

BoxAnswer showMessage(const BoxRequest& request) {
  MessageBoxes* boxes = nullptr;
  {
    std::lock_guard lock(gMutex);
    if (!request.kind.empty()) {
      if (gOpenKinds.count(request.kind) != 0) return defaultAnswer(request.buttons);
      gOpenKinds.insert(request.kind);
    }
    boxes = gBoxes;
  }
  const BoxAnswer answer = boxes->show(request);
  if (!request.kind.empty()) {
    std::lock_guard lock(gMutex);
    gOpenKinds.erase(gOpenKinds.find(request.kind));
  }
  return answer;
}

BoxAnswer showMessage(const std::string& text, BoxButtons buttons, BoxIcon icon) {
  BoxRequest request;
  request.text = text;
  request.buttons = buttons;
  request.icon = icon;
  return showMessage(request);
}

BoxAnswer LoggedMessageBoxes::show(const BoxRequest& request) {
  const BoxAnswer answer = defaultAnswer(request.buttons);
  std::fprintf(stderr, "%s: message box: %s [answered %s]\n", request.caption.c_str(), request.text.c_str(),
               answerText(answer));
  return answer;
}

}  // namespace quorix::client

// A window for tests that records the window messages posted to it.
#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

#include "Client/Quorix/widgets/window_message.h"

namespace quorix::widgets {

class WindowMessageRecorder : public QWidget {
 public:
  struct Received {
    int message;
    std::intptr_t wParam;
    std::intptr_t lParam;
  };
  std::vector<Received> received;

  int count(int message) const {
    int n = 0;
    for (const Received& r : received) n += r.message == message;
    return n;
  }

 protected:
  bool event(QEvent* event) override {
    if (auto* m = dynamic_cast<WindowMessageEvent*>(event)) {
      received.push_back({m->message(), m->wParam(), m->lParam()});
      return true;
    }
    return QWidget::event(event);
  }
};

}  // namespace quorix::widgets

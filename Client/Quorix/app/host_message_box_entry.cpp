// The client's message boxes offered to the libraries loaded into it: the
// program exports this one function (see the app's CMakeLists.txt), and a
// library that finds it shows its boxes on the desktop through the client's
// presenter instead of the standard error stream. The presenter hands a box
// asked for on a worker thread to the UI thread and waits for its answer.
#include "Client/Quorix/settings/message_boxes.h"
#include "Platform/desktop/host_message_boxes.h"

namespace {

class ClientBoxes final : public quorix::platform::MessageBoxPresenter {
 public:
  quorix::platform::MessageBoxAnswer show(std::string_view text, std::string_view caption,
                                          const quorix::platform::MessageBoxStyle& style) override {
    quorix::client::BoxRequest request;
    request.text = text;
    request.caption = caption;
    request.style = style;
    return quorix::client::showMessage(request);
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int QuorixHostMessageBox(const char* text, const char* caption,
                                                                           int buttons, int icon, int options) {
  ClientBoxes boxes;
  return quorix::platform::answerHostMessageBox(boxes, text, caption, buttons, icon, options);
}

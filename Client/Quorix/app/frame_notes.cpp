// The main frame's side of the notes: the services the post office uses,
// the delivery reports handed over from the message socket, and the tip's
// line on the notes that wait in the Inbox.
#include "Client/Quorix/app/main_frame.h"

#include <QCoreApplication>
#include <QTimer>

#include "Client/Quorix/widgets/frame_events.h"
#include "Platform/network/host_names.h"

namespace quorix::client {

PostOfficeServices CMainFrame::postOfficeServices() {
  PostOfficeServices services;
  services.store = &notesStore_;
  services.windows = &noteWindows_;
  services.browser = &notesBrowser_;
  // A received note reaches the frame's thread as UM_SHOW_NOTE: the note id
  // in wParam, kind 1 in lParam, the folder's name as the payload.
  services.postShowNote = [this](const std::string& folder, std::uint32_t noteId) {
    QCoreApplication::postEvent(this, new PrivateMessageEvent(PrivateMessage::UM_SHOW_NOTE, noteId, 1,
                                                              std::vector<std::uint8_t>(folder.begin(), folder.end())));
  };
  // The notes left on the screen reopen a step at a time from the event
  // loop, so that input and a request to quit get through meanwhile.
  services.runLater = [this](std::function<void()> step) { QTimer::singleShot(0, this, std::move(step)); };
  // The tray's tip says how many received notes wait in the Inbox.
  services.waitingChanged = [this](std::size_t) { applyTrayState(shownIcon_, shownTooltip_); };
  // From any thread: a note's send hands its outcome back to the frame's
  // thread, which drops it once the frame has gone.
  services.postToWindowThread = [this](std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
  };
  services.serverAddress = [this] { return link_ != nullptr ? link_->serverAddress() : 0u; };
  services.computerName = [this] {
    if (computerName_) return computerName_();
    std::string name;
    return platform::localHostName(name).ok() ? name : std::string();
  };
  return services;
}

void CMainFrame::deliveryReport(std::vector<std::uint8_t> payload) {
  const auto length = static_cast<std::intptr_t>(payload.size());
  QCoreApplication::postEvent(this, new PrivateMessageEvent(PrivateMessage::UM_DELIVERY_REPORT, 0, length,
                                                            std::move(payload)));
}

}  // namespace quorix::client

#include "Client/Quorix/notes/note_window.h"

#include <cctype>

#include "Client/Quorix/notes/address_lists.h"
#include "Client/Quorix/notes/post_office.h"
#include "Client/Quorix/settings/message_boxes.h"

namespace quorix::client {

int nextSendFrame(int state) {
  switch (state) {
    case kSendIdle:
    case kSending2: return kSending1;
    case kSending1: return kSending2;
    default: return kSendIdle;
  }
}

std::string capitalisedName(const std::string& name) {
  std::string shown = name;
  if (!shown.empty()) shown[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(shown[0])));
  return shown;
}

void NoteWindow::SetRecord(const NoteRecord& newRecord) {
  record = newRecord;
  applyRecord();
}

bool NoteWindow::SaveBody(compound::Stream& body) {
  if (!modified && !bodyModified()) return true;
  return WriteBody(body);
}

void NoteWindow::CollectModified() {
  if (bodyModified()) modified = true;
}

void NoteWindow::Reply(bool toAll) {
  if (!hasBody()) return;
  insertAtBodyStart("\n---- " + capitalisedName(record.sender) + " wrote ----\n");
  address.to = record.sender;
  // Everybody the note went to, without its sender: only entries equal to
  // the sender's name go, never parts of other names.
  address.cc = toAll ? removeAddress(record.to + ";" + record.cc, record.sender) : std::string();
  record.subject = "Re: " + record.subject;
  record.sender.clear();
  composeMode = kComposeReply;
  applyRecord();
}

void NoteWindow::Forward() {
  if (!hasBody()) return;
  insertAtBodyStart("\n---- Original Message ----\n");
  address.to.clear();
  address.cc.clear();
  record.subject = "[Fwd: " + record.subject + "]";
  record.sender.clear();
  composeMode = kComposeForward;
  applyRecord();
}

void NoteWindow::StartSendAnimation() {
  stopAnimation();
  animationSteps = 0;
  startAnimation();
}

void NoteWindow::SendStarted() {
  sending = true;
  setBodyReadOnly(true);
  StartSendAnimation();
}

void NoteWindow::animationStep() {
  // While the bytes are still on their way no report can come yet: the
  // wait for it starts once the server has the note.
  if (!sending && ++animationSteps >= kSendAnimationSteps) {
    stopAnimation();
    sendState = kSendFailed;
  } else {
    sendState = nextSendFrame(sendState);
  }
  sendStateChanged();
}

void NoteWindow::ShowSendResult(const std::string& failedTo, const std::string& failedCc,
                                const std::string& failedThird) {
  stopAnimation();
  const bool anyFailed = !failedTo.empty() || !failedCc.empty() || !failedThird.empty();
  record.failedTo = failedTo;
  record.failedCc = failedCc;
  record.failedThirdList = failedThird;
  sendState = anyFailed ? kSendFailed : kDelivered;
  sendStateChanged();
  if (hideAfterSuccess && !anyFailed && manager_ != nullptr && manager_->HideNote(this) == 1) DestroyWindow();
}

void NoteWindow::SendFailed() {
  sending = false;
  setBodyReadOnly((record.flags & kNoteFlagReadOnly) != 0);
  ShowSendResult("All", "All", "All");
}

void NoteWindow::DeliveredTo(const std::string& recipient) {
  for (std::string* list : {&record.failedTo, &record.failedCc, &record.failedThirdList}) {
    if (hasAddress(*list, recipient)) *list = removeAddress(*list, recipient);
  }
  if (record.failedTo.empty() && record.failedCc.empty() && record.failedThirdList.empty()) sendState = kDelivered;
  sendStateChanged();
}

void NoteWindow::tellSendFailed(const std::string& text) {
  showMessage(text, MessageBoxButtons::Ok, MessageBoxIcon::Information);
}

void NoteWindow::MarkSent() {
  sending = false;
  animationSteps = 0;
  record.flags |= kNoteFlagsSentNote;
  modified = true;
  setBodyReadOnly(true);
  applyRecord();
}

}  // namespace quorix::client

// CSendToDlg ("Send To..."): the recipients of a note, typed into To and Cc
// or ticked in the active-PC picker that a "+" button fills from the
// server's list, and whether the note hides itself after a send without
// failures. OK checks and normalises the lists (send_to_lists.h).
//
// The server's list is asked for on a worker, apart from the window: while
// it comes the dialog shows that it waits, both "+" wait with it, and the
// fields, OK and Cancel stay in use. The picker opens once the list has
// arrived; a dialog closed before that drops the late answer.
#pragma once

#include <QDialog>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "Client/Quorix/link/background_request.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quorix::widgets {
class CWaitSign;
}

namespace quorix::client::pickers {

// Where the "+" buttons ask for the PC list: the server's address (host
// order, 0 while none is known) and its request port.
struct ServerEndpoint {
  std::uint32_t address = 0;
  std::uint16_t port = 6501;
};
void setSendToServerForTesting(std::function<ServerEndpoint()> server);

class CSendToDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CSendToDlg(QWidget* parent = nullptr);

  const std::string& finalTo() const { return to_; }
  const std::string& finalCc() const { return cc_; }
  const std::string& finalThird() const { return third_; }
  bool hideOnSuccess() const;
  // Fills To and Cc with lists the note already has (names each followed
  // by ";").
  void setLists(const std::string& to, const std::string& cc);

  // "+" of To (1167) or Cc (1168): asks the server for its list on a
  // worker; once it has arrived the picker runs and the ticked names go in
  // front of the field. 1 when the request went on its way; 0 when none
  // could (no server known, which is logged at once; or a request, or no
  // thread).
  int RequestActivePcs(int button);
  // Whether the server's list is being waited for.
  bool waitingForList() const { return list_.running(); }
  // Runs the picker (tests replace it); its ticked names, or nothing when
  // it was cancelled.
  std::function<std::string(const std::string& list)> runPicker;

  void accept() override;
  // Closing, however it comes, drops a list still on its way.
  void done(int result) override;
  QLineEdit* toEdit() const { return to_edit_; }
  QLineEdit* ccEdit() const { return cc_edit_; }
  QCheckBox* hideBox() const { return hide_; }
  widgets::CWaitSign* waitSign() const { return wait_; }

 private:
  struct ListReply {
    bool arrived = false;
    std::string list;
  };
  // On the window's thread, for the worker's notice.
  void OnListArrived();
  void showWaiting(bool waiting);

  QLineEdit* to_edit_;
  QLineEdit* cc_edit_;
  QCheckBox* hide_;
  QPushButton* to_plus_;
  QPushButton* cc_plus_;
  widgets::CWaitSign* wait_;
  int plus_pressed_ = 0;  // the "+" whose list is awaited: 1167, 1168, or 0
  std::string to_, cc_, third_;
  // Last, so that it goes first: a worker's notice, which reaches this
  // dialog, is dropped before any part of it goes.
  BackgroundRequest<ListReply> list_;
};

}  // namespace quorix::client::pickers

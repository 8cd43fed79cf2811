// CRemoteExecuteDlg ("Remote execute"): collects a remote install: the
// update's name, the PCs, the share files to copy and the one to copy and
// execute. OK closes only when the checks pass; the order is then read
// with order(). With a send set, OK hands the order to it instead and the
// dialog stays open, showing that it waits for the server (the fields and
// OK wait with it, Cancel gives up), until the send tells it has ended.
#pragma once

#include <QDialog>
#include <functional>

#include "Client/Quorix/remoteinstall/remote_execute_input.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace quorix::widgets {
class CWaitSign;
}

namespace quorix::client {

class CRemoteExecuteDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CRemoteExecuteDlg(QWidget* parent = nullptr);

  // Picks a file for Add and Browse (the open dialog; tests replace it).
  std::function<QString(QWidget*)> pickFile;

  // What OK starts with the checked order, instead of closing; it answers
  // later through sendEnded.
  void setSend(std::function<void(const RemoteExecuteOrder& order)> send) { send_ = std::move(send); }
  // The send has ended: the dialog closes, accepted when the order went.
  void sendEnded(bool sent);
  bool sending() const;

  void OnAdd();
  void OnBrowse();
  void accept() override;
  const RemoteExecuteOrder& order() const { return order_; }

  QLineEdit* nameEdit() const { return name_; }
  QLineEdit* pcEdit() const { return pcs_; }
  QListWidget* copyList() const { return files_; }
  QLineEdit* executeEdit() const { return execute_; }
  widgets::CWaitSign* waitSign() const { return wait_; }

 private:
  // The chosen path as a share path: a file under the shares root is given
  // back in "\\HOST\SHARE\..." form.
  static QString asSharePath(const QString& picked);
  void showSending(bool sending);

  QLineEdit* name_;
  QLineEdit* pcs_;
  QListWidget* files_;
  QLineEdit* execute_;
  QPushButton* add_;
  QPushButton* browse_;
  QPushButton* ok_;
  widgets::CWaitSign* wait_;
  RemoteExecuteOrder order_;
  std::function<void(const RemoteExecuteOrder&)> send_;
};

}  // namespace quorix::client

// CRemoteExecuteDlg ("Remote execute"): collects a remote install: the
// update's name, the PCs, the share files to copy and the one to copy and
// execute. OK closes only when the checks pass; the order is then read
// with order().
#pragma once

#include <QDialog>
#include <functional>

#include "Client/Quorix/remoteinstall/remote_execute_input.h"

class QLineEdit;
class QListWidget;

namespace quorix::client {

class CRemoteExecuteDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CRemoteExecuteDlg(QWidget* parent = nullptr);

  // Picks a file for Add and Browse (the open dialog; tests replace it).
  std::function<QString(QWidget*)> pickFile;

  void OnAdd();
  void OnBrowse();
  void accept() override;
  const RemoteExecuteOrder& order() const { return order_; }

  QLineEdit* nameEdit() const { return name_; }
  QLineEdit* pcEdit() const { return pcs_; }
  QListWidget* copyList() const { return files_; }
  QLineEdit* executeEdit() const { return execute_; }

 private:
  // The chosen path as a share path: a file under the shares root is given
  // back in "\\HOST\SHARE\..." form.
  static QString asSharePath(const QString& picked);

  QLineEdit* name_;
  QLineEdit* pcs_;
  QListWidget* files_;
  QLineEdit* execute_;
  RemoteExecuteOrder order_;
};

}  // namespace quorix::client

// CLoginDlg: the modal "Login" dialog that asks for the administrator
// password (at most 8 characters, shown as masks). It only collects the
// text; the caller hashes it and asks the server.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <string>

namespace quorix::client::views {

class CLoginDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CLoginDlg(QWidget* parent = nullptr);

  // The typed text after an accepted exec.
  std::string m_password;

  void accept() override;
  QLineEdit* passwordEdit() { return password_; }

 private:
  QLineEdit* password_;
};

}  // namespace quorix::client::views

// CLoginDlg: the modal "Login" dialog that asks for the administrator
// password (at most 8 characters, shown as masks). It collects the text;
// with a check set, OK hands the text to it and the dialog stays open,
// showing that it waits for the server (the password and OK wait with it,
// Cancel gives up), until the check tells it how the server answered.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <functional>
#include <string>

#include "Client/Quorix/widgets/wait_sign.h"

class QPushButton;

namespace quorix::client::views {

class CLoginDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CLoginDlg(QWidget* parent = nullptr);

  // The typed text after an accepted exec (or once OK handed it to the check).
  std::string m_password;

  // What OK starts with the typed text, instead of closing; it answers
  // later through checkEnded.
  void setCheck(std::function<void(const std::string& password)> check) { check_ = std::move(check); }
  // The server answered: the dialog closes, accepted or not.
  void checkEnded(bool accepted);
  bool checking() const { return wait_->waiting(); }

  void accept() override;
  QLineEdit* passwordEdit() { return password_; }
  QPushButton* okButton() { return ok_; }
  widgets::CWaitSign* waitSign() { return wait_; }

 private:
  QLineEdit* password_;
  QPushButton* ok_ = nullptr;
  widgets::CWaitSign* wait_;
  std::function<void(const std::string&)> check_;
};

}  // namespace quorix::client::views

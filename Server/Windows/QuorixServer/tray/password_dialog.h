// Dialog 113 "Configure Admin Password....": the current password, the new
// one and its confirmation, each at most 8 characters.
#pragma once

#include <QDialog>

class QLineEdit;

namespace quorix::server {
struct ServerContext;
}

namespace quorix::server::tray {

class PasswordDialog : public QDialog {
 public:
  explicit PasswordDialog(ServerContext& context, QWidget* parent = nullptr);

  QLineEdit* currentField() const { return current_; }   // 1003
  QLineEdit* newField() const { return new_; }           // 1005
  QLineEdit* confirmField() const { return confirm_; }   // 1006
  // OK: changes the password and closes, or tells why not and stays open.
  void confirm();

 private:
  ServerContext& context_;
  QLineEdit* current_;
  QLineEdit* new_;
  QLineEdit* confirm_;
};

}  // namespace quorix::server::tray

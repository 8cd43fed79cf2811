// Dialog 117 "Quorix Server-Preference.........": time synchronisation and
// the largest log size. OK applies both; the close box cancels.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace quorix::server {
struct ServerContext;
}

namespace quorix::server::tray {

class PreferencesDialog : public QDialog {
 public:
  explicit PreferencesDialog(ServerContext& context, QWidget* parent = nullptr);

  QCheckBox* timeSyncBox() const { return timeSync_; }  // 1022
  QLineEdit* logSizeField() const { return logSize_; }  // 1027
  // OK: applies the values; the dialog stays open when the size is refused.
  void confirm();

 private:
  ServerContext& context_;
  QCheckBox* timeSync_;
  QLineEdit* logSize_;
};

}  // namespace quorix::server::tray

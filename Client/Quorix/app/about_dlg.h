// CAboutDlg: the plain "About Quorix" box of the application's own About
// command: the program's name and version and an OK button.
#pragma once

#include <QDialog>

namespace quorix::client {

class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace quorix::client

// The splash window of the first two seconds of every start: the splash
// picture, modal, closed by the start-up timer; clicks on it do nothing.
#pragma once

#include <QDialog>

namespace quorix::client {

class CSplashDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CSplashDlg(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace quorix::client

// CAboutBoxDlg: the about box of the tray menu's About command: the banner,
// the maker's name and address, and the maker's mail address, order page
// and web site as blue underlined links. The pointer turns into a hand over
// the three links only; a click on one opens the mail program or the web
// browser with the desktop's opener.
#pragma once

#include <QDialog>

class QLabel;

namespace quorix::widgets {

class CAboutBoxDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kTitle = "About Quorix - Version 3.5";
  static constexpr const char* kMakerName = "Orvane Software Ltd.";
  static constexpr const char* kMailAddress = "support@orvane.example";
  static constexpr const char* kOrderPage = "https://www.orvane.example/order";
  static constexpr const char* kWebSite = "https://www.orvane.example";

  explicit CAboutBoxDlg(QWidget* parent = nullptr);

  QLabel* mailLink() const { return mailLink_; }
  QLabel* orderLink() const { return orderLink_; }
  QLabel* webLink() const { return webLink_; }
  QLabel* makerName() const { return makerName_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QLabel* addStatic(const QString& text, const QRect& units);
  QLabel* addLink(const QString& text, const QRect& units);

  QLabel* makerName_ = nullptr;
  QLabel* mailLink_ = nullptr;
  QLabel* orderLink_ = nullptr;
  QLabel* webLink_ = nullptr;
};

}  // namespace quorix::widgets

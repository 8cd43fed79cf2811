// Dialog 108 "About Quorix Server Version 3.5": the banner, the maker's
// name, address, telephone, fax and e-mail address, and OK.
#pragma once

#include <QDialog>

namespace quorix::server::tray {

class AboutDialog : public QDialog {
 public:
  explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace quorix::server::tray

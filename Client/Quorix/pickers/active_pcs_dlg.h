// CActivePcsDlg ("Active PC's"): the server's PCs in a sorted check list,
// each with a capital first letter; OK gives the ticked names.
#pragma once

#include <QDialog>
#include <string>

class QListWidget;

namespace quorix::client::pickers {

class CActivePcsDlg : public QDialog {
  Q_OBJECT
 public:
  CActivePcsDlg(QWidget* parent, const std::string& list);

  // The ticked names in display order, each followed by ";" (after OK).
  const std::string& pickedNames() const { return picked_; }
  QListWidget* list() const { return list_; }
  void accept() override;

 private:
  QListWidget* list_;
  std::string picked_;
};

}  // namespace quorix::client::pickers

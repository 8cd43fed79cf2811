#include "Client/Quorix/pickers/active_pcs_dlg.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "Client/Quorix/pickers/send_to_lists.h"
#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/records/cp1252_text.h"
#include "Client/Quorix/widgets/hover_bitmap_button.h"

namespace quorix::client::pickers {

CActivePcsDlg::CActivePcsDlg(QWidget* parent, const std::string& listText) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Active PC's"));
  setFixedSize(240, 280);
  auto* caption = new QLabel(QStringLiteral("Select the PC's"), this);
  caption->setGeometry(12, 8, 216, 18);
  list_ = new QListWidget(this);
  list_->setGeometry(12, 30, 216, 200);
  list_->setSortingEnabled(true);
  for (const std::string& line : activePcLines(listText)) {
    auto* item = new QListWidgetItem(client::fromCp1252(line), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  auto* ok = new widgets::CHoverBitmapButton(QStringLiteral("OK"), this);
  ok->LoadBitmaps(widgets::IDB_BUTTON_OK);
  ok->SetBitmapPosition(1);
  ok->setGeometry(56, 242, 80, 26);
  auto* cancel = new widgets::CHoverBitmapButton(QStringLiteral("Cancel"), this);
  cancel->LoadBitmaps(widgets::IDB_BUTTON_CANCEL);
  cancel->SetBitmapPosition(1);
  cancel->setGeometry(148, 242, 80, 26);
  connect(ok, &QPushButton::clicked, this, &CActivePcsDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CActivePcsDlg::reject);
}

void CActivePcsDlg::accept() {
  std::vector<std::string> ticked;
  for (int i = 0; i < list_->count(); ++i) {
    if (list_->item(i)->checkState() == Qt::Checked) ticked.push_back(client::toCp1252(list_->item(i)->text()));
  }
  picked_ = pickedList(ticked);
  QDialog::accept();
}

}  // namespace quorix::client::pickers

#include "Client/Quorix/app/about_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Client/Quorix/widgets/bitmaps.h"

namespace quorix::client {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("About Quorix");
  auto* icon = new QLabel(this);
  icon->setPixmap(widgets::loadBitmap(widgets::IDB_ABOUT).scaled(32, 32));
  auto* text = new QLabel("Quorix Version 3.0\nAn office utility for the PCs of one local network.", this);
  auto* row = new QHBoxLayout;
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addWidget(text, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &CAboutDlg::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
  setFixedSize(sizeHint());
}

}  // namespace quorix::client

#include "Client/Quorix/remoteinstall/remote_execute_dlg.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <initializer_list>

#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/cp1252_field.h"
#include "Client/Quorix/records/cp1252_text.h"
#include "Client/Quorix/widgets/hover_bitmap_button.h"
#include "Client/Quorix/widgets/wait_sign.h"
#include "Platform/files/share_paths.h"

namespace quorix::client {
namespace {

QLabel* caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font("MS Sans Serif");
  font.setPointSize(8);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  return label;
}

void information(const char* text) { showMessage(text, MessageBoxButtons::Ok, MessageBoxIcon::Information); }

}  // namespace

CRemoteExecuteDlg::CRemoteExecuteDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Remote execute");
  pickFile = [](QWidget* owner) {
    return QFileDialog::getOpenFileName(owner, QString(), QString::fromStdString(platform::sharesRoot()), QString(),
                                        nullptr, QFileDialog::DontConfirmOverwrite);
  };
  name_ = new QLineEdit(this);
  pcs_ = new QLineEdit(this);
  widgets::guardCp1252Field(name_);
  widgets::guardCp1252Field(pcs_);
  files_ = new QListWidget(this);
  files_->setMinimumHeight(90);
  execute_ = new QLineEdit(this);
  add_ = new QPushButton("&Add", this);
  browse_ = new QPushButton("&Browse", this);
  auto* ok = new widgets::CHoverBitmapButton("OK", this);
  ok->LoadBitmaps(widgets::IDB_BUTTON_OK);
  ok->SetBitmapPosition(1);
  ok_ = ok;
  wait_ = new widgets::CWaitSign("Sending the request to the server...", this, this);
  auto* cancel = new widgets::CHoverBitmapButton("Cancel", this);
  cancel->LoadBitmaps(widgets::IDB_BUTTON_CANCEL);
  cancel->SetBitmapPosition(1);

  auto* layout = new QGridLayout(this);
  layout->addWidget(caption("Name of the Update", this), 0, 0, 1, 2);
  layout->addWidget(name_, 1, 0, 1, 2);
  auto* pcCaption = new QHBoxLayout;
  pcCaption->addWidget(caption("Pc Names", this));
  pcCaption->addWidget(new QLabel("( Separated by (, ) or (;) or (blank) )", this));
  pcCaption->addStretch();
  layout->addLayout(pcCaption, 2, 0, 1, 2);
  layout->addWidget(pcs_, 3, 0, 1, 2);
  layout->addWidget(caption("Files to copy", this), 4, 0);
  layout->addWidget(files_, 5, 0);
  auto* addColumn = new QVBoxLayout;
  addColumn->addWidget(add_);
  addColumn->addStretch();
  layout->addLayout(addColumn, 5, 1);
  layout->addWidget(caption("File to copy and execute ", this), 6, 0, 1, 2);
  layout->addWidget(execute_, 7, 0);
  layout->addWidget(browse_, 7, 1);
  layout->addWidget(wait_, 8, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons, 9, 0, 1, 2);
  layout->setColumnStretch(0, 1);

  connect(add_, &QPushButton::clicked, this, &CRemoteExecuteDlg::OnAdd);
  connect(browse_, &QPushButton::clicked, this, &CRemoteExecuteDlg::OnBrowse);
  connect(ok, &QPushButton::clicked, this, &CRemoteExecuteDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CRemoteExecuteDlg::reject);
  resize(420, 360);
}

QString CRemoteExecuteDlg::asSharePath(const QString& picked) {
  std::string share;
  if (platform::sharePathOf(picked.toStdString(), share, platform::sharesRoot())) return QString::fromStdString(share);
  return picked;
}

void CRemoteExecuteDlg::OnAdd() {
  const QString path = asSharePath(pickFile(this));
  switch (checkChosenFile(path.toStdString())) {
    case ChosenFile::Ignored: break;
    case ChosenFile::Accepted: files_->addItem(path); break;
    case ChosenFile::NotShared: information(kOnlySharedFiles); break;
  }
}

void CRemoteExecuteDlg::OnBrowse() {
  const QString path = asSharePath(pickFile(this));
  switch (checkChosenFile(path.toStdString())) {
    case ChosenFile::Ignored: break;
    case ChosenFile::Accepted: execute_->setText(path); break;
    case ChosenFile::NotShared: information(kOnlySharedFile); break;
  }
}

bool CRemoteExecuteDlg::sending() const { return wait_->waiting(); }

void CRemoteExecuteDlg::showSending(bool sending) {
  // The order waits with the server: what is sent is what the dialog shows.
  for (QWidget* part : std::initializer_list<QWidget*>{name_, pcs_, files_, execute_, add_, browse_, ok_}) {
    part->setEnabled(!sending);
  }
  if (sending) {
    wait_->start();
  } else {
    wait_->stop();
  }
}

void CRemoteExecuteDlg::sendEnded(bool sent) {
  showSending(false);
  if (sent) {
    QDialog::accept();
  } else {
    QDialog::reject();
  }
}

void CRemoteExecuteDlg::accept() {
  if (sending()) return;
  RemoteExecuteInput input;
  input.name = client::toCp1252(name_->text());
  input.pcNames = client::toCp1252(pcs_->text());
  for (int i = 0; i < files_->count(); ++i) input.listLines.push_back(files_->item(i)->text().toStdString());
  input.fileToExecute = execute_->text().toStdString();
  const RemoteExecuteCheck check = checkRemoteExecute(input, order_);
  switch (check) {
    case RemoteExecuteCheck::Ok:
      if (!send_) {
        QDialog::accept();
        return;
      }
      showSending(true);
      send_(order_);
      return;
    case RemoteExecuteCheck::NoPcName: {
      BoxRequest box;
      box.text = kSpecifyPcName;
      box.style.systemModal = true;
      showMessage(box);
      return;
    }
    case RemoteExecuteCheck::NoName: information(kSpecifyName); return;
    case RemoteExecuteCheck::NoFiles: showMessage(kFilesNotSelected); return;
  }
}

}  // namespace quorix::client

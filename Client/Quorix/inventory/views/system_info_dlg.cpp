#include "Client/Quorix/inventory/views/system_info_dlg.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>

#include "Client/Quorix/inventory/views/admin_pictures.h"
#include "Client/Quorix/inventory/views/dialog_units.h"

namespace quorix::client::views {

PictureButton::PictureButton(const QPixmap& normal, const QPixmap& pressed, QWidget* parent)
    : QAbstractButton(parent), normal_(normal), pressed_(pressed) {
  setFixedSize(normal_.size());
  setFocusPolicy(Qt::StrongFocus);
}

void PictureButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(0, 0, isDown() ? pressed_ : normal_);
}

RememberedTab& CSystemInfoDlg::rememberedTab() {
  static RememberedTab tab;
  return tab;
}

CSystemInfoDlg::CSystemInfoDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("System Information");
  setFixedSize(dluX(370), dluY(205));
  auto* frame = new QGroupBox(this);
  frame->setGeometry(dluRect(0, 0, 369, 204));
  auto* banner = new QLabel(this);
  banner->setPixmap(adminPicture(IDB_SYSINFO_BANNER));
  banner->setGeometry(dluRect(4, 7, 361, 23));
  tabs_ = new widgets::CMSFlexGrid(this);
  tabs_->setGeometry(dluRect(4, 33, 66, 144));
  StyleTabGrid(*tabs_);
  content_ = new widgets::CMSFlexGrid(this);
  content_->setGeometry(dluRect(70, 33, 296, 144));
  StyleContentGrid(*content_);
  KeepContentColumnsFitted(*content_);
  auto* ok = new PictureButton(adminPicture(IDB_SYSINFO_OK), adminPicture(IDB_SYSINFO_OK_PRESSED), this);
  ok->move(dluX(159), dluY(181));
  connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
  connect(tabs_, &widgets::CMSFlexGrid::Click, this, [this] { ShowSelectedTab(); });
}

CSystemInfoDlg::~CSystemInfoDlg() = default;

void CSystemInfoDlg::CollectInventory() { snapshot_.Collect(); }
void CSystemInfoDlg::ReleaseInventory() { snapshot_.Release(); }

void CSystemInfoDlg::OnInitDialog() {
  // The collection runs before the dialog is shown; it is not refreshed
  // while the dialog is open.
  CollectInventory();
  collected_ = true;
  SetupTabGrid(*tabs_, TabStyle::Dialog);
  tabs_->SetRow(0);
  tabs_->SetCol(0);
  ShowSelectedTab();
}

int CSystemInfoDlg::exec() {
  OnInitDialog();
  return QDialog::exec();
}

void CSystemInfoDlg::done(int result) {
  // OK, the close box and Escape all end here: the inventory goes back once.
  if (collected_) {
    ReleaseInventory();
    collected_ = false;
  }
  QDialog::done(result);
}

void CSystemInfoDlg::ShowSelectedTab() {
  const int tab = SelectCurrentTab(*tabs_, rememberedTab());
  if (!collected_) return;
  if (const auto content = FillTab(tab, SourceFromInventory(shownRecords()), TabStyle::Dialog)) {
    ShowTabContent(*content_, *content);
  }
}

}  // namespace quorix::client::views

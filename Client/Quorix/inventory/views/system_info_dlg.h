// CSystemInfoDlg: the modal "System Information" dialog, the inventory of
// the PC the client runs on in the five tabs of the network window's view.
// It collects the inventory through the inventory library when it opens
// and hands it back when it closes, exactly once, whichever way it closes.
#pragma once

#include <QAbstractButton>
#include <QDialog>

#include "Client/Quorix/inventory/views/system_info_grids.h"
#include "Client/Quorix/link/inventory_snapshot.h"
#include "Client/Quorix/widgets/flex_grid.h"

namespace quorix::client::views {

// A button drawn as one picture, and another while it is held down.
class PictureButton : public QAbstractButton {
  Q_OBJECT
 public:
  PictureButton(const QPixmap& normal, const QPixmap& pressed, QWidget* parent = nullptr);
  QSize sizeHint() const override { return normal_.size(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap normal_;
  QPixmap pressed_;
};

class CSystemInfoDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CSystemInfoDlg(QWidget* parent = nullptr);
  ~CSystemInfoDlg() override;

  int exec() override;
  void done(int result) override;

  // Collects the inventory and shows the General tab (what exec does first).
  void OnInitDialog();
  void ShowSelectedTab();
  widgets::CMSFlexGrid& tabGrid() { return *tabs_; }
  widgets::CMSFlexGrid& contentGrid() { return *content_; }

  // The tab the dialog shows, shared by every dialog of this kind.
  static RememberedTab& rememberedTab();

 protected:
  // Fills the records through the library's Get functions, and hands them
  // back through its Free functions.
  virtual void CollectInventory();
  virtual void ReleaseInventory();
  const InventoryRecords& records() const { return snapshot_.records(); }
  // For collectors of their own: the records to show.
  virtual const InventoryRecords& shownRecords() const { return snapshot_.records(); }

 private:
  widgets::CMSFlexGrid* tabs_;
  widgets::CMSFlexGrid* content_;
  InventorySnapshot snapshot_;
  bool collected_ = false;
};

}  // namespace quorix::client::views

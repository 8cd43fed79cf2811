// CQuorixView: the right-hand pane of the network window. A form that shows
// the selected PC's inventory in five tabs (General, Drives, Printers,
// Devices, Software) and under them the network's counts: PCs per Windows
// version, per state, and in all. It reads the main window's PC information
// and PC list when its document says one PC's information arrived (hint 3);
// a tab whose record is missing keeps what it showed. The form grows with
// the view: the inventory grids take the room, the counts stay below them.
#pragma once

#include <QLabel>
#include <QScrollArea>

#include "Client/Quorix/inventory/system_info_tabs.h"
#include "Client/Quorix/inventory/views/quorix_doc.h"
#include "Client/Quorix/inventory/views/system_info_grids.h"
#include "Client/Quorix/widgets/flex_grid.h"

namespace quorix::client::views {

class SystemInfoForm;

class CQuorixView : public QScrollArea, public DocumentView {
  Q_OBJECT
 public:
  explicit CQuorixView(QWidget* parent = nullptr);

  void OnInitialUpdate();
  void OnUpdate(DocumentView* sender, int hint) override;
  // Posts the Update database command to the main window.
  void OnRefreshView() override;

  // Fills the content grid with the tab the selector's current cell names.
  void ShowSelectedTab();

  widgets::CMSFlexGrid& tabGrid() { return *tabs_; }
  widgets::CMSFlexGrid& contentGrid() { return *content_; }
  // The eleven count texts, by the id of their static text.
  QString countText(int id) const;
  // The title band's text.
  QString titleText() const;

  // The tab the view shows, shared by every view of this kind.
  static RememberedTab& rememberedTab();
  // The form's first (and smallest) size; it grows with the view.
  static QSize formSize();

 private:
  void setCounts(const NetworkCountTexts& texts);

  SystemInfoForm* form_;
  widgets::CMSFlexGrid* tabs_;
  widgets::CMSFlexGrid* content_;
  std::vector<std::pair<int, QLabel*>> counts_;
};

}  // namespace quorix::client::views

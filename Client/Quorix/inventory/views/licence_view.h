// CLicenceView: the administrator's window onto the server's software
// licence table. One grid row per title: number, name, installations,
// licences, alert limit and the alert box; bold when the installations pass
// the alert limit or the licences, red when they pass the licences. A click
// on the alert box switches the title's alerts, a double click lists the
// PCs that have it or edits its licences, the right button opens the
// Options menu; the View commands narrow the table to the alertable or the
// violated titles and fetch it again.
//
// The view owns its LicenceRequest: the fetch runs on a worker and its
// notice (UM_LICENCES_READY) is handled here, on the UI thread. While a
// fetch runs the commands that would change the list wait for it: the
// display mode still changes and is used when the fetch ends.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "Client/Quorix/vocabulary/private_messages.h"
#include "Client/Quorix/inventory/licence_display.h"
#include "Client/Quorix/inventory/licence_request.h"
#include "Client/Quorix/inventory/views/quorix_doc.h"
#include "Client/Quorix/widgets/flex_grid.h"
#include "Client/Quorix/widgets/tip_wnd.h"

namespace quorix::client::views {

// The licence view's commands.
enum LicenceCommand : int {
  ID_MODIFY_LICENCE = 32786,
  ID_VIEW_ALL = 32814,
  ID_VIEW_ALERTABLE_OLD = 32815,
  ID_INSTALLED_PCS = 32819,
  ID_VIEW_VIOLATED = 32820,
  ID_VIEW_ALERTABLE = 32821,
};

class CLicenceView : public QWidget, public DocumentView {
  Q_OBJECT
 public:
  explicit CLicenceView(QWidget* parent = nullptr,
                        std::function<ServerTarget()> target = CurrentServerTarget,
                        std::function<AdminCredentials()> credentials = CurrentAdminCredentials);
  ~CLicenceView() override;

  void OnInitialUpdate();
  void OnUpdate(DocumentView*, int) override {}
  void OnRefreshView() override;
  void OnExportView() override;
  bool OnCommand(int id) override;

  void InitGrid();
  void SizeColumns();
  void FillRow(int gridRow, const LicenceRecord& record);

  widgets::CMSFlexGrid& grid() { return *grid_; }
  LicenceRequest& request() { return request_; }
  const std::vector<LicenceRecord>& displayList() const { return display_; }
  LicenceDisplayMode displayMode() const { return mode_; }

  widgets::CTipWnd& helpTip() { return tip_; }

  // Where the export's workbook goes: asks the user; empty to cancel.
  void setExportPathChooser(std::function<std::string()> chooser) { choosePath_ = std::move(chooser); }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void startFetch();
  void onLicencesReady(std::intptr_t wParam, std::intptr_t lParam);
  void onShowInstalledPcs(int gridRow);
  void onModifyLicences(int gridRow);
  void onLicenceMenu(const QPoint& screenPoint);
  void setMode(LicenceDisplayMode mode);
  void post(PrivateMessage message, std::intptr_t wParam, std::intptr_t lParam);

  widgets::CMSFlexGrid* grid_;
  bool firstSize_ = true;
  LicenceRequest request_;
  QPixmap alertOff_;
  QPixmap alertOn_;
  LicenceDisplayMode mode_ = LicenceDisplayMode::All;
  std::vector<LicenceRecord> display_;
  widgets::CTipWnd tip_;
  bool tipCreated_ = false;
  std::function<std::string()> choosePath_;
};

}  // namespace quorix::client::views

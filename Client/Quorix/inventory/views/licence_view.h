// CLicenceView: the administrator's window onto the server's software
// licence table. One grid row per title: number, name, installations,
// licences, alert limit and the alert box; bold when the installations pass
// the alert limit or the licences, red when they pass the licences. A click
// on the alert box switches the title's alerts, a double click lists the
// PCs that have it or edits its licences, the right button opens the
// Options menu; the View commands narrow the table to the alertable or the
// violated titles and fetch it again.
//
// The view owns its LicenceRequest: the fetch and every change run on a
// worker, their notice (UM_LICENCES_READY) is handled here, on the UI
// thread, and while one runs the view shows that it waits for the server
// and goes on answering. The commands that would change the list wait for
// it: the display mode still changes and is used by the next fetch.
//
// A title is changed with what the server holds now: a double click on its
// licences (or the Modify command) and a click on its alert box read the
// table first, so the "Modify Licences" dialog offers the server's values
// and an alert switch never puts back licences changed meanwhile by
// another administrator.
//
// A request the server refuses for its login (the server was restarted or
// lost meanwhile, or the password changed) has the view ask for the login
// again, once for each thing the user asked for, and go on with it.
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
#include "Client/Quorix/widgets/wait_sign.h"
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
  widgets::CWaitSign& waitSign() { return *wait_; }

  // Where the export's workbook goes: asks the user; empty to cancel.
  void setExportPathChooser(std::function<std::string()> chooser) { choosePath_ = std::move(chooser); }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // What the user asks of one title once the table is read again.
  enum class TitleAction { None, Modify, ToggleAlert };
  // The values a change gives its title, kept to send it again after a
  // new login.
  struct TitleChange {
    int displayIndex = -1;
    std::string name;
    std::uint32_t licences = 0;
    std::uint32_t alertLimit = 0;
    std::uint8_t alertFlag = 0;
  };

  // Something new the user asked for: the login may be asked again for it.
  void userAsked() { loginAskedAgain_ = false; }
  // Asks for the login again unless that was done for what the user asked
  // last; true when the server accepted it.
  bool askLoginAgain();
  // Reads the table again (after asking for the login when there is none),
  // then does the title action waiting for it.
  void startFetch();
  void startChange(const TitleChange& change);
  // Reads the table again and then does action on the title of that grid row.
  void actOnTitle(TitleAction action, int gridRow);
  void openModifyDialog(const std::string& name);
  void toggleAlert(const std::string& name);
  void onLicencesReady(std::intptr_t wParam, std::intptr_t lParam);
  void onFetched();
  void onChanged(std::intptr_t displayIndex);
  void onShowInstalledPcs(int gridRow);
  void onModifyLicences(int gridRow);
  void onLicenceMenu(const QPoint& screenPoint);
  void setMode(LicenceDisplayMode mode);
  void post(PrivateMessage message, std::intptr_t wParam, std::intptr_t lParam);

  widgets::CMSFlexGrid* grid_;
  bool firstSize_ = true;
  std::function<ServerTarget()> target_;
  std::function<AdminCredentials()> credentials_;
  LicenceRequest request_;
  widgets::CWaitSign* wait_;
  bool loginAskedAgain_ = false;
  // A fetch is wanted once the change under way has ended (a View command
  // or Refresh during it).
  bool fetchAfterChange_ = false;
  TitleAction titleAction_ = TitleAction::None;
  std::string actionTitle_;
  TitleChange change_;
  QPixmap alertOff_;
  QPixmap alertOn_;
  LicenceDisplayMode mode_ = LicenceDisplayMode::All;
  std::vector<LicenceRecord> display_;
  widgets::CTipWnd tip_;
  bool tipCreated_ = false;
  std::function<std::string()> choosePath_;
};

}  // namespace quorix::client::views

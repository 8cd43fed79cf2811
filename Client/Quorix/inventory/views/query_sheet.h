// The query builder: the modal "Query" sheet with seven criteria pages
// (Processor, Windows, Computer, Drives, Printer, Device, Software). Every
// field holds "*" (any) unless the user narrows it; each page but Software
// checks its numeric fields when it is left, however it is left, and OK
// checks the page that is open before it runs the query. OK runs the query on the server and shows
// the result dialog, and the sheet stays open for the next run; Default
// puts every page back to its defaults; Cancel closes. While the server
// answers, the sheet shows that it waits (OK and Default wait with it) and
// the program goes on answering; Cancel then forgets the query.
#pragma once

#include <QDialog>
#include <QTabWidget>
#include <vector>

#include "Client/Quorix/inventory/query_engine.h"
#include "Client/Quorix/inventory/query_pages.h"
#include "Client/Quorix/widgets/wait_sign.h"

class QPushButton;

namespace quorix::client::views {

// One criteria page, built from its table: its fields' values and the
// controls they are exchanged with.
class CQueryPage : public QWidget {
  Q_OBJECT
 public:
  CQueryPage(int page, QWidget* parent = nullptr);

  int pageIndex() const { return page_; }
  const PageValues& values() const { return values_; }
  // The page's defaults; written into the controls when refresh is set.
  void SetDefaults(bool refresh);
  // The data exchange: controls into values, values into controls.
  void SaveControls();
  void LoadControls();
  // The check of leaving the page: saves the controls, checks the fields in
  // order and, at the first that fails, shows its message and puts the
  // focus on it. True when the page may be left.
  bool OnKillActive();
  QWidget* control(std::size_t field) const { return controls_[field]; }

 private:
  int page_;
  PageValues values_;
  std::vector<QWidget*> controls_;
};

class CQueryProcessor : public CQueryPage {
 public:
  explicit CQueryProcessor(QWidget* parent = nullptr) : CQueryPage(kPageProcessor, parent) {}
};
class CQueryWindows : public CQueryPage {
 public:
  explicit CQueryWindows(QWidget* parent = nullptr) : CQueryPage(kPageWindows, parent) {}
};
class CQueryComputer : public CQueryPage {
 public:
  explicit CQueryComputer(QWidget* parent = nullptr) : CQueryPage(kPageComputer, parent) {}
};
class CQueryDrives : public CQueryPage {
 public:
  explicit CQueryDrives(QWidget* parent = nullptr) : CQueryPage(kPageDrives, parent) {}
};
class CQueryPrinter : public CQueryPage {
 public:
  explicit CQueryPrinter(QWidget* parent = nullptr) : CQueryPage(kPagePrinter, parent) {}
};
class CQueryDevice : public CQueryPage {
 public:
  explicit CQueryDevice(QWidget* parent = nullptr) : CQueryPage(kPageDevice, parent) {}
};
class CQuerySoftware : public CQueryPage {
 public:
  explicit CQuerySoftware(QWidget* parent = nullptr) : CQueryPage(kPageSoftware, parent) {}
};

class CQuerySheet : public QDialog {
  Q_OBJECT
 public:
  CQuerySheet(CQueryManager& engine, QWidget* parent = nullptr);
  ~CQuerySheet() override;

  CQueryPage& page(int index) { return *pages_[static_cast<std::size_t>(index)]; }
  int activeIndex() const { return tabs_->currentIndex(); }
  // Moves to another page when the open one may be left; true when it moved.
  bool SetActivePage(int index);

  void OnDefault();
  // Checks and saves the open page and starts the query; its result is
  // shown when the server has answered.
  void OnOK();
  void reject() override;
  widgets::CWaitSign& waitSign() { return *wait_; }
  // The criteria of every page, as the query would send them.
  std::vector<PageValues> pageValues() const;

 private:
  // A page change of any kind: the page left is saved and checked, and the
  // change is undone when it refuses.
  void onPageChanged(int index);
  // The query's end, on the sheet's thread: its result dialog, or why not.
  void onQueryDone();

  CQueryManager& engine_;
  QTabWidget* tabs_;
  std::vector<CQueryPage*> pages_;
  QPushButton* default_;
  QPushButton* ok_;
  widgets::CWaitSign* wait_;
  int shownPage_ = 0;
};

// Runs the sheet modally for the engine; 1.
int ShowQuerySheet(CQueryManager& engine, QWidget* parent = nullptr);

}  // namespace quorix::client::views

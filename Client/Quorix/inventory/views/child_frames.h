// The two MDI child frames of the document: CChildFrame, the network window
// (a splitter with the tree on the left and the system information on the
// right), and CLicenceFrm, the licence window. A frame hands the Refresh and
// Export messages and the commands of the main window to its active view.
#pragma once

#include <QWidget>
#include <functional>

#include "Client/Quorix/inventory/server_target.h"
#include "Client/Quorix/inventory/views/quorix_doc.h"

class QSplitter;

namespace quorix::client::views {

class CLeftView;
class CQuorixView;
class CLicenceView;

// What the main window needs of its child frames.
class DocumentFrame : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  virtual DocumentView* GetActiveView() const = 0;
  // The view's first display, once the frame is in its window.
  virtual void InitialUpdateFrame() = 0;
  // UM_REFRESH_VIEW and UM_EXPORT_VIEW: to the active view; false without one.
  bool OnRefreshView();
  bool OnExportView();
};

class CChildFrame : public DocumentFrame {
  Q_OBJECT
 public:
  explicit CChildFrame(CQuorixDoc& document, QWidget* parent = nullptr);

  DocumentView* GetActiveView() const override;
  void InitialUpdateFrame() override;
  CLeftView& leftView() { return *left_; }
  CQuorixView& systemInfoView() { return *right_; }
  // The size that shows the tree at its first width beside the whole
  // system-information form.
  QSize sizeShowingAll() const;

 private:
  QSplitter* splitter_;
  CLeftView* left_;
  CQuorixView* right_;
};

class CLicenceFrm : public DocumentFrame {
  Q_OBJECT
 public:
  // target: where the licence view's requests go.
  CLicenceFrm(CQuorixDoc& document, QWidget* parent = nullptr,
              std::function<ServerTarget()> target = CurrentServerTarget);

  DocumentView* GetActiveView() const override;
  void InitialUpdateFrame() override;
  CLicenceView& licenceView() { return *view_; }

 private:
  CLicenceView* view_;
};

}  // namespace quorix::client::views

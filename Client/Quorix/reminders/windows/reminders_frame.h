// The reminders window ("Manage Reminders"): CReminderFrameWnd split into
// the type tree with its three tool buttons (CReminderLeftTopView), a framed
// panel below it (CReminderLeftBottomView) and the list of the selected
// type's reminders (CReminderRightView). The frame remembers the selected
// type and tells the list to reload when the selection changes or an alarm
// went off.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>

#include "Client/Quorix/reminders/reminder_store.h"
#include "Client/Quorix/widgets/color_tree_ctrl.h"
#include "Client/Quorix/widgets/flat_splitter_wnd.h"
#include "Client/Quorix/widgets/owner_frame_wnd.h"
#include "Client/Quorix/widgets/shaped_button.h"

class QTreeWidgetItem;

namespace quorix::reminders::windows {

class CReminderRightView;
class CReminderFrameWnd;

// A round tool button of the reminders window, 34 x 32 pixels, cut to the
// circle of its normal picture, with its normal, hover and pressed pictures.
widgets::CShapedButton* makeToolButton(QWidget* parent, int normalId, int hoverId, int pressedId,
                                       const QString& tip);

class CReminderLeftTopView : public QWidget {
  Q_OBJECT
 public:
  CReminderLeftTopView(CReminderFrameWnd* frame, CReminderStore* store, QWidget* parent = nullptr);

  void LayoutControls();
  void FillTypeTree();
  void OnNewType();
  void OnModifyType();
  void OnDeleteType();

  widgets::CColorTreeCtrl* tree() const { return tree_; }
  QTreeWidgetItem* root() const { return root_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void OnTypeSelChanged();
  QTreeWidgetItem* addTypeItem(const std::string& name);
  // The selected item's text, or empty for the root or no selection.
  std::string selectedTypeText() const;
  // The selected type's item; null (after the message noType when a type
  // should have been chosen) when there is none.
  QTreeWidgetItem* chosenType(const char* noType) const;

  CReminderFrameWnd* frame_;
  CReminderStore* store_;
  widgets::CShapedButton* modify_ = nullptr;
  widgets::CShapedButton* delete_ = nullptr;
  widgets::CShapedButton* new_ = nullptr;
  widgets::CColorTreeCtrl* tree_ = nullptr;
  QTreeWidgetItem* root_ = nullptr;
};

class CReminderLeftBottomView : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class CReminderFrameWnd : public widgets::COwnerFrameWnd {
  Q_OBJECT
 public:
  explicit CReminderFrameWnd(CReminderStore* store, QWidget* parent = nullptr);

  // The painted close button, and every other way of closing the window
  // (the window manager's close, Alt+F4), posts message (wParam SC_CLOSE) to
  // the owner instead of closing it.
  void SetCloseNotify(QObject* owner, int message);
  void SetInitialSizes(QSize maximised);
  // The window's width that shows the type column at its first width and
  // every title of the list whole beside a new reminder's texts (see
  // CReminderRightView::widthShowingTitles).
  int widthShowingTheTitles() const;
  // Places the window at its first place and height, as wide as the list's
  // titles need (at least minimumWidth) within the screen's free area. The
  // window keeps that size, whatever reminders are listed, added or
  // changed, until the user sizes it: a text its column cuts shows whole in
  // the tip under the pointer.
  void placeShowingTheTitles(QPoint topLeft, int minimumWidth, int height);

  std::string selectedTypeName;

  CReminderLeftTopView* typeView() const { return typeView_; }
  CReminderLeftBottomView* panelView() const { return panelView_; }
  CReminderRightView* listView() const { return listView_; }

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  widgets::CFlatSplitterWnd* outer_ = nullptr;
  widgets::CFlatSplitterWnd* nested_ = nullptr;
  CReminderLeftTopView* typeView_ = nullptr;
  CReminderLeftBottomView* panelView_ = nullptr;
  CReminderRightView* listView_ = nullptr;
  QObject* closeOwner_ = nullptr;
  int closeMessage_ = 0;
  int typeColumnWidth_ = 0;
};

}  // namespace quorix::reminders::windows

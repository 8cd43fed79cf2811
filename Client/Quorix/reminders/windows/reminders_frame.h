// The reminders window ("Manage Reminders"): CReminderFrameWnd split into
// the type tree with its three tool buttons (CReminderLeftTopView), a framed
// panel below it (CReminderLeftBottomView) and the list of the selected
// type's reminders (CReminderRightView). The frame remembers the selected
// type and tells the list to reload when the selection changes or an alarm
// went off.
#pragma once

#include <QSplitter>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "Client/Quorix/reminders/reminder_store.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace quorix::reminders::windows {

class CReminderRightView;
class CReminderFrameWnd;

// A round tool button of the reminders window: a picture of a circle with
// a sign on it, 34 x 32 pixels.
QPushButton* makeToolButton(QWidget* parent, const QString& sign, const QString& tip);

class CReminderLeftTopView : public QWidget {
  Q_OBJECT
 public:
  CReminderLeftTopView(CReminderFrameWnd* frame, CReminderStore* store, QWidget* parent = nullptr);

  void LayoutControls();
  void FillTypeTree();
  void OnNewType();
  void OnModifyType();
  void OnDeleteType();

  QTreeWidget* tree() const { return tree_; }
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
  QPushButton* modify_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* new_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QTreeWidgetItem* root_ = nullptr;
};

class CReminderLeftBottomView : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class CReminderFrameWnd : public QWidget {
  Q_OBJECT
 public:
  explicit CReminderFrameWnd(CReminderStore* store, QWidget* parent = nullptr);

  // The painted close button (and every other way of closing) posts this
  // to the owner instead of closing the window; without it the window closes.
  void SetCloseNotify(std::function<void()> notify) { closeNotify_ = std::move(notify); }
  void SetInitialSizes(QSize maximised);

  std::string selectedTypeName;

  CReminderLeftTopView* typeView() const { return typeView_; }
  CReminderLeftBottomView* panelView() const { return panelView_; }
  CReminderRightView* listView() const { return listView_; }

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QSplitter* outer_ = nullptr;
  QSplitter* nested_ = nullptr;
  CReminderLeftTopView* typeView_ = nullptr;
  CReminderLeftBottomView* panelView_ = nullptr;
  CReminderRightView* listView_ = nullptr;
  std::function<void()> closeNotify_;
};

}  // namespace quorix::reminders::windows

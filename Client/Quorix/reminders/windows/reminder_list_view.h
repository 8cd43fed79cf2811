// CReminderRightView: the right pane of the reminders window. One grid row
// per reminder of the selected type (name with its picture, start time,
// advance, duration, recurrence) and three tool buttons: new, modify and
// delete reminder. A double click or Enter on a row opens the reminder; on
// the empty row it starts a new one.
//
// Rows are numbered as the grid counts them: row 0 is the header, data rows
// start at 1; each data row carries the id of its reminder (0 for the empty
// row the grid shows when the type has no reminder).
#pragma once

#include <QWidget>
#include <cstdint>

#include "Client/Quorix/reminders/reminder_store.h"

namespace quorix::widgets {
class CMSFlexGrid;
class CShapedButton;
}

namespace quorix::reminders::windows {

class CReminderFrameWnd;

class CReminderRightView : public QWidget {
  Q_OBJECT
 public:
  CReminderRightView(CReminderFrameWnd* frame, CReminderStore* store, QWidget* parent = nullptr);

  void LoadList();
  void OnNewReminder();
  void OnModifyReminder();
  void OnDeleteReminder();
  // Opens the reminder of a data row, or a new reminder on the empty row;
  // the header row and rows past the grid open nothing.
  void OnOpenRow(int row);

  // The grid as rows and row data: Rows counts the header row.
  int Rows() const;
  int Row() const;
  void SetRow(int row);
  std::uint32_t RowData(int row) const;
  QString Text(int row, int col) const;
  widgets::CMSFlexGrid* grid() const { return grid_; }
  void SizeColumns();
  // The view's width that shows every column's title whole and a new
  // reminder's texts (at the start time of the year whose text is widest):
  // the width the window opens with, whatever the reminders hold. A longer
  // text is cut by its column and shows whole in its tip.
  int widthShowingTitles() const;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void SetupGrid();
  void LayoutControls();
  void FillRow(int row, const ReminderRecord* reminder);
  void FillGrid(const ReminderList& list);
  void AppendRow(const ReminderRecord& reminder);
  // The selected type as a record; false (after the message) when none is.
  bool selectedType(ReminderTypeRecord& type) const;
  // The reminder of the current row read from the store; false after the
  // message (noRow for the empty row, or the store's) when it cannot be.
  bool readSelectedReminder(const char* noRow, int& row, ReminderTypeRecord& type, ReminderRecord& record) const;

  CReminderFrameWnd* frame_;
  CReminderStore* store_;
  widgets::CShapedButton* modify_ = nullptr;
  widgets::CShapedButton* delete_ = nullptr;
  widgets::CShapedButton* new_ = nullptr;
  widgets::CMSFlexGrid* grid_ = nullptr;
};

}  // namespace quorix::reminders::windows

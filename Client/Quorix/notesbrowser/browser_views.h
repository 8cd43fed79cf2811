// The notes browser's panes: the folder tree with its create, rename and
// delete buttons (CBrowserLeftView), the note list with its open, reply,
// reply-all, forward and delete buttons and its menu (CBrowserRightTopView),
// and the read-only preview (CBrowserRightBottomView).
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

#include "Client/Quorix/notes/browser_lists.h"

namespace quorix::widgets {
class CColorTreeCtrl;
class CMSFlexGrid;
class CShapedButton;
}  // namespace quorix::widgets

class QTreeWidgetItem;

namespace quorix::client::notewindows {
class CNoteRichEdit;
}

namespace quorix::client::notesbrowser {

class CBrowserFrameWnd;

class CBrowserLeftView : public QWidget {
  Q_OBJECT
 public:
  explicit CBrowserLeftView(CBrowserFrameWnd& frame);

  // Fills the tree from the store and selects Inbox (or the first folder).
  void FillTree();
  void OnCreateFolder();
  void OnRenameFolder();
  void OnDeleteFolder();
  widgets::CColorTreeCtrl* tree() const { return tree_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QTreeWidgetItem* insertFolder(const QString& text, int image);
  void selectionChanged();
  void followSelection();

  CBrowserFrameWnd& frame_;
  widgets::CColorTreeCtrl* tree_;
  widgets::CShapedButton* create_;
  widgets::CShapedButton* rename_;
  widgets::CShapedButton* delete_;
  QTreeWidgetItem* root_ = nullptr;
};

class CBrowserRightTopView : public QWidget {
  Q_OBJECT
 public:
  explicit CBrowserRightTopView(CBrowserFrameWnd& frame);

  void ReloadList();
  void SelectionChanged();
  void OpenNote();
  void ReplyOrForward(bool reply, bool toAll);
  void DeleteNotes();
  void ShowContextMenu();
  // Copies (keep) or moves the selected notes to a folder.
  void CopyOrMove(const std::string& folder, bool keep);
  void AddNote(const NoteRecord& record);
  void RemoveNote(const NoteRecord& record);
  bool event(QEvent* event) override;
  widgets::CMSFlexGrid* grid() const { return grid_; }
  const NoteListRows& rows() const { return rows_; }
  // The selected notes (rows between the current row and the selection's
  // other end, blank rows left out).
  std::vector<std::uint32_t> selectedNotes() const;
  std::uint32_t currentNote() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void resetGrid(bool sentFolder);
  void showAllRows();
  void fillRow(int row, const NoteListRow& note);
  void removeGridRows(const NoteListRows::Removal& removal);
  void setColumnWidths();
  void postSelectionChanged();
  void removeRows(const std::vector<std::uint32_t>& ids);
  void setCurrentRow(int row);
  int currentRow() const;  // the grid's Row: 1 for the first note row, 0 for none
  // After an operation that failed, perhaps part-way: the folder as it now is.
  void reloadAfterFailure();

  CBrowserFrameWnd& frame_;
  widgets::CMSFlexGrid* grid_;
  widgets::CShapedButton* buttons_[5] = {};
  NoteListRows rows_;
  bool sentFolder_ = false;
};

class CBrowserRightBottomView : public QWidget {
  Q_OBJECT
 public:
  explicit CBrowserRightBottomView(CBrowserFrameWnd& frame);

  // Shows the note of the current folder; 0 clears the preview.
  void ShowPreview(std::uint32_t noteId);
  bool event(QEvent* event) override;
  notewindows::CNoteRichEdit* body() const { return body_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  CBrowserFrameWnd& frame_;
  notewindows::CNoteRichEdit* body_;
};

}  // namespace quorix::client::notesbrowser

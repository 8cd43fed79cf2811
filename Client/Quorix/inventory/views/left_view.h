// CLeftView: the left-hand pane of the network window, a tree with two
// roots: "Entire Network", one item per PC of the main window's PC list with
// a picture for its OS and its state, and "Query", one item per saved query
// of "QueryData" with the PCs of its result under it.
//
// Selecting a PC asks the server for its information through the main
// window's PC information; Export and the right-click menu hand the
// selected PCs to the system-information export. The tree is built whole
// on hint 1 and its "Query" part again on hint 2; nothing of it is stored.
#pragma once

#include <QTreeWidget>
#include <string>
#include <vector>

#include "Client/Quorix/inventory/views/quorix_doc.h"

namespace quorix::client::views {

class CLeftView : public QTreeWidget, public DocumentView {
  Q_OBJECT
 public:
  explicit CLeftView(QWidget* parent = nullptr);

  void OnInitialUpdate();
  void OnUpdate(DocumentView* sender, int hint) override;
  void OnRefreshView() override;
  void OnExportView() override;

  // An item is selected and it is a PC, "Entire Network" or a saved query.
  bool IsExportableSelection() const;
  // The PCs Export would hand on for the selected item.
  std::vector<std::string> ExportSelection() const;

  // True when the image list was made whole.
  bool CreateImageList();
  void BuildTree();
  bool BuildQueryTree();
  bool DeleteQueryTree();

  // The picture index of an item.
  static int imageOf(const QTreeWidgetItem* item);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void onSelChanged(QTreeWidgetItem* item);
  QTreeWidgetItem* addItem(QTreeWidgetItem* parent, const QString& text, int image);

  std::vector<QIcon> images_;
};

}  // namespace quorix::client::views

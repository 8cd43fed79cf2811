#include "Client/Quorix/inventory/views/left_view.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>

#include "Client/Quorix/vocabulary/command_ids.h"
#include "Client/Quorix/widgets/frame_events.h"
#include "Client/Quorix/inventory/network_tree.h"
#include "Client/Quorix/inventory/views/admin_host.h"
#include "Client/Quorix/inventory/views/admin_pictures.h"
#include "Client/Quorix/inventory/views/excel_exports.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/records/cp1252_text.h"

namespace quorix::client::views {
namespace {

constexpr int kImageRole = Qt::UserRole + 1;

void inform(const char* text) { showMessage(text, MessageBoxButtons::Ok, MessageBoxIcon::Information); }

// The picture of each tree image index and the state colour put into it.
struct ImageEntry {
  int picture;
  int state;  // 0 as drawn, 1 running, 2 up without a client, 3 down
};

std::vector<ImageEntry> imageEntries() {
  std::vector<ImageEntry> images = {{IDB_TREE_NETWORK, 0}};
  for (int picture : {IDB_TREE_WIN95, IDB_TREE_WIN98, IDB_TREE_WINNT, IDB_TREE_WIN2000, IDB_TREE_WINME, IDB_TREE_WINXP}) {
    for (int state = 1; state <= 3; ++state) images.push_back({picture, state});
  }
  images.push_back({IDB_TREE_OTHER_PC, 2});
  images.push_back({IDB_TREE_OTHER_PC, 3});
  images.push_back({IDB_TREE_QUERY_ROOT, 0});
  images.push_back({IDB_TREE_SAVED_QUERY, 0});
  images.push_back({IDB_TREE_QUERY_PC, 0});
  images.push_back({IDB_TREE_OTHER_PC, 1});
  return images;
}

}  // namespace

CLeftView::CLeftView(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setIconSize(QSize(20, 20));
  setSortingEnabled(false);
  connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { onSelChanged(item); });
}

int CLeftView::imageOf(const QTreeWidgetItem* item) { return item != nullptr ? item->data(0, kImageRole).toInt() : -1; }

bool CLeftView::CreateImageList() {
  images_.clear();
  bool whole = true;
  for (const ImageEntry& image : imageEntries()) {
    const std::uint32_t colours[] = {0, kRunningColour, kUpWithoutClientColour, kDownColour};
    QPixmap picture = image.state == 0 ? adminPicture(image.picture) : stateColoured(image.picture, colours[image.state]);
    whole = whole && !picture.isNull();
    images_.push_back(QIcon(picture));
  }
  return whole;
}

void CLeftView::OnInitialUpdate() {
  setRootIsDecorated(true);
  QPalette white = palette();
  white.setColor(QPalette::Base, Qt::white);
  setPalette(white);
  if (!CreateImageList()) inform("Unable to create the Tree Image list.");
  BuildTree();
}

QTreeWidgetItem* CLeftView::addItem(QTreeWidgetItem* parent, const QString& text, int image) {
  auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
  item->setText(0, text);
  item->setData(0, kImageRole, image);
  if (image >= 0 && image < static_cast<int>(images_.size())) item->setIcon(0, images_[static_cast<std::size_t>(image)]);
  return item;
}

void CLeftView::BuildTree() {
  QTreeWidgetItem* network = addItem(nullptr, kEntireNetworkText, kImageEntireNetwork);
  network->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  if (AdminHost* host = adminHost()) {
    for (const PcListNode* node = host->pcList().GetHead(); node != nullptr; node = node->next) {
      addItem(network, client::fromCp1252(node->name), PcImage(node->osText, node->state));
    }
    network->sortChildren(0, Qt::AscendingOrder);
    if (!BuildQueryTree()) inform("Unable to build query tree.");
  }
  network->setExpanded(true);
}

bool CLeftView::BuildQueryTree() {
  QTreeWidgetItem* root = addItem(nullptr, kQueryRootText, kImageQueryRoot);
  root->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  std::vector<SavedQueryEntry> entries;
  const bool whole = ReadSavedQueries(entries);
  for (const SavedQueryEntry& entry : entries) {
    QTreeWidgetItem* query = addItem(root, client::fromCp1252(entry.name), kImageSavedQuery);
    if (!entry.pcs.empty()) query->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    for (const std::string& pc : entry.pcs) addItem(query, client::fromCp1252(pc), kImageQueryPc);
    query->sortChildren(0, Qt::AscendingOrder);
  }
  root->sortChildren(0, Qt::AscendingOrder);
  return whole;
}

bool CLeftView::DeleteQueryTree() {
  if (topLevelItemCount() < 2) return false;
  delete takeTopLevelItem(1);
  return true;
}

void CLeftView::OnUpdate(DocumentView*, int hint) {
  if (hint == kHintPcListFetched) {
    clear();
    BuildTree();
  } else if (hint == kHintQueriesChanged) {
    if (!DeleteQueryTree()) inform("Unable to delete query sub tree.");
    if (!BuildQueryTree()) inform("Unable to build query sub tree.");
  } else {
    return;
  }
  viewport()->repaint();
}

void CLeftView::onSelChanged(QTreeWidgetItem* item) {
  if (item == nullptr) return;
  if (!SelectsPc(imageOf(item))) {
    // "Entire Network", "Query" or a saved query: no PC is chosen any more,
    // so the system information names and shows none (the PC shown before
    // would pass for the network's).
    if (GetDocument() != nullptr && !GetDocument()->selectedMachineName.empty()) {
      GetDocument()->selectedMachineName.clear();
      GetDocument()->UpdateAllViews(this, kHintNoPcSelected);
    }
    return;
  }
  AdminHost* host = adminHost();
  if (GetDocument() == nullptr || host == nullptr) return;
  QObject* window = host->mainWindow();
  host->pcInfo().SetNotifyWindow([window](bool success) {
    QCoreApplication::postEvent(window, new PrivateMessageEvent(PrivateMessage::UM_PC_INFO_DONE, 0, success ? 0 : 1));
  });
  const std::string name = client::toCp1252(item->text(0));
  if (host->pcInfo().Request(name) == 1) GetDocument()->selectedMachineName = name;
}

bool CLeftView::IsExportableSelection() const {
  const QTreeWidgetItem* item = currentItem();
  return item != nullptr && IsExportableImage(imageOf(item));
}

std::vector<std::string> CLeftView::ExportSelection() const {
  const QTreeWidgetItem* item = currentItem();
  if (item == nullptr) return {};
  std::vector<TreeChild> children;
  for (int i = 0; i < item->childCount(); ++i) {
    children.push_back({client::toCp1252(item->child(i)->text(0)), imageOf(item->child(i))});
  }
  return ExportNames(client::toCp1252(item->text(0)), imageOf(item), children);
}

void CLeftView::contextMenuEvent(QContextMenuEvent* event) {
  if (!IsExportableSelection()) return;
  QMenu menu;
  menu.addAction("&Export...")->setData(ID_EXPORT);
  // The command goes to the main window, which sends the export back here:
  // the menu acts on the selected item, not the one under the cursor.
  if (QAction* chosen = menu.exec(event->globalPos())) postToMainWindow(chosen->data().toInt());
}

void CLeftView::OnRefreshView() { postToMainWindow(ID_UPDATE_DATABASE); }

void CLeftView::OnExportView() {
  if (!IsExportableSelection()) return;
  const std::vector<std::string> names = ExportSelection();
  if (!names.empty()) ExportSystemInformation(names);
}

}  // namespace quorix::client::views

// The notes browser's folder tree and its folder buttons.
#include <QPainter>

#include "Client/Quorix/notes/notes_store.h"
#include "Client/Quorix/notes/post_office.h"
#include "Client/Quorix/notesbrowser/browser_frame_wnd.h"
#include "Client/Quorix/notesbrowser/browser_pictures.h"
#include "Client/Quorix/notesbrowser/browser_views.h"
#include "Client/Quorix/notewindows/note_folder_dlg.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/color_tree_ctrl.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/records/cp1252_text.h"
#include "Client/Quorix/widgets/frame_drawing.h"
#include "Client/Quorix/widgets/shaped_button.h"
#include "Client/Quorix/widgets/window_message.h"

namespace quorix::client::notesbrowser {

namespace code = notes_code;

namespace {

constexpr std::uint32_t kRootColour = 0x00468C;
constexpr std::uint32_t kFolderColour = 0x008000;
constexpr std::uint32_t kTreeLine = 0xFFFF80;
const char* const kRootText = "Note Folders";

int imageIdOf(int image) {
  switch (image) {
    case kFolderImageInbox: return IDB_FOLDER_INBOX;
    case kFolderImageDraft: return IDB_FOLDER_DRAFT;
    case kFolderImageSent: return IDB_FOLDER_SENT;
    case kFolderImageTrash: return IDB_FOLDER_TRASH;
    default: return IDB_FOLDER_USER;
  }
}

QIcon folderIcon(int image) {
  QImage picture = folderPicture(imageIdOf(image)).convertToFormat(QImage::Format_ARGB32);
  // The mask colour is see-through.
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixel(x, y) == qRgb(0xBF, 0xBF, 0xBF)) picture.setPixel(x, y, qRgba(0, 0, 0, 0));
  return QIcon(QPixmap::fromImage(picture));
}

widgets::CShapedButton* makeButton(QWidget* parent, int kind, const char* tip) {
  auto* button = new widgets::CShapedButton(parent);
  button->SetShape(buttonPicture(kind, 0), kButtonKey);
  button->LoadBitmaps(QPixmap::fromImage(buttonPicture(kind, 0)), QPixmap::fromImage(buttonPicture(kind, 1)),
                      QPixmap::fromImage(buttonPicture(kind, 2)));
  button->setToolTip(QString::fromLatin1(tip));
  button->resize(34, 32);
  return button;
}

}  // namespace

CBrowserLeftView::CBrowserLeftView(CBrowserFrameWnd& frame) : frame_(frame) {
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  tree_ = new widgets::CColorTreeCtrl(this);
  tree_->SetBkColor(0xFFFFFF);
  tree_->SetBkImage(treeBackground(), widgets::TBK_BOTTOMLEFT);
  tree_->setFrameStyle(0);
  create_ = makeButton(this, 342, "Create new notes folder");
  rename_ = makeButton(this, 345, "Change folder name");
  delete_ = makeButton(this, 348, "Delete notes folder");
  connect(create_, &QPushButton::clicked, this, [this] { OnCreateFolder(); });
  connect(rename_, &QPushButton::clicked, this, [this] { OnRenameFolder(); });
  connect(delete_, &QPushButton::clicked, this, [this] { OnDeleteFolder(); });
  // The folder is read once the selection has moved: the current item
  // changes first, while the old folder is still the selected one.
  connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
}

void CBrowserLeftView::resizeEvent(QResizeEvent*) {
  create_->move(10, 2);
  rename_->move(48, 2);
  delete_->move(86, 2);
  tree_->setGeometry(3, 45, std::max(0, width() - 4), std::max(0, height() - 50));
}

void CBrowserLeftView::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  dc.fillRect(QRect(0, 0, width() + 2, 38), widgets::colorRef(kBrowserBorder));
  const QRect t = tree_->geometry();
  dc.fillRect(QRect(0, t.top() - 5, width(), 5), Qt::white);
  dc.fillRect(QRect(0, t.bottom() + 1, width(), 5), Qt::white);
  const QRect around = t.adjusted(-3, -7, 3, 5);
  widgets::DrawBorderFrame(dc, around.left(), around.top(), around.right() + 1, around.bottom() + 1, kBrowserBorder,
                           kTreeLine, 2);
  widgets::DrawRoundCorners(dc, around.left() + 2, around.top() + 2, around.right() - 1, around.bottom() - 1,
                            kBrowserBorder, kBrowserBorder, kBrowserBorder, kBrowserBorder, kTreeLine);
}

QTreeWidgetItem* CBrowserLeftView::insertFolder(const QString& text, int image) {
  QTreeWidgetItem* item = tree_->InsertItem(text, root_);
  item->setIcon(0, folderIcon(image));
  tree_->SetItemBold(item, 1);
  tree_->SetItemColor(item, kFolderColour);
  return item;
}

void CBrowserLeftView::FillTree() {
  tree_->DeleteAllItems();
  root_ = tree_->InsertItem(QString::fromLatin1(kRootText));
  root_->setIcon(0, folderIcon(kFolderImageUser));
  tree_->SetItemBold(root_, 1);
  tree_->SetItemColor(root_, kRootColour);
  tree_->Expand(root_);
  std::vector<std::string> stored;
  if (frame_.store().ListFolders(stored) != code::kFoldersListed) return;
  QTreeWidgetItem* inbox = nullptr;
  QTreeWidgetItem* first = nullptr;
  for (const FolderEntry& entry : folderTreeEntries(stored)) {
    QTreeWidgetItem* item = insertFolder(client::fromCp1252(entry.text), entry.image);
    if (entry.image == kFolderImageInbox) inbox = item;
    if (first == nullptr) first = item;
  }
  tree_->Expand(root_);
  if (inbox != nullptr || first != nullptr) tree_->SelectItem(inbox != nullptr ? inbox : first);
}

void CBrowserLeftView::followSelection() {
  QTreeWidgetItem* selected = tree_->GetSelectedItem();
  frame_.setCurrentFolder(selected != nullptr && selected != root_ ? tree_->GetItemText(selected) : QString());
}

void CBrowserLeftView::selectionChanged() {
  followSelection();
  widgets::postWindowMessage(&frame_, UM_BROWSER_RELAY, UM_BROWSER_RELOAD_LIST, 0);
}

void CBrowserLeftView::OnCreateFolder() {
  notewindows::CNoteFolderDlg dialog(&frame_.store(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  QTreeWidgetItem* item = insertFolder(dialog.oldName, kFolderImageUser);
  tree_->SelectItem(item);
  tree_->setFocus();
  frame_.setCurrentFolder(dialog.oldName);
}

void CBrowserLeftView::OnRenameFolder() {
  QTreeWidgetItem* selected = tree_->GetSelectedItem();
  if (selected == nullptr) return;
  if (selected == root_) {
    showMessage("Please choose a notes folder to modify.");
    return;
  }
  if (isFixedFolder(client::toCp1252(tree_->GetItemText(selected)))) {
    showMessage("This folder can't be renamed");
    return;
  }
  notewindows::CNoteFolderDlg dialog(&frame_.store(), this);
  dialog.renameMode = true;
  dialog.oldName = tree_->GetItemText(selected);
  if (dialog.exec() != QDialog::Accepted) return;
  tree_->SetItemText(selected, dialog.oldName);
  tree_->SetItemBold(selected, 1);
  tree_->SetItemColor(selected, kFolderColour);
  tree_->SelectItem(selected);
  tree_->setFocus();
  followSelection();
}

void CBrowserLeftView::OnDeleteFolder() {
  QTreeWidgetItem* selected = tree_->GetSelectedItem();
  if (selected == nullptr) return;
  if (selected == root_) {
    showMessage("Please choose a notes folder to delete.");
    return;
  }
  const std::string name = client::toCp1252(tree_->GetItemText(selected));
  if (isFixedFolder(name)) {
    showMessage("This folder can't be deleted");
    return;
  }
  std::vector<NoteRecord> notes;
  switch (frame_.store().ReadFolderHeaders(name, notes, true)) {
    case code::kReadHeadersFailed: showMessage("Unable to read notes"); return;
    case code::kNoSuchFolder: showMessage("Notes folder does not exist"); return;
    case code::kOutOfMemory: showMessage("Unable to allocate memory"); return;
    default: break;
  }
  const bool hasNotes = !notes.empty();
  frame_.store().FreeHeaderList(notes);
  BoxRequest question;
  question.text = deleteFolderQuestion(name, hasNotes);
  question.style.buttons = MessageBoxButtons::YesNo;
  if (showMessage(question) != MessageBoxAnswer::Yes) return;
  switch (frame_.store().DeleteFolder(name)) {
    case code::kNoSuchFolder: showMessage("Folder does not exist"); break;
    case code::kDeleteFolderFailed: showMessage("Unable to delete folder"); break;
    case code::kFolderDeleted: {
      frame_.postOffice().FolderDeleted(name);
      QTreeWidgetItem* next = tree_->GetNextSiblingItem(selected);
      if (next == nullptr) next = tree_->GetPrevSiblingItem(selected);
      tree_->DeleteItem(selected);
      if (next != nullptr) tree_->SelectItem(next);
      break;
    }
    default: break;
  }
  followSelection();
}

}  // namespace quorix::client::notesbrowser

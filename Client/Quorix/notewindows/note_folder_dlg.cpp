#include "Client/Quorix/notewindows/note_folder_dlg.h"

#include <QLabel>
#include <QLineEdit>

#include "Client/Quorix/notes/notes_store.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/cp1252_field.h"
#include "Client/Quorix/records/cp1252_text.h"
#include "Client/Quorix/widgets/hover_bitmap_button.h"

namespace quorix::client::notewindows {

namespace code = notes_code;

namespace {
std::string trimmed(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  const std::size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}
}  // namespace

FolderOutcome applyFolderName(CNotesStore& store, bool renameMode, std::string& oldName, const std::string& typed) {
  const std::string name = trimmed(typed);
  if (name.empty()) return {"Please specify a folder name.", true, false};
  if (renameMode) {
    const int result = store.RenameFolder(oldName, name);
    oldName = name;
    if (result == code::kNoSuchFolder) return {"Notes folder does not exist", true, false};
    if (result == code::kRenameFolderFailed) return {"Unable to modify folder name", false, false};
    return {"", false, true};
  }
  const int result = store.AddFolder(name);
  oldName = name;
  if (result == code::kAddFolderFailed) return {"Unable to add new folder", false, false};
  if (result == code::kFolderExists) return {"Notes folder already exists", true, false};
  if (result == code::kOutOfMemory) return {"Unable to allocate memory", false, false};
  return {"", false, true};
}

CNoteFolderDlg::CNoteFolderDlg(CNotesStore* store, QWidget* parent) : CPaintedDialog(parent), store_(store) {
  setWindowTitle(QStringLiteral("New Note Folder"));
  setClientSize(QSize(300, 96));
  setFixedSize(size());
  QWidget* client = clientWidget();
  auto* label = new QLabel(QStringLiteral("Folder Name : "), client);
  label->setGeometry(12, 16, 84, 22);
  edit_ = new QLineEdit(client);
  edit_->setMaxLength(30);
  edit_->setFrame(false);
  edit_->setGeometry(100, 16, 186, 22);
  widgets::guardCp1252Field(edit_);
  addBorderedControl(edit_);
  auto* ok = new widgets::CHoverBitmapButton(QStringLiteral("OK"), client);
  ok->LoadBitmaps(widgets::IDB_BUTTON_OK);
  ok->SetBitmapPosition(1);
  ok->SetFlatLook(true);
  ok->setGeometry(116, 56, 80, 26);
  ok->setDefault(true);
  auto* cancel = new widgets::CHoverBitmapButton(QStringLiteral("Cancel"), client);
  cancel->LoadBitmaps(widgets::IDB_BUTTON_CANCEL);
  cancel->SetBitmapPosition(1);
  cancel->SetFlatLook(true);
  cancel->setGeometry(206, 56, 80, 26);
  connect(ok, &QPushButton::clicked, this, &CNoteFolderDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CNoteFolderDlg::reject);
}

void CNoteFolderDlg::prepare() {
  if (renameMode) {
    setWindowTitle(QStringLiteral("Modify Folder Name"));
    folderName = oldName;
  }
  edit_->setText(folderName);
}

int CNoteFolderDlg::exec() {
  prepare();
  return CPaintedDialog::exec();
}

void CNoteFolderDlg::accept() {
  if (store_ == nullptr) return;
  folderName = edit_->text();
  std::string old = client::toCp1252(oldName);
  const FolderOutcome outcome = applyFolderName(*store_, renameMode, old, client::toCp1252(folderName));
  if (!outcome.message.empty() || outcome.close) oldName = client::fromCp1252(old);
  if (!outcome.message.empty()) showMessage(outcome.message);
  if (outcome.focusName) edit_->setFocus();
  if (outcome.close) CPaintedDialog::accept();
}

}  // namespace quorix::client::notewindows

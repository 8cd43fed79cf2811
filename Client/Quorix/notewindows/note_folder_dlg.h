// CNoteFolderDlg ("New Note Folder", or "Modify Folder Name" when renaming):
// asks for a folder name of at most 30 characters and adds or renames the
// folder through the notes store, reporting the store's refusals and
// staying open for a correction. A painted dialog: the name field has the
// 1-pixel control border.
#pragma once

#include "Client/Quorix/widgets/painted_dialog.h"
#include <string>

class QLineEdit;

namespace quorix::client {
class CNotesStore;
}

namespace quorix::client::notewindows {

// What OK does with a name: the message to show ("" for none), whether the
// name field gets the focus back, and whether the dialog closes.
struct FolderOutcome {
  std::string message;
  bool focusName = false;
  bool close = false;
};
// Runs the store's operation for the trimmed name; oldName takes the name
// whenever the store was asked.
FolderOutcome applyFolderName(CNotesStore& store, bool renameMode, std::string& oldName, const std::string& name);

class CNoteFolderDlg : public widgets::CPaintedDialog {
  Q_OBJECT
 public:
  CNoteFolderDlg(CNotesStore* store, QWidget* parent = nullptr);

  QString folderName;
  QString oldName;
  bool renameMode = false;

  // Shows the mode and the name (exec does it first).
  void prepare();
  int exec() override;
  void accept() override;
  QLineEdit* nameEdit() const { return edit_; }

 private:
  CNotesStore* store_;
  QLineEdit* edit_;
};

}  // namespace quorix::client::notewindows

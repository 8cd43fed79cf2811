// Dialog 116 "Quorix Server- Change Database Path": the folder field (shut
// until Browse is pressed), Browse, Change Path and Cancel. Change Path
// refuses a folder that cannot hold the database (not a full path, or a
// name with a control character), else asks whether the old database moves
// along, then changes the paths.
#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;

namespace quorix::server {
struct ServerContext;
}

namespace quorix::server::tray {

class DatabasePathDialog : public QDialog {
 public:
  // The folder picker: the chosen folder, or an empty text when none was chosen.
  using FolderPicker = std::function<QString()>;

  explicit DatabasePathDialog(ServerContext& context, QWidget* parent = nullptr);

  QLineEdit* pathField() const { return path_; }  // 1018
  void setFolderPicker(FolderPicker picker) { picker_ = std::move(picker); }

  // Browse: opens the field and puts the chosen folder into it.
  void browse();
  // Change Path: closes once the paths changed; stays open otherwise.
  // A refused folder gets its box and no question.
  void changePath();

 private:
  ServerContext& context_;
  QLineEdit* path_;
  FolderPicker picker_;
};

// BrowseForFolder: the desktop's folder picker titled "Choose a folder",
// starting at the file system's root.
QString BrowseForFolder();

}  // namespace quorix::server::tray

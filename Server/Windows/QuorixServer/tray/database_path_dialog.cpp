#include "Server/Windows/QuorixServer/tray/database_path_dialog.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Server/Windows/QuorixServer/admin/database_path_change.h"
#include "Server/Windows/QuorixServer/core/message_boxes.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server::tray {

QString BrowseForFolder() { return QFileDialog::getExistingDirectory(nullptr, "Choose a folder", "/"); }

DatabasePathDialog::DatabasePathDialog(ServerContext& context, QWidget* parent)
    : QDialog(parent), context_(context), path_(new QLineEdit), picker_(BrowseForFolder) {
  setWindowTitle("Quorix Server- Change Database Path");
  path_->setObjectName("1018");
  path_->setEnabled(false);
  path_->setMinimumWidth(path_->fontMetrics().horizontalAdvance("M") * 28);
  auto* browse = new QPushButton("&Browse");
  browse->setObjectName("1021");
  auto* change = new QPushButton("&Change Path");
  change->setDefault(true);
  auto* cancel = new QPushButton("&Cancel");
  connect(browse, &QPushButton::clicked, this, &DatabasePathDialog::browse);
  connect(change, &QPushButton::clicked, this, &DatabasePathDialog::changePath);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* group = new QGroupBox;
  auto* row = new QHBoxLayout(group);
  row->addWidget(new QLabel("Database Path : "));
  row->addWidget(path_, 1);
  row->addWidget(browse);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(change);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  path_->setText(QString::fromStdString(context_.settings.current().quorixdatabasePath));
}

void DatabasePathDialog::browse() {
  path_->setEnabled(true);
  const QString chosen = picker_();
  if (!chosen.isEmpty()) path_->setText(chosen);
}

void DatabasePathDialog::changePath() {
  const std::string folder = path_->text().toStdString();
  std::vector<AdminNotice> notices;
  // A folder that cannot hold the database is refused before the question.
  if (refuseDatabaseFolder(folder, notices)) {
    showNotices(context_, notices);
    return;
  }
  const platform::MessageBoxStyle question{platform::MessageBoxButtons::YesNo, platform::MessageBoxIcon::Question,
                                           false, false};
  const bool move = ShowMessageBox(context_, "Do you want to Move the old database to new path?", "Quorix Server",
                                   question) == platform::MessageBoxAnswer::Yes;
  const PathChangeResult result = ChangeDatabasePath(context_, folder, move, notices);
  showNotices(context_, notices);
  if (result == PathChangeResult::Changed) accept();
}

}  // namespace quorix::server::tray

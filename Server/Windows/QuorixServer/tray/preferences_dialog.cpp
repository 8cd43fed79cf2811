#include "Server/Windows/QuorixServer/tray/preferences_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Server/Windows/QuorixServer/admin/preferences_change.h"

namespace quorix::server::tray {

PreferencesDialog::PreferencesDialog(ServerContext& context, QWidget* parent)
    : QDialog(parent), context_(context), timeSync_(new QCheckBox("Allow Time Sychronizaton")),
      logSize_(new QLineEdit) {
  setWindowTitle("Quorix Server-Preference.........");
  timeSync_->setObjectName("1022");
  logSize_->setObjectName("1027");
  logSize_->setMaxLength(10);
  logSize_->setFixedWidth(logSize_->fontMetrics().horizontalAdvance("0000000000") + 12);
  auto* ok = new QPushButton("OK");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &PreferencesDialog::confirm);

  auto* grid = new QGridLayout(this);
  grid->addWidget(timeSync_, 0, 0, 1, 3);
  grid->addWidget(new QLabel("Max. Log File Size"), 1, 0);
  grid->addWidget(logSize_, 1, 1);
  grid->addWidget(new QLabel("MB"), 1, 2);
  grid->addWidget(ok, 2, 0, 1, 3, Qt::AlignRight);
  grid->setSizeConstraint(QLayout::SetFixedSize);

  const PreferencesValues values = currentPreferences(context_);
  timeSync_->setChecked(values.timeSync);
  logSize_->setText(QString::fromStdString(values.maxLogText));
}

void PreferencesDialog::confirm() {
  const PreferencesResult result =
      ApplyPreferences(context_, timeSync_->isChecked(), logSize_->text().toStdString());
  if (result == PreferencesResult::SizeRefused) {
    logSize_->selectAll();
    logSize_->setFocus();
    return;
  }
  accept();
}

}  // namespace quorix::server::tray

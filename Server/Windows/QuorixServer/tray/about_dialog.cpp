#include "Server/Windows/QuorixServer/tray/about_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "Server/Windows/QuorixServer/admin/tray_commands.h"
#include "Server/Windows/QuorixServer/tray/tray_pictures.h"

namespace quorix::server::tray {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(kAboutTitle);
  auto* layout = new QVBoxLayout(this);
  auto* banner = new QLabel;
  banner->setPixmap(aboutBanner(360, 64));
  layout->addWidget(banner);
  for (const char* line : kAboutLines) {
    auto* text = new QLabel(line);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace quorix::server::tray

#include "Client/Quorix/notewindows/note_settings_dlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Client/Quorix/notewindows/note_colour_chooser.h"
#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/cp1252_field.h"
#include "Client/Quorix/widgets/hover_bitmap_button.h"

namespace quorix::client::notewindows {

namespace {
QFont headerFont() {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  font.setWeight(QFont::DemiBold);
  return font;
}
}  // namespace

CNoteSettingsDlg::CNoteSettingsDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Settings..."));
  setFixedSize(340, 270);
  chooser_ = new NoteColourChooser(this);
  chooser_->move(0, 0);
  auto* standard = new QLabel(QStringLiteral("Standard Settings"), this);
  standard->setFont(headerFont());
  standard->setGeometry(10, 10, 200, 18);
  auto* choose = new QLabel(QStringLiteral("Choose : "), this);
  choose->setGeometry(60, 100, 60, 18);
  auto* window = new QLabel(QStringLiteral("Window"), this);
  window->setFont(headerFont());
  window->setGeometry(10, 152, 200, 18);
  showDateBox_ = new QCheckBox(QStringLiteral("&Show date"), this);
  showDateBox_->setGeometry(20, 174, 140, 20);
  stayOnTopBox_ = new QCheckBox(QStringLiteral("Stay on &Top"), this);
  stayOnTopBox_->setGeometry(170, 174, 140, 20);
  auto* subjectLabel = new QLabel(QStringLiteral("Subject :"), this);
  subjectLabel->setGeometry(20, 202, 60, 20);
  subjectEdit_ = new QLineEdit(this);
  subjectEdit_->setGeometry(85, 200, 235, 22);
  widgets::guardCp1252Field(subjectEdit_);
  auto* ok = new widgets::CHoverBitmapButton(QStringLiteral("OK"), this);
  ok->LoadBitmaps(widgets::IDB_BUTTON_OK);
  ok->SetBitmapPosition(1);
  ok->setGeometry(150, 236, 80, 26);
  ok->setDefault(true);
  auto* cancel = new widgets::CHoverBitmapButton(QStringLiteral("Cancel"), this);
  cancel->LoadBitmaps(widgets::IDB_BUTTON_CANCEL);
  cancel->SetBitmapPosition(1);
  cancel->setGeometry(240, 236, 80, 26);
  connect(ok, &QPushButton::clicked, this, &CNoteSettingsDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CNoteSettingsDlg::reject);
}

int CNoteSettingsDlg::exec() {
  loadMembers();
  // It opens with the keyboard in the subject, its text chosen: what the
  // person types goes there, not to the buttons (a blank would press OK).
  subjectEdit_->setFocus(Qt::OtherFocusReason);
  subjectEdit_->selectAll();
  return QDialog::exec();
}

void CNoteSettingsDlg::loadMembers() {
  chooser_->frameColour = frameColour;
  chooser_->bodyColour = bodyColour;
  chooser_->titleColour = titleColour;
  showDateBox_->setChecked(showDate);
  stayOnTopBox_->setChecked(stayOnTop);
  subjectEdit_->setText(subject);
}

void CNoteSettingsDlg::accept() {
  subject = subjectEdit_->text();
  stayOnTop = stayOnTopBox_->isChecked();
  showDate = showDateBox_->isChecked();
  frameColour = chooser_->frameColour;
  bodyColour = chooser_->bodyColour;
  titleColour = chooser_->titleColour;
  QDialog::accept();
}

}  // namespace quorix::client::notewindows

#include "Client/Quorix/preferences/preferences_sheet.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/cp1252_field.h"
#include "Client/Quorix/records/cp1252_text.h"
#include "Client/Quorix/worldclock/world_clock.h"
#include "Client/Quorix/worldclock/world_clock_tables.h"

namespace quorix::client {
namespace {

struct ColourPreset {
  std::uint32_t frame, body, title;
};

// The nine presets, the standard colours first.
constexpr ColourPreset kPresets[] = {
    {0x63B3BE, 0xD3EAED, 0xFF0000}, {0x00DC00, 0x00FF00, 0xFF0000}, {0x0000FF, 0xC1C1FF, 0xFFFFFF},
    {0x00FF00, 0xC4FFC4, 0xFF0000}, {0xFF00FF, 0xFFCAFF, 0xFF0000}, {0x00FFFF, 0xBFFFFF, 0xFF0000},
    {0xC08000, 0xFFE3AA, 0xFFFFFF}, {0xFF0000, 0xFFB7B7, 0xFFFFFF}, {0xB103FC, 0xEFCDFE, 0xFFFFFF},
};

const QRect kPreview(125, 85, 70, 57);
const QRect kPreviewBody(129, 102, 62, 36);
const QRect kPreviewTitle(148, 85, 27, 57);

QFont headerFont() {
  QFont font("MS Sans Serif");
  font.setPointSize(8);
  font.setWeight(QFont::DemiBold);
  return font;
}

// A preset button's picture: a small note in the preset's colours.
QIcon presetIcon(const ColourPreset& preset) {
  QPixmap picture(18, 16);
  picture.fill(widgets::colorRef(preset.frame));
  QPainter p(&picture);
  p.fillRect(2, 5, 14, 9, widgets::colorRef(preset.body));
  p.fillRect(6, 1, 6, 2, widgets::colorRef(preset.title));
  return QIcon(picture);
}

}  // namespace

void PreferencesPage::showEvent(QShowEvent* event) {
  if (!opened_) {
    opened_ = true;
    load();
  }
  QWidget::showEvent(event);
}

QLabel* PreferencesPage::header(const QString& text) {
  auto* label = new QLabel(text, this);
  label->setFont(headerFont());
  return label;
}

CSettingPost::CSettingPost(QWidget* parent) : PreferencesPage(parent) {
  QLabel* title = header("Default settings for new QuorixNote...");
  title->setGeometry(10, 8, 300, 18);
  auto* choose = new QLabel("Choose : ", this);
  choose->setGeometry(10, 40, 60, 20);
  for (int i = 0; i < 9; ++i) {
    auto* button = new QPushButton(this);
    button->setObjectName(QString("preset%1").arg(1141 + i));
    button->setIcon(presetIcon(kPresets[i]));
    button->setGeometry(70 + i * 26, 37, 24, 24);
    connect(button, &QPushButton::clicked, this, [this, i] { ChoosePreset(i); });
  }
  auto* window = new QLabel("Window", this);
  window->setGeometry(140, 66, 60, 16);
  showDate_ = new QCheckBox("&Show date", this);
  showDate_->setGeometry(10, 88, 100, 22);
  stayOnTop_ = new QCheckBox("Stay on &Top", this);
  stayOnTop_->setGeometry(10, 114, 100, 22);
  auto* subject = new QLabel("Subject :", this);
  subject->setGeometry(10, 158, 60, 22);
  subject_ = new QLineEdit(this);
  subject_->setGeometry(72, 156, 228, 24);
  widgets::guardCp1252Field(subject_);
  setMouseTracking(true);
  setMinimumSize(320, 200);
}

void CSettingPost::load() {
  values_ = LoadPostPage();
  showDate_->setChecked(values_.showDate);
  stayOnTop_->setChecked(values_.stayOnTop);
  subject_->setText(client::fromCp1252(values_.title));
  update();
}

void CSettingPost::save() {
  values_.showDate = showDate_->isChecked();
  values_.stayOnTop = stayOnTop_->isChecked();
  values_.title = client::toCp1252(subject_->text());
  SavePostPage(values_);
}

void CSettingPost::ChoosePreset(int index) {
  if (index < 0 || index >= 9) return;
  values_.frameColor = kPresets[index].frame;
  values_.clientColor = kPresets[index].body;
  values_.titleTextColor = kPresets[index].title;
  update();
}

void CSettingPost::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(kPreview, widgets::colorRef(values_.frameColor));
  p.fillRect(kPreviewBody, widgets::colorRef(values_.clientColor));
  QFont font("Tahoma");
  font.setPointSize(8);
  font.setWeight(QFont::DemiBold);
  p.setFont(font);
  p.setPen(widgets::colorRef(values_.titleTextColor));
  p.drawText(QRect(kPreview.left(), 86, kPreview.width(), 15), Qt::AlignHCenter | Qt::AlignVCenter, "Title");
}

void CSettingPost::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (kPreview.contains(at)) {
    std::uint32_t* colour = kPreviewBody.contains(at)    ? &values_.clientColor
                            : kPreviewTitle.contains(at) ? &values_.titleTextColor
                                                         : &values_.frameColor;
    const QColor chosen = QColorDialog::getColor(widgets::colorRef(*colour), this);
    if (chosen.isValid()) *colour = widgets::toColorRef(chosen);
    update();
  }
  PreferencesPage::mousePressEvent(event);
}

void CSettingPost::mouseMoveEvent(QMouseEvent* event) {
  setCursor(kPreview.contains(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
  PreferencesPage::mouseMoveEvent(event);
}

CSettingOptions::CSettingOptions(QWidget* parent) : PreferencesPage(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(header("Note Options"));
  noClutter_ = new QCheckBox("&Don't clutter my desktop", this);
  received_ = new QCheckBox("Apply to received notes", this);
  newNotes_ = new QCheckBox("Apply to new notes", this);
  resize_ = new QPushButton("&Resize", this);
  layout->addWidget(noClutter_);
  auto* applyRow = new QHBoxLayout;
  applyRow->addSpacing(20);
  auto* applyBoxes = new QVBoxLayout;
  applyBoxes->addWidget(received_);
  applyBoxes->addWidget(newNotes_);
  applyRow->addLayout(applyBoxes);
  applyRow->addStretch();
  applyRow->addWidget(resize_);
  layout->addLayout(applyRow);
  auto* explanation = new QLabel(
      "( Please click on \"Resize\" button to get a note. Now          resize the note to your preference and close "
      "it to fix the    default size and position )",
      this);
  explanation->setWordWrap(true);
  layout->addWidget(explanation);
  confirm_ = new QCheckBox("&Confirm on note deletion", this);
  layout->addWidget(confirm_);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addWidget(new QLabel("Button on the note", this));
  closePicture_ = new QWidget(this);
  closePicture_->setFixedSize(12, 12);
  buttonRow->addWidget(closePicture_);
  buttonRow->addStretch();
  layout->addLayout(buttonRow);
  hides_ = new QRadioButton("&Hides the note", this);
  deletes_ = new QRadioButton("D&eletes the note", this);
  auto* radios = new QHBoxLayout;
  radios->addSpacing(20);
  radios->addWidget(hides_);
  radios->addWidget(deletes_);
  radios->addStretch();
  layout->addLayout(radios);
  layout->addStretch();
  connect(noClutter_, &QCheckBox::clicked, this, [this] {
    readControls();
    applyEnabling();
  });
  for (QCheckBox* apply : {received_, newNotes_}) {
    connect(apply, &QCheckBox::clicked, this, [this] {
      readControls();
      OptionsAfterApplyClicked(values_);
      noClutter_->setChecked(values_.noClutter);
      applyEnabling();
    });
  }
  connect(resize_, &QPushButton::clicked, this, [this] { onResize(); });
}

void CSettingOptions::readControls() {
  values_.noClutter = noClutter_->isChecked();
  values_.applyToReceived = received_->isChecked();
  values_.applyToNewNotes = newNotes_->isChecked();
  values_.confirmDelete = confirm_->isChecked();
  values_.closeAction = deletes_->isChecked() ? 1 : 0;
}

void CSettingOptions::applyEnabling() {
  const bool enabled = OptionsDependentsEnabled(values_);
  resize_->setEnabled(enabled);
  received_->setEnabled(enabled);
  newNotes_->setEnabled(enabled);
}

void CSettingOptions::load() {
  values_ = LoadOptionsPage();
  noClutter_->setChecked(values_.noClutter);
  received_->setChecked(values_.applyToReceived);
  newNotes_->setChecked(values_.applyToNewNotes);
  confirm_->setChecked(values_.confirmDelete);
  (values_.closeAction == 1 ? deletes_ : hides_)->setChecked(true);
  applyEnabling();
}

void CSettingOptions::save() {
  readControls();
  if (NoClutterRect shown; takeSample && takeSample(shown)) values_.rect = shown;
  SaveOptionsPage(values_);
}

void CSettingOptions::SetNoClutterRect(int left, int top, int right, int bottom) {
  values_.rect = {left, top, right, bottom};
  sampleOpen_ = false;
}

void CSettingOptions::onResize() {
  if (sampleOpen_ || (sampleExists && sampleExists())) return;
  if (!openSample || !openSample(this, values_.rect)) {
    showMessage("Unable to create note.");
    return;
  }
  sampleOpen_ = true;
}

void CSettingOptions::paintEvent(QPaintEvent* event) {
  PreferencesPage::paintEvent(event);
  QPainter p(this);
  p.drawPixmap(closePicture_->geometry().topLeft(),
               widgets::mappedBitmap(widgets::IDB_BUTTON_CANCEL, 0xC0C0C0,
                                     widgets::toColorRef(palette().color(QPalette::Window)))
                   .scaled(12, 12));
}

CSettingChronivo::CSettingChronivo(QWidget* parent) : PreferencesPage(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(header("Chronivo options"));
  show_ = new QCheckBox("Show Chronivo", this);
  layout->addWidget(show_);
  layout->addStretch();
}

void CSettingChronivo::load() { show_->setChecked(LoadChronivoPage()); }

void CSettingChronivo::save() { SaveChronivoPage(show_->isChecked()); }

CSettingTSync::CSettingTSync(QWidget* parent) : PreferencesPage(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(header("Time Zone options"));
  timeSync_ = new QCheckBox("Sync Local time with Server time", this);
  showInfo_ = new QCheckBox("Show time zone information on tray icon.", this);
  layout->addWidget(timeSync_);
  layout->addWidget(showInfo_);
  layout->addWidget(new QLabel("Show local time of", this));
  cities_ = new QListWidget(this);
  cities_->setObjectName("1292");
  cities_->setMinimumHeight(120);
  layout->addWidget(cities_, 1);
  auto* formats = new QHBoxLayout;
  show24_ = new QCheckBox("24 Hours format", this);
  holidays_ = new QCheckBox("Show Holidays", this);
  formats->addWidget(show24_);
  formats->addWidget(holidays_);
  formats->addStretch();
  layout->addLayout(formats);
}

void CSettingTSync::load() {
  const TimeSyncPageValues values = LoadTimeSyncPage();
  cities_->clear();
  for (std::size_t row = 0; row < values.cityChecked.size(); ++row) {
    auto* item = new QListWidgetItem(QString::fromStdString(CityListText(static_cast<int>(row))), cities_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(values.cityChecked[row] ? Qt::Checked : Qt::Unchecked);
  }
  timeSync_->setChecked(values.timeSync);
  showInfo_->setChecked(values.showTimeZoneInfo);
  show24_->setChecked(values.show24Hour);
  holidays_->setChecked(values.showHolidays);
}

void CSettingTSync::save() {
  TimeSyncPageValues values;
  values.timeSync = timeSync_->isChecked();
  values.showTimeZoneInfo = showInfo_->isChecked();
  values.show24Hour = show24_->isChecked();
  values.showHolidays = holidays_->isChecked();
  const bool haveList = cities_ != nullptr && cities_->count() == static_cast<int>(timeZoneTable().size());
  if (haveList) {
    for (int row = 0; row < cities_->count(); ++row) {
      values.cityChecked.push_back(cities_->item(row)->checkState() == Qt::Checked);
    }
  }
  SaveTimeSyncPage(values, haveList);
  if (afterSave) afterSave();
}

CSettingReceived::CSettingReceived(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Settings applied to received notes...", this));
  for (const char* text : {"Hide incoming notes and indicate me", "Show the incoming notes on top of all",
                           "Beep on incoming note"}) {
    layout->addWidget(new QCheckBox(text, this));
  }
  layout->addWidget(new QLabel("Settings applied to sent notes...", this));
  for (const char* text : {"Delete note on successful send", "Keep a copy in sent folder",
                           "Return receipt for all notes on any action", "Send receipts to 'Receipts' folder"}) {
    layout->addWidget(new QCheckBox(text, this));
  }
  setEnabled(false);
}

CPreferencesSheet::CPreferencesSheet(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Preferences...");
  tabs_ = new QTabWidget(this);
  post_ = new CSettingPost;
  options_ = new CSettingOptions;
  chronivo_ = new CSettingChronivo;
  timeSync_ = new CSettingTSync;
  tabs_->addTab(post_, "New Note");
  tabs_->addTab(options_, "Options");
  tabs_->addTab(chronivo_, "Chronivo");
  tabs_->addTab(timeSync_, "Time Sync");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &CPreferencesSheet::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CPreferencesSheet::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(buttons);
  // A sheet keeps its size: nothing in it grows, and a window manager then
  // gives it no resize handle below its buttons.
  resize(QSize(360, 340).expandedTo(minimumSizeHint()));
  setFixedSize(size());
}

void CPreferencesSheet::accept() {
  post_->saveIfOpened();
  options_->saveIfOpened();
  chronivo_->saveIfOpened();
  timeSync_->saveIfOpened();
  QDialog::accept();
}

}  // namespace quorix::client

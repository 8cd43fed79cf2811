#include "Client/Quorix/inventory/views/query_sheet.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QVBoxLayout>

#include "Client/Quorix/inventory/views/admin_pictures.h"
#include "Client/Quorix/inventory/views/dialog_parts.h"
#include "Client/Quorix/inventory/views/dialog_units.h"
#include "Client/Quorix/inventory/views/query_result_dlg.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/cp1252_field.h"
#include "Client/Quorix/records/cp1252_text.h"

namespace quorix::client::views {
namespace {

constexpr int kDefaultCommand = 1234;

QString textOf(const QWidget* control) {
  if (const auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
  if (const auto* combo = qobject_cast<const QComboBox*>(control)) return combo->currentText();
  return {};
}

void setTextOf(QWidget* control, const QString& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(text);
  if (auto* combo = qobject_cast<QComboBox*>(control)) combo->setEditText(text);
}

QWidget* makeControl(const QueryField& field, QWidget* parent) {
  QWidget* control = nullptr;
  if (field.control == FieldControl::Combo) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    QStringList choices;
    for (const char* choice : field.choices) choices << choice;
    if (field.sortedChoices) choices.sort(Qt::CaseInsensitive);
    combo->addItems(choices);
    widgets::guardCp1252Field(combo);
    control = combo;
  } else {
    auto* edit = new QLineEdit(parent);
    if (field.control == FieldControl::DigitsEdit) {
      edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    } else {
      widgets::guardCp1252Field(edit);
    }
    control = edit;
  }
  control->setObjectName(QString::number(field.controlId));
  control->setEnabled(!field.disabled);
  return control;
}

}  // namespace

CQueryPage::CQueryPage(int page, QWidget* parent) : QWidget(parent), page_(page), values_(DefaultValues(page)) {
  const QueryPageLayout& pageLayout = QueryPages()[static_cast<std::size_t>(page)];
  auto* outer = new QVBoxLayout(this);
  auto* frame = new QGroupBox(this);
  outer->addWidget(frame);
  auto* layout = new QVBoxLayout(frame);
  const QFont title = titleFont(*this, 8, 600);
  auto* head = new QHBoxLayout;
  auto* firstTitle = new QLabel(pageLayout.titles.front(), frame);
  firstTitle->setFont(title);
  auto* picture = new QLabel(frame);
  picture->setPixmap(adminPicture(IDB_QUERY_PAGE));
  head->addWidget(picture);
  head->addWidget(firstTitle);
  head->addStretch();
  layout->addLayout(head);

  auto* grid = new QGridLayout;
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid);
  layout->addStretch();
  int row = -1;
  QHBoxLayout* sameRow = nullptr;
  QGridLayout* aboveRow = nullptr;
  for (std::size_t i = 0; i < pageLayout.fields.size(); ++i) {
    const QueryField& field = pageLayout.fields[i];
    // The Processor page's second title stands before its memory field.
    if (page == kPageProcessor && field.slot == kSlotMemorySize && pageLayout.titles.size() > 1) {
      auto* second = new QLabel(pageLayout.titles[1], frame);
      second->setFont(title);
      grid->addWidget(second, ++row, 0, 1, 3);
    }
    QWidget* control = makeControl(field, frame);
    controls_.push_back(control);
    const auto labelOf = [&] {
      auto* label = new QLabel(field.label, frame);
      label->setEnabled(!field.disabled);
      return label;
    };
    if (field.placement == FieldPlacement::LabelAbove) {
      if (aboveRow == nullptr) {
        aboveRow = new QGridLayout;
        grid->addWidget(new QLabel(pageLayout.aboveRowLabel, frame), ++row, 0, Qt::AlignBottom);
        grid->addLayout(aboveRow, row, 1, 1, 2);
      }
      const int column = aboveRow->columnCount();
      aboveRow->addWidget(labelOf(), 0, column);
      aboveRow->addWidget(control, 1, column);
      continue;
    }
    aboveRow = nullptr;
    if (field.placement == FieldPlacement::SameRow && sameRow != nullptr) {
      sameRow->addWidget(control);
    } else {
      grid->addWidget(labelOf(), ++row, 0);
      sameRow = new QHBoxLayout;
      sameRow->addWidget(control);
      grid->addLayout(sameRow, row, 1, 1, 2);
    }
    if (field.suffix[0] != '\0') {
      auto* suffix = new QLabel(field.suffix, frame);
      suffix->setEnabled(!field.disabled);
      sameRow->addWidget(suffix);
    }
  }
  setMinimumSize(dluX(229), dluY(137));
  SetDefaults(true);
}

void CQueryPage::SetDefaults(bool refresh) {
  values_ = DefaultValues(page_);
  if (refresh) LoadControls();
}

void CQueryPage::SaveControls() {
  for (std::size_t i = 0; i < controls_.size(); ++i) values_[i] = client::toCp1252(textOf(controls_[i]));
}

void CQueryPage::LoadControls() {
  for (std::size_t i = 0; i < controls_.size(); ++i) setTextOf(controls_[i], client::fromCp1252(values_[i]));
}

bool CQueryPage::OnKillActive() {
  SaveControls();
  const auto failing = FirstFailingField(page_, values_);
  // The check trims the fields it passes; the controls show them so.
  LoadControls();
  if (!failing) return true;
  const QueryField& field = QueryPages()[static_cast<std::size_t>(page_)].fields[*failing];
  showMessage(field.message, MessageBoxButtons::Ok, MessageBoxIcon::Information);
  controls_[*failing]->setFocus();
  return false;
}

CQuerySheet::CQuerySheet(CQueryManager& engine, QWidget* parent)
    : QDialog(parent), engine_(engine), tabs_(new QTabWidget(this)) {
  setWindowTitle("Query");
  pages_ = {new CQueryProcessor(tabs_), new CQueryWindows(tabs_), new CQueryComputer(tabs_),
            new CQueryDrives(tabs_),    new CQueryPrinter(tabs_), new CQueryDevice(tabs_),
            new CQuerySoftware(tabs_)};
  for (CQueryPage* page : pages_) tabs_->addTab(page, QueryPages()[static_cast<std::size_t>(page->pageIndex())].caption);
  // Every page's tab stays in sight.
  tabs_->setUsesScrollButtons(false);
  default_ = new QPushButton("Default", this);
  default_->setObjectName(QString::number(kDefaultCommand));
  ok_ = new QPushButton("OK", this);
  ok_->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  wait_ = new widgets::CWaitSign("Waiting for the server...", this, this);
  connect(default_, &QPushButton::clicked, this, [this] { OnDefault(); });
  connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(default_);
  buttons->addWidget(wait_, 1);
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addLayout(buttons);
  // A sheet keeps the size its pages need.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // However the page changes (a click on a tab, the arrow keys on the tabs,
  // Ctrl+Tab, the mouse wheel over the tabs), the page that is left saves its
  // controls and runs its check first; a page that refuses stays open.
  connect(tabs_, &QTabWidget::currentChanged, this, &CQuerySheet::onPageChanged);
}

void CQuerySheet::onPageChanged(int index) {
  if (index < 0) return;
  const int left = shownPage_;
  if (left >= 0 && left != index && left < static_cast<int>(pages_.size())) {
    // The page being left is shown again while it is checked, so that its
    // message and the field it names are seen.
    {
      const QSignalBlocker quiet(tabs_);
      tabs_->setCurrentIndex(left);
    }
    if (!page(left).OnKillActive()) return;
    const QSignalBlocker quiet(tabs_);
    tabs_->setCurrentIndex(index);
  }
  shownPage_ = index;
  // Every page but the first is written into its controls as it opens.
  pages_[static_cast<std::size_t>(index)]->LoadControls();
}

bool CQuerySheet::SetActivePage(int index) {
  tabs_->setCurrentIndex(index);
  return tabs_->currentIndex() == index;
}

void CQuerySheet::OnDefault() {
  const int active = tabs_->currentIndex();
  for (int i = 0; i < kQueryPageCount; ++i) page(i).SetDefaults(i == active);
}

std::vector<PageValues> CQuerySheet::pageValues() const {
  std::vector<PageValues> values;
  for (const CQueryPage* p : pages_) values.push_back(p->values());
  return values;
}

void CQuerySheet::OnOK() {
  if (engine_.running()) return;
  // The open page is checked like a page that is left, so a query never
  // runs with a field its page would refuse.
  if (!page(tabs_->currentIndex()).OnKillActive()) return;
  QueryCriteria fields;
  CopyPagesToCriteria(pageValues(), fields);
  const bool started = engine_.StartQuery(fields, [this] {
    // The engine drops this notice once the sheet has forgotten the query.
    QMetaObject::invokeMethod(this, [this] { onQueryDone(); }, Qt::QueuedConnection);
  });
  if (!started) {
    showMessage("Unable to Query.", MessageBoxButtons::Ok, MessageBoxIcon::Information);
    return;
  }
  ok_->setEnabled(false);
  default_->setEnabled(false);
  wait_->start();
}

void CQuerySheet::onQueryDone() {
  const std::optional<QueryRunResult> result = engine_.OnQueryDone();
  if (!result) return;
  wait_->stop();
  ok_->setEnabled(true);
  default_->setEnabled(true);
  if (*result != QueryRunResult::Answered) {
    showMessage("Unable to Query.", MessageBoxButtons::Ok, MessageBoxIcon::Information);
    return;
  }
  CQueryResultDlg dialog(engine_);
  dialog.m_criteria = engine_.criteria();
  dialog.m_resultList = engine_.lastResult();
  dialog.exec();
}

CQuerySheet::~CQuerySheet() {
  // The query's notice reaches this sheet: it must not outlive it.
  if (engine_.running()) engine_.AbandonQuery();
}

void CQuerySheet::reject() {
  // A query still on its way is forgotten with the sheet.
  if (engine_.running()) engine_.AbandonQuery();
  wait_->stop();
  QDialog::reject();
}

int ShowQuerySheet(CQueryManager& engine, QWidget* parent) {
  CQuerySheet sheet(engine, parent);
  sheet.exec();
  return 1;
}

}  // namespace quorix::client::views

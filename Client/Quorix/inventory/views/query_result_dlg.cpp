#include "Client/Quorix/inventory/views/query_result_dlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Client/Quorix/inventory/query_result_text.h"
#include "Client/Quorix/inventory/views/dialog_parts.h"
#include "Client/Quorix/inventory/views/dialog_units.h"
#include "Client/Quorix/inventory/views/excel_exports.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/cp1252_field.h"
#include "Client/Quorix/records/cp1252_text.h"

namespace quorix::client::views {

CQueryResultDlg::CQueryResultDlg(CQueryManager& engine, QWidget* parent) : QDialog(parent), engine_(engine) {
  setWindowTitle("Query result");
  QGroupBox* frame = makeDialogFrame(this);
  const QFont title = titleFont(*this, 8, 600);
  const auto titled = [&](const char* text) {
    auto* label = new QLabel(text, frame);
    label->setFont(title);
    return label;
  };
  query_ = new QPlainTextEdit(frame);
  query_->setReadOnly(true);
  // A long summary scrolls rather than being cut; its tabs indent a little.
  query_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  query_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  query_->setTabStopDistance(16);
  query_->setFixedHeight(dluY(39) + 30);
  list_ = new QListWidget(frame);
  list_->setSortingEnabled(true);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  count_ = new QLabel("0", frame);
  name_ = new QLineEdit(frame);
  widgets::guardCp1252Field(name_);
  auto* countRow = new QHBoxLayout;
  countRow->addWidget(new QLabel("No of PC's matching the query : ", frame));
  countRow->addWidget(count_);
  countRow->addStretch();
  auto* save = new QPushButton("&Save", frame);
  auto* exportButton = new QPushButton("&Export", frame);
  auto* ok = new QPushButton("OK", frame);
  ok->setDefault(true);
  connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
  connect(exportButton, &QPushButton::clicked, this, [this] { OnExport(); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save);
  buttons->addStretch();
  buttons->addWidget(exportButton);
  buttons->addStretch();
  buttons->addWidget(ok);
  auto* layout = new QVBoxLayout(frame);
  layout->addWidget(titled("Query : "));
  layout->addWidget(query_);
  layout->addWidget(titled("Result :"));
  layout->addWidget(list_);
  layout->addLayout(countRow);
  layout->addWidget(titled("Save As : "));
  layout->addWidget(name_);
  layout->addLayout(buttons);
  resize(dluX(195) + 40, dluY(191) + 40);
}

void CQueryResultDlg::BuildSummary() {
  // The box shows the summary's line breaks as lines.
  query_->setPlainText(client::fromCp1252(quorix::client::BuildSummary(m_criteria)).replace("\r\n", "\n"));
}

void CQueryResultDlg::FillResultList() {
  if (m_resultList.empty()) return;
  NormaliseResultList(m_resultList);
  for (const std::string& name : ResultListNames(m_resultList)) list_->addItem(client::fromCp1252(name));
  count_->setText(QString::number(list_->count()));
}

void CQueryResultDlg::OnInitDialog() {
  BuildSummary();
  FillResultList();
}

int CQueryResultDlg::exec() {
  OnInitDialog();
  return QDialog::exec();
}

bool CQueryResultDlg::save() {
  const std::string name = client::toCp1252(name_->text().trimmed());
  if (name.empty()) {
    showMessage("Invalid query name.", MessageBoxButtons::Ok, MessageBoxIcon::Information);
    name_->setFocus();
    return false;
  }
  // Every saved name is followed by ";", as the dialog shows the result.
  engine_.setLastResult(m_resultList);
  if (engine_.SaveQuery(name) != SaveQueryResult::Saved) {
    showMessage("Unable to save query.", MessageBoxButtons::Ok, MessageBoxIcon::Information);
  }
  return true;
}

void CQueryResultDlg::OnSave() {
  if (save()) done(0);
}

void CQueryResultDlg::accept() {
  if (!name_->text().trimmed().isEmpty() && !save()) return;
  QDialog::accept();
}

void CQueryResultDlg::OnExport() {
  if (m_resultList.empty()) return;
  NormaliseResultList(m_resultList);
  ExportSystemInformation(ResultListNames(m_resultList));
}

}  // namespace quorix::client::views

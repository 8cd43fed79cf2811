// CQueryResultDlg: the modal "Query result" dialog. It shows the criteria a
// query applied, the matching PCs in a sorted list and their number, and
// offers Save (the query and its result under a name, which the network
// tree then lists), Export (the PCs' system information) and OK (saving
// first when a name was typed).
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <string>

#include "Client/Quorix/inventory/query_engine.h"

namespace quorix::client::views {

class CQueryResultDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CQueryResultDlg(CQueryManager& engine, QWidget* parent = nullptr);

  // Set before exec: copies of the engine's criteria and last result.
  QueryCriteria m_criteria;
  std::string m_resultList;

  int exec() override;
  // The summary, the list and the count (what exec does first).
  void OnInitDialog();
  void BuildSummary();
  void FillResultList();
  // Save: the result dialog closes whether the save worked or not, but not
  // for an empty name.
  void OnSave();
  void OnExport();
  void accept() override;

  QPlainTextEdit* queryBox() { return query_; }
  QListWidget* resultList() { return list_; }
  QLabel* countText() { return count_; }
  QLineEdit* nameEdit() { return name_; }

 private:
  // Saves under the trimmed name; false for an empty one (the dialog stays).
  bool save();

  CQueryManager& engine_;
  QPlainTextEdit* query_;
  QListWidget* list_;
  QLabel* count_;
  QLineEdit* name_;
};

}  // namespace quorix::client::views

// "Software Licence Information": the record card of one licence purchase
// (vendor, licence counts, cost and currency, site, key, media), read-only
// or editable, and CLicenceEntryList, the main window's list of such cards.
// The client keeps no store of the cards and no command opens them: the
// list starts empty and stays so unless code adds to it.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <functional>
#include <vector>

#include "Client/Quorix/inventory/query_records.h"

namespace quorix::client::views {

class CLicenceInfoDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CLicenceInfoDlg(QWidget* parent = nullptr);

  // Set before exec; after an accepted exec m_record holds the values.
  LicenceInfoRecord m_record;
  int m_editable = 0;

  int exec() override;
  void accept() override;

  QLineEdit* costEdit() { return cost_; }

 private:
  void OnInitDialog();

  QLineEdit *id_, *name_, *vendor_, *licences_, *limit_, *cost_, *site_, *key_, *os_, *media_, *mediaCount_;
  QRadioButton *rupees_, *usd_;
};

class CLicenceEntryList {
 public:
  // update tells the active document that the entries changed (hint 4).
  explicit CLicenceEntryList(std::function<void(int)> update = nullptr) : update_(std::move(update)) {}
  virtual ~CLicenceEntryList() = default;

  // Shows entry i read-only.
  void ShowEntry(std::size_t i, QWidget* parent);
  // Asks for a new entry and appends it; true when one was added.
  bool AddEntry(QWidget* parent);
  // Lets the user change entry i; true when it changed.
  bool EditEntry(std::size_t i, QWidget* parent);
  void RemoveEntry(std::size_t i);
  const std::vector<LicenceInfoRecord>& GetEntries() const { return entries_; }

 private:
  std::function<void(int)> update_;
  std::vector<LicenceInfoRecord> entries_;
};

}  // namespace quorix::client::views

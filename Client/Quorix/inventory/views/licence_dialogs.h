// The dialogs of the licence view: "Modify Licences" (a title's licences,
// the Unlimited mark, the alert limit and the alert switch) and "Software"
// (the PCs on which a title is installed). Both only collect and show; the
// view decides what happens next.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <string>

namespace quorix::client::views {

class CModifyLicencesDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CModifyLicencesDlg(QWidget* parent = nullptr);

  // Set before exec; read after an accepted exec.
  int m_alert = 0;
  int m_unlimited = 0;
  int m_alertLimit = 0;
  int m_licences = 0;
  std::string m_name;

  int exec() override;
  void accept() override;

  QLineEdit* licencesEdit() { return licences_; }
  QLineEdit* alertLimitEdit() { return alertLimit_; }
  QCheckBox* unlimitedCheck() { return unlimited_; }
  QCheckBox* alertCheck() { return alert_; }

 private:
  void OnInitDialog();
  void OnUnlimited();
  void OnAlert();

  QLabel* title_;
  QCheckBox* alert_;
  QCheckBox* unlimited_;
  QLineEdit* licences_;
  QLineEdit* alertLimit_;
};

class CSoftwareDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CSoftwareDlg(QWidget* parent = nullptr);

  // The PCs, each followed by ";"; set before exec.
  std::string m_machineList;

  int exec() override;
  void FillPcList();
  QListWidget* pcList() { return list_; }

 private:
  QListWidget* list_;
};

}  // namespace quorix::client::views

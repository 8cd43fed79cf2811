// CNoteSettingsDlg ("Settings..."): one note's colours (presets or the
// colour dialog on the miniature note), subject, stay-on-top and show-date.
// The caller fills the members, runs it and reads them after OK.
#pragma once

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QLineEdit;

namespace quorix::client::notewindows {

class NoteColourChooser;

class CNoteSettingsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CNoteSettingsDlg(QWidget* parent = nullptr);

  QString subject;
  bool stayOnTop = false;
  bool showDate = false;
  std::uint32_t frameColour = 0x63B3BE;
  std::uint32_t bodyColour = 0xD3EAED;
  std::uint32_t titleColour = 0xFF0000;

  // Shows the members in the controls (exec does it first).
  void loadMembers();
  int exec() override;
  void accept() override;
  NoteColourChooser* chooser() const { return chooser_; }
  QLineEdit* subjectEdit() const { return subjectEdit_; }

 private:
  NoteColourChooser* chooser_;
  QCheckBox* showDateBox_;
  QCheckBox* stayOnTopBox_;
  QLineEdit* subjectEdit_;
};

}  // namespace quorix::client::notewindows

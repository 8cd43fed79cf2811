// CSendToDlg ("Send To..."): the recipients of a note, typed into To and Cc
// or ticked in the active-PC picker that a "+" button fills from the
// server's list, and whether the note hides itself after a send without
// failures. OK checks and normalises the lists (send_to_lists.h).
#pragma once

#include <QDialog>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quorix::client::pickers {

// Where the "+" buttons ask for the PC list: the server's address (host
// order, 0 while none is known) and its request port.
struct ServerEndpoint {
  std::uint32_t address = 0;
  std::uint16_t port = 6501;
};
void setSendToServerForTesting(std::function<ServerEndpoint()> server);

class CSendToDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CSendToDlg(QWidget* parent = nullptr);

  const std::string& finalTo() const { return to_; }
  const std::string& finalCc() const { return cc_; }
  const std::string& finalThird() const { return third_; }
  bool hideOnSuccess() const;
  // Fills To and Cc with lists the note already has (names each followed
  // by ";").
  void setLists(const std::string& to, const std::string& cc);

  // "+" of To (1167) or Cc (1168): asks the server and runs the picker; the
  // ticked names go in front of the field. 1 when the list arrived.
  int RequestActivePcs(int button);
  // Runs the picker (tests replace it); its ticked names, or nothing when
  // it was cancelled.
  std::function<std::string(const std::string& list)> runPicker;

  void accept() override;
  QLineEdit* toEdit() const { return to_edit_; }
  QLineEdit* ccEdit() const { return cc_edit_; }
  QCheckBox* hideBox() const { return hide_; }

 private:
  QLineEdit* to_edit_;
  QLineEdit* cc_edit_;
  QCheckBox* hide_;
  std::string to_, cc_, third_;
};

}  // namespace quorix::client::pickers

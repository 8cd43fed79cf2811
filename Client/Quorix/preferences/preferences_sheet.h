// The Preferences sheet ("Preferences...", OK and Cancel, no Apply) with its
// four pages in this order: "New Note" (CSettingPost), "Options"
// (CSettingOptions), "Chronivo" (CSettingChronivo) and "Time Sync"
// (CSettingTSync). A page reads its values when it is first shown and
// writes them on OK; a page never shown writes nothing; Cancel writes
// nothing. The "Send && Receive" page (CSettingReceived) is made and
// destroyed with the sheet but never added. The sheet has a fixed size.
#pragma once

#include <QDialog>
#include <QWidget>
#include <array>
#include <functional>

#include "Client/Quorix/preferences/preferences_values.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QPushButton;
class QTabWidget;

namespace quorix::client {

// A page that loads when first shown and saves on OK only then.
class PreferencesPage : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  bool opened() const { return opened_; }
  void saveIfOpened() {
    if (opened_) save();
  }

 protected:
  void showEvent(QShowEvent* event) override;
  virtual void load() = 0;
  virtual void save() = 0;
  QLabel* header(const QString& text);

 private:
  bool opened_ = false;
};

class CSettingPost : public PreferencesPage {
  Q_OBJECT
 public:
  explicit CSettingPost(QWidget* parent = nullptr);
  const PostPageValues& values() const { return values_; }
  // A preset button's click (0 to 8).
  void ChoosePreset(int index);

 protected:
  void load() override;
  void save() override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  PostPageValues values_;
  QCheckBox* showDate_;
  QCheckBox* stayOnTop_;
  QLineEdit* subject_;
};

class CSettingOptions : public PreferencesPage {
  Q_OBJECT
 public:
  explicit CSettingOptions(QWidget* parent = nullptr);
  // The rectangle a sample note reports when it closes.
  void SetNoClutterRect(int left, int top, int right, int bottom);
  // Opens the sample note that fixes the no-clutter rectangle at the stored
  // rectangle (all 0: at (0, 0), 200 x 200); false when no note could be
  // made. Without one set, Resize says so.
  std::function<bool(QWidget* page, const NoClutterRect& at)> openSample;
  // On OK: true with the sample's rectangle when a sample is still shown
  // (it is closed then).
  std::function<bool(NoClutterRect& out)> takeSample;
  // Whether a sample note is open anywhere in the program.
  std::function<bool()> sampleExists;

 protected:
  void load() override;
  void save() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void readControls();
  void applyEnabling();
  void onResize();

  OptionsPageValues values_;
  bool sampleOpen_ = false;
  QCheckBox* noClutter_;
  QCheckBox* received_;
  QCheckBox* newNotes_;
  QPushButton* resize_;
  QCheckBox* confirm_;
  QWidget* closePicture_;
  QRadioButton* hides_;
  QRadioButton* deletes_;
};

class CSettingChronivo : public PreferencesPage {
  Q_OBJECT
 public:
  explicit CSettingChronivo(QWidget* parent = nullptr);

 protected:
  void load() override;
  void save() override;

 private:
  QCheckBox* show_;
};

class CSettingTSync : public PreferencesPage {
  Q_OBJECT
 public:
  explicit CSettingTSync(QWidget* parent = nullptr);
  QListWidget* cityList() const { return cities_; }
  // Runs after the values were written (the frame rebuilds its tip).
  std::function<void()> afterSave;

 protected:
  void load() override;
  void save() override;

 private:
  QCheckBox* timeSync_;
  QCheckBox* showInfo_;
  QCheckBox* show24_;
  QCheckBox* holidays_;
  QListWidget* cities_ = nullptr;
};

class CSettingReceived : public QWidget {
  Q_OBJECT
 public:
  explicit CSettingReceived(QWidget* parent = nullptr);
};

class CPreferencesSheet : public QDialog {
  Q_OBJECT
 public:
  explicit CPreferencesSheet(QWidget* parent = nullptr);
  CSettingPost* post() const { return post_; }
  CSettingOptions* options() const { return options_; }
  CSettingChronivo* chronivo() const { return chronivo_; }
  CSettingTSync* timeSync() const { return timeSync_; }
  QTabWidget* tabs() const { return tabs_; }
  void accept() override;

 private:
  QTabWidget* tabs_;
  CSettingPost* post_;
  CSettingOptions* options_;
  CSettingChronivo* chronivo_;
  CSettingTSync* timeSync_;
  CSettingReceived received_;
};

}  // namespace quorix::client

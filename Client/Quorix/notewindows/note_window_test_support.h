// What the note windows' tests share: the one application (offscreen), a
// post office with real note windows over a store in a temporary folder,
// message boxes that answer by themselves, and screenshots of what the
// windows show under the build folder.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <memory>

#include "Client/Quorix/notes/notes_test_support.h"
#include "Client/Quorix/notes/post_office.h"
#include "Client/Quorix/notewindows/note_wnd.h"
#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/settings/client_profile.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Platform/settings/settings_store.h"

namespace quorix::client::notewindows::testing {

// Saves what the widget shows as <name>.png under the build's screenshots.
inline void saveScreenshot(QWidget& widget, const QString& name) {
  QDir().mkpath(QStringLiteral(QUORIX_SCREENSHOTS));
  QApplication::processEvents();
  const QPixmap shot = widget.grab();
  EXPECT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(QStringLiteral(QUORIX_SCREENSHOTS "/") + name + QStringLiteral(".png")));
}

class AnsweringBoxes : public platform::MessageBoxPresenter {
 public:
  platform::MessageBoxAnswer show(std::string_view text, std::string_view, const platform::MessageBoxStyle& s) override {
    texts.emplace_back(text);
    return answer.value_or(platform::defaultAnswer(s));
  }
  std::vector<std::string> texts;
  std::optional<platform::MessageBoxAnswer> answer;
};

class NoteWindowTest : public client::testing::NotesStoreTest {
 protected:
  void SetUp() override {
    widgets::testApplication();
    NotesStoreTest::SetUp();
    settings_.open(dir_.path() + "/settings.conf");
    profile_ = std::make_unique<Profile>(&settings_);
    setApplicationProfile(profile_.get());
    setMessageBoxPresenter(&boxes_);
    RememberWorkingDirectory(dir_.path());
    manager_ = std::make_unique<CNoteManager>(services());
  }
  void TearDown() override {
    manager_.reset();
    QApplication::processEvents();
    setMessageBoxPresenter(nullptr);
    setApplicationProfile(nullptr);
  }
  virtual PostOfficeServices services() {
    PostOfficeServices s;
    s.store = &store_;
    s.windows = &factory_;
    s.computerName = [] { return std::string("desk1"); };
    s.serverAddress = [this] { return serverAddress_; };
    s.serverPort = serverPort_;
    s.networkTimeout = std::chrono::milliseconds(3000);
    return s;
  }
  CNoteWnd* newNote() {
    EXPECT_EQ(manager_->NewNote(), 1);
    return dynamic_cast<CNoteWnd*>(manager_->windows().back());
  }

  settings::SettingsStore settings_;
  std::unique_ptr<Profile> profile_;
  AnsweringBoxes boxes_;
  CNoteWindowFactory factory_;
  std::uint32_t serverAddress_ = 0;
  std::uint16_t serverPort_ = 6501;
  std::unique_ptr<CNoteManager> manager_;
};

}  // namespace quorix::client::notewindows::testing

// The post office's tests: note windows without a display (their body is a
// byte string) and a post office over a store in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Client/Quorix/notes/notes_test_support.h"
#include "Client/Quorix/notes/post_office.h"
#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/settings/client_profile.h"
#include "Client/Quorix/settings/client_settings.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Platform/settings/settings_store.h"

namespace quorix::client::testing {

class FakeNoteWindow : public NoteWindow {
 public:
  explicit FakeNoteWindow(CNoteManager* manager) : NoteWindow(manager) {}

  bool Create(int x, int y, int width, int height) override {
    created = true;
    createdX = x, createdY = y, createdWidth = width, createdHeight = height;
    const int left = x == kDefaultPosition ? 30 : x;
    const int top = y == kDefaultPosition ? 40 : y;
    rect = {left, top, left + width, top + height};
    return !failCreate;
  }
  bool windowCreated() const override { return created; }
  NoteRect windowRect() const override { return rect; }
  bool visible() const override { return !destroyed; }
  void RaiseNote() override { ++raised; }
  void BringToFront() override { ++broughtToFront; }
  void DestroyWindow() override { destroyed = true; }
  bool LoadBody(std::vector<std::uint8_t> bytes) override {
    if (onLoadBody) onLoadBody();
    body.assign(bytes.begin(), bytes.end());
    return true;
  }
  bool WriteBody(compound::Stream& stream) override {
    if (failWrite) return false;
    std::size_t written = 0;
    return stream.write(body.data(), body.size(), written) == compound::Result::ok && written == body.size();
  }
  bool hasBody() const override { return true; }
  bool bodyModified() const override { return bodyChanged; }
  void setBodyModified(bool m) override { bodyChanged = m; }
  void insertAtBodyStart(const std::string& text) override { body.insert(0, text); }
  void setBodyReadOnly(bool readOnly) override { bodyReadOnly = readOnly; }
  void applyRecord() override { ++looks; }
  void sendStateChanged() override { ++stateRedraws; }
  void startAnimation() override { animating = true; }
  void stopAnimation() override { animating = false; }

  // Runs as the window takes its body (tests of what the post office holds then).
  std::function<void()> onLoadBody;
  bool created = false;
  bool failCreate = false;
  bool failWrite = false;
  bool destroyed = false;
  int createdX = 0, createdY = 0, createdWidth = 0, createdHeight = 0;
  NoteRect rect;
  std::string body;
  bool bodyChanged = false;
  bool bodyReadOnly = false;
  bool animating = false;
  int raised = 0;
  int broughtToFront = 0;
  int looks = 0;
  int stateRedraws = 0;
};

class FakeWindowFactory : public NoteWindowFactory {
 public:
  NoteWindow* CreateNoteWindow(CNoteManager& manager) override {
    made.push_back(std::make_unique<FakeNoteWindow>(&manager));
    made.back()->onLoadBody = onLoadBody;
    return made.back().get();
  }
  // Given to every window made from now on.
  std::function<void()> onLoadBody;
  FakeNoteWindow* last() { return made.empty() ? nullptr : made.back().get(); }
  // The windows are kept after they are destroyed, so tests can look at them.
  std::vector<std::unique_ptr<FakeNoteWindow>> made;
};

// Answers every message box with its default and records the texts.
class RecordingBoxes : public platform::MessageBoxPresenter {
 public:
  platform::MessageBoxAnswer show(std::string_view text, std::string_view, const platform::MessageBoxStyle& style) override {
    std::lock_guard lock(mutex);
    texts.emplace_back(text);
    return answer.value_or(platform::defaultAnswer(style));
  }
  std::optional<platform::MessageBoxAnswer> answer;
  std::mutex mutex;
  std::vector<std::string> texts;
};

// A post office over a store in a temporary folder, with fake windows, a
// profile of its own and recorded message boxes; UM_SHOW_NOTE requests are
// collected.
class PostOfficeTest : public NotesStoreTest {
 protected:
  void SetUp() override {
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
    setMessageBoxPresenter(nullptr);
    setApplicationProfile(nullptr);
  }
  // The windows the post office makes: fakes, unless a test wants real ones.
  virtual NoteWindowFactory* windowFactory() { return &factory_; }
  virtual PostOfficeServices services() {
    PostOfficeServices s;
    s.store = &store_;
    s.windows = windowFactory();
    s.postShowNote = [this](const std::string& folder, std::uint32_t id) {
      std::lock_guard lock(shownMutex_);
      shown_.emplace_back(folder, id);
    };
    s.computerName = [] { return std::string("Desk1"); };
    s.serverAddress = [this] { return serverAddress_.load(); };
    s.serverPort = serverPort_;
    s.networkTimeout = std::chrono::milliseconds(5000);
    return s;
  }
  FakeNoteWindow* newNote(const std::string& body) {
    EXPECT_EQ(manager_->NewNote(), 1);
    FakeNoteWindow* window = factory_.last();
    window->body = body;
    window->bodyChanged = true;
    return window;
  }
  std::string logText() const {
    const auto bytes = fileBytes(dir_.path() + "/QuorixCliLog");
    return std::string(bytes.begin(), bytes.end());
  }
  std::vector<NoteRecord> headersOf(const std::string& folder) {
    std::vector<NoteRecord> headers;
    EXPECT_EQ(store_.ReadFolderHeaders(folder, headers, true), notes_code::kHeadersRead);
    return headers;
  }

  settings::SettingsStore settings_;
  std::unique_ptr<Profile> profile_;
  RecordingBoxes boxes_;
  FakeWindowFactory factory_;
  std::atomic<std::uint32_t> serverAddress_{0};
  std::uint16_t serverPort_ = 6501;
  std::mutex shownMutex_;
  std::vector<std::pair<std::string, std::uint32_t>> shown_;
  std::unique_ptr<CNoteManager> manager_;
};

}  // namespace quorix::client::testing

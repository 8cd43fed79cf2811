#include "Client/Quorix/app/open_links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Client/Quorix/settings/message_boxes.h"

namespace quorix::client {
namespace {

class RecordingBoxes : public platform::MessageBoxPresenter {
 public:
  MessageBoxAnswer show(std::string_view text, std::string_view, const platform::MessageBoxStyle&) override {
    texts.emplace_back(text);
    return MessageBoxAnswer::Ok;
  }
  std::vector<std::string> texts;
};

class OpenLinksTest : public ::testing::Test {
 protected:
  void SetUp() override { setMessageBoxPresenter(&boxes_); }
  void TearDown() override { setMessageBoxPresenter(nullptr); }
  RecordingBoxes boxes_;
};

TEST_F(OpenLinksTest, AddressesGoToTheDesktopUnchanged) {
  std::vector<QUrl> started;
  DesktopLinkOpener opener([&](const QUrl& url) {
    started.push_back(url);
    return true;
  });
  opener.OpenInMailClient(QStringLiteral("mailto:support@orvane.example"));
  opener.OpenInWebBrowser(QStringLiteral("https://www.orvane.example/order"));
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[0].scheme(), QStringLiteral("mailto"));
  EXPECT_EQ(started[0].path(), QStringLiteral("support@orvane.example"));
  EXPECT_EQ(started[1].toString(), QStringLiteral("https://www.orvane.example/order"));
  EXPECT_TRUE(boxes_.texts.empty());
}

TEST_F(OpenLinksTest, AFailedStartSaysWhichProgramFailed) {
  const struct {
    const char* name;
    void (*open)(const QString&, const UrlStarter&);
    const char* address;
    const char* message;
  } cases[] = {
      {"mail", OpenInMailClient, "mailto:support@orvane.example", "Failed to load your default mail client!"},
      {"web", OpenInWebBrowser, "https://www.orvane.example", "Failed to load your default web-browser!"},
      {"web, not an address", OpenInWebBrowser, "http://[broken", "Failed to load your default web-browser!"},
  };
  for (const auto& c : cases) {
    boxes_.texts.clear();
    c.open(QString::fromLatin1(c.address), [](const QUrl&) { return false; });
    ASSERT_EQ(boxes_.texts.size(), 1u) << c.name;
    EXPECT_EQ(boxes_.texts[0].rfind(c.message, 0), 0u) << c.name << ": " << boxes_.texts[0];
  }
}

}  // namespace
}  // namespace quorix::client

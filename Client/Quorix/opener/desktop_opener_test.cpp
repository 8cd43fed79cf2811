#include "Client/Quorix/opener/desktop_opener.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "Client/Quorix/settings/message_boxes.h"

namespace quorix::client {
namespace {

struct LinkCase {
  const char* name;
  const char* text;
  const char* opened;
};

class LinkSchemes : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkSchemes, GetHttpOnlyWhenTheyHaveNoScheme) {
  EXPECT_EQ(linkWithScheme(GetParam().text), GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkSchemes,
    ::testing::Values(LinkCase{"Bare", "www.example.org", "http://www.example.org"},
                      LinkCase{"SchemeInCapitals", "HTTP://Example.org", "HTTP://Example.org"},
                      LinkCase{"Https", "https://x.org/a", "https://x.org/a"},
                      LinkCase{"Mail", "mailto://me@x.org", "mailto://me@x.org"},
                      LinkCase{"NetworkPath", "\\\\server\\share", "\\\\server\\share"},
                      LinkCase{"BlanksAround", "  ftp://x.org ", "  ftp://x.org "},
                      LinkCase{"OneCharacter", "x", "x"},
                      LinkCase{"LeadingDash", "-o", "http://-o"},
                      LinkCase{"MailtoWithoutSlashes", "mailto:ann@example.org", "mailto:ann@example.org"},
                      LinkCase{"MailtoInCapitals", "MAILTO:Ann@Example.org", "MAILTO:Ann@Example.org"},
                      LinkCase{"NewsGroup", "news:comp.lang.c", "news:comp.lang.c"},
                      LinkCase{"OtherSchemeWithSlashes", "sftp://files.example.org/a", "sftp://files.example.org/a"},
                      LinkCase{"BareMailAddress", "Ann.Lee@example.org", "mailto:Ann.Lee@example.org"},
                      LinkCase{"HostWithPort", "localhost:8080/a", "http://localhost:8080/a"},
                      LinkCase{"WwwWithPort", "www.example.org:8080/a", "http://www.example.org:8080/a"},
                      LinkCase{"AtSignInAPath", "www.example.org/~ann@home", "http://www.example.org/~ann@home"}),
    [](const auto& info) { return std::string(info.param.name); });

class RecordingBoxes : public platform::MessageBoxPresenter {
 public:
  platform::MessageBoxAnswer show(std::string_view text, std::string_view, const platform::MessageBoxStyle& s) override {
    texts.emplace_back(text);
    return platform::defaultAnswer(s);
  }
  std::vector<std::string> texts;
};

TEST(DesktopOpener, AddressIsOneArgumentAndFailuresAreShown) {
  RecordingBoxes boxes;
  setMessageBoxPresenter(&boxes);
  std::vector<std::vector<std::string>> runs;
  int result = 0;
  setOpenerRunnerForTesting([&](const std::vector<std::string>& argv) {
    runs.push_back(argv);
    return result;
  });
  OpenInMailClient("mailto:sales@example.org");
  OpenLink("www.example.org/a b");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], (std::vector<std::string>{"xdg-open", "mailto:sales@example.org"}));
  EXPECT_EQ(runs[1], (std::vector<std::string>{"xdg-open", "http://www.example.org/a b"}));
  EXPECT_TRUE(boxes.texts.empty());
  result = ENOENT;
  OpenInMailClient("mailto:x@y");
  result = ECHILD;
  OpenInWebBrowser("http://x");
  ASSERT_EQ(boxes.texts.size(), 2u);
  EXPECT_EQ(boxes.texts[0].rfind("Could not find default mail client path!", 0), 0u);
  EXPECT_EQ(boxes.texts[1].rfind("Failed to load your default web-browser!", 0), 0u);
  setOpenerRunnerForTesting(nullptr);
  setMessageBoxPresenter(nullptr);
}

TEST(DesktopOpener, NoteLinksToMailAddressesGoToTheMailProgram) {
  RecordingBoxes boxes;
  setMessageBoxPresenter(&boxes);
  std::vector<std::string> opened;
  setOpenerRunnerForTesting([&](const std::vector<std::string>& argv) {
    opened.push_back(argv.back());
    return ECHILD;  // each failure names the program that was meant
  });
  OpenLink("mailto:ann@example.org");
  OpenLink("bob@example.org");
  OpenLink("news:comp.lang.c");
  OpenLink("www.example.org");
  EXPECT_EQ(opened, (std::vector<std::string>{"mailto:ann@example.org", "mailto:bob@example.org",
                                              "news:comp.lang.c", "http://www.example.org"}));
  ASSERT_EQ(boxes.texts.size(), 4u);
  EXPECT_EQ(boxes.texts[0].rfind("Failed to load your default mail client!", 0), 0u);
  EXPECT_EQ(boxes.texts[1].rfind("Failed to load your default mail client!", 0), 0u);
  EXPECT_EQ(boxes.texts[2].rfind("Failed to load your default web-browser!", 0), 0u);
  EXPECT_EQ(boxes.texts[3].rfind("Failed to load your default web-browser!", 0), 0u);
  setOpenerRunnerForTesting(nullptr);
  setMessageBoxPresenter(nullptr);
}

}  // namespace
}  // namespace quorix::client

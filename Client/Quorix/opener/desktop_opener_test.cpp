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
                      LinkCase{"AtSignInAPath", "www.example.org/~ann@home", "http://www.example.org/~ann@home"},
                      LinkCase{"OtherScheme", "ssh://root@host", "ssh://root@host"},
                      LinkCase{"OtherSchemeWithoutSlashes", "steam:run/440", "steam:run/440"},
                      LinkCase{"HostWithPortAlone", "example.org:8080", "http://example.org:8080"}),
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
  OpenLink("news://news.example.org/comp.lang.c");
  OpenLink("www.example.org");
  EXPECT_EQ(opened, (std::vector<std::string>{"mailto:ann@example.org", "mailto:bob@example.org",
                                              "news://news.example.org/comp.lang.c", "http://www.example.org"}));
  ASSERT_EQ(boxes.texts.size(), 4u);
  EXPECT_EQ(boxes.texts[0].rfind("Failed to load your default mail client!", 0), 0u);
  EXPECT_EQ(boxes.texts[1].rfind("Failed to load your default mail client!", 0), 0u);
  EXPECT_EQ(boxes.texts[2].rfind("Failed to load your default web-browser!", 0), 0u);
  EXPECT_EQ(boxes.texts[3].rfind("Failed to load your default web-browser!", 0), 0u);
  setOpenerRunnerForTesting(nullptr);
  setMessageBoxPresenter(nullptr);
}

// Which links of a note reach the desktop's opener, and as what. A note may
// come from anyone: only the web, file, mail, news and terminal schemes
// open; any other scheme stays text that nothing starts.
struct OpenCase {
  const char* name;
  const char* link;
  const char* opened;  // null: nothing is started
};

class NoteLinks : public ::testing::TestWithParam<OpenCase> {};

TEST_P(NoteLinks, OpenOnlyWithTheSchemesOfTheWebFilesAndMail) {
  RecordingBoxes boxes;
  setMessageBoxPresenter(&boxes);
  std::vector<std::vector<std::string>> runs;
  setOpenerRunnerForTesting([&](const std::vector<std::string>& argv) {
    runs.push_back(argv);
    return 0;
  });
  const bool went = OpenLink(GetParam().link);
  setOpenerRunnerForTesting(nullptr);
  setMessageBoxPresenter(nullptr);
  if (GetParam().opened == nullptr) {
    EXPECT_FALSE(went);
    EXPECT_TRUE(runs.empty());
  } else {
    EXPECT_TRUE(went);
    EXPECT_EQ(runs, (std::vector<std::vector<std::string>>{{"xdg-open", GetParam().opened}}));
  }
  EXPECT_TRUE(boxes.texts.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Links, NoteLinks,
    ::testing::Values(OpenCase{"RemoteShell", "ssh://root@host", nullptr},
                      OpenCase{"ShareLauncher", "smb://host/share/x.desktop", nullptr},
                      OpenCase{"Game", "steam://run/440", nullptr},
                      OpenCase{"PlusInTheScheme", "foo+bar://x", nullptr},
                      OpenCase{"GameWithoutSlashes", "steam:run/440", nullptr},
                      OpenCase{"Script", "javascript:alert(1)", nullptr},
                      OpenCase{"NewsWithoutSlashes", "news:comp.lang.c", nullptr},
                      OpenCase{"OtherSchemeInCapitals", "SSH://ROOT@HOST", nullptr},
                      OpenCase{"SchemeAlone", "https://", nullptr},
                      OpenCase{"MailtoAlone", "mailto:", nullptr},
                      OpenCase{"OneCharacter", "x", nullptr},
                      OpenCase{"Empty", "", nullptr},
                      OpenCase{"Web", "http://example.org/a", "http://example.org/a"},
                      OpenCase{"SecureWeb", "https://example.org/a", "https://example.org/a"},
                      OpenCase{"WebInCapitals", "HTTP://Example.org", "HTTP://Example.org"},
                      OpenCase{"File", "file:///home/ann/plan.txt", "file:///home/ann/plan.txt"},
                      OpenCase{"MailWithSlashes", "mailto://ann@example.org", "mailto://ann@example.org"},
                      OpenCase{"Mail", "mailto:ann@example.org", "mailto:ann@example.org"},
                      OpenCase{"Ftp", "ftp://files.example.org", "ftp://files.example.org"},
                      OpenCase{"Gopher", "gopher://example.org", "gopher://example.org"},
                      OpenCase{"Nntp", "nntp://news.example.org/a", "nntp://news.example.org/a"},
                      OpenCase{"Prospero", "prospero://example.org/a", "prospero://example.org/a"},
                      OpenCase{"Telnet", "telnet://example.org", "telnet://example.org"},
                      OpenCase{"News", "news://news.example.org", "news://news.example.org"},
                      OpenCase{"Wais", "wais://example.org/a", "wais://example.org/a"},
                      OpenCase{"BareHost", "www.example.org", "http://www.example.org"},
                      OpenCase{"HostAndPort", "localhost:8080/a", "http://localhost:8080/a"},
                      OpenCase{"BareMailAddress", "ann@example.org", "mailto:ann@example.org"},
                      OpenCase{"NetworkPath", "\\\\server\\share", "\\\\server\\share"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorix::client

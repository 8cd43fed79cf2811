#include "Server/Windows/QuorixServer/licences/alert_texts.h"

#include <gtest/gtest.h>

namespace quorix::server {
namespace {

const AlertReport kEditorReport{"Editor", 5, 7, 6};

TEST(AlertTexts, NoteTextCarriesTheCountsInBoldLineByLine) {
  const std::string note = formatAlertNoteText(kEditorReport);
  EXPECT_EQ(note.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\froman\\fprq13\\fcharset0 Times "
                       "New Roman;}",
                       0),
            0u);
  EXPECT_NE(note.find("\\fs20 Hello,\\par\nThis is to alert you that the number of installations has exceeded the "
                      "alert limit for:\\par\n\\par\nSoftware: \\b Editor\\b0\\par\nNumber of Licences: \\b "
                      "5\\b0\\par\nNumber of installations: \\b 7\\b0\\par\nAlert limit: \\b 6\\b0\\par\n\\par\n"
                      "Regards,\\par\nAutoAlert\\par\nfrom QuorixServer\\par\n\\par\nPS: This is an automated note. "
                      "\\b DO NOT REPLY\\b0\\par\n\\cf0\\f1\\par\n}"),
            std::string::npos);
  EXPECT_EQ(note.back(), '}');
}

TEST(AlertTexts, MailTextsForBothWays) {
  EXPECT_EQ(formatLocalMailText(kEditorReport),
            "Hello,\n\nThis is to alert you that the number of installations has exceeded the alert limit for:\n\n"
            "Software:Editor\nNumber of Licences: 5\nNumber of installations: 7\nAlert limit: 6\n\nRegards,\n"
            "AutoAlert\nfrom QuorixServer\n\n\nPS: This is an automated mail. DO NOT REPLY");
  EXPECT_EQ(formatSmtpMailText(kEditorReport),
            "<b>Hello,</b><br><br>This is to alert you that the number of installations has exceeded the alert limit "
            "for:<br><br>Software:<b>Editor</b><br>Number of Licences: <b>5</b><br>Number of installations: "
            "<b>7</b><br>Alert limit: <b>6</b><br><br>Regards,<br><b>AutoAlert<br>from QuorixServer</b><br><br><br>"
            "<b>PS: This is an automated mail. DO NOT REPLY</b>");
}

TEST(AlertTexts, TitlesAreEscapedCutAndCountsShownUnsigned) {
  const AlertReport odd{"C:\\{x}<y>&z", 0xFFFFFFFFu, 3000000000u, 0};
  EXPECT_NE(formatAlertNoteText(odd).find("Software: \\b C:\\\\\\{x\\}<y>&z\\b0"), std::string::npos);
  EXPECT_NE(formatSmtpMailText(odd).find("Software:<b>C:\\{x}&lt;y&gt;&amp;z</b>"), std::string::npos);
  EXPECT_NE(formatLocalMailText(odd).find("Number of Licences: 4294967295\nNumber of installations: 3000000000"),
            std::string::npos);
  const AlertReport longTitle{std::string(5000, 'T'), 1, 2, 1};
  for (const std::string& text :
       {formatAlertNoteText(longTitle), formatLocalMailText(longTitle), formatSmtpMailText(longTitle)}) {
    EXPECT_LT(text.size(), 1500u);
    EXPECT_NE(text.find(std::string(kAlertTitleLimit, 'T')), std::string::npos);
    EXPECT_EQ(text.find(std::string(kAlertTitleLimit + 1, 'T')), std::string::npos);
  }
}

TEST(AlertTexts, RecipientsAreCutAtCommasAndSemicolons) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> addresses;
  } cases[] = {
      {"semicolon", "a@x;b@y", {"a@x", "b@y"}},
      {"comma and blank keeps the blank", "a@x, b@y", {"a@x", " b@y"}},
      {"empty pieces dropped", ";;a@x,,;", {"a@x"}},
      {"empty text", "", {}},
      {"too long piece refused", std::string(200, 'l').append(";ok@x"), {"ok@x"}},
      {"longest piece kept", std::string(199, 'k'), {std::string(199, 'k')}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitMailRecipients(c.text), c.addresses) << c.name;
  std::string many;
  for (int i = 0; i < 250; ++i) many += "p" + std::to_string(i) + "@x;";
  const std::vector<std::string> cut = splitMailRecipients(many);
  ASSERT_EQ(cut.size(), kMaxAlertAddresses);
  EXPECT_EQ(cut.back(), "p198@x");
}

}  // namespace
}  // namespace quorix::server

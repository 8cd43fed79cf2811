// Which typed text counts as an address, and which names the font list
// offers: one row per case.
#include <gtest/gtest.h>

#include "Client/Quorix/notewindows/font_names.h"
#include "Client/Quorix/notewindows/link_detection.h"

namespace quorix::client::notewindows {
namespace {

struct AddressCase {
  const char* name;
  const char* text;
  QStringList addresses;
};

TEST(TextLinks, AreTheAddressesWithoutTheSentenceAroundThem) {
  const AddressCase cases[] = {
      {"none", "Lunch at noon, room 4.", {}},
      {"web with scheme", "See https://example.org/a?b=1 now", {"https://example.org/a?b=1"}},
      {"other scheme", "Files on sftp://files.example.org/x", {"sftp://files.example.org/x"}},
      {"www", "Go to www.example.org.", {"www.example.org"}},
      {"bare mail", "Write to ann.lee@example.org, please", {"ann.lee@example.org"}},
      {"mailto", "mailto:bob@example.org!", {"mailto:bob@example.org"}},
      {"news", "Read news:comp.lang.c today", {"news:comp.lang.c"}},
      {"in brackets", "(see www.example.org/a)", {"www.example.org/a"}},
      {"own brackets", "www.example.org/wiki/A_(b)", {"www.example.org/wiki/A_(b)"}},
      {"two", "a@example.org and www.example.org", {"a@example.org", "www.example.org"}},
      {"scheme alone", "the http:// prefix", {}},
      {"at sign without domain", "me@home or @noon", {}},
  };
  for (const AddressCase& c : cases) {
    const QString text = QString::fromLatin1(c.text);
    QStringList found;
    for (const TextLink& link : findTextLinks(text)) found << text.mid(link.start, link.length);
    EXPECT_EQ(found, c.addresses) << c.name;
  }
  EXPECT_EQ(textLinkAt("See www.example.org.", 6), "www.example.org");
  EXPECT_EQ(textLinkAt("See www.example.org.", 19), "");  // the full stop
  EXPECT_EQ(textLinkAt("See www.example.org.", 1), "");
}

TEST(ToolbarFontNames, AreScalableFamiliesOnceWithoutFoundries) {
  const QStringList families{"C059 [UKWN]", "C059 [URW ]", "Fixed [Misc]", "arial", "Bitstream Charter",
                             "Nimbus Sans"};
  const auto scalable = [](const QString& family) { return !family.startsWith("Fixed"); };
  EXPECT_EQ(toolbarFontNames(families, scalable, "Times New Roman"),
            (QStringList{"arial", "Bitstream Charter", "C059", "Nimbus Sans", "Times New Roman"}));
  EXPECT_EQ(toolbarFontNames({"Times New Roman [Monotype]"}, scalable, "Times New Roman"),
            (QStringList{"Times New Roman"}));
  EXPECT_EQ(familyWithoutFoundry("C059 [UKWN]"), "C059");
  EXPECT_EQ(familyWithoutFoundry("Weird [Name"), "Weird [Name");
  EXPECT_EQ(familyWithoutFoundry("[x]"), "[x]");
}

}  // namespace
}  // namespace quorix::client::notewindows

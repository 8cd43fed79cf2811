// Which typed text counts as an address, and which names the font list
// offers: one row per case.
#include <gtest/gtest.h>

#include "Client/Quorix/notewindows/font_names.h"
#include "Client/Quorix/notewindows/link_detection.h"
#include "Client/Quorix/opener/desktop_opener.h"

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
      {"scheme in capitals", "See HTTP://Example.org now", {"HTTP://Example.org"}},
      {"file", "Plan in file:///home/ann/plan.txt", {"file:///home/ann/plan.txt"}},
      {"terminal", "Log in at telnet://host.example.org", {"telnet://host.example.org"}},
      {"news with slashes", "Read news://news.example.org/comp.lang.c", {"news://news.example.org/comp.lang.c"}},
      {"www", "Go to www.example.org.", {"www.example.org"}},
      {"www in capitals", "Go to WWW.Example.org.", {"WWW.Example.org"}},
      {"bare mail", "Write to ann.lee@example.org, please", {"ann.lee@example.org"}},
      {"mailto", "mailto:bob@example.org!", {"mailto:bob@example.org"}},
      {"in brackets", "(see www.example.org/a)", {"www.example.org/a"}},
      {"own brackets", "www.example.org/wiki/A_(b)", {"www.example.org/wiki/A_(b)"}},
      {"two", "a@example.org and www.example.org", {"a@example.org", "www.example.org"}},
      {"scheme alone", "the http:// prefix", {}},
      {"at sign without domain", "me@home or @noon", {}},
      // Other schemes stay text, and so does what looks like mail inside them.
      {"remote shell", "ssh://root@host", {}},
      {"remote shell with a domain", "ssh://root@host.example.org now", {}},
      {"share launcher", "smb://host/share/x.desktop", {}},
      {"game", "steam://run/440", {}},
      {"plus in the scheme", "foo+bar://x", {}},
      {"secure copy", "Files on sftp://files.example.org/x", {}},
      {"news without slashes", "Read news:comp.lang.c today", {}},
      {"scheme glued to a word", "xhttp://example.org", {}},
      // A prefix followed only by punctuation is no address.
      {"www and a full stop", "Type www.. then", {}},
      {"www and a comma", "www., then", {}},
      {"www in brackets", "(www.)", {}},
      {"mailto and a full stop", "mailto:.", {}},
      {"scheme and a full stop", "http://.", {}},
  };
  for (const AddressCase& c : cases) {
    const QString text = QString::fromLatin1(c.text);
    QStringList found;
    for (const TextLink& link : findTextLinks(text)) {
      const QString address = text.mid(link.start, link.length);
      found << address;
      // Whatever is shown as a link opens.
      EXPECT_TRUE(isOpenableLink(linkWithScheme(address.toStdString()))) << c.name;
    }
    EXPECT_EQ(found, c.addresses) << c.name;
  }
  EXPECT_EQ(textLinkAt("See www.example.org.", 6), "www.example.org");
  EXPECT_EQ(textLinkAt("See www.example.org.", 19), "");  // the full stop
  EXPECT_EQ(textLinkAt("See www.example.org.", 1), "");
  EXPECT_EQ(textLinkAt("Type www.. then", 6), "");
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

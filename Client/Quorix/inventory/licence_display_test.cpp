#include "Client/Quorix/inventory/licence_display.h"

#include <gtest/gtest.h>

namespace quorix::client {
namespace {

LicenceRecord title(const char* name, std::uint32_t installations, std::uint32_t licences, std::uint32_t limit,
                    std::uint8_t alert = 0) {
  return {alert, name, installations, licences, limit, ""};
}

TEST(LicenceDisplay, RowsAreBoldOverTheAlertLimitAndRedOverTheLicences) {
  struct Case {
    const char* name;
    LicenceRecord record;
    bool bold;
    bool red;
    const char* licencesText;
  };
  const Case cases[] = {
      {"WithinBoth", title("a", 2, 5, 3), false, false, "  5"},
      {"OverTheAlertLimit", title("a", 4, 5, 3), true, false, "  5"},
      {"OverTheLicences", title("a", 6, 5, 9), true, true, "  5"},
      {"EqualToTheLicences", title("a", 5, 5, 9), false, false, "  5"},
      {"UnlimitedNeverRed", title("a", 900, kUnlimitedLicences, 1000), false, false, "Unlimited"},
      {"UnlimitedOverTheLimit", title("a", 9, kUnlimitedLicences, 3), true, false, "Unlimited"},
      {"LimitZeroWithAnInstallation", title("a", 1, 10, 0), true, false, " 10"},
  };
  for (const Case& c : cases) {
    const LicenceRowLook look = RowLook(12, c.record);
    EXPECT_EQ(look.bold, c.bold) << c.name;
    EXPECT_EQ(look.red, c.red) << c.name;
    EXPECT_EQ(look.texts[3], c.licencesText) << c.name;
  }
  const LicenceRowLook look = RowLook(3, title("Office", 7, 5, 4, 1));
  EXPECT_EQ(look.texts, (std::array<std::string, 6>{"   3", "Office", "  7", "  5", "  4", ""}));
  EXPECT_TRUE(look.alertTicked);
}

TEST(LicenceDisplay, ModesKeepAllAlertableOrViolatedTitlesInOrder) {
  const std::vector<LicenceRecord> list = {title("a", 6, 5, 9, 1), title("b", 9, kUnlimitedLicences, 1, 0),
                                           title("c", 1, 5, 9, 1), title("d", 8, 2, 1, 0)};
  const auto names = [](const std::vector<LicenceRecord>& shown) {
    std::string out;
    for (const LicenceRecord& r : shown) out += r.name;
    return out;
  };
  EXPECT_EQ(names(BuildDisplayList(list, LicenceDisplayMode::All)), "abcd");
  EXPECT_EQ(names(BuildDisplayList(list, LicenceDisplayMode::Alertable)), "ac");
  EXPECT_EQ(names(BuildDisplayList(list, LicenceDisplayMode::Violated)), "ad");
}

TEST(LicenceDisplay, ColumnWidthsShareWhatIsLeftAfterTheNumberColumn) {
  // 801 pixels at 96 per inch: 12,000 twips, 11,460 after column 0, 114.6 a unit.
  const auto widths = LicenceColumnWidths(801, 96);
  EXPECT_EQ(widths, (std::array<int, 6>{540, 5157, 1719, 1719, 1719, 1146}));
  int sum = 0;
  for (int w : widths) sum += w;
  EXPECT_EQ(sum, 12000);  // the last column takes the rest, no more
}

TEST(LicenceDisplay, InstalledPcsEndAtTheFirstEmptyName) {
  EXPECT_EQ(InstalledPcNames("ALPHA;beta ;"), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(InstalledPcNames(";ALPHA;"), (std::vector<std::string>{}));
  EXPECT_EQ(InstalledPcNames("ALPHA;BETA"), (std::vector<std::string>{"Alpha"}));
  EXPECT_EQ(InstalledPcNames("a; ;b;"), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(InstalledPcNames(""), (std::vector<std::string>{}));
}

TEST(LicenceDisplay, CostNeedsDigitsWithAtMostOnePoint) {
  struct Case {
    const char* cost;
    bool valid;
  };
  const Case cases[] = {{"12.50", true}, {" 12 ", true}, {".5", true}, {"12.", false},
                        {"1.2.3", false}, {"*", false},  {"", false},  {"1*", false}};
  for (const Case& c : cases) {
    std::string cost = c.cost;
    EXPECT_EQ(IsValidCost(cost), c.valid) << c.cost;
  }
}

TEST(LicenceDisplay, HelpTipStartsWithItsTitleInCourier) {
  const auto& tip = LicenceHelpTip();
  ASSERT_GE(tip.size(), 5u);
  EXPECT_EQ(tip[0].kind, TipElement::FontFace);
  EXPECT_EQ(tip[0].text, "Courier New");
  EXPECT_EQ(tip[4].text, "Software Licence Management\n");
  EXPECT_EQ(tip.back().kind, TipElement::Bullet);
  EXPECT_EQ(tip.back().value, 0);
}

}  // namespace
}  // namespace quorix::client

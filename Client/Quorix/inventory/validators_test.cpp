#include "Client/Quorix/inventory/validators.h"

#include <gtest/gtest.h>

#include <string>

#include "Client/Quorix/inventory/query_records.h"

namespace quorix::client {
namespace {

struct FieldCase {
  const char* label;
  const char* input;
  bool count;
  bool decimal;
  const char* trimmed;
};

const FieldCase kFields[] = {
    {"digits", "42", true, true, "42"},
    {"blanksAround", "  42   ", true, true, "42"},
    {"tabsAround", "\t7\t", true, true, "7"},
    {"singleDigit", "0", true, true, "0"},
    {"star", "*", true, true, "*"},
    {"starWithBlanks", " * ", true, true, "*"},
    {"decimal", "4.2", false, true, "4.2"},
    {"leadingPoint", ".5", false, true, ".5"},
    {"twoPoints", "4.2.1", false, false, "4.2.1"},
    {"trailingPoint", "4.", false, false, "4."},
    {"lonePoint", ".", false, false, "."},
    {"twoStars", "**", false, false, "**"},
    {"starThenDigit", "*5", false, false, "*5"},
    {"digitThenStar", "5*", false, false, "5*"},
    {"empty", "", false, false, ""},
    {"onlyBlanks", "   ", false, false, ""},
    {"blankInside", "4 2", false, false, "4 2"},
    {"negative", "-4", false, false, "-4"},
    {"plus", "+4", false, false, "+4"},
    {"letter", "4a", false, false, "4a"},
    {"comma", "4,2", false, false, "4,2"},
    {"longNumber", "123456789012345678901234567890", true, true, "123456789012345678901234567890"},
};

class FieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldTest, AcceptsOrRefusesAndTrimsInPlace) {
  const FieldCase& c = GetParam();
  std::string field = c.input;
  EXPECT_EQ(IsCountOrWildcard(field), c.count);
  EXPECT_EQ(field, c.trimmed);
  field = c.input;
  EXPECT_EQ(IsDecimalOrWildcard(field), c.decimal);
  EXPECT_EQ(field, c.trimmed);
}

INSTANTIATE_TEST_SUITE_P(Fields, FieldTest, ::testing::ValuesIn(kFields),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(QueryRecords, FreshCriteriaMatchAnything) {
  QueryCriteria criteria;
  ASSERT_EQ(criteria.criteria.size(), 42u);
  for (const std::string& criterion : criteria.criteria) EXPECT_EQ(criterion, "*");
}

TEST(QueryRecords, FreshLicenceIsEmpty) {
  LicenceInfoRecord licence;
  EXPECT_TRUE(licence.id.empty());
  EXPECT_TRUE(licence.name.empty());
  EXPECT_TRUE(licence.vendor.empty());
  EXPECT_EQ(licence.licenceCount, 0);
  EXPECT_EQ(licence.maximumLimit, 0);
  EXPECT_EQ(licence.thirdCount, 0);
  EXPECT_EQ(licence.cost, 0.0f);
  EXPECT_EQ(licence.currency, static_cast<std::uint16_t>(LicenceCurrency::IndianRupees));
  EXPECT_TRUE(licence.site.empty());
  EXPECT_TRUE(licence.licenceKey.empty());
  EXPECT_TRUE(licence.osSupported.empty());
  EXPECT_TRUE(licence.mediaType.empty());
  EXPECT_EQ(licence.mediaCount, 0);
}

}  // namespace
}  // namespace quorix::client

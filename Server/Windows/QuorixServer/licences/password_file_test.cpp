#include "Server/Windows/QuorixServer/licences/password_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Common/administrator_account.h"
#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/files/folder_list.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

struct Account {
  std::string user;
  std::string hash;
};

// A password file with these accounts and this entry count.
std::string passwordFileBytes(const std::vector<Account>& accounts, std::uint32_t count) {
  ByteWriter out;
  out.writeU32(0);
  out.writeU32(count);
  for (const Account& a : accounts) {
    EXPECT_TRUE(out.writeString16(a.user));
    EXPECT_TRUE(out.writeString16(a.hash));
  }
  return std::string(out.bytes().begin(), out.bytes().end());
}

// The test's server folder, created as start-up creates it.
struct PasswordFolder : ServerTestFolder {
  PasswordFolder() {
    std::filesystem::create_directories(std::filesystem::path(passwordFilePath(context())).parent_path());
  }
};

TEST(PasswordFile, HashIsTheDesCryptWithTheFixedSalt) {
  const std::string hash = HashPassword(kDefaultAdministratorPassword);
  ASSERT_EQ(hash.size(), 13u);
  EXPECT_EQ(hash.substr(0, 2), "QZ");
  EXPECT_EQ(HashPassword(kDefaultAdministratorPassword), hash);
  EXPECT_NE(HashPassword("other"), hash);
}

TEST(PasswordFile, FreshFileHoldsTheDefaultAccountInItsExactLayout) {
  PasswordFolder folder;
  ServerContext& context = folder.context();
  EXPECT_EQ(IsPasswordFilePresent(context), 0u);
  ASSERT_EQ(CreatePasswordFile(context, kAdministratorUserName, kDefaultAdministratorPassword), 0u);
  EXPECT_EQ(IsPasswordFilePresent(context), 1u);
  const std::string user = kAdministratorUserName;
  const std::string expected = passwordFileBytes({{user, HashPassword(kDefaultAdministratorPassword)}}, 1);
  const std::string stored = readText(passwordFilePath(context));
  EXPECT_EQ(stored.size(), 8 + 2 + user.size() + 2 + 13);
  EXPECT_EQ(stored, expected);
  // No temporary copy is left beside it.
  std::vector<std::string> names;
  ASSERT_TRUE(platform::listFolderNames(std::filesystem::path(passwordFilePath(context)).parent_path(), names).ok());
  EXPECT_EQ(names.size(), 1u);
}

TEST(PasswordFile, RewriteReplacesTheAccount) {
  PasswordFolder folder;
  ServerContext& context = folder.context();
  ASSERT_EQ(CreatePasswordFile(context, "admin", "tavik"), 0u);
  ASSERT_EQ(CreatePasswordFile(context, "admin", "newpass"), 0u);
  EXPECT_EQ(ValidateUserPassword(context, "admin", HashPassword("newpass")), 1u);
  EXPECT_EQ(ValidateUserPassword(context, "admin", HashPassword("tavik")), kResultWrongPassword);
}

struct ValidationCase {
  const char* name;
  std::vector<Account> accounts;
  std::uint32_t count;
  std::string user;
  std::string hash;
  std::uint32_t expected;
};

class Validation : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(Validation, GivesTheExpectedResult) {
  PasswordFolder folder;
  ServerContext& context = folder.context();
  const ValidationCase& c = GetParam();
  writeText(passwordFilePath(context), passwordFileBytes(c.accounts, c.count));
  EXPECT_EQ(ValidateUserPassword(context, c.user, c.hash), c.expected);
}

const std::string kGood = HashPassword("tavik");
const std::string kOther = HashPassword("other");

INSTANTIATE_TEST_SUITE_P(
    PasswordFile, Validation,
    ::testing::Values(
        ValidationCase{"RightUserRightHash", {{"admin", kGood}}, 1, "admin", kGood, 1},
        ValidationCase{"UserInCapitals", {{"admin", kGood}}, 1, "ADMIN", kGood, 1},
        ValidationCase{"WrongHash", {{"admin", kGood}}, 1, "admin", kOther, kResultWrongPassword},
        ValidationCase{"HashDiffersOnlyInCase", {{"admin", "QZabc"}}, 1, "admin", "QZABC", kResultWrongPassword},
        ValidationCase{"UnknownUser", {{"admin", kGood}}, 1, "root", kGood, kResultUserNotFound},
        ValidationCase{"EmptyUser", {{"admin", kGood}}, 1, "", kGood, kResultUserNotFound},
        ValidationCase{"SecondAccount", {{"first", kOther}, {"admin", kGood}}, 2, "admin", kGood, 1},
        ValidationCase{"SecondAccountWrongHash", {{"first", kGood}, {"admin", kOther}}, 2, "admin", kGood,
                       kResultWrongPassword},
        ValidationCase{"CountZero", {{"admin", kGood}}, 0, "admin", kGood, kResultError},
        ValidationCase{"CountBeyondTheEntries", {{"other", kGood}}, 5, "admin", kGood, kResultError},
        ValidationCase{"CountBeyondButFoundFirst", {{"admin", kGood}}, 5, "admin", kGood, 1}),
    [](const auto& info) { return info.param.name; });

TEST(PasswordFile, TruncatedAndMissingFilesAreErrors) {
  PasswordFolder folder;
  ServerContext& context = folder.context();
  EXPECT_EQ(ValidateUserPassword(context, "admin", kGood), kResultError);  // no file
  const std::string whole = passwordFileBytes({{"admin", kGood}}, 1);
  for (std::size_t cut : {std::size_t{0}, std::size_t{6}, std::size_t{9}, whole.size() - 1}) {
    writeText(passwordFilePath(context), whole.substr(0, cut));
    EXPECT_EQ(ValidateUserPassword(context, "admin", kGood), kResultError) << "cut at " << cut;
  }
}

TEST(PasswordFile, AFolderOfThatNameIsReportedAndEveryLoginFails) {
  PasswordFolder folder;
  ServerContext& context = folder.context();
  std::filesystem::create_directories(passwordFilePath(context));
  EXPECT_EQ(IsPasswordFilePresent(context), kResultError);
  EXPECT_EQ(ValidateUserPassword(context, "admin", kGood), kResultError);
  EXPECT_EQ(CreatePasswordFile(context, "admin", "tavik"), kResultError);
  EXPECT_TRUE(std::filesystem::is_directory(passwordFilePath(context)));
}

}  // namespace
}  // namespace quorix::server

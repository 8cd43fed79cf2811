#include "Platform/processes/password_crypt.h"

#include <gtest/gtest.h>

namespace quorix::platform {
namespace {

TEST(PasswordCrypt, TheTraditionalHashOfATwoCharacterSalt) {
  struct Case {
    const char* name;
    std::string key;
    const char* salt;
  } cases[] = {
      {"a word", "secret", "QZ"},
      {"empty", "", "QZ"},
      {"only the first eight characters count", "abcdefgh", "QZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string hash;
    ASSERT_EQ(cryptPassword(c.key, c.salt, hash), CryptCode::Ok);
    EXPECT_EQ(hash.size(), 13u);
    EXPECT_EQ(hash.substr(0, 2), c.salt);
    std::string again;
    ASSERT_EQ(cryptPassword(c.key, c.salt, again), CryptCode::Ok);
    EXPECT_EQ(again, hash);
  }
  std::string a, b;
  ASSERT_EQ(cryptPassword("abcdefgh", "QZ", a), CryptCode::Ok);
  ASSERT_EQ(cryptPassword("abcdefghXYZ", "QZ", b), CryptCode::Ok);
  EXPECT_EQ(a, b);
  ASSERT_EQ(cryptPassword("other", "QZ", b), CryptCode::Ok);
  EXPECT_NE(a, b);
  ASSERT_EQ(cryptPassword("abcdefgh", "AB", b), CryptCode::Ok);
  EXPECT_NE(a, b);
}

TEST(PasswordCrypt, AnInvalidSaltIsRefused) {
  std::string hash = "kept";
  EXPECT_EQ(cryptPassword("secret", "!", hash), CryptCode::Refused);
  EXPECT_EQ(hash, "kept");
}

}  // namespace
}  // namespace quorix::platform

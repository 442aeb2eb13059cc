#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <string>

#include "crypto/cipher_container.h"
#include "crypto/cipher_settings.h"
#include "support/scoped_env.h"
#include "crypto/text_cipher.h"
#include "support/app_dir_fixture.h"

namespace vesk::crypto {
namespace {

// A valid file in the documented form, with the liberties it allows: a BOM,
// CR LF line ends, comments, blank lines, lower-case names and digits.
const std::string kValidFile =
    "\xEF\xBB\xBF# site cipher settings\r\n"
    "\r\n"
    "S0 = 4A92D80E6B1C7F53\r\n"
    "S1 = EB4C6DFA23810759\r\n"
    "S2 = 581DA342EFC7609B   # trailing comment\r\n"
    "S3 = 7DA1089FE46CB253\r\n"
    "s4 = 6c715fd84a9e03b2\r\n"
    "S5=4BA0721D36859CFE\r\n"
    "S6 = DB413F590AE7682C\r\n"
    "S7 = 1FD057A4923E6B8C\r\n"
    "K0 = 00000001\r\n"
    "K1 = 89abcdef\r\n"
    "K2 = FFFFFFFF\r\n"
    "K3 = 12345678\r\n"
    "K4 = 00000000\r\n"
    "k5 = DEADBEEF\r\n"
    "K6 = 0BADF00D\r\n"
    "K7 = 7654321F\r\n";

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) ADD_FAILURE() << "no " << from;
  return text.replace(at, from.size(), to);
}

TEST(CipherSettingsTest, ParsesTheDocumentedForm) {
  const CipherSettings s = ParseCipherSettings(kValidFile, "test");
  EXPECT_EQ(s.table[0], (std::array<std::uint8_t, 16>{4, 10, 9, 2, 13, 8, 0, 14, 6, 11, 1, 12, 7,
                                                      15, 5, 3}));
  EXPECT_EQ(s.table[4][1], 12);
  EXPECT_EQ(s.table[7][15], 12);
  EXPECT_EQ(s.builtInKey, (CipherKey{0x00000001, 0x89ABCDEF, 0xFFFFFFFF, 0x12345678, 0x00000000,
                                     0xDEADBEEF, 0x0BADF00D, 0x7654321F}));
}

TEST(CipherSettingsTest, DefaultsAreTheDocumentedValues) {
  // The defaults in the settings file form, as docs/formats.md gives them. They
  // must never change: containers enciphered with them would no longer read.
  const CipherSettings documented = ParseCipherSettings(
      "S0 = C462A5B9E8D703F1\n"
      "S1 = 68239A5C1E47BD0F\n"
      "S2 = B3582FADE174C960\n"
      "S3 = C821D4F670A53E9B\n"
      "S4 = 7F5A816D093EB42C\n"
      "S5 = 5DF692CAB78143E0\n"
      "S6 = 8E25691CF4B0DA37\n"
      "S7 = 17ED05834FA69CB2\n"
      "K0 = 9DA57765\nK1 = 475841DE\nK2 = 17D3E245\nK3 = AC01D240\n"
      "K4 = 7416E74D\nK5 = E674DB9F\nK6 = 4E0009C0\nK7 = 3DE354DA\n",
      "documented");
  EXPECT_EQ(DefaultCipherSettings().table, documented.table);
  EXPECT_EQ(DefaultCipherSettings().builtInKey, documented.builtInKey);
}

TEST(CipherSettingsTest, DefaultsAreWellFormed) {
  const CipherSettings s = DefaultCipherSettings();
  for (const auto& row : s.table) {
    std::array<bool, 16> seen{};
    for (const std::uint8_t v : row) seen[v] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 16);
  }
}

TEST(CipherSettingsTest, MalformedFilesAreRejectedWithClearMessages) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"", "test: missing S0, S1, S2, S3, S4, S5, S6, S7, K0, K1, K2, K3, K4, K5, K6, K7"},
      {Replace(kValidFile, "K3 = 12345678\r\n", ""), "test: missing K3"},
      {Replace(kValidFile, "S1 = ", "S1 "), "line 4: expected \"name = value\""},
      {Replace(kValidFile, "S6 =", "S8 ="), "line 9: unknown name \"S8\" (expected S0..S7 or K0..K7)"},
      {Replace(kValidFile, "K7 =", "Key7 ="), "line 18: unknown name \"Key7\""},
      {Replace(kValidFile, "S3 = 7DA", "S2 = 7DA"), "line 6: S2 is given twice (first on line 5)"},
      {Replace(kValidFile, "4A92D80E6B1C7F53", "4A92D80E6B1C7F5"), "line 3: S0 must be 16 hex digits"},
      {Replace(kValidFile, "4A92D80E6B1C7F53", "4A92D80E6B1C7F5G"), "line 3: S0 must be 16 hex digits"},
      {Replace(kValidFile, "4A92D80E6B1C7F53", "4A92 D80E6B1C7F53"), "line 3: S0 must be 16 hex digits"},
      {Replace(kValidFile, "4A92D80E6B1C7F53", "4492D80E6B1C7F53"),
       "line 3: S0 is not a permutation of 0..F"},
      {Replace(kValidFile, "89abcdef", "89abcdef0"), "line 12: K1 must be 8 hex digits"},
      {Replace(kValidFile, "89abcdef", "0x89abcd"), "line 12: K1 must be 8 hex digits"},
      {Replace(kValidFile, "89abcdef", ""), "line 12: K1 must be 8 hex digits"},
  };
  for (const Case& c : cases) {
    try {
      ParseCipherSettings(c.text, "test");
      ADD_FAILURE() << "accepted, expected: " << c.message;
    } catch (const CipherSettingsError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
      EXPECT_EQ(what.rfind("Cipher settings test", 0), 0u) << what;
      // Values are secrets and never appear in messages.
      EXPECT_EQ(what.find("89abcd"), std::string::npos) << what;
      EXPECT_EQ(what.find("4A92"), std::string::npos) << what;
    }
  }
}

TEST(CipherSettingsTest, KeyWordsFromModules) {
  const unsigned long words[8] = {0x1FFFFFFFFul, 2, 3, 4, 5, 6, 7, ~0ul};
  const CipherKey key = KeyFromWords(words);
  EXPECT_EQ(key[0], 0xFFFFFFFFu);  // only the low 32 bits count
  EXPECT_EQ(key[7], 0xFFFFFFFFu);
  EXPECT_EQ(key[3], 4u);
  EXPECT_THROW(KeyFromWords(nullptr), std::invalid_argument);
}

class CipherKeyFileTest : public test::AppDirTest {
 protected:
  std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = (appDir() / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};

TEST_F(CipherKeyFileTest, BuiltInKeyComesFromTheFileWhenNamed) {
  unsigned long words[8] = {};
  {
    test::ScopedEnv unset(kCipherKeyFileVariable, std::nullopt);
    BuiltInKeyWords(words);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(words[i], DefaultCipherSettings().builtInKey[i]);
  }
  {
    test::ScopedEnv empty(kCipherKeyFileVariable, "");
    BuiltInKeyWords(words);
    EXPECT_EQ(words[0], DefaultCipherSettings().builtInKey[0]);
  }
  test::ScopedEnv named(kCipherKeyFileVariable, WriteFile("site.key", kValidFile));
  BuiltInKeyWords(words);
  EXPECT_EQ(words[0], 0x00000001ul);
  EXPECT_EQ(words[5], 0xDEADBEEFul);
  EXPECT_THROW(BuiltInKeyWords(nullptr), std::invalid_argument);
}

TEST_F(CipherKeyFileTest, AnUnreadableFileIsBlamedOnWhatNamedIt) {
  const std::string missing = (appDir() / "missing.key").string();
  auto message = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const CipherSettingsError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message([&] { LoadCipherSettingsFile(missing); }), "Cannot read the cipher settings file " + missing);
  test::ScopedEnv named(kCipherKeyFileVariable, missing);
  EXPECT_EQ(message([] { CurrentCipherSettings(); }),
            "Cannot read the cipher settings file " + missing + " (named by VESK_CIPHER_KEY_FILE)");
}

TEST_F(CipherKeyFileTest, TableOfTheFileIsUsedForCiphering) {
  const CipherKey key = DefaultCipherSettings().builtInKey;
  std::string withDefaults;
  {
    test::ScopedEnv unset(kCipherKeyFileVariable, std::nullopt);
    withDefaults = EncipherText("пароль", key);
  }
  test::ScopedEnv named(kCipherKeyFileVariable, WriteFile("site.key", kValidFile));
  const std::string withSiteTable = EncipherText("пароль", key);
  EXPECT_EQ(DecipherText(withSiteTable, key), "пароль");
  EXPECT_THROW(DecipherText(withDefaults, key), CipherError);
}

TEST_F(CipherKeyFileTest, UnreadableOrBadFileIsAnError) {
  const std::string missing = (appDir() / "absent.key").string();
  {
    test::ScopedEnv named(kCipherKeyFileVariable, missing);
    try {
      EncipherText("x", CipherKey{});
      ADD_FAILURE() << "a missing key file went unnoticed";
    } catch (const CipherSettingsError& e) {
      EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(kCipherKeyFileVariable), std::string::npos) << e.what();
    }
  }
  {
    test::ScopedEnv named(kCipherKeyFileVariable, appDir().string());  // a folder
    EXPECT_THROW(CurrentCipherSettings(), CipherSettingsError);
  }
  test::ScopedEnv named(kCipherKeyFileVariable,
                        WriteFile("bad.key", Replace(kValidFile, "K6 = 0BADF00D\r\n", "")));
  try {
    CurrentCipherSettings();
    ADD_FAILURE() << "an incomplete key file was accepted";
  } catch (const CipherSettingsError& e) {
    EXPECT_NE(std::string(e.what()).find("bad.key: missing K6"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace vesk::crypto

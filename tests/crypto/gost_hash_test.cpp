// The GOST hash plug-in through the API object: the real
// libHash_GOST_R_34_11_94.so from the build, and the same operations with it
// absent.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "api/Tvesk_api.h"
#include "api/process_state.h"
#include "crypto/base64.h"
#include "crypto/hash_library.h"
#include "crypto/plugin/hash_gost_r_34_11_94.h"
#include "rtl/ansi_string.h"
#include "rtl/code_page.h"
#include "support/app_dir_fixture.h"
#include "support/scoped_env.h"

namespace vesk::test {
namespace {

using vesk::rtl::Utf16ToUtf8;
using vesk::rtl::Utf8ToUtf16;

class GostHashTest : public AppDirTest {
 protected:
  std::unique_ptr<vesk_api_032> MakeApi() {
    return std::make_unique<vesk_api_032>(0, nullptr, false, HostCallback(), nullptr, &log_);
  }
  void SetUp() override {
    AppDirTest::SetUp();
    api_ = MakeApi();
    ASSERT_TRUE(api_->HashLibraryLoaded()) << vesk::crypto::HashLibraryLoadError();
  }

  std::string Hash(const std::string& text) {
    int err = -1;
    const WideString digest = api_->GOSTHash(err, Utf8ToUtf16(text));
    EXPECT_EQ(err, 0) << api_->LastMessage();
    return Utf16ToUtf8(digest);
  }
  std::string HashXml(const std::string& xml) {
    int err = -1;
    const WideString digest = api_->GOSTHashXML(err, Utf8ToUtf16(xml));
    EXPECT_EQ(err, 0) << api_->LastMessage();
    return Utf16ToUtf8(digest);
  }

  TStringList log_;
  std::unique_ptr<vesk_api_032> api_;
};

// Published GOST R 34.11-94 values for the CryptoPro parameter set, in the
// byte order libgcrypt, OpenSSL's GOST engine and rhash print.
TEST_F(GostHashTest, TextHashMatchesPublishedCryptoProVectors) {
  struct Case {
    std::string text;
    const char* digest;
  };
  const Case cases[] = {
      {"", "981e5f3ca30c841487830f84fb433e13ac1101569b9c13584ac483234cd656c0"},
      {"a", "e74c52dd282183bf37af0079c9f78055715a103f17e3133ceff1aacf2f403011"},
      {"abc", "b285056dbf18d7392d7677369524dd14747459ed8143997e163b2986f92fd42c"},
      {"message digest", "bc6041dd2aa401ebfa6e9886734174febdb4729aa972d60f549ac39b29721ba0"},
      {"The quick brown fox jumps over the lazy dog",
       "9004294a361a508c586fe53d1f1b02746765e71b765472786e4770d565830a76"},
      {"This is message, length=32 bytes", "2cefc2f7b7bdc514e18ea57fa74ff357e7fa17d652c75f69cb1be7893ede48eb"},
      {"Suppose the original message has length = 50 bytes",
       "c3730c5cbccacf915ac292676f21e8bd4ef75331d9405e5f1a61dc3130a65011"},
      {std::string(128, 'U'), "1c4ac7614691bbf427fa2316216be8f10d92edfd37cd1027514c1008f649c4e8"},
      {std::string(1000000, 'a'), "8693287aa62f9478f7cb312ec0866b6c4e4a0f11160441e8f4ffcd2715dd554f"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hash(c.text), c.digest) << c.text.substr(0, 60);
}

TEST_F(GostHashTest, TextIsHashedAsUtf8) {
  // "Тест" as UTF-8 bytes; its Windows-1251 and UTF-16LE bytes hash to
  // 4d12b64a... and fdd4265e..., which the result must not be.
  EXPECT_EQ(Hash("Тест"), "095a063b4d7b82d17184ff96e73bf6bb4553dffd216988097bf2b0c250dfd5f3");
  // A character beyond the BMP goes in as its four UTF-8 bytes.
  EXPECT_EQ(Hash("😀"), Hash("\xF0\x9F\x98\x80"));

  int err = 0;
  EXPECT_EQ(api_->GOSTHash(err, u"ab\xD800" "c"), u"");
  EXPECT_EQ(err, 255);
  EXPECT_EQ(api_->LastMessage(), "GOSTHash - в тексте половина суррогатной пары UTF-16 без пары (позиция 3)");
}

constexpr const char* kDsig = "http://www.w3.org/2000/09/xmldsig#";

std::string Base64OfHex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
  return vesk::crypto::EncodeBase64(bytes);
}

TEST_F(GostHashTest, XmlHashIsTheHashOfTheExclusiveCanonicalFormWithoutSignatures) {
  const std::string xml = std::string("<?xml version=\"1.0\"?>\n<a  z='2' b=\"1\" xmlns:unused=\"urn:u\">") +
                          "<!-- note --><c/><ds:Signature xmlns:ds=\"" + kDsig + "\">x</ds:Signature></a>";
  EXPECT_EQ(HashXml(xml), Base64OfHex(Hash("<a b=\"1\" z=\"2\"><c></c></a>")));
}

TEST_F(GostHashTest, XmlHashIgnoresWhatCanonicalisationRemovesAndSeesEveryValue) {
  const std::string base =
      "<doc xmlns=\"urn:x\" id=\"1\" kind=\"a\">\n  <item code=\"7\">Значение &amp; ещё</item>\n</doc>";
  const std::string digest = HashXml(base);
  ASSERT_EQ(digest.size(), 44u);

  const char* same[] = {
      "<doc kind=\"a\" id=\"1\" xmlns=\"urn:x\">\n  <item code=\"7\">Значение &amp; ещё</item>\n</doc>",
      "<doc   xmlns='urn:x'\n id='1'   kind='a' >\n  <item code = \"7\" >Значение &#38; ещё</item >\n</doc>",
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?><doc xmlns=\"urn:x\" id=\"1\" kind=\"a\">\n"
      "  <item code=\"7\">Значение <![CDATA[&]]> ещё</item>\n</doc>",
      "<doc xmlns=\"urn:x\" id=\"1\" kind=\"a\"><!-- a comment -->\n  <item code=\"7\">Значение &amp; ещё</item>\n"
      "</doc><!-- after -->",
      "<doc xmlns=\"urn:x\" id=\"1\" kind=\"a\">\r\n  <item code=\"7\">Значение &amp; ещё</item>\r\n</doc>",
  };
  for (const char* xml : same) EXPECT_EQ(HashXml(xml), digest) << xml;

  const char* different[] = {
      "<doc xmlns=\"urn:x\" id=\"1\" kind=\"a\">\n  <item code=\"7\">Значение &amp; ещЁ</item>\n</doc>",
      "<doc xmlns=\"urn:x\" id=\"1\" kind=\"b\">\n  <item code=\"7\">Значение &amp; ещё</item>\n</doc>",
      "<doc xmlns=\"urn:y\" id=\"1\" kind=\"a\">\n  <item code=\"7\">Значение &amp; ещё</item>\n</doc>",
      // whitespace between elements is text, and counts
      "<doc xmlns=\"urn:x\" id=\"1\" kind=\"a\"><item code=\"7\">Значение &amp; ещё</item></doc>",
  };
  for (const char* xml : different) EXPECT_NE(HashXml(xml), digest) << xml;
}

TEST_F(GostHashTest, XmlHashTakesAttachmentsOfMoreThanTenMegabytes) {
  const std::string attachment(12 << 20, 'A');
  const std::string expected = Base64OfHex(Hash("<doc><file>" + attachment + "</file></doc>"));
  EXPECT_EQ(HashXml("<doc><file>" + attachment + "</file></doc>"), expected);
  // a CDATA section is written as the text it holds, around markup too
  EXPECT_EQ(HashXml("<doc><file><![CDATA[" + attachment + "]]></file></doc>"), expected);
  EXPECT_EQ(HashXml("<doc><file>" + attachment.substr(0, 100) + "<![CDATA[" + attachment.substr(100) +
                    "]]></file></doc>"),
            expected);
  EXPECT_EQ(HashXml("<doc><file>A<!-- x -->" + attachment.substr(1) + "</file></doc>"), expected);
}

// Nested as deep as the parser allows, with a signature at the bottom that
// is left out: the digest is that of the canonical form without it.
TEST_F(GostHashTest, XmlHashTakesDocumentsNestedAsDeepAsAllowed) {
  std::string open, close;
  for (int level = 0; level < 254; ++level) {
    open += "<e" + std::to_string(level % 7) + " n=\"" + std::to_string(level) + "\">";
    close = "</e" + std::to_string(level % 7) + ">" + close;
  }
  const std::string signature = "<ds:Signature xmlns:ds=\"" + std::string(kDsig) + "\"><x>1</x></ds:Signature>";
  EXPECT_EQ(HashXml(open + "t" + signature + close), Base64OfHex(Hash(open + "t" + close)));
}

// A document signed the way the XML hash is meant for: an enveloped
// signature whose reference to the whole document carries the digest.
std::string Signed(const std::string& body, const std::string& digestValue,
                   const std::string& transforms = "<ds:Transform Algorithm=\"http://www.w3.org/2000/09/"
                                                   "xmldsig#enveloped-signature\"/><ds:Transform Algorithm=\"http://"
                                                   "www.w3.org/2001/10/xml-exc-c14n#\"/>",
                   const std::string& uri = "", const std::string& method = "http://www.w3.org/2001/04/"
                                                                             "xmldsig-more#gostr3411") {
  return "<doc xmlns:unused=\"urn:u\">" + body + "<ds:Signature xmlns:ds=\"" + kDsig +
         "\"><ds:SignedInfo><ds:Reference URI=\"" + uri + "\"><ds:Transforms>" + transforms +
         "</ds:Transforms><ds:DigestMethod Algorithm=\"" + method + "\"/><ds:DigestValue>" + digestValue +
         "</ds:DigestValue></ds:Reference></ds:SignedInfo><ds:SignatureValue>AAAA</ds:SignatureValue>"
         "</ds:Signature></doc>";
}

TEST_F(GostHashTest, CheckComparesTheStoredDigestWithTheComputedOne) {
  const std::string body = "<policy number=\"ХХХ 0123456789\">12345.67</policy>";
  const std::string digest = HashXml(Signed(body, ""));
  // The exclusive form leaves the unused namespace out; the inclusive one keeps it.
  const std::string inclusive =
      Base64OfHex(Hash("<doc xmlns:unused=\"urn:u\"><policy number=\"ХХХ 0123456789\">12345.67</policy></doc>"));
  const std::string enveloped =
      "<ds:Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>";
  struct Case {
    const char* name;
    std::string xml;
    bool valid;
  };
  const Case cases[] = {
      {"as signed", Signed(body, digest), true},
      {"digest written across lines", Signed(body, digest.substr(0, 20) + "\n  " + digest.substr(20)), true},
      {"a changed value", Signed("<policy number=\"ХХХ 0123456789\">12345.68</policy>", digest), false},
      {"another digest", Signed(body, HashXml("<other/>")), false},
      {"inclusive C14N as the reference says", Signed(body, inclusive, enveloped), true},
      {"inclusive C14N with the exclusive digest", Signed(body, digest, enveloped), false},
      {"a reference to a part of the document", Signed(body, digest, enveloped, "#body"), false},
      {"a SHA-1 reference only", Signed(body, digest, enveloped, "", "http://www.w3.org/2000/09/xmldsig#sha1"),
       false},
      {"no signature", "<doc>" + body + "</doc>", false},
  };
  for (const auto& c : cases) {
    int err = -1;
    EXPECT_EQ(api_->GOSTHashCheckXML(err, Utf8ToUtf16(c.xml)), c.valid) << c.name;
    EXPECT_EQ(err, 0) << c.name << ": " << api_->LastMessage();
  }
}

std::string BillionLaughs() {
  std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY l0 \"lol\">\n";
  for (int level = 1; level <= 9; ++level) {
    xml += " <!ENTITY l" + std::to_string(level) + " \"";
    for (int copy = 0; copy < 10; ++copy) xml += "&l" + std::to_string(level - 1) + ";";
    xml += "\">\n";
  }
  return xml + "]>\n<lolz a=\"&l9;\">&l9;</lolz>";
}

std::string Nested(int depth) {
  std::string xml;
  for (int level = 0; level < depth; ++level) xml += "<a>";
  for (int level = 0; level < depth; ++level) xml += "</a>";
  return xml;
}

TEST_F(GostHashTest, DocumentsThatCannotBeHashedFailWithTheirReason) {
  struct Case {
    std::string xml;
    const char* message;
  };
  const Case cases[] = {
      {"<doc>\n<open></doc>", "GOSTHashXML - текст не является правильным XML (строка 2): "},
      {"", "GOSTHashXML - текст не является правильным XML"},
      {"<!DOCTYPE doc [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><doc>&e;</doc>",
       "GOSTHashXML - документы XML с объявлением DOCTYPE не принимаются"},
      {"<?xml version=\"1.0\"?>\n<!-- c --><!DOCTYPE doc SYSTEM \"http://example.org/doc.dtd\"><doc/>",
       "GOSTHashXML - документы XML с объявлением DOCTYPE не принимаются"},
      // nested entities referenced from an attribute: 10^10 copies if expanded
      {BillionLaughs(), "GOSTHashXML - документы XML с объявлением DOCTYPE не принимаются"},
      {Nested(100000), "GOSTHashXML - элементы XML вложены глубже 256 уровней"},
      {Nested(257), "GOSTHashXML - элементы XML вложены глубже 256 уровней"},
  };
  for (const auto& c : cases) {
    int err = 0;
    EXPECT_EQ(api_->GOSTHashXML(err, Utf8ToUtf16(c.xml)), u"");
    EXPECT_EQ(err, 255);
    EXPECT_EQ(api_->LastMessage().substr(0, std::string(c.message).size()), c.message);
  }
  for (const std::string& xml : {BillionLaughs(), Nested(100000)}) {
    int err = 0;
    EXPECT_FALSE(api_->GOSTHashCheckXML(err, Utf8ToUtf16(xml)));
    EXPECT_EQ(err, 255);
    EXPECT_NE(api_->LastMessage().find("GOSTHashCheckXML - "), std::string::npos) << api_->LastMessage();
  }
  int err = 0;
  const std::string xpath = Signed("<a/>", "AAAA", "<ds:Transform Algorithm=\"http://www.w3.org/TR/1999/REC-xpath-19991116\"/>");
  EXPECT_FALSE(api_->GOSTHashCheckXML(err, Utf8ToUtf16(xpath)));
  EXPECT_EQ(err, 255);
  EXPECT_EQ(api_->LastMessage(), "GOSTHashCheckXML - преобразование \"http://www.w3.org/TR/1999/REC-xpath-19991116\" "
                                 "ссылки подписи не поддерживается");
}

TEST_F(GostHashTest, NormalisationKeepsWindows1251AndMarksTheRest) {
  struct Case {
    std::u16string text, normalized;
  };
  const Case cases[] = {
      {u"Съешь же ещё этих мягких французских булок, Ёж! №5 «ok» €", u"Съешь же ещё этих мягких французских булок, Ёж! №5 «ok» €"},
      {u"Ä ü 中文", u"? ? ??"},
      {u"x😀y", u"x?y"},
      {u"a\xDC00" "b\xD800", u"a?b?"},
      {u"", u""},
      {std::u16string(u"a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : cases) {
    int err = -1;
    EXPECT_EQ(api_->Normalization_String_RSA(err, c.text), c.normalized) << Utf16ToUtf8(c.text);
    EXPECT_EQ(err, 0);
  }
}

// Every character of the BMP against glibc's own Windows-1251 table.
TEST_F(GostHashTest, NormalisationAgreesWithIconvOnTheWholeBmp) {
  std::u16string all;
  for (char32_t c = 1; c < 0x10000; ++c)
    if (c < 0xD800 || c > 0xDFFF) all += static_cast<char16_t>(c);
  int err = -1;
  const WideString normalized = api_->Normalization_String_RSA(err, all);
  ASSERT_EQ(err, 0);
  ASSERT_EQ(normalized.size(), all.size());
  int kept = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    bool encodable = true;
    try {
      vesk::rtl::FromUtf8(Utf16ToUtf8(all.substr(i, 1)), vesk::rtl::CodePage::Windows1251);
    } catch (const vesk::rtl::CodePageError&) {
      encodable = false;
    }
    EXPECT_EQ(normalized[i], encodable ? all[i] : u'?') << "U+" << std::hex << static_cast<int>(all[i]);
    kept += encodable ? 1 : 0;
  }
  EXPECT_EQ(kept, 254);  // 0x01..0xFF but the undefined 0x98
}

TEST_F(GostHashTest, VinNormalisationTurnsCyrillicCapitalsIntoLatinOnes) {
  struct Case {
    const char* text;
    const char* normalized;
  };
  const Case cases[] = {
      {"ХУ123А", "XY123A"},
      {"ЕТУОРКНАХСВМ", "ETYOPKHAXCBM"},
      {"ху123а", "ху123а"},
      {"XTA21099ЖЁ1234567", "XTA21099ЖЁ1234567"},
      {"ВÄ1", "B?1"},
      {"", ""},
  };
  for (const auto& c : cases) {
    int err = -1;
    EXPECT_EQ(api_->Normalization_VIN_GN(err, c.text), c.normalized) << c.text;
    EXPECT_EQ(err, 0);
  }
  int err = 0;
  EXPECT_EQ(api_->Normalization_VIN_GN(err, "\xC0\x80"), "");
  EXPECT_EQ(err, 255);
  EXPECT_FALSE(api_->LastMessage().empty());
}

TEST_F(GostHashTest, ObjectsShareOneLoadUntilTheLastIsGone) {
  EXPECT_EQ(vesk::crypto::HashLibraryShares(), 1);
  auto second = MakeApi();
  EXPECT_EQ(vesk::crypto::HashLibraryShares(), 2);
  api_.reset();
  int err = -1;
  EXPECT_EQ(second->GOSTHash(err, u"abc"), u"b285056dbf18d7392d7677369524dd14747459ed8143997e163b2986f92fd42c");
  EXPECT_EQ(err, 0);
  second.reset();
  EXPECT_EQ(vesk::crypto::HashLibraryShares(), 0);
  // Older classes take no share.
  vesk_api_022 older(0, nullptr, false, HostCallback(), nullptr);
  EXPECT_EQ(vesk::crypto::HashLibraryShares(), 0);
}

// A host that makes objects on two threads: every object finds the library
// loaded and usable, and both counts come back to where they were.
TEST_F(GostHashTest, ObjectsMadeOnTwoThreadsKeepTheCountsRight) {
  api_.reset();
  const int objectsBefore = vesk::api::Process().api_object_count;
  auto work = [this] {
    for (int i = 0; i < 60; ++i) {
      auto api = MakeApi();
      int err = -1;
      if (!api->HashLibraryLoaded() || api->Normalization_String_RSA(err, u"жß") != u"ж?" || err != 0) std::abort();
    }
  };
  std::thread first(work), second(work);
  first.join();
  second.join();
  EXPECT_EQ(vesk::crypto::HashLibraryShares(), 0);
  EXPECT_EQ(vesk::api::Process().api_object_count, objectsBefore);
}

TEST_F(GostHashTest, WithoutThePluginTheOperationsFailQuietlyAndTheRestWorks) {
  api_.reset();
  ScopedEnv absent("VESK_HASH_LIBRARY", (appDir() / "nowhere" / vesk::crypto::kHashLibraryName).string());
  auto api = MakeApi();
  EXPECT_FALSE(api->HashLibraryLoaded());
  EXPECT_NE(vesk::crypto::HashLibraryLoadError().find("nowhere"), std::string::npos);
  for (int call = 0; call < 2; ++call) {
    int err = 0;
    EXPECT_EQ(api->GOSTHash(err, u"abc"), u"");
    EXPECT_EQ(err, 255);
    err = 0;
    EXPECT_EQ(api->GOSTHashXML(err, u"<a/>"), u"");
    EXPECT_EQ(err, 255);
    err = 0;
    EXPECT_FALSE(api->GOSTHashCheckXML(err, u"<a/>"));
    EXPECT_EQ(err, 255);
    err = 0;
    EXPECT_EQ(api->Normalization_String_RSA(err, u"ж"), u"");
    EXPECT_EQ(err, 255);
    err = -1;
    EXPECT_EQ(api->Normalization_VIN_GN(err, "ХУ123А"), "");
    EXPECT_EQ(err, 0);
  }
  EXPECT_EQ(api->LastMessage(), "");
  int err = -1;
  EXPECT_EQ(api->GetCrc16ForPolisSign(err, "123456789"), "79E2");
  EXPECT_EQ(err, 0);

  // A failed load is kept while an object holds it, and tried again after.
  {
    ScopedEnv present("VESK_HASH_LIBRARY", nullptr);
    auto sharing = MakeApi();
    EXPECT_FALSE(sharing->HashLibraryLoaded());
  }
  api.reset();
  ScopedEnv present("VESK_HASH_LIBRARY", nullptr);
  EXPECT_TRUE(MakeApi()->HashLibraryLoaded());
}

TEST_F(GostHashTest, ALibraryWithoutTheEntryPointsFailsEveryCall) {
  api_.reset();
  ScopedEnv other("VESK_HASH_LIBRARY", "libz.so.1");
  auto api = MakeApi();
  ASSERT_TRUE(api->HashLibraryLoaded());
  int err = 0;
  EXPECT_EQ(api->GOSTHash(err, u"abc"), u"");
  EXPECT_EQ(err, 255);
  EXPECT_EQ(api->LastMessage(), "GOSTHash - в libHash_GOST_R_34_11_94.so нет точки входа _GOSTHash");
}

// The C interface as hash_gost_r_34_11_94.h states it, on the plug-in file
// itself: slots set on every path, -1 with the message, texts zero-ended.
TEST_F(GostHashTest, PluginKeepsItsCInterface) {
  const std::string path =
      (std::filesystem::path(VESK_CLI_PATH).parent_path() / vesk::crypto::kHashLibraryName).string();
  void* plugin = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(plugin, nullptr) << ::dlerror();
  const auto hash = reinterpret_cast<GostTextEntry>(::dlsym(plugin, "_GOSTHash"));
  const auto check = reinterpret_cast<GostCheckEntry>(::dlsym(plugin, "_CheckGOSTHashXML"));
  const auto release = reinterpret_cast<GostFreeEntry>(::dlsym(plugin, "_FreeText"));
  ASSERT_TRUE(hash != nullptr && check != nullptr && release != nullptr);
  auto text = [](const GostText& slot) { return std::u16string(slot.data, slot.length); };

  GostText slot{nullptr, 7};
  EXPECT_EQ(hash(&slot, nullptr, 0), 0);
  EXPECT_EQ(text(slot), u"981e5f3ca30c841487830f84fb433e13ac1101569b9c13584ac483234cd656c0");
  EXPECT_EQ(slot.data[slot.length], u'\0');
  release(&slot);
  EXPECT_EQ(slot.data, nullptr);
  EXPECT_EQ(slot.length, 0u);

  EXPECT_EQ(hash(&slot, nullptr, 3), -1);
  EXPECT_EQ(text(slot), u"текст не передан");
  release(&slot);
  EXPECT_EQ(hash(nullptr, u"abc", 3), -1);

  const std::u16string broken = u"<a>";
  EXPECT_EQ(check(&slot, broken.data(), broken.size()), -1);
  EXPECT_EQ(text(slot).substr(0, 16), u"текст не являетс");
  release(&slot);
  const std::u16string plain = u"<a/>";
  EXPECT_EQ(check(&slot, plain.data(), plain.size()), 0);
  EXPECT_EQ(slot.data, nullptr);
  release(&slot);
  release(nullptr);
  ::dlclose(plugin);
}

}  // namespace
}  // namespace vesk::test

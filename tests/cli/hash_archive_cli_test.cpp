// `vesk hash ...`, `vesk pack` and `vesk unpack` through the real binary.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/cli_run.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

constexpr const char* kAbcHash = "b285056dbf18d7392d7677369524dd14747459ed8143997e163b2986f92fd42c\n";

TEST_F(CliTest, HashCommands) {
  EXPECT_EQ(Vesk("hash gost abc").out, kAbcHash);
  std::ofstream(appDir() / "abc.txt", std::ios::binary) << "abc";
  EXPECT_EQ(Vesk("hash gost --in abc.txt").out, kAbcHash);
  EXPECT_EQ(Vesk("--format json hash gost ''").out,
            "{\"hash\":\"981e5f3ca30c841487830f84fb433e13ac1101569b9c13584ac483234cd656c0\"}\n");

  // The same document in Windows-1251 and in UTF-8 has one digest.
  std::ofstream(appDir() / "utf8.xml", std::ios::binary) << "<a><b>Тест</b></a>";
  std::ofstream(appDir() / "cp1251.xml", std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<a><b>\xD2\xE5\xF1\xF2</b></a>";
  const CliRun digest = Vesk("hash xml utf8.xml");
  ASSERT_EQ(digest.exit, 0) << digest.out;
  EXPECT_EQ(digest.out.size(), 45u);
  EXPECT_EQ(Vesk("hash xml cp1251.xml").out, digest.out);

  const std::string value = digest.out.substr(0, 44);
  auto signedDoc = [&value](const std::string& text) {
    return "<a><b>" + text +
           "</b><ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:SignedInfo><ds:Reference URI=\"\">"
           "<ds:Transforms><ds:Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
           "<ds:Transform Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\"/></ds:Transforms>"
           "<ds:DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#gostr3411\"/><ds:DigestValue>" +
           value + "</ds:DigestValue></ds:Reference></ds:SignedInfo></ds:Signature></a>";
  };
  std::ofstream(appDir() / "signed.xml", std::ios::binary) << signedDoc("Тест");
  std::ofstream(appDir() / "changed.xml", std::ios::binary) << signedDoc("Тост");
  EXPECT_EQ(Vesk("hash check-xml signed.xml").out, "valid\n");
  const CliRun changed = Vesk("hash check-xml changed.xml");
  EXPECT_EQ(changed.exit, 1);
  EXPECT_EQ(changed.out, "invalid\n");

  std::ofstream(appDir() / "broken.xml", std::ios::binary) << "<a>";
  const CliRun broken = Vesk("hash xml broken.xml");
  EXPECT_EQ(broken.exit, 255);
  EXPECT_NE(broken.out.find("vesk: hashing failed: GOSTHashXML - текст не является правильным XML"), std::string::npos)
      << broken.out;
  EXPECT_EQ(Vesk("hash gost").out, "vesk: give the text or --in FILE\n");
}

TEST_F(CliTest, HashWithoutThePluginSaysWhatIsMissing) {
  const CliRun run = Vesk("hash gost abc", "VESK_HASH_LIBRARY=/nonexistent/libHash_GOST_R_34_11_94.so");
  EXPECT_EQ(run.exit, 255);
  EXPECT_NE(run.out.find("vesk: the GOST hash plug-in libHash_GOST_R_34_11_94.so is not loaded: "
                         "/nonexistent/libHash_GOST_R_34_11_94.so: cannot open shared object file"),
            std::string::npos)
      << run.out;
}

// The loader looks beside libvesk_core.so, wherever that is installed: a copy
// of both in another library folder works, and without the plug-in beside it
// the copy does not reach back into the build tree.
TEST_F(CliTest, PluginIsFoundBesideTheCoreLibrary) {
  const fs::path build = fs::path(VESK_CLI_PATH).parent_path();
  const fs::path lib = appDir() / "prefix" / "lib";
  fs::create_directories(lib);
  // The tool asks for core by its soname.
  fs::copy_file(build / "libvesk_core.so.0", lib / "libvesk_core.so.0");
  fs::copy_file(build / "libHash_GOST_R_34_11_94.so", lib / "libHash_GOST_R_34_11_94.so");
  const std::string env = "LD_LIBRARY_PATH='" + lib.string() + "'";
  EXPECT_EQ(Vesk("hash gost abc", env).out, kAbcHash);
  fs::remove(lib / "libHash_GOST_R_34_11_94.so");
  const CliRun missing = Vesk("hash gost abc", env);
  EXPECT_EQ(missing.exit, 255);
  EXPECT_NE(missing.out.find((lib / "libHash_GOST_R_34_11_94.so").string()), std::string::npos) << missing.out;
}

TEST_F(CliTest, PackAndUnpack) {
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i * 7 % 251);
  std::ofstream(appDir() / "data.bin", std::ios::binary) << bytes;
  const std::string password = "VESK_ARCHIVE_PASSWORD='пароль 1'";
  const CliRun pack = Vesk("pack --in data.bin --archive data.zip", password);
  ASSERT_EQ(pack.exit, 0) << pack.out;
  const CliRun unpack = Vesk("unpack --archive data.zip --out back.bin", password);
  ASSERT_EQ(unpack.exit, 0) << unpack.out;
  EXPECT_EQ(ReadFile(appDir() / "back.bin"), bytes);

  // A failure leaves an existing output file alone and no file beside it.
  std::ofstream(appDir() / "keep.bin", std::ios::binary) << "keep";
  const CliRun wrong = Vesk("unpack --archive data.zip --out keep.bin", "VESK_ARCHIVE_PASSWORD=other");
  EXPECT_EQ(wrong.exit, 255);
  EXPECT_EQ(wrong.out, "vesk: unpacking failed: неверный пароль архива data.zip\n");
  EXPECT_EQ(ReadFile(appDir() / "keep.bin"), "keep");
  for (const auto& entry : fs::directory_iterator(appDir()))
    EXPECT_EQ(entry.path().filename().string().rfind("keep.bin.", 0), std::string::npos) << entry.path();

  const CliRun noPassword = Vesk("unpack --archive data.zip --out x.bin", "unset VESK_ARCHIVE_PASSWORD;");
  EXPECT_EQ(noPassword.exit, 1);
  EXPECT_EQ(noPassword.out, "vesk: set the archive password in VESK_ARCHIVE_PASSWORD (empty for no encryption)\n");
  const CliRun missing = Vesk("unpack --archive none.zip --out x.bin", password);
  EXPECT_EQ(missing.exit, 1);
  EXPECT_EQ(missing.out, "vesk: the archive none.zip does not exist\n");
}

}  // namespace
}  // namespace vesk::test

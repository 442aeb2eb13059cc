// FlexCompress_Streams on real archive files: round trips, the failures that
// must leave the caller's data alone, and archives made by libzip directly
// and by 7-Zip.

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "api/Tvesk_api.h"
#include "crypto/stream_archive.h"
#include "rtl/stream.h"
#include "support/app_dir_fixture.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;
using vesk::crypto::kArchiveEntryName;

std::vector<std::uint8_t> SomeBytes(std::size_t size, unsigned seed = 7) {
  // Text-like and compressible, with random stretches.
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::uint8_t>((i / 4096) % 3 == 0 ? random() : "полис ОСАГО "[i % 22]);
  return bytes;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A stream that fails after `limit` bytes have been read from it.
class FailingStream : public TMemoryStream {
 public:
  FailingStream(std::vector<std::uint8_t> bytes, std::int64_t limit) : TMemoryStream(std::move(bytes)), limit_(limit) {}
  std::int64_t Read(void* buffer, std::int64_t count) override {
    if (Position() + count > limit_) throw EStreamError("диск недоступен");
    return TMemoryStream::Read(buffer, count);
  }

 private:
  std::int64_t limit_;
};

struct EntryInfo {
  std::int64_t entries = -1;
  std::string name;
  std::uint16_t encryption = 0xFFFF;
  std::int32_t compression = -1;
};

EntryInfo Inspect(const fs::path& archive) {
  EntryInfo info;
  int code = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &code);
  if (zip == nullptr) return info;
  info.entries = zip_get_num_entries(zip, 0);
  zip_stat_t stat;
  if (info.entries > 0 && zip_stat_index(zip, 0, 0, &stat) == 0) {
    info.name = stat.name;
    info.encryption = stat.encryption_method;
    info.compression = stat.comp_method;
  }
  zip_discard(zip);
  return info;
}

// An archive written by libzip as another program would: the given entries,
// each deflated and enciphered with `method` under the password.
void MakeArchive(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries,
                 const char* password, std::uint16_t method = ZIP_EM_AES_256) {
  int code = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(zip, nullptr);
  for (const auto& [name, content] : entries) {
    zip_source_t* source = zip_source_buffer(zip, content.data(), content.size(), 0);
    const zip_int64_t index = zip_file_add(zip, name.c_str(), source, 0);
    ASSERT_GE(index, 0);
    if (method != ZIP_EM_NONE) {
      ASSERT_EQ(zip_file_set_encryption(zip, index, method, password), 0);
    }
  }
  ASSERT_EQ(zip_close(zip), 0) << zip_strerror(zip);
}

class StreamArchiveTest : public AppDirTest {
 protected:
  void SetUp() override {
    AppDirTest::SetUp();
    api_ = std::make_unique<vesk_api_032>(0, nullptr, false, HostCallback(), nullptr, &log_);
    fs::create_directories(appDir() / "archives");
    archive_ = (appDir() / "archives" / "data.zip").string();
  }

  int Pack(TStream& source, const std::string& password = "пароль 1") {
    int err = -1;
    api_->FlexCompress_Streams(err, &source, archive_, password, true);
    return err;
  }
  int Unpack(TStream& target, const std::string& password = "пароль 1", const std::string& archive = "") {
    int err = -1;
    api_->FlexCompress_Streams(err, &target, archive.empty() ? archive_ : archive, password, false);
    return err;
  }

  TStringList log_;
  std::unique_ptr<vesk_api_032> api_;
  std::string archive_;
};

TEST_F(StreamArchiveTest, PackedBytesComeBackUnchanged) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{50} << 20}) {
    TMemoryStream source(SomeBytes(size));
    ASSERT_EQ(Pack(source), 0) << api_->LastMessage();
    TMemoryStream target;
    ASSERT_EQ(Unpack(target), 0) << api_->LastMessage();
    EXPECT_TRUE(target.Bytes() == source.Bytes()) << size << " bytes";
  }
  const EntryInfo info = Inspect(archive_);
  EXPECT_EQ(info.entries, 1);
  EXPECT_EQ(info.name, kArchiveEntryName);
  EXPECT_EQ(info.encryption, ZIP_EM_AES_256);
  EXPECT_EQ(info.compression, ZIP_CM_DEFLATE);
  EXPECT_LT(fs::file_size(archive_), std::uintmax_t{50} << 20);
}

TEST_F(StreamArchiveTest, PackingReadsTheWholeStreamAndUnpackingWritesAtThePosition) {
  TMemoryStream source(SomeBytes(1000));
  source.Seek(0, TSeekOrigin::soEnd);  // as a module leaves it after writing
  ASSERT_EQ(Pack(source), 0) << api_->LastMessage();
  TMemoryStream target(std::vector<std::uint8_t>{'H', 'E', 'A', 'D', 'x', 'x'});
  target.SetPosition(4);
  ASSERT_EQ(Unpack(target), 0) << api_->LastMessage();
  std::vector<std::uint8_t> expected{'H', 'E', 'A', 'D'};
  expected.insert(expected.end(), source.Bytes().begin(), source.Bytes().end());
  EXPECT_TRUE(target.Bytes() == expected);
}

TEST_F(StreamArchiveTest, PackingTwiceLeavesOneEntryWithTheSecondContent) {
  TMemoryStream first(SomeBytes(5000, 1)), second(SomeBytes(300, 2));
  ASSERT_EQ(Pack(first), 0);
  ASSERT_EQ(Pack(second, "другой"), 0);
  EXPECT_EQ(Inspect(archive_).entries, 1);
  TMemoryStream target;
  ASSERT_EQ(Unpack(target, "другой"), 0) << api_->LastMessage();
  EXPECT_TRUE(target.Bytes() == second.Bytes());
}

TEST_F(StreamArchiveTest, AFailedPackingKeepsTheOldArchive) {
  TMemoryStream old(SomeBytes(3000));
  ASSERT_EQ(Pack(old), 0);
  FailingStream failing(SomeBytes(4 << 20), 1 << 20);
  EXPECT_EQ(Pack(failing), 255);
  EXPECT_EQ(api_->LastMessage(), "не удалось записать архив " + archive_ + ": диск недоступен");
  TMemoryStream target;
  ASSERT_EQ(Unpack(target), 0) << api_->LastMessage();
  EXPECT_TRUE(target.Bytes() == old.Bytes());
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(appDir() / "archives")) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"data.zip"});
}

TEST_F(StreamArchiveTest, WithoutAPasswordTheEntryIsOnlyCompressed) {
  TMemoryStream source(SomeBytes(2000));
  ASSERT_EQ(Pack(source, ""), 0) << api_->LastMessage();
  EXPECT_EQ(Inspect(archive_).encryption, ZIP_EM_NONE);
  TMemoryStream target;
  ASSERT_EQ(Unpack(target, ""), 0) << api_->LastMessage();
  EXPECT_TRUE(target.Bytes() == source.Bytes());
  EXPECT_EQ(Unpack(target, "пароль 1"), 255);
  EXPECT_EQ(api_->LastMessage(), "запись архива " + archive_ + " не защищена шифрованием WinZip AES");
}

// Every refusal leaves the caller's stream as it was: nothing is written
// before the entry has been checked and opened.
TEST_F(StreamArchiveTest, BadArchivesAreRefusedWithAClearMessage) {
  TMemoryStream packed(SomeBytes(200000));
  ASSERT_EQ(Pack(packed), 0);
  const std::string good = ReadFile(archive_);
  const fs::path dir = appDir();
  auto variant = [&](const char* name, const std::string& bytes) {
    WriteFile(dir / name, bytes);
    return (dir / name).string();
  };
  std::string sizeClaimed = good;
  // The uncompressed size, in the local header (offset 22) and in the
  // central directory (offset 24 of its entry), raised to 2 GB.
  const std::size_t central = good.rfind(std::string("PK\x01\x02", 4));
  for (const std::size_t at : {std::size_t{22}, central + 24}) sizeClaimed.replace(at, 4, "\xFF\xFF\xFF\x7F", 4);
  MakeArchive(dir / "two.zip", {{kArchiveEntryName, "a"}, {"other.txt", "b"}}, "пароль 1");
  MakeArchive(dir / "renamed.zip", {{"../../etc/evil", "a"}}, "пароль 1");
  MakeArchive(dir / "legacy.zip", {{kArchiveEntryName, "a"}}, "пароль 1", ZIP_EM_TRAD_PKWARE);

  struct Case {
    std::string archive, password, message;
  };
  const Case cases[] = {
      {archive_, "пароль 2", "неверный пароль архива " + archive_},
      {archive_, "", "архив " + archive_ + " защищён паролем, а пароль не задан"},
      {(dir / "missing.zip").string(), "пароль 1", "архив " + (dir / "missing.zip").string() + " не найден"},
      {variant("text.zip", "just some text, not an archive"), "пароль 1",
       "файл " + (dir / "text.zip").string() + " не является архивом ZIP или повреждён: Not a zip archive"},
      {variant("cut.zip", good.substr(0, good.size() / 2)), "пароль 1",
       "файл " + (dir / "cut.zip").string() + " не является архивом ZIP или повреждён: Not a zip archive"},
      {(dir / "two.zip").string(), "пароль 1",
       "архив " + (dir / "two.zip").string() + " содержит 2 записей, а должен одну запись " + kArchiveEntryName},
      {variant("empty.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0')), "пароль 1",
       "архив " + (dir / "empty.zip").string() + " содержит 0 записей, а должен одну запись " + kArchiveEntryName},
      {(dir / "renamed.zip").string(), "пароль 1",
       "в архиве " + (dir / "renamed.zip").string() + " нет записи " + kArchiveEntryName},
      {(dir / "legacy.zip").string(), "пароль 1",
       "запись архива " + (dir / "legacy.zip").string() + " не защищена шифрованием WinZip AES"},
      {variant("claims.zip", sizeClaimed), "пароль 1",
       "архив " + (dir / "claims.zip").string() + " повреждён: "},
  };
  for (const auto& c : cases) {
    TMemoryStream target(std::vector<std::uint8_t>{'k', 'e', 'e', 'p'});
    target.SetPosition(4);
    EXPECT_EQ(Unpack(target, c.password, c.archive), 255) << c.archive;
    EXPECT_EQ(api_->LastMessage().substr(0, c.message.size()), c.message) << c.archive;
    EXPECT_TRUE(target.Bytes() == (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'})) << c.archive;
  }
}

TEST_F(StreamArchiveTest, ADamagedEntryFailsOnItsAuthenticationCode) {
  TMemoryStream packed(SomeBytes(300000));
  ASSERT_EQ(Pack(packed), 0);
  std::string bytes = ReadFile(archive_);
  // A byte in the middle of the enciphered data: the password check passes,
  // the AES authentication code at the end does not.
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x20);
  WriteFile(archive_, bytes);
  TMemoryStream target;
  EXPECT_EQ(Unpack(target), 255);
  EXPECT_EQ(api_->LastMessage().substr(0, ("архив " + archive_ + " повреждён").size()), "архив " + archive_ + " повреждён")
      << api_->LastMessage();
}

TEST_F(StreamArchiveTest, NoStreamIsAFailure) {
  int err = 0;
  api_->FlexCompress_Streams(err, nullptr, archive_, "p", true);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(api_->LastMessage(), "FlexCompress_Streams: поток не задан");
}

// 7-Zip (Debian package 7zip) stands for the other programs: it opens our
// archives, and we open its.
TEST_F(StreamArchiveTest, SevenZipReadsOurArchivesAndWeReadItsArchives) {
  ASSERT_EQ(std::system("command -v 7zz >/dev/null"), 0) << "7zz (Debian package 7zip) is needed";
  const std::vector<std::uint8_t> data = SomeBytes(100000);
  TMemoryStream source(data);
  ASSERT_EQ(Pack(source, "Пароль-7"), 0);
  const fs::path out = appDir() / "out";
  const std::string extract = "cd '" + appDir().string() + "' && 7zz x -y -bso0 -bsp0 '-pПароль-7' -oout archives/data.zip";
  ASSERT_EQ(std::system(extract.c_str()), 0);
  EXPECT_EQ(ReadFile(out / kArchiveEntryName), std::string(data.begin(), data.end()));

  // 7-Zip takes only ASCII passwords when it enciphers a ZIP entry.
  WriteFile(out / kArchiveEntryName, "made by 7-Zip: полис");
  const std::string make = "cd '" + out.string() + "' && 7zz a -tzip -mem=AES256 -bso0 -bsp0 -pParol-7 ../7z.zip " +
                           kArchiveEntryName;
  ASSERT_EQ(std::system(make.c_str()), 0);
  TMemoryStream target;
  ASSERT_EQ(Unpack(target, "Parol-7", (appDir() / "7z.zip").string()), 0) << api_->LastMessage();
  EXPECT_EQ(std::string(target.Bytes().begin(), target.Bytes().end()), "made by 7-Zip: полис");

  // 7-Zip writes AE-2 entries (no CRC): their authentication code still counts.
  std::string bytes = ReadFile(appDir() / "7z.zip");
  const std::size_t enciphered = bytes.find(kArchiveEntryName) + std::string(kArchiveEntryName).size() + 11 + 18 + 3;
  bytes[enciphered] = static_cast<char>(bytes[enciphered] ^ 0x01);
  WriteFile(appDir() / "7z.zip", bytes);
  TMemoryStream damaged;
  EXPECT_EQ(Unpack(damaged, "Parol-7", (appDir() / "7z.zip").string()), 255);
  EXPECT_NE(api_->LastMessage().find("повреждён: контрольный код записи не сходится"), std::string::npos)
      << api_->LastMessage();
}

}  // namespace
}  // namespace vesk::test

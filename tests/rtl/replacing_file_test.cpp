// Replacing a file through a new one beside it: the new file is made
// exclusively under a random name, so nothing planted in the folder is
// written through, and a failure leaves the old file and no leftovers.

#include "rtl/replacing_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "rtl/stream.h"
#include "support/app_dir_fixture.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

class ReplacingFileTest : public AppDirTest {
 protected:
  void SetUp() override {
    AppDirTest::SetUp();
    folder_ = appDir() / "out";
    fs::create_directories(folder_);
    std::ofstream(appDir() / "victim") << "precious";
  }
  fs::path folder_;
};

// Links under the names a writer could be expected to use, and the target
// itself a link: the victim they point at keeps its bytes, the target gets
// the new ones and the mode of a new file.
TEST_F(ReplacingFileTest, PlantedLinksAreNeverWrittenThrough) {
  const fs::path target = folder_ / "book.xlsx";
  const char* planted[] = {"book.xlsx.part", "book.xlsx.tmp", "book.xlsx.partial", "book.xlsx"};
  for (const char* name : planted) fs::create_symlink(appDir() / "victim", folder_ / name);
  rtl::ReplaceFile(target.string(), "new bytes");
  EXPECT_EQ(Contents(appDir() / "victim"), "precious");
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(Contents(target), "new bytes");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
  EXPECT_EQ(Names(folder_), (std::set<std::string>{"book.xlsx", "book.xlsx.part", "book.xlsx.tmp",
                                                    "book.xlsx.partial"}));
}

TEST_F(ReplacingFileTest, UncommittedOrFailedWritesLeaveTheOldFileAndNothingElse) {
  const fs::path target = folder_ / "book.xlsx";
  std::ofstream(target) << "old";
  {
    rtl::ReplacingFile file(target.string());
    file.Write("half of it");
    EXPECT_EQ(fs::path(file.Path()).parent_path(), folder_);
    EXPECT_NE(file.Path(), (folder_ / "book.xlsx.part").string());
  }
  EXPECT_EQ(Contents(target), "old");
  EXPECT_EQ(Names(folder_), std::set<std::string>{"book.xlsx"});

  // two at once get names of their own
  rtl::ReplacingFile first(target.string()), second(target.string());
  EXPECT_NE(first.Path(), second.Path());

  try {
    rtl::ReplaceFile((folder_ / "missing" / "book.xlsx").string(), "x");
    ADD_FAILURE() << "written into a missing folder";
  } catch (const EStreamError& e) {
    EXPECT_NE(std::string(e.what()).find("missing/book.xlsx"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace vesk::test

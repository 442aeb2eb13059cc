#include "print/template_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/app_dir_fixture.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class TemplateCachePruneTest : public AppDirTest {
 protected:
  // A 1 KiB entry last used `age` ago.
  void Entry(const std::string& name, fs::file_time_type::duration age) {
    const fs::path path = appDir() / name;
    std::ofstream(path, std::ios::binary) << std::string(1024, 'x');
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
  }
  std::vector<std::string> Left() {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(appDir())) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The entries used longest ago go first until the rest fit; an entry in use
// lately and anything that is not an entry (the lock file) stay.
TEST_F(TemplateCachePruneTest, TheLeastRecentlyUsedEntriesGoUntilTheRestFit) {
  Entry("1-a.xlsx", 48h);
  Entry("2-b.xlsx", 3h);
  Entry("3-c.xlsx", 2h);
  Entry("4-d.xlsx", 1min);
  Entry(".lock", 72h);

  print::PruneTemplateCache(appDir(), 4096);
  EXPECT_EQ(Left(), (std::vector<std::string>{".lock", "1-a.xlsx", "2-b.xlsx", "3-c.xlsx", "4-d.xlsx"}));

  print::PruneTemplateCache(appDir(), 2048);
  EXPECT_EQ(Left(), (std::vector<std::string>{".lock", "3-c.xlsx", "4-d.xlsx"}));

  print::PruneTemplateCache(appDir(), 0);
  EXPECT_EQ(Left(), (std::vector<std::string>{".lock", "4-d.xlsx"})) << "an entry used a minute ago stays";
}

}  // namespace
}  // namespace vesk::test

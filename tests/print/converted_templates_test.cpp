// Legacy .xls workbooks: converted where nothing of the user's is read or
// replaced, stored templates converted once per stored version and kept, by
// one process while others wait; odd file names reach LibreOffice as files.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "print/xlsx/workbook.h"
#include "support/app_dir_fixture.h"
#include "support/cli_runner.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

std::string Template(const std::string& name) { return std::string(std::getenv("VESK_TEST_DATA")) + "/excel/" + name; }

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

using ConvertedWorkbookTest = AppDirTest;

// Another workbook named like the .xls stands beside it, newer (it used to be
// read instead) or older (it used to be replaced); a name that begins with "-"
// used to be taken for an option.
TEST_F(ConvertedWorkbookTest, XlsMarkersNeverReadOrTouchAWorkbookBesideIt) {
  const fs::path forms = appDir() / "forms";
  fs::create_directories(forms);
  fs::copy_file(Template("form.xls"), forms / "polis.xls");
  fs::copy_file(Template("form.xls"), forms / "-polis.xls");
  {
    print::xlsx::Workbook foreign = print::xlsx::Workbook::FromFile(Template("form.xlsx"));
    foreign.SetValue({1, 1}, "##FOREIGN#X#");
    foreign.Save((forms / "polis.xlsx").string());
  }
  const std::string foreignBytes = Bytes(forms / "polis.xlsx");
  ASSERT_EQ(RunVesk(appDir(), "init").exit, 0);
  for (const auto age : {std::chrono::hours(1), -std::chrono::hours(1)}) {
    const auto stamp = fs::last_write_time(forms / "polis.xls") + age;
    fs::last_write_time(forms / "polis.xlsx", stamp);
    for (const std::string& file : {std::string("polis.xls"), std::string("-- -polis.xls")}) {
      const CliRun run = RunVesk(forms, "--format csv excel markers " + file);
      ASSERT_EQ(run.exit, 0) << file << "\n" << run.out;
      EXPECT_NE(run.out.find("##POLIS#NOMER#"), std::string::npos) << file << "\n" << run.out;
      EXPECT_EQ(run.out.find("FOREIGN"), std::string::npos) << file << " read the workbook beside it\n" << run.out;
    }
    EXPECT_EQ(Bytes(forms / "polis.xlsx"), foreignBytes);
    EXPECT_EQ(fs::last_write_time(forms / "polis.xlsx"), stamp);
    EXPECT_EQ(Names(forms), (std::set<std::string>{"polis.xls", "-polis.xls", "polis.xlsx"}));
  }
}

}  // namespace
}  // namespace vesk::test

// The LibreOffice a user's processes share for conversions, on a runtime
// folder of the test's own: reused, started again when it died, ended with the
// last API object or when idle, one for several processes converting at once,
// refused for a folder others may enter.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "api/Tvesk_api.h"
#include "print/libre_office.h"
#include "print/shared_office.h"
#include "support/app_dir_fixture.h"
#include "support/child_process.h"
#include "support/scoped_env.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

std::string Template(const std::string& name) { return std::string(std::getenv("VESK_TEST_DATA")) + "/excel/" + name; }

std::string Text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gone, or a zombie nobody reaped yet.
bool Ended(int pid) {
  std::string stat;
  std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), stat);
  const auto state = stat.find(") ");
  return stat.empty() || (state != std::string::npos && stat[state + 2] == 'Z');
}

// Waits (bounded) for the process to end; its end is the point, not the time.
bool EndsSoon(int pid) {
  for (int i = 0; i < 600; ++i, ::usleep(100000))
    if (Ended(pid)) return true;
  return false;
}

class SharedOfficeTest : public AppDirTest {
 protected:
  void SetUp() override {
    AppDirTest::SetUp();
    fs::create_directory(folder());
    fs::permissions(folder(), fs::perms::owner_all);
    dir_.emplace("VESK_OFFICE_DIR", folder().string());
  }
  void TearDown() override {
    print::ReleaseSharedOffice();
    if (const int pid = print::SharedOfficePid(); pid > 0) {
      ::kill(-pid, SIGKILL);
      EndsSoon(pid);
    }
    dir_.reset();
    AppDirTest::TearDown();
  }
  fs::path folder() const { return appDir() / "office"; }
  std::string Csv(const std::string& workbook, const std::string& name) {
    const fs::path out = appDir() / name;
    fs::create_directories(out);
    return Text(print::ConvertWithLibreOffice(workbook, "csv", out.string()));
  }
  // What the runtime folder holds besides its lock files and the profile kept
  // to start the next office from.
  std::set<std::string> Left() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder()))
      if (entry.path().extension() != ".lock" && entry.path().filename() != "profile-seed")
        names.insert(entry.path().filename().string());
    return names;
  }
  std::optional<ScopedEnv> dir_;
};

TEST_F(SharedOfficeTest, OneOfficeServesEveryConversionAndIsStartedAgainWhenItDied) {
  EXPECT_EQ(print::SharedOfficePid(), 0);
  EXPECT_NE(Csv(Template("form.xlsx"), "a").find("##POLIS#NOMER#"), std::string::npos);
  const int first = print::SharedOfficePid();
  ASSERT_GT(first, 0);
  const std::string pdf = print::ConvertWithLibreOffice(Template("form.xls"), "pdf", appDir().string());
  EXPECT_EQ(Text(pdf).substr(0, 5), "%PDF-");
  EXPECT_EQ(print::SharedOfficePid(), first) << "a second office was started";
  // A file it cannot read is the file's fault: an error, the office goes on.
  EXPECT_THROW(print::ConvertWithLibreOffice((appDir() / "missing.xlsx").string(), "csv", appDir().string()),
               std::runtime_error);
  EXPECT_EQ(print::SharedOfficePid(), first);

  // Killed with its LibreOffice: the next conversion starts another.
  ::kill(-first, SIGKILL);
  ASSERT_TRUE(EndsSoon(first));
  EXPECT_NE(Csv(Template("form.xlsx"), "b").find("##POLIS#NOMER#"), std::string::npos);
  const int second = print::SharedOfficePid();
  ASSERT_GT(second, 0);
  EXPECT_NE(second, first);

  // The last API object of the only process that used it goes: the office ends
  // and leaves neither its socket nor its profile.
  { vesk_api_032 api(17, nullptr, false, nullptr, nullptr, nullptr); }
  bool unpublished = false;  // asked often meanwhile, as a waiting client would
  for (int i = 0; i < 600 && !unpublished; ++i, ::usleep(100000)) unpublished = print::SharedOfficePid() == 0;
  EXPECT_TRUE(unpublished) << "knocking kept it running";
  EXPECT_TRUE(EndsSoon(second));
  for (int i = 0; i < 100 && !Left().empty(); ++i) ::usleep(100000);
  EXPECT_EQ(Left(), std::set<std::string>{});
}

TEST_F(SharedOfficeTest, AnIdleOfficeEnds) {
  ScopedEnv idle("VESK_OFFICE_IDLE_S", "1");
  EXPECT_NE(Csv(Template("form.xlsx"), "a").find("##POLIS#NOMER#"), std::string::npos);
  const int pid = print::SharedOfficePid();
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(EndsSoon(pid)) << "still running though idle and this process still uses it";
  EXPECT_NE(Csv(Template("form.xlsx"), "b").find("##POLIS#NOMER#"), std::string::npos);
}

// The processes of a process group, by the group's leader.
std::vector<int> GroupOf(int leader) {
  std::vector<int> pids;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat;
    std::getline(std::ifstream(entry.path() / "stat"), stat);
    const auto close = stat.rfind(") ");
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    std::string state;
    int parent = 0, group = 0;
    fields >> state >> parent >> group;
    if (group == leader && state != "Z") pids.push_back(std::stoi(name));
  }
  return pids;
}

// A LibreOffice that stops answering in the middle of a conversion is killed
// with its server and every process of theirs, and its profile goes; the next
// conversion starts another.
TEST_F(SharedOfficeTest, AnOfficeThatHangsIsKilledWithItsGroupAndItsProfileRemoved) {
  EXPECT_NE(Csv(Template("form.xlsx"), "a").find("##POLIS#NOMER#"), std::string::npos);
  const int server = print::SharedOfficePid();
  ASSERT_GT(server, 0);
  const std::vector<int> group = GroupOf(server);
  ASSERT_GE(group.size(), 3u) << "the server, LibreOffice's launcher and soffice.bin";
  for (int pid : group)
    if (pid != server) ::kill(pid, SIGSTOP);
  {
    ScopedEnv limit("VESK_SOFFICE_TIMEOUT_S", "2");
    try {
      Csv(Template("form.xlsx"), "b");
      ADD_FAILURE() << "a hung office answered";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("in time"), std::string::npos) << e.what();
    }
  }
  for (int pid : group) EXPECT_TRUE(EndsSoon(pid)) << pid;
  for (const auto& entry : fs::directory_iterator(folder()))
    EXPECT_NE(entry.path().filename().string().rfind("profile-" + std::to_string(server) + "-", 0), 0u) << entry.path();
  EXPECT_NE(Csv(Template("form.xlsx"), "c").find("##POLIS#NOMER#"), std::string::npos);
  EXPECT_NE(print::SharedOfficePid(), server);
}

// LibreOffice dies under a running server: the server starts another for the
// next conversion.
TEST_F(SharedOfficeTest, ALibreOfficeThatDiedUnderItsServerIsStartedAgain) {
  EXPECT_NE(Csv(Template("form.xlsx"), "a").find("##POLIS#NOMER#"), std::string::npos);
  const int server = print::SharedOfficePid();
  ASSERT_GT(server, 0);
  std::vector<int> office = GroupOf(server);
  office.erase(std::remove(office.begin(), office.end(), server), office.end());
  ASSERT_FALSE(office.empty());
  for (int pid : office) ::kill(pid, SIGKILL);
  for (int pid : office) ASSERT_TRUE(EndsSoon(pid)) << pid;
  EXPECT_NE(Csv(Template("form.xlsx"), "b").find("##POLIS#NOMER#"), std::string::npos);
  EXPECT_EQ(print::SharedOfficePid(), server);
  const std::vector<int> again = GroupOf(server);
  EXPECT_GE(again.size(), 2u) << "no LibreOffice under the server";
  for (int pid : again) EXPECT_TRUE(std::find(office.begin(), office.end(), pid) == office.end()) << pid;
}

// Processes converting at the same moment start one office between them and
// each gets its own file back.
TEST_F(SharedOfficeTest, ProcessesConvertingAtOnceShareOneOffice) {
  const auto results = RunAtOnce(3, [this](int index) {
    const fs::path out = appDir() / ("p" + std::to_string(index));
    fs::create_directories(out);
    const std::string source = Template(index == 1 ? "form_checkbox.xlsx" : "form.xlsx");
    const std::string csv = Text(print::ConvertWithLibreOffice(source, "csv", out.string()));
    return std::to_string(print::SharedOfficePid()) + " " + csv.substr(0, csv.find('\n'));
  }, std::chrono::minutes(5));
  std::set<std::string> pids;
  for (std::size_t i = 0; i < results.size(); ++i) {
    ASSERT_EQ(results[i].exitCode, 0) << results[i].text;
    pids.insert(results[i].text.substr(0, results[i].text.find(' ')));
    EXPECT_NE(results[i].text.find(i == 1 ? "##POLIS#FIO#" : "##POLIS#NOMER#"), std::string::npos) << results[i].text;
  }
  EXPECT_EQ(pids.size(), 1u) << "more than one office";
  EXPECT_NE(*pids.begin(), "0");
}

// A runtime folder other users may enter is refused: each conversion then runs
// a LibreOffice of its own, and nothing is put into that folder.
TEST_F(SharedOfficeTest, AFolderOthersMayEnterIsNotUsed) {
  fs::permissions(folder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  std::string why;
  EXPECT_FALSE(print::ConvertOnSharedOffice(Template("form.xlsx"), "csv", (appDir() / "x.csv").string(), why));
  EXPECT_NE(why.find("is not this user's alone"), std::string::npos) << why;
  EXPECT_NE(Csv(Template("form.xlsx"), "a").find("##POLIS#NOMER#"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(folder()));
  EXPECT_EQ(print::SharedOfficePid(), 0);
}

}  // namespace
}  // namespace vesk::test

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "db/cursor/query.h"
#include "rtl/process_owner.h"
#include "support/api_fixture.h"

namespace vesk::test {
namespace {

TEST_F(AppDirTest, TopLevelObjectStartsEmpty) {
  TStringList log;
  vesk_api_032 api(42, nullptr, false, HostCallback(), nullptr, &log);
  int err = -1;
  EXPECT_EQ(api.ClassLevel(), 32);
  EXPECT_EQ(api.DbDialect(), 0);
  EXPECT_EQ(api.dbGetCurrentModuleID(err), 42);
  EXPECT_EQ(err, 0);
  err = -1;
  EXPECT_EQ(api.dbGetCurrentMetaDataID(err), 0);
  EXPECT_EQ(err, 0);
  err = -1;
  EXPECT_EQ(api.dbGetCurrentRabMestoID(err), 0);
  EXPECT_EQ(err, 0);
}

TEST_F(AppDirTest, WorkingFolderLivesWithItsObject) {
  std::string folder;
  {
    vesk_api_001 a(17, nullptr, false);
    vesk_api_001 b(17, nullptr, false);  // same module, same instant
    folder = a.WorkingFolder();
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_NE(a.WorkingFolder(), b.WorkingFolder());
    EXPECT_EQ(std::filesystem::path(folder).parent_path(), appDir() / "system" / "temp");
    EXPECT_EQ(std::filesystem::path(folder).filename().string().rfind("17_", 0), 0u);
  }
  EXPECT_FALSE(std::filesystem::exists(folder));

  {
    vesk_api_001 debug(17, nullptr, true);
    EXPECT_EQ(debug.WorkingFolder(), (appDir() / "debug").string());
  }
  EXPECT_TRUE(std::filesystem::is_directory(appDir() / "debug"));
}

// Only working folders whose recorded owner is gone are removed when an
// object starts: a stamp whose process ended, or whose pid now belongs to a
// process started at another time.
TEST_F(AppDirTest, NewObjectRemovesOnlyFoldersWhoseOwnerIsGone) {
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ASSERT_GT(ended, 0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const std::string own = vesk::rtl::ProcessStamp();
  struct Case {
    const char* folder;
    std::optional<std::string> owner;  // the .vesk-owner text; none: no record
    bool removed;
  };
  const std::vector<Case> cases = {
      {"5_46000_1", std::to_string(ended) + "-" + own.substr(own.find('-') + 1), true},
      {"5_46000_2", std::to_string(::getpid()) + "-1", true},  // our pid, another start: reused
      {"-3_46000_3", std::to_string(ended) + "-7", true},
      {"5_46000_4", own, false},
      {"5_46000_5", std::nullopt, false},
      {"5_46000_6", "not a stamp", false},
      {"notes_1", std::to_string(ended) + "-7", false},  // not a working folder's name
  };
  const auto temp = appDir() / "system" / "temp";
  for (const auto& c : cases) {
    std::filesystem::create_directories(temp / c.folder);
    std::ofstream(temp / c.folder / "form.xls") << "work";
    if (c.owner) std::ofstream(temp / c.folder / ".vesk-owner") << *c.owner;
  }
  vesk_api_001 api(5, nullptr, false);
  std::ifstream record(std::filesystem::path(api.WorkingFolder()) / ".vesk-owner");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(record), {}), own);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(std::filesystem::exists(temp / c.folder), !c.removed);
  }
}

class ChildTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    CreateHostSchema();
    Exec("insert into _vesk_meta_data_ (id, versiya, id_product, deleted) values (7, '1.0', 3, 0)");
    Exec("insert into _vesk_meta_data_ (id, versiya, id_product, deleted) values (8, '2.0', 3, 1)");
    Exec("insert into _vesk_moduli_ (id, versiya_meta_data, id_produkta) values (100, '1.0', 3)");
    Exec("insert into _vesk_moduli_ (id, versiya_meta_data, id_produkta) values (101, '2.0', 3)");
  }
};

TEST_F(ChildTest, ChildCopiesConnectionAndFindsMetadataVersion) {
  auto child = MakeApi(100, api_.get());
  int err = -1;
  EXPECT_EQ(child->ConnectionString(), api_->ConnectionString());
  EXPECT_EQ(child->DbDialect(), 2);
  EXPECT_EQ(child->dbGetCurrentMetaDataID(err), 7);
  EXPECT_EQ(child->dbGetIntFromQuery(err, "select count(*) from _vesk_moduli_", 0), 2);
  EXPECT_API_OK(*child, err);

  EXPECT_EQ(MakeApi(101, api_.get())->dbGetCurrentMetaDataID(err), 0);  // version deleted
  EXPECT_EQ(MakeApi(555, api_.get())->dbGetCurrentMetaDataID(err), 0);  // no module row
}

TEST_F(ApiTest, DestructionClosesEveryCursor) {
  Exec("create table _Vesk_Variables_ (id integer, id_module integer, id_product integer, id_partner integer, "
       "id_rab_mesto integer, id_kategoriya integer, id_meta_data integer, var_name varchar(255), "
       "var_value varchar(255))");
  Exec("insert into _Vesk_Variables_ values (1,0,0,0,0,0,0,'_vesk_global_Enable_Adv_Log_','1')");
  auto api = MakeApi();  // reads the logging switch: on
  int err = 0;
  for (int i = 0; i < 3; ++i) api->dbGetCursor(err, "select * from _Vesk_Variables_", 1, 1);
  EXPECT_EQ(api->OpenCursorCount(), 3);
  log_.Clear();
  api.reset();
  const std::string text = log_.Text();
  std::size_t pos = 0;
  for (const char* step : {"cursors->Count=3", "CloseCursor cursors->Count=2", "CloseCursor cursors->Count=1",
                           "CloseCursor cursors->Count=0", "закончили delete cursors", "практически закончили"}) {
    pos = text.find(step, pos);
    EXPECT_NE(pos, std::string::npos) << step << "\n" << text;
  }
}

TEST_F(ApiTest, CursorThatFailsToCloseAtDestructionIsLogged) {
  auto api = MakeApi();
  int err = 0;
  api->dbExecuteQuery(err, "create table pending (id integer, name varchar(20))");
  api->dbExecuteQuery(err, "insert into pending values (1, 'a')");
  TADOQuery* q = api->dbGetCursor(err, "select * from pending", 0, 1);
  ASSERT_API_OK(*api, err);
  q->Edit();
  q->FieldByName("name").SetAsString("b");
  api->dbExecuteQuery(err, "drop table pending");  // the pending edit can no longer be posted
  ASSERT_API_OK(*api, err);
  log_.Clear();
  api.reset();
  EXPECT_NE(log_.Text().find("Ошибка при закрытии курсора: "), std::string::npos) << log_.Text();
}

TEST_F(ApiTest, DestructorIsQuietWithoutAdvancedLogging) {
  auto api = MakeApi();
  log_.Clear();
  api.reset();
  EXPECT_EQ(log_.Count(), 0);
}

}  // namespace
}  // namespace vesk::test

#include <gtest/gtest.h>

#include <fstream>

#include "db/connection.h"
#include "support/api_fixture.h"

namespace vesk::test {
namespace {

struct KindCase {
  const char* kind;
  const char* server;
  const char* expected;  // "$APP" stands for the application folder
  int dialect;
};

class BuildConnectionStringTest : public AppDirTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(BuildConnectionStringTest, BuildsTheKindsString) {
  const KindCase& c = GetParam();
  vesk_api api(1, nullptr);
  int err = -1;
  const AnsiString cs = api.BuildConnectionString(err, c.kind, c.server, "usr", "pw", "base.mdb");
  std::string expected = c.expected;
  if (auto p = expected.find("$APP"); p != std::string::npos) expected.replace(p, 4, appDir().string());
  EXPECT_EQ(err, 0);
  EXPECT_EQ(cs, expected);
  EXPECT_EQ(api.ConnectionString(), expected);
  EXPECT_EQ(api.DbDialect(), c.dialect);
}

INSTANTIATE_TEST_SUITE_P(
    EightKinds, BuildConnectionStringTest,
    ::testing::Values(
        KindCase{"MS SQL 2005", "srv",
                 "Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=usr;Data Source=srv;Initial "
                 "Catalog=base.mdb",
                 1},
        KindCase{"Access", "dbpw",
                 "Provider=Microsoft.Jet.OLEDB.4.0;Password=\"pw\";Jet OLEDB:Database Password=dbpw;Persist "
                 "Security Info=True;Mode=ReadWrite|Share Deny None;User ID=usr;Data Source=$APP/system/base.mdb",
                 2},
        KindCase{"Access2", "",
                 "Provider=Microsoft.ACE.OLEDB.12.0;Password=\"pw\";Jet OLEDB:Database Password=;Persist Security "
                 "Info=True;Mode=ReadWrite|Share Deny None;User ID=usr;Data Source=$APP/system/base.mdb",
                 2},
        KindCase{"DBF", "",
                 "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"DSN=Visual FoxPro "
                 "Database;UID=;SourceDB=base.mdb;SourceType=DBF;Exclusive=No;BackgroundFetch=Yes;Collate=Machine;"
                 "Null=Yes;Deleted=Yes;\"",
                 3},
        KindCase{"DBF_MS", "",
                 "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=base.mdb;Extended Properties=\"dBASE "
                 "IV;Collate=Machine;DataCodePage=ANSI;CharSet=WIN1251;\";User ID=usr;Password=pw;",
                 3},
        KindCase{"DBF_MS", "CP866",
                 "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=base.mdb;Extended Properties=\"dBASE "
                 "IV;Collate=Machine;DataCodePage=ANSI;CharSet=CP866;\";User ID=usr;Password=pw;",
                 3},
        KindCase{"Text_Files", "",
                 "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=base.mdb;Extended Properties=\"Text;\"", 4},
        KindCase{"Oracle", "orcl",
                 "Provider=MSDAORA.1;Password=pw;User ID=usr;Data Source=orcl;Persist Security Info=True", 5},
        KindCase{"Oracle1", "orcl",
                 "Provider=OraOLEDB.Oracle.1;Password=pw;User ID=usr;Data Source=orcl;Persist Security Info=True",
                 5},
        KindCase{"PostgreSQL", "db.office:5433",
                 "Provider=PostgreSQL;Password=pw;User ID=usr;Data Source=db.office:5433;Initial Catalog=base.mdb",
                 6}));

TEST_F(AppDirTest, UnknownKindGivesCodeOneAndStillLogs) {
  vesk_api_001 api(1, nullptr, false);
  int err = 0;
  EXPECT_EQ(api.BuildConnectionString(err, "ms sql 2005", "s", "u", "p", "d"), "");
  EXPECT_EQ(err, 1);
  EXPECT_EQ(api.DbDialect(), 0);
  EXPECT_EQ(api.LastMessage(), "Информация: ConnectionString: \r\n");
}

TEST_F(AppDirTest, LoggedConnectionStringMasksPasswordsOnly) {
  vesk_api_001 api(1, nullptr, false);
  int err = 0;
  const AnsiString cs = api.BuildConnectionString(err, "MS SQL 2005", "srv", "sa", "secret", "db");
  EXPECT_NE(cs.find("Password=secret"), std::string::npos);
  EXPECT_EQ(api.LastMessage(),
            "Информация: ConnectionString: \r\nProvider=SQLOLEDB.1\r\nPassword=******\r\nPersist Security "
            "Info=True\r\nUser ID=sa\r\nData Source=srv\r\nInitial Catalog=db\r\n");

  api.BuildConnectionString(err, "MS SQL 2005", "srv", "sa", "", "db");
  EXPECT_NE(api.LastMessage().find("\r\nPassword=\r\n"), std::string::npos);

  api.BuildConnectionString(err, "Access", "dbsecret", "u", "p", "x.db");
  EXPECT_EQ(api.LastMessage().find("dbsecret"), std::string::npos);
  EXPECT_NE(api.LastMessage().find("Jet OLEDB:Database Password=******"), std::string::npos);

  api.BuildConnectionString(err, "DBF", "", "", "", "/data");
  EXPECT_EQ(api.LastMessage().find("******"), std::string::npos);

  api.BuildConnectionString(err, "PostgreSQL", "/run/postgresql", "agent", "pgsecret", "office");
  EXPECT_EQ(api.LastMessage().find("pgsecret"), std::string::npos);
  EXPECT_NE(api.LastMessage().find("\r\nPassword=******\r\n"), std::string::npos);

  // A quote inside an earlier value does not hide the password item.
  api.BuildConnectionString(err, "DBF_MS", "", "o'neil", "secret", "/data");
  EXPECT_EQ(api.LastMessage().find("secret"), std::string::npos) << api.LastMessage();
  EXPECT_NE(api.LastMessage().find("\r\nUser ID=o'neil\r\nPassword=******\r\n"), std::string::npos);
}

TEST_F(ApiTest, AccessDatabaseListHasOneEmptyEntry) {
  int err = -1;
  TStringList list;
  list.Add("stale");
  api_->dbGetDBList(err, &list);
  EXPECT_EQ(err, 0);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0], "");
}

TEST_F(AppDirTest, DatabaseListOfOtherKindsIsEmptyWithFailure) {
  vesk_api api(1, nullptr);
  int err = 0;
  api.BuildConnectionString(err, "DBF", "", "", "", "/data");
  TStringList list;
  api.dbGetDBList(err, &list);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(ApiTest, ConnectTwiceReopensAndReadsLoggingSwitchOnce) {
  Exec("create table _Vesk_Variables_ (id integer, id_module integer, id_product integer, id_partner integer, "
       "id_rab_mesto integer, id_kategoriya integer, id_meta_data integer, var_name varchar(255), "
       "var_value varchar(255))");
  Exec("insert into _Vesk_Variables_ values (1,0,0,0,0,0,0,'_vesk_global_Enable_Adv_Log_','1')");
  int err = 0;
  api_->dbConnect(err);  // first successful read: logging on
  ASSERT_API_OK(*api_, err);
  EXPECT_TRUE(api_->dbGetConnection(err)->Connected());
  Exec("update _Vesk_Variables_ set var_value='0'");
  api_->dbConnect(err);
  ASSERT_API_OK(*api_, err);

  // Still on: the switch was read once. The destructor's messages prove it.
  auto other = MakeApi();
  log_.Clear();
  other.reset();
  EXPECT_NE(log_.Text().find("vesk_api::~vesk_api зашли"), std::string::npos);
}

TEST_F(AppDirTest, AFolderWithABadFileOpensAndLogsTheFile) {
  const std::filesystem::path folder = appDir() / "texts";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "good.csv") << "x\n1\n";
  std::ofstream(folder / "empty.csv");
  TStringList log;
  vesk_api_032 api(1, nullptr, false, HostCallback(), nullptr, &log);
  int err = 0;
  api.BuildConnectionString(err, "Text_Files", "", "", "", folder.string());
  api.dbConnect(err);
  ASSERT_API_OK(api, err);
  const std::string notice = "The file '" + (folder / "empty.csv").string() + "' cannot be read as a table: ";
  EXPECT_NE(log.Text().find(notice), std::string::npos) << log.Text();
  EXPECT_EQ(api.dbGetIntFromQuery(err, "select x from good", 0), 1);
  EXPECT_API_OK(api, err);
  api.dbGetIntFromQuery(err, "select x from empty", 0);
  EXPECT_EQ(err, 255);
  EXPECT_NE(api.LastMessage().find(notice), std::string::npos) << api.LastMessage();
}

TEST_F(AppDirTest, ConnectFailuresGive255AndAMessage) {
  std::filesystem::create_directories(appDir() / "system");
  std::ofstream(appDir() / "system" / "junk.db") << "this is not a database file at all, just text............";
  struct Case {
    const char* kind;
    const char* database;
  } cases[] = {{"Access", "junk.db"}, {"Access", "junk.db/inside/x.db"}};
  for (const auto& c : cases) {
    vesk_api_001 api(1, nullptr, false);
    int err = 0;
    api.BuildConnectionString(err, c.kind, "", "", "", c.database);
    api.dbConnect(err);
    EXPECT_EQ(err, 255) << c.database;
    EXPECT_FALSE(api.LastMessage().empty());
    EXPECT_EQ(api.dbGetIntFromQuery(err, "select 1", 0), 0);
    EXPECT_EQ(err, 255);
  }
}

}  // namespace
}  // namespace vesk::test

// The KLADR tables in the dictionary's own database file of the system
// folder (the embedded kind): read through a second API object.

#include <gtest/gtest.h>

#include <filesystem>

#include "api/Tvesk_api.h"
#include "support/api_fixture.h"
#include "support/kladr_fixture.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

class KladrFileTest : public ApiTest {
 protected:
  // Builds the dictionary as the embedded kind: the empty database is created before the import,
  // so the imported tables land in the file KladrFile() names and not in the main database.
  void SetUp() override {
    ApiTest::SetUp();
    CreateHostSchema();
    int err = -1;
    api_->glDic_Create_Empty_DB(err, "КЛАДР", "kladr.db");
    ASSERT_API_OK(*api_, err);
    ImportKladrFixture(*api_);
  }
  fs::path KladrFile() const { return appDir() / "system" / "kladr.db"; }
};

TEST_F(KladrFileTest, LookupsReadTheDictionarysFile) {
  // A fresh API object, whose first lookup has to find the dictionary and connect to its file on
  // its own.
  auto api = MakeApi();
  int err = -1;
  EXPECT_EQ(api->KLADR_Get_Name(err, "5000000100000", 3), "Химки");
  ASSERT_API_OK(*api, err);
  // The connection used for KLADR is a different object from the API itself, unlike the
  // main-database case where the two are the same.
  EXPECT_NE(&api->KladrConnection(), api.get());
  EXPECT_EQ(api->KladrConnection().ConnectionString().find((appDir() / "system" / "kladr.db").string()) !=
                std::string::npos,
            true)
      << api->KladrConnection().ConnectionString();
  EXPECT_EQ(api->KLADR_Get_Dom_Code(err, "50000001000000100", "8"), "5000000100000010001");
  EXPECT_API_OK(*api, err);
  // Nothing of it is in the main database.
  EXPECT_EQ(api->dbGetIntFromQuery(err, "select count(*) from KLADR", 0), 0);
  // The count query answers its default 0 with code 255, not with a count.
  EXPECT_EQ(err, 255);
}

TEST_F(KladrFileTest, AFailedConnectionIsTriedAgainByTheNextLookup) {
  fs::rename(KladrFile(), appDir() / "kept.db");
  fs::create_directory(KladrFile());  // a folder where the file should be: the connection fails
  auto api = MakeApi();
  int err = 0;
  EXPECT_EQ(api->KLADR_Get_Name(err, "77", 1), "");
  // Code 6 as for a missing dictionary, yet state stays 0 and failed stays false, so this failure
  // is not kept as final.
  EXPECT_EQ(err, 6);
  EXPECT_EQ(api->KladrState().state, 0);
  EXPECT_FALSE(api->KladrState().failed);
  // An explicit init also fails, with 255, and still leaves failed unset.
  api->KLADR_Init(err, "КЛАДР");
  EXPECT_EQ(err, 255);
  EXPECT_FALSE(api->KladrState().failed);

  fs::remove(KladrFile());
  fs::rename(appDir() / "kept.db", KladrFile());
  // With the file back, the next lookup connects and state becomes 1.
  EXPECT_EQ(api->KLADR_Get_Name(err, "77", 1), "Москва");
  EXPECT_API_OK(*api, err);
  EXPECT_EQ(api->KladrState().state, 1);
}

TEST_F(KladrFileTest, AFileNameWithAFolderIsRefused) {
  Exec("update _vesk_global_dics_ set db_name='../kladr.db'");
  auto api = MakeApi();
  int err = 0;
  api->KLADR_Init(err, "КЛАДР");
  EXPECT_EQ(err, 255);
  // Unlike a failed connection, a refused name marks the state failed, and the message quotes the
  // name.
  EXPECT_TRUE(api->KladrState().failed);
  EXPECT_NE(api->LastMessage().find("../kladr.db"), std::string::npos) << api->LastMessage();
}

}  // namespace
}  // namespace vesk::test

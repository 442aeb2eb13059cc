// `vesk import-mdb`: an Access file moved into the embedded database, its
// code page, its summary and the ways it refuses.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cli/cli_run.h"

namespace {

namespace fs = std::filesystem;

std::string AccessFile(const std::string& name) {
  return std::string(std::getenv("VESK_TEST_DATA")) + "/access/" + name;
}

class CliMdbTest : public vesk::test::CliTest {};

// Jet 3 texts are read in the charset of the setting: nwind.mdb is a Western
// file, right only as CP1252; read as the fleet's WIN1251 its German and
// Spanish letters turn Cyrillic, table names included.
TEST_F(CliMdbTest, Jet3TextsFollowTheCharsetSetting) {
  const struct {
    const char* charset;
    const char* table;
    const char* company;
  } cases[] = {
      {"CP1252", "Umsätze", "Océano Atlántico Ltda."},
      {"WIN1251", "Umsдtze", "Ocйano Atlбntico Ltda."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charset);
    const std::string db = std::string("--db ") + c.charset + ".db";
    ASSERT_EQ(Vesk(db + " init").exit, 0);
    const auto run = Vesk(db + " import-mdb '" + AccessFile("nwind.mdb") + "' --tables 'Customers," + c.table + "'",
                          std::string("VESK_MDB_CHARSET=") + c.charset);
    ASSERT_EQ(run.exit, 0) << run.out;
    EXPECT_NE(run.out.find(std::string(c.table) + " "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("830"), std::string::npos) << run.out;
    const auto company = Vesk(db + " sql \"select CompanyName from Customers where CustomerID='OCEAN'\"");
    EXPECT_NE(company.out.find(c.company), std::string::npos) << company.out;
  }
  // A table of another charset is not in the file.
  const auto wrong = Vesk("--db CP1252.db import-mdb '" + AccessFile("nwind.mdb") + "' --tables 'Umsдtze'",
                          "VESK_MDB_CHARSET=CP1252");
  EXPECT_EQ(wrong.exit, 3) << wrong.out;
  EXPECT_NE(wrong.out.find("has no table Umsдtze"), std::string::npos) << wrong.out;
}

TEST_F(CliMdbTest, SummarisesEachTableAndShowsProgress) {
  ASSERT_EQ(Vesk("init").exit, 0);
  const auto run = Vesk("--format csv import-mdb '" + AccessFile("nwind.mdb") + "' --tables 'Orders,Order Details'",
                        "VESK_MDB_CHARSET=CP1252");
  ASSERT_EQ(run.exit, 0) << run.out;
  EXPECT_NE(run.out.find("Orders,830,830,match"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Order Details,2155,2155,match"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Table 2 of 2: Order Details"), std::string::npos) << run.out;
  // The relationship between the two came along; the others name tables left behind.
  EXPECT_NE(run.out.find("now a foreign key"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("was not imported"), std::string::npos) << run.out;
}

TEST_F(CliMdbTest, AnExistingTableIsReplacedOnlyWhenAsked) {
  ASSERT_EQ(Vesk("init").exit, 0);
  const std::string import = "import-mdb '" + AccessFile("nwind.mdb") + "' --tables Shippers";
  ASSERT_EQ(Vesk(import).exit, 0);
  ASSERT_EQ(Vesk("sql \"delete from Shippers where ShipperID=1\"").exit, 0);
  const auto refused = Vesk(import);
  EXPECT_EQ(refused.exit, 3) << refused.out;
  EXPECT_NE(refused.out.find("table Shippers exists"), std::string::npos) << refused.out;
  EXPECT_NE(Vesk("sql \"select count(*) as n from Shippers\"").out.find("2"), std::string::npos);

  const auto replaced = Vesk(import + " --replace");
  EXPECT_EQ(replaced.exit, 0) << replaced.out;
  EXPECT_NE(Vesk("sql \"select count(*) as n from Shippers\"").out.find("3"), std::string::npos);
  // The AutoNumber counts on after the highest imported value.
  ASSERT_EQ(Vesk("sql \"insert into Shippers (CompanyName) values ('New')\"").exit, 0);
  EXPECT_NE(Vesk("sql \"select ShipperID from Shippers where CompanyName='New'\"").out.find("4"), std::string::npos);
}

// A file that cannot be read whole, or that a password protects, is refused
// before anything is written.
TEST_F(CliMdbTest, DamagedAndProtectedFilesAreRefused) {
  const auto copy = [&](const std::string& source, const std::string& name) {
    const fs::path to = appDir() / name;
    fs::copy_file(AccessFile(source), to);
    fs::permissions(to, fs::perms::owner_write, fs::perm_options::add);
    return to;
  };
  const fs::path truncated = copy("nwind.mdb", "truncated.mdb");
  fs::resize_file(truncated, fs::file_size(truncated) / 2 + 100);
  // Cut at a page boundary: the size looks whole, the pages of later tables are gone.
  const fs::path halfPages = copy("nwind.mdb", "short.mdb");
  fs::resize_file(halfPages, fs::file_size(halfPages) / 2 / 2048 * 2048);
  // A database password is kept in the header, masked: changing one byte of
  // the (empty) mask makes the file one with a password, as Access would.
  const auto withPassword = [&](const std::string& source, const std::string& name) {
    const fs::path to = copy(source, name);
    std::fstream f(to, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(0x42);
    char b = 0;
    f.read(&b, 1);
    b = static_cast<char>(b ^ 'x');
    f.seekp(0x42);
    f.write(&b, 1);
    return to;
  };
  const fs::path jet3Password = withPassword("nwind.mdb", "password3.mdb");
  const fs::path jet4Password = withPassword("datetest.mdb", "password4.mdb");
  fs::path notAccess = appDir() / "notes.mdb";
  std::ofstream(notAccess) << "not a database\n";

  ASSERT_EQ(Vesk("init").exit, 0);
  const struct {
    fs::path file;
    const char* message;
  } cases[] = {
      {truncated, "is damaged or truncated"},
      {halfPages, "the file is damaged"},
      {jet3Password, "is protected with a database password"},
      {jet4Password, "is protected with a database password"},
      {notAccess, "is not a Microsoft Access"},
      {appDir() / "missing.mdb", "the Access file"},
  };
  for (const auto& c : cases) {
    const auto run = Vesk("import-mdb '" + c.file.string() + "'");
    EXPECT_EQ(run.exit, 1) << c.file;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << c.file << ": " << run.out;
  }
}

}  // namespace

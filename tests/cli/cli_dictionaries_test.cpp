// `vesk dbf import`, `vesk global-dic` and `vesk copy table` through the real
// binary, and dictionary registrations from several workstations at once.

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/api_fixture.h"
#include "support/cli_database.h"

namespace vesk::test {
namespace {

// The test data root comes from VESK_TEST_DATA.
std::string KladrFolder() { return std::string(std::getenv("VESK_TEST_DATA")) + "/kladr"; }

class CliDictionariesTest : public CliDatabaseTest {
 protected:
  // Runs the query as CSV, skips the header line and returns the first data row; for output
  // "count(*)\n7289\n" it returns "7289". The db prefix is placed right before --format, so it
  // must end with a space.
  std::string Scalar(const std::string& sql, const std::string& db = "") {
    const CliRun run = Vesk(db + "--format csv sql \"" + sql + "\"");
    const std::size_t start = run.out.find('\n') + 1;
    return run.out.substr(start, run.out.find('\n', start) - start);
  }
};

using CliDictionariesOnBackends = OnBackends<CliDictionariesTest>;
// Each TEST_P of CliDictionariesOnBackends runs once for every backend ApiBackends lists.
INSTANTIATE_TEST_SUITE_P(Backends, CliDictionariesOnBackends, ::testing::ValuesIn(ApiBackends()));

TEST_F(CliDictionariesTest, ImportListAndCopy) {
  Ok("init");
  // The same folder is imported twice, with the default driver and with --ms-driver; the count of
  // 7289 checked afterwards shows the second run did not add the rows again.
  for (const char* driver : {"", " --ms-driver"}) {
    const CliRun run = Vesk("dbf import '" + KladrFolder() + "' --prefix KL --dictionary KLADR" + driver);
    ASSERT_EQ(run.exit, 0) << run.out;
    // The terminal bar: the table, the rows and the rate.
    EXPECT_NE(run.out.find("Таблица 'ALTNAMES' (1 из 2) [##############################] 7289/7289"),
              std::string::npos)
        << run.out;
    // The rate is checked only for its unit, because its number changes from run to run.
    EXPECT_NE(run.out.find("rows/s"), std::string::npos);
  }
  EXPECT_EQ(Scalar("select count(*) from KL_ALTNAMES"), "7289");
  EXPECT_EQ(Scalar("select SOCRNAME from KL_SOCRBASE where LEVEL='1' and SCNAME='АО'"), "Автономный округ");
  // What the DBF kind reads from the file, trimmed, is what was imported.
  EXPECT_EQ(Scalar("select trim(SOCRNAME) from SOCRBASE where SCNAME like 'АО%'",
                   "--kind DBF --database '" + KladrFolder() + "' "),
            "Автономный округ");

  // In the CSV list each table row carries the dictionary name, an empty field, then the table
  // name.
  const CliRun list = Vesk("--format csv global-dic list");
  ASSERT_EQ(list.exit, 0) << list.out;
  EXPECT_NE(list.out.find("KLADR,,KL_ALTNAMES"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("KLADR,,KL_SOCRBASE"), std::string::npos) << list.out;

  // Only the LEVEL='1' rows go to copy.db under the new name socr1, so the count there must equal
  // the filtered count here.
  Ok("copy table KL_SOCRBASE --where \"LEVEL='1'\" --to-db '" + (appDir() / "copy.db").string() + "' --as socr1");
  const std::string other = "--db '" + (appDir() / "copy.db").string() + "' ";
  EXPECT_EQ(Scalar("select count(*) from socr1", other), Scalar("select count(*) from KL_SOCRBASE where LEVEL='1'"));
  EXPECT_EQ(Scalar("select SOCRNAME from socr1 where SCNAME='АО'", other), "Автономный округ");

  // Refused before the copy starts: no bar runs first.
  const CliRun self = Vesk("copy table KL_SOCRBASE --to-db '" + (appDir() / "system" / "vesk.db").string() + "'");
  // Copying onto the same table in the same file is a usage error, status 2.
  EXPECT_EQ(self.exit, 2) << self.out;
  EXPECT_EQ(self.out, "vesk: copying KL_SOCRBASE onto itself: give --as another name or --to-db another file\n");
  // The table still holds its 148 rows after the refused copy.
  EXPECT_EQ(Scalar("select count(*) from KL_SOCRBASE"), "148");
  // A folder that does not exist gives status 1 and is named in the message.
  const CliRun missing = Vesk("dbf import '" + (appDir() / "nowhere").string() + "'");
  EXPECT_EQ(missing.exit, 1) << missing.out;
  EXPECT_NE(missing.out.find("nowhere"), std::string::npos) << missing.out;
}

// Four processes each run the loop three times at once. Repeated creates fail, and the trailing `;
// true` makes the shell end with 0 anyway, so the exit check below covers only the shell.
TEST_P(CliDictionariesOnBackends, OneRegistrationFromSeveralWorkstations) {
  Ok("init");
  const std::string loop = "for i in 1 2 3; do VESK global-dic create Shared; VESK dbf import '" + KladrFolder() +
                           "' --table SOCRBASE --dictionary Other; done; true";
  const auto runs = RunVeskTogether(appDir(), std::vector<std::string>(4, db_->InCommand(loop)));
  for (const CliRun& run : runs) EXPECT_EQ(run.exit, 0) << run.out;
  // Twelve attempts leave one registration per dictionary name and one registered table.
  EXPECT_EQ(Scalar("select count(*) from _vesk_global_dics_ where Dic_name='Shared'"), "1");
  EXPECT_EQ(Scalar("select count(*) from _vesk_global_dics_ where Dic_name='Other'"), "1");
  EXPECT_EQ(Scalar("select count(*) from _vesk_global_dics_tables_"), "1");
  // 148 is the row count checked for KL_SOCRBASE in the other test, so the repeated imports did
  // not append rows.
  EXPECT_EQ(Scalar("select count(*) from SOCRBASE"), "148");
  // One more create after the race is refused with 255 and the Russian "already exists" message.
  const CliRun again = Vesk("global-dic create Shared");
  EXPECT_EQ(again.exit, 255) << again.out;
  EXPECT_NE(again.out.find("уже существует"), std::string::npos) << again.out;
}

}  // namespace
}  // namespace vesk::test

// `vesk meta`, `vesk dic` and `vesk backup` through the real binary, and
// registrations from several workstations (processes) at once.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/api_fixture.h"
#include "support/cli_database.h"

namespace vesk::test {
namespace {

class CliMetaTest : public CliDatabaseTest {
 protected:
  // A workstation database with module 10 on metadata version 5.
  void InitWithModule() {
    // The inserts below go into tables that init creates, so init has to run first.
    Ok("init");
    // The metadata version row has id 5, version text 'v1' and product 3. The module row below
    // points to it by product 3 and the same version text, which puts module 10 on version 5.
    Ok("sql \"insert into _vesk_meta_data_ (id,versiya,id_product,deleted) values (5,'v1',3,0)\"");
    Ok("sql \"insert into _vesk_moduli_ (id,id_produkta,versiya_meta_data) values (10,3,'v1')\"");
  }
  // Runs the query in csv form and returns the text between the first and second newline, which is
  // the first data row after the header. For "count(*)\n4\n" the result is "4", so it fits
  // one-column, one-row queries.
  std::string Scalar(const std::string& sql) {
    const CliRun run = Vesk("--format csv sql \"" + sql + "\"");
    const std::size_t start = run.out.find('\n') + 1;
    return run.out.substr(start, run.out.find('\n', start) - start);
  }
};

using CliMetaOnBackends = OnBackends<CliMetaTest>;
// Each TEST_P of CliMetaOnBackends runs once for every backend that ApiBackends returns.
INSTANTIATE_TEST_SUITE_P(Backends, CliMetaOnBackends, ::testing::ValuesIn(ApiBackends()));

TEST_F(CliMetaTest, RegisterAndScripts) {
  InitWithModule();
  Ok("sql \"create table polis (id integer, nomer varchar(20), summa float, d datetime)\"");
  Ok("sql \"insert into polis values (1, 'ХХХ ''1''', 0.0000001, 45000.25)\"");
  // --calc-id-column is given only on the first registration. The second registration, without it,
  // must print exactly the same output, so registering again gives back the table it already has.
  const CliRun reg = Vesk("--module 10 meta register polis --calc-id-column id");
  ASSERT_EQ(reg.exit, 0) << reg.out;
  EXPECT_EQ(Vesk("--module 10 meta register polis").out, reg.out);  // the same table id
  // polis has four columns, and the count stays at four after the repeated registration.
  EXPECT_EQ(Scalar("select count(*) from _vesk_meta_data_columns_"), "4");

  // The create script makes the table with a throwaway placeholder column. It then adds each real
  // column by alter, with the name in brackets, and finally drops the placeholder.
  EXPECT_EQ(Vesk("meta script create polis").out,
            "create table polis (vesk_tmp_field_326457715 integer)\n"
            "alter table polis add column [id] integer\n"
            "alter table polis add column [nomer] varchar(20)\n"
            "alter table polis add column [summa] float\n"
            "alter table polis add column [d] datetime\n"
            "alter table polis drop column vesk_tmp_field_326457715\n");
  // In the insert script the quotes in the text stay doubled. The float 0.0000001 comes out as
  // 1e-07 and the datetime as 45000.250000.
  EXPECT_EQ(Vesk("meta script insert polis").out,
            "insert into polis ([id],[nomer],[summa],[d])values(1,'ХХХ ''1''',1e-07,45000.250000)\n");
  // The index script drops each index and then creates it again, so the output holds both
  // statements.
  Ok("sql \"create unique index polis_nomer on polis (nomer)\"");
  EXPECT_EQ(Vesk("meta script indexes polis").out,
            "DROP INDEX [polis_nomer]\nCREATE UNIQUE INDEX [polis_nomer] ON [polis] ([nomer])\n");

  // Each case lists its arguments, the exit code and a fragment the output must contain. The codes
  // are 2 for a missing or wrong option, 3 for a module that does not exist, and 255 for a failure
  // the library reports.
  const struct {
    const char* args;
    int exit;
    const char* message;
  } failures[] = {
      {"meta register polis", 2, "vesk: give --module: the command works on a module's metadata version"},
      {"--module 11 meta register polis", 3, "vesk: module 11 does not exist (--module takes an id of _vesk_moduli_)"},
      {"--module 10 meta register nowhere", 255, "vesk: registering nowhere failed: "},
      {"meta script create \"po'lis\"", 255, "Недопустимое имя таблицы или поля"},
      {"meta script drop polis", 2, "kind: drop not in {create,indexes,insert}"},
  };
  // The check is a substring search because some messages, such as the one for registering
  // nowhere, are followed by the driver's own text.
  for (const auto& f : failures) {
    const CliRun run = Vesk(f.args);
    EXPECT_EQ(run.exit, f.exit) << f.args << "\n" << run.out;
    EXPECT_NE(run.out.find(f.message), std::string::npos) << f.args << "\n" << run.out;
  }
}

TEST_F(CliMetaTest, CounterColumnsHaveTheirScriptFormAndAFailedScriptLeavesNoFile) {
  Ok("init");
  Ok("sql \"create table numbered (id counter, name varchar(20))\"");
  Ok("sql \"insert into numbered (name) values ('a')\"");
  Ok("sql \"insert into numbered (name) values ('b')\"");
  Ok("meta script create numbered --out create.sql");
  Ok("meta script insert numbered --out insert.sql");
  // Reads a file from the application folder as raw bytes, so the scripts are compared byte for
  // byte, newlines included.
  auto read = [this](const char* name) {
    std::ifstream in(appDir() / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // The counter is made with the table: the embedded engine adds none to an existing one.
  EXPECT_EQ(read("create.sql"),
            "create table numbered (vesk_tmp_field_326457715 integer, [id] counter)\n"
            "alter table numbered add column [name] varchar(20)\n"
            "alter table numbered drop column vesk_tmp_field_326457715\n");
  // The insert script writes the counter's values explicitly, so each row keeps its id.
  EXPECT_EQ(read("insert.sql"), "insert into numbered ([id],[name])values(1,'a')\ninsert into numbered ([id],[name])values(2,'b')\n");
  // Without --out the same script goes to standard output.
  EXPECT_EQ(Vesk("meta script create numbered").out, read("create.sql"));  // standard output without --out
  // The scripts re-create the table elsewhere: rows keep their ids, and the counter goes on after them.
  Ok("--db copy.db init");
  // Each script line is replayed as a separate sql command, with create.sql first so that the
  // table exists before the inserts.
  for (const char* file : {"create.sql", "insert.sql"}) {
    std::istringstream lines(read(file));
    for (std::string line; std::getline(lines, line);) Ok("--db copy.db sql \"" + line + "\"");
  }
  // The row added without an id gets 3, so the counter carries on after the ids 1 and 2 that were
  // inserted explicitly.
  Ok("--db copy.db sql \"insert into numbered (name) values ('c')\"");
  EXPECT_EQ(Vesk("--db copy.db --format csv sql 'select id, name from numbered order by id'").out,
            "id,name\n1,a\n2,b\n3,c\n");

  // A type without a script form is named, and --out makes no file.
  Ok("sql \"create table blobby (id integer, b longbinary)\"");
  // X'00' is a one-byte value for the longbinary column.
  Ok("sql \"insert into blobby values (1, X'00')\"");
  // The insert script is refused because column b has a type with no script form, and the run
  // exits 255.
  const CliRun refused = Vesk("meta script insert blobby --out blobby.sql");
  EXPECT_EQ(refused.exit, 255);
  EXPECT_NE(refused.out.find("at column b (its type has no script form): Internal_Generate_Insert_Data_Table_Script: "
                             "the column b of blobby has a type (Blob) the script cannot write"),
            std::string::npos)
      << refused.out;
  // Neither blobby.sql nor any file whose name starts with "blobby.sql." may remain. rfind at
  // position 0 is the prefix test.
  EXPECT_FALSE(std::filesystem::exists(appDir() / "blobby.sql"));
  for (const auto& entry : std::filesystem::directory_iterator(appDir()))
    EXPECT_EQ(entry.path().filename().string().rfind("blobby.sql.", 0), std::string::npos) << entry.path();
}

TEST_F(CliMetaTest, DictionariesAndBackup) {
  Ok("init");
  // The first catalog gets id 1.
  EXPECT_EQ(Vesk("dic catalog add Colors --namespace A").out, "1\n");
  // Adding the same catalog name in the same namespace exits 4, and the output still carries the
  // existing id next to the error.
  const CliRun again = Vesk("dic catalog add Colors --namespace A");
  EXPECT_EQ(again.exit, 4);
  EXPECT_NE(again.out.find("1\n"), std::string::npos) << again.out;  // the existing id
  EXPECT_NE(again.out.find("vesk: adding dictionary Colors failed: Справочник 'Colors' уже существует"),
            std::string::npos)
      << again.out;
  // With --check, a second add of the same value exits 3. The apostrophe in the value is stored
  // unchanged.
  Ok("dic value add 1 \"O'Brien\" --check");
  EXPECT_EQ(Vesk("dic value add 1 \"O'Brien\" --check").exit, 3);
  // --link stores 2 in the link column. The list command's --link option filters on that column,
  // as the next two checks show.
  Ok("dic value add 1 Zoe --link 2");
  EXPECT_EQ(Vesk("--format csv dic value list 1").out, "id,cat_id,link,value,deleted\n1,1,0,O'Brien,false\n"
                                                        "2,1,2,Zoe,false\n");
  EXPECT_EQ(Vesk("--format csv dic value list 1 --link 2").out, "id,cat_id,link,value,deleted\n2,1,2,Zoe,false\n");
  Ok("dic value delete 2");
  // Deleting a value id that does not exist exits 255.
  EXPECT_EQ(Vesk("dic value delete 99").exit, 255);
  EXPECT_EQ(Vesk("--format csv dic catalog list").out, "id,name,namespace\n1,Colors,A\n");
  // Deleting catalog 1 in its namespace leaves the list with only its header line.
  Ok("dic catalog delete 1 --namespace A");
  EXPECT_EQ(Vesk("--format csv dic catalog list").out, "id,name,namespace\n");

  // The backup folder has to exist already: the later run naming a folder that does not exist
  // exits 1.
  std::filesystem::create_directories(appDir() / "bk");
  Ok("backup bk --keep 2");
  int copies = 0;
  // Adds one for each entry with the .bkp extension, since the bool counts as 0 or 1.
  for (const auto& e : std::filesystem::directory_iterator(appDir() / "bk"))
    copies += e.path().extension() == ".bkp";
  // A single backup run leaves exactly one copy, well under the --keep limit of 2.
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(Vesk("backup missing --keep 2").exit, 1);
}

TEST_P(CliMetaOnBackends, WorkstationsRegisteringAtOnceRegisterOnce) {
  InitWithModule();
  const std::vector<std::string> tables{"a", "b", "c"};
  // Three tables of three columns each give the 3 tables and 9 columns expected below.
  for (const auto& t : tables) Ok("sql \"create table " + t + " (id integer, name varchar(9), x float)\"");
  // The shared tables and generators exist, as on a workstation that has run
  // before: what is raced here is the registration itself.
  Ok("gen create Vesk_global_generator");
  Ok("gen create _Vesk_simple_dic_catalog_");
  Ok("dic catalog list");
  std::string loop;
  // Each command registers a, b and c in turn and then adds the Shared catalog. The "; true" makes
  // the command end with exit 0 even when its catalog add loses as a duplicate.
  for (const auto& t : tables) loop += "VESK --module 10 meta register " + t + " && ";
  loop += "VESK dic catalog add Shared --namespace ns; true";
  // Four copies of the same command line run at the same time.
  const auto runs = RunVeskTogether(appDir(), std::vector<std::string>(4, db_->InCommand(loop)));
  for (const CliRun& run : runs) EXPECT_EQ(run.exit, 0) << run.out;
  // Exactly 3 tables, 9 columns and 9 distinct column ids mean that no table was registered twice
  // and no column id was handed out twice.
  EXPECT_EQ(Scalar("select count(*) from _vesk_meta_data_tables_"), "3");
  EXPECT_EQ(Scalar("select count(*) from _vesk_meta_data_columns_"), "9");
  EXPECT_EQ(Scalar("select count(*) from (select distinct id from _vesk_meta_data_columns_)"), "9");
  // Only one Shared catalog exists after four concurrent adds.
  EXPECT_EQ(Scalar("select count(*) from _Vesk_simple_dic_catalog_"), "1");
}

}  // namespace
}  // namespace vesk::test

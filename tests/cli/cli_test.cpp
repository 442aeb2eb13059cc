// The `vesk` tool through its real binary on temporary folders.

#include <gtest/gtest.h>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "cli/cli_run.h"
#include "support/scoped_env.h"
#include "support/smtp_test_server.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

// Each fragment is one step the demo must report. The demo's database must then exist at
// demo/system/workstation.db.
TEST_F(CliTest, DemoTellsEveryStep) {
  const CliRun run = Vesk("demo demo");
  ASSERT_EQ(run.exit, 0) << run.out;
  for (const char* step : {"host's shared schema", "module 10 of ОСАГО", "metadata version 1", "calc ids",
                           "the second is Оформлен", "module scope: Москва", "read back identical",
                           "rows, read back identical", "-> Полис ХХХ 0123456789",
                           "Двенадцать тысяч триста сорок пять рублей 67 копеек", "INN 7707083893 is valid"})
    EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;
  EXPECT_TRUE(std::filesystem::exists(appDir() / "demo" / "system" / "workstation.db"));
}

// A folder that holds files the demo did not make is refused with exit 1, and its contents and
// layout are left alone.
TEST_F(CliTest, DemoReplacesOnlyItsOwnFolder) {
  std::filesystem::create_directories(appDir() / "thesis");
  std::ofstream(appDir() / "thesis" / "chapter1.txt") << "years of work";
  const CliRun refused = Vesk("demo thesis");
  EXPECT_EQ(refused.exit, 1);
  EXPECT_NE(refused.out.find("vesk: thesis exists and was not made by vesk demo"), std::string::npos) << refused.out;
  EXPECT_TRUE(std::filesystem::exists(appDir() / "thesis" / "chapter1.txt"));
  EXPECT_FALSE(std::filesystem::exists(appDir() / "thesis" / "system"));

  // A second demo run into a folder from an earlier run rebuilds it, removing the stray file. An
  // empty existing folder is accepted too.
  ASSERT_EQ(Vesk("demo again").exit, 0);
  std::ofstream(appDir() / "again" / "left over") << "x";
  const CliRun rerun = Vesk("demo again");  // an earlier run's folder is made anew
  EXPECT_EQ(rerun.exit, 0) << rerun.out;
  EXPECT_FALSE(std::filesystem::exists(appDir() / "again" / "left over"));
  std::filesystem::create_directories(appDir() / "empty");
  EXPECT_EQ(Vesk("demo empty").exit, 0);
}

TEST_F(CliTest, BadInputGivesAClearError) {
  struct Case {
    const char* args;
    int exit;
    const char* message;
  };
  // The exit codes follow one scheme: 2 for bad arguments or values, 1 for missing files or
  // folders, and 3 for a record that does not exist. The key-file case also requires the newline
  // that ends its message.
  const Case cases[] = {
      {"cipher enc", 2, "vesk: give the text or --in FILE"},
      {"cipher dec", 2, "vesk: give the text or --in FILE"},
      {"cipher enc text --in a.txt --out b.txt", 2, "vesk: text excludes --in"},
      {"file put missing.bin", 1, "vesk: the file missing.bin does not exist"},
      {"words many", 2, "vesk: not an amount: many (write 1234.56 or 1234,56)"},
      {"check account 40702810500000000001", 2,
       "vesk: checking an account needs --bank-code (the bank's 9-digit code)"},
      {"check corr-account 30101810400000000225", 2, "vesk: checking an account needs --bank-code"},
      {"check ogrn 11223344556X0", 2, "vesk: checking failed: CheckNumDoc - '11223344556X' is not a valid integer"},
      {"check passport 123", 2, "vesk: kind: unknown document kind \"passport\""},
      {"--db /nonexistent/dir/x.db sql 'select 1'", 1, "vesk: the folder /nonexistent/dir does not exist"},
      {"--app-dir /nonexistent/app sql 'select 1'", 1, "vesk: the application folder /nonexistent/app does not exist"},
      {"--db other.db sql 'select 1'", 1, "other.db does not exist (vesk init --db other.db creates one)"},
      {"memo get 99", 3, "vesk: memo 99 does not exist in _vesk_internal_memo_"},
      {"file rm 5", 3, "vesk: stored file 5 does not exist"},
      {"calc status 4 --set Оформлен", 3, "vesk: calculation 4 does not exist"},
      {"file get 1 missing/", 1, "vesk: the folder missing/ does not exist"},
      {"cipher enc x --key-file nope.txt", 1, "vesk: --key-file: Cannot read the cipher settings file nope.txt\n"},
      {"--connection-string 'Driver=x' --kind bogus sql 'select 1'", 2, "vesk: unknown database kind \"bogus\""},
  };
  // The message is matched as a substring, so any text around it does not matter.
  for (const Case& c : cases) {
    const CliRun run = Vesk(c.args);
    EXPECT_EQ(run.exit, c.exit) << c.args << "\n" << run.out;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << "\n" << run.out;
  }
  // An empty quoted argument counts as a given text, unlike the "cipher enc" case with no text at
  // all, which exits 2.
  EXPECT_EQ(Vesk("cipher enc ''").exit, 0);  // an empty text is a text
  // The same account that failed without --bank-code is checked once the code is given.
  EXPECT_EQ(Vesk("check account 40702810500000000001 --bank-code 041234567").out, "valid\n");
}

TEST_F(CliTest, InitThenSqlInEveryFormat) {
  ASSERT_EQ(Vesk("init").exit, 0);
  // An insert prints how many rows it changed.
  EXPECT_EQ(Vesk("sql \"insert into _vesk_partneri_ (id, name) values (7, 'Ромашка, ООО')\"").out, "1\n");
  // The default table format pads each column to its widest value, separates columns by two
  // spaces, underlines the header with dashes and ends with a row count.
  EXPECT_EQ(Vesk("sql 'select id, name from _vesk_partneri_'").out,
            "id  name\n--  ------------\n7   Ромашка, ООО\n(1 row)\n");
  // In csv a value that contains a comma is put in double quotes.
  EXPECT_EQ(Vesk("--format csv sql 'select id, name from _vesk_partneri_'").out, "id,name\n7,\"Ромашка, ООО\"\n");
  EXPECT_EQ(Vesk("--format json sql 'select id from _vesk_partneri_'").out, "[\n  {\n    \"id\": 7\n  }\n]\n");
  // Columns named alike keep every value.
  EXPECT_EQ(Vesk("--format json sql 'select p.id, q.id, p.id from _vesk_partneri_ p, _vesk_partneri_ q'").out,
            "[\n  {\n    \"id\": 7,\n    \"id_2\": 7,\n    \"id_3\": 7\n  }\n]\n");
  // A second init is not an error: it reports the database as it is, and json wraps that report in
  // a result object.
  EXPECT_EQ(Vesk("init").out, "already a workstation database\n");
  EXPECT_EQ(Vesk("--format json init").out, "{\"result\":\"already a workstation database\"}\n");
}

// The library says whether rows come back: a make-table query and a
// PARAMETERS clause are no guess from the first word.
TEST_F(CliTest, SqlAsksTheLibraryWhetherRowsComeBackAndTakesParameters) {
  ASSERT_EQ(Vesk("init").exit, 0);
  // The table uses Jet types (long, text, yesno) and the insert below uses #m/d/yyyy# date
  // literals.
  ASSERT_EQ(Vesk("sql \"create table people (id long, name text(20), born datetime, ok yesno)\"").exit, 0);
  // The insert adds two rows in one statement, so it prints 2.
  ASSERT_EQ(Vesk("sql \"insert into people values (1, 'Иванов', #3/15/1980#, True), "
                 "(2, 'Петров', #1/1/1990#, False)\"").out,
            "2\n");
  const struct {
    std::string args;
    int exit;
    std::string out;
  } cases[] = {
      {"sql 'select name into copied from people where id = 2'", 0, "0\n"},
      {"--format csv sql 'select name from copied'", 0, "name\nПетров\n"},
      {"--format csv sql 'PARAMETERS n Long; select name from people where id = n' --param n=1", 0,
       "name\nИванов\n"},
      {"--format csv sql 'PARAMETERS [Дата] DateTime, who Text(20); select id from people where born < Дата "
       "and name <> who' --param дата=01.01.1995 --param WHO=Петров",
       0, "id\n1\n"},
      {"--format csv sql 'PARAMETERS v YesNo; select count(*) as n from people where ok = v' --param v=true", 0,
       "n\n1\n"},
      {"sql 'PARAMETERS n Long, m Long; update people set id = id + m where id = n' --param n=2 --param m=10", 0,
       "1\n"},
      {"sql 'PARAMETERS n Long; select 1' --param n=x", 2, "vesk: --param n: 'x' is not a value of type Long\n"},
      {"sql 'PARAMETERS n Long; select 1'", 2, "vesk: the statement's parameter n has no value (--param n=...)\n"},
      {"sql 'select 1' --param z=1", 2, "vesk: --param z: the statement's PARAMETERS declares no such name\n"},
      {"sql 'select 1' --param z", 2, "vesk: --param takes NAME=VALUE, not 'z'\n"},
      // A crosstab's columns come from the data: the tool asks the library.
      {"--format csv sql 'TRANSFORM Count(id) SELECT name FROM people GROUP BY name PIVOT Year(born)'", 0,
       "name,1980,1990\nИванов,1,\nПетров,,1\n"},
      {"sql 'alter table people alter column born text(20)'", 0, "0\n"},
      {"--format csv sql 'select born from people where id = 1'", 0, "born\n15.03.1980\n"},
  };
  // Unlike the substring checks elsewhere, each output must match exactly.
  for (const auto& c : cases) {
    const CliRun run = Vesk(c.args);
    EXPECT_EQ(run.exit, c.exit) << c.args << "\n" << run.out;
    EXPECT_EQ(run.out, c.out) << c.args;
  }
  // Confirms the parameterised update: id 2 became 12 and id 1 stayed.
  EXPECT_EQ(Vesk("--format csv sql 'select id from people order by id'").out, "id\n1\n12\n");
}

TEST_F(CliTest, ScriptFormatsAreTypedAndIndependentOfTheWorkstation) {
  ASSERT_EQ(Vesk("--db t.db init").exit, 0);
  ASSERT_EQ(Vesk("--db t.db sql 'create table v (z varchar(9), r float, b bit, d datetime, dd date, n int)'").exit, 0);
  // The datetime 45000.5 and the date 45000 come back as 2023-03-15, with the .5 showing as
  // 12:00:00. The null goes into the int column.
  ASSERT_EQ(Vesk("--db t.db sql \"insert into v values ('a,b', 1.5, 1, 45000.5, 45000, null)\"").exit, 0);
  const std::string select = "--db t.db sql 'select z, r, b, d, dd, n, 7 as i from v'";
  // json keeps the types: the float as a number, the bit as true, the dates in ISO form, the null
  // as null and the literal 7 as an integer.
  EXPECT_EQ(Vesk("--format json " + select).out,
            "[\n  {\n    \"z\": \"a,b\",\n    \"r\": 1.5,\n    \"b\": true,\n    \"d\": \"2023-03-15T12:00:00\",\n"
            "    \"dd\": \"2023-03-15\",\n    \"n\": null,\n    \"i\": 7\n  }\n]\n");
  // csv writes the same values, with the null as an empty field and the comma-bearing text quoted.
  EXPECT_EQ(Vesk("--format csv " + select).out, "z,r,b,d,dd,n,i\n\"a,b\",1.5,true,2023-03-15T12:00:00,2023-03-15,,7\n");
  // The table for people keeps the workstation's settings.
  EXPECT_NE(Vesk(select).out.find("a,b  1,5  True  15.03.2023 12:00:00  15.03.2023     7"), std::string::npos)
      << Vesk(select).out;
  // In json, memo set answers with an object holding the new memo's id.
  EXPECT_EQ(Vesk("--format json --db t.db memo set 0 x").out, "{\"memo_id\":1}\n");
}

TEST_F(CliTest, TheDefaultApplicationFolderFollowsXdg) {
  // The env(1) words "-u VESK_APP_DIR" remove the variable, so the default folder is chosen from
  // XDG_DATA_HOME or HOME.
  const std::string unset = "-u VESK_APP_DIR ";
  const fs::path data = appDir() / "data", home = appDir() / "home";
  ASSERT_EQ(Vesk("init", unset + "XDG_DATA_HOME=" + data.string()).exit, 0);
  EXPECT_TRUE(fs::exists(data / "vesk" / "system" / "vesk.db"));
  // With XDG_DATA_HOME also removed, the folder falls back to HOME/.local/share/vesk.
  ASSERT_EQ(Vesk("var set k v", unset + "-u XDG_DATA_HOME HOME=" + home.string()).exit, 0);
  EXPECT_TRUE(fs::exists(home / ".local" / "share" / "vesk" / "system" / "vesk.db"));
  EXPECT_FALSE(fs::exists(appDir() / "system"));  // nothing in the current folder
  // The help text states the same rule.
  EXPECT_NE(Vesk("--help").out.find("$XDG_DATA_HOME/vesk, else ~/.local/share/vesk"), std::string::npos);
}

TEST_F(CliTest, InitMakesEveryTableTheLibraryUses) {
  ASSERT_EQ(Vesk("init").out, "created the host's shared schema and the library's tables\n");
  // Reading a variable with -v must not report a missing table, which means init created the
  // variables table.
  const CliRun read = Vesk("-v var get anything");
  EXPECT_EQ(read.exit, 0);
  EXPECT_EQ(read.out.find("no such table"), std::string::npos) << read.out;
  // A query on each table exits 0 only if init made that table.
  for (const char* table : {"_Vesk_Generators_", "_Vesk_File_Store_", "_Vesk_Variables_", "_vesk_internal_memo_",
                            "_Vesk_simple_dic_catalog_", "_Vesk_QR_Forms_Settings_", "_Vesk_Excel_Forms_Masks_"})
    EXPECT_EQ(Vesk(std::string("sql 'select count(*) as n from ") + table + "'").exit, 0) << table;
  // A generator drawn from before it exists is made, and the tool says so.
  EXPECT_EQ(Vesk("gen next fresh").out, "vesk: generator fresh did not exist; it was created (start 1, step 1)\n1\n");
  // The second draw prints only the next number, with no notice.
  EXPECT_EQ(Vesk("gen next fresh").out, "2\n");
}

// Each of the three rounds uses a new name, so each round races on a generator that does not exist
// yet.
TEST_F(CliTest, OfProcessesDrawingFromANewGeneratorExactlyOneSaysItCreatedIt) {
  ASSERT_EQ(Vesk("init").exit, 0);
  for (int round = 0; round < 3; ++round) {
    const std::string name = "fresh" + std::to_string(round);
    // Six processes draw from the same new generator at the same time.
    const auto runs = RunVeskTogether(appDir(), std::vector<std::string>(6, "VESK gen next " + name));
    int said = 0;
    std::set<std::string> numbers;
    for (const CliRun& run : runs) {
      ASSERT_EQ(run.exit, 0) << run.out;
      const std::string created = "vesk: generator " + name + " did not exist; it was created (start 1, step 1)\n";
      // A run said it created the generator when its output starts with the notice. The number
      // line is whatever follows the notice, or the whole output when there is none.
      const bool says = run.out.rfind(created, 0) == 0;
      said += says;
      numbers.insert(run.out.substr(says ? created.size() : 0));
    }
    // Exactly one of the six runs reports the creation.
    EXPECT_EQ(said, 1) << name;
    // The set must be exactly 1 to 6, so no number was repeated or skipped among the six draws.
    EXPECT_EQ(numbers, (std::set<std::string>{"1\n", "2\n", "3\n", "4\n", "5\n", "6\n"})) << name;
  }
}

TEST_F(CliTest, GeneratorsRefuseAStepOfZeroAndADropOfNothing) {
  ASSERT_EQ(Vesk("init").exit, 0);
  // A step of 0 is refused with exit 2, and nothing is created, so the drop that follows exits 3.
  const CliRun zero = Vesk("gen create stuck --step 0");
  EXPECT_EQ(zero.exit, 2) << zero.out;
  EXPECT_EQ(Vesk("gen drop stuck").exit, 3);  // nothing was made
  // A negative step counts down from the start: 10, then 9.
  ASSERT_EQ(Vesk("gen create down --start 10 --step -1").exit, 0);
  EXPECT_EQ(Vesk("gen next down").out, "10\n");
  EXPECT_EQ(Vesk("gen next down").out, "9\n");
  EXPECT_EQ(Vesk("gen drop down").exit, 0);
  // Dropping a generator a second time exits 3 with the message below.
  const CliRun again = Vesk("gen drop down");
  EXPECT_EQ(again.exit, 3);
  EXPECT_EQ(again.out, "vesk: generator down does not exist\n");
}

TEST_F(CliTest, FailingStatementGivesTheDriversMessage) {
  const CliRun run = Vesk("sql 'select * from nowhere'");
  // A statement that fails exits 255, and the tool's prefix is followed by the driver's own
  // message.
  EXPECT_EQ(run.exit, 255);
  EXPECT_NE(run.out.find("vesk: the statement failed: "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("no such table: nowhere"), std::string::npos) << run.out;
}

TEST_F(CliTest, StoredFileComesBackIdentical) {
  std::string bytes;
  // i * 31 % 256 cycles through every byte value, so the 300000 bytes contain each value from 0 to
  // 255, zero included.
  for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(i * 31 % 256);
  std::ofstream(appDir() / "O'Brien.bin", std::ios::binary) << bytes;
  // The name with an apostrophe is passed in double quotes to the shell.
  const CliRun put = Vesk("file put \"O'Brien.bin\"");
  ASSERT_EQ(put.exit, 0) << put.out;
  // The first output line of file put is the stored file's id, which file get and file rm then
  // use.
  const std::string id = put.out.substr(0, put.out.find('\n'));
  ASSERT_EQ(Vesk("file get " + id + " back.bin").exit, 0);
  std::ifstream in(appDir() / "back.bin", std::ios::binary);
  std::stringstream back;
  back << in.rdbuf();
  EXPECT_EQ(back.str(), bytes);
  EXPECT_NE(Vesk("file ls").out.find("O'Brien.bin"), std::string::npos);
  EXPECT_EQ(Vesk("file rm " + id).exit, 0);
}

TEST_F(CliTest, TextCommands) {
  EXPECT_EQ(Vesk("words 21.05 --currency usd").out, "Двадцать один доллар США 05 центов\n");
  // The workstation's decimal comma, which the tool's own tables print, reads as well as the point.
  EXPECT_EQ(Vesk("words 1234,56").out, "Одна тысяча двести тридцать четыре рубля 56 копеек\n");
  EXPECT_EQ(Vesk("words 1234.56").out, Vesk("words 1234,56").out);
  // "1,2,3" is not read as an amount, so the run exits 2.
  EXPECT_EQ(Vesk("words 1,2,3").exit, 2);
  EXPECT_EQ(Vesk("translit Щука").out, "Shchuka\n");
  // In reverse, an all-caps input gives all-caps Cyrillic and a capitalised one gives a
  // capitalised word.
  EXPECT_EQ(Vesk("translit --reverse SHCHUKIN").out, "ЩУКИН\n");
  EXPECT_EQ(Vesk("translit --reverse Shchukin").out, "Щукин\n");
  // The check exits 0 for a valid number and 1 for an invalid one.
  EXPECT_EQ(Vesk("check inn 1234567894").exit, 0);
  EXPECT_EQ(Vesk("check inn 1234567895").exit, 1);
  const CliRun sealed = Vesk("cipher enc 'Тест'");
  ASSERT_EQ(sealed.exit, 0);
  // The enciphered text ends with a newline, which is cut off before it is passed back to cipher
  // dec.
  EXPECT_EQ(Vesk("cipher dec '" + sealed.out.substr(0, sealed.out.size() - 1) + "'").out, "Тест\n");
  EXPECT_EQ(Vesk("var set greeting привет").exit, 0);
  EXPECT_EQ(Vesk("var get greeting").out, "привет\n");
  // A variable set without a module id is not seen under --module-id 3, which prints an empty
  // line.
  EXPECT_EQ(Vesk("var get greeting --module-id 3").out, "\n");
}

TEST_F(CliTest, MailSendPrintsTheServersAnswer) {
  SmtpTestServer server(appDir() / "inbox", {"--user", "agent", "--password", "s3cret"});
  ScopedEnv clearTextLogin("VESK_SMTP_TLS", "never");  // this server offers no STARTTLS
  std::ofstream(appDir() / "body.html") << "<p>Добрый день</p>";
  std::ofstream(appDir() / "act.txt") << "акт";
  const std::string common = "mail send --to 'a@site.ru;b@site.ru' --subject 'Акт сверки' --body-file body.html "
                             "--attach act.txt --from robot@site.ru --server 127.0.0.1 --port " +
                             std::to_string(server.Port()) + " --user agent";
  // emplace ends the previous ScopedEnv before creating the next one, so the later emplace swaps
  // the password in place.
  std::optional<ScopedEnv> password;
  password.emplace("VESK_SMTP_PASSWORD", "s3cret");
  const CliRun sent = Vesk(common);
  EXPECT_EQ(sent.exit, 0) << sent.out;
  // The tool prints the server's reply to the message.
  EXPECT_EQ(sent.out, "250 2.0.0 Message accepted for delivery\n");
  const auto messages = server.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]["subject"], "Акт сверки");
  // The semicolon-separated --to list gives two recipients.
  EXPECT_EQ(messages[0]["rcpt_tos"].size(), 2u);
  EXPECT_EQ(messages[0]["parts"][0]["filename"], "act.txt");
  EXPECT_FALSE(std::filesystem::exists(appDir() / "system" / "vesk.db"));  // no database made for it

  password.emplace("VESK_SMTP_PASSWORD", "wrong");
  const CliRun refused = Vesk(common);
  // With the wrong password the send exits 255, the message starts with the server address and
  // never shows the password, and the server still holds only the first message.
  EXPECT_EQ(refused.exit, 255);
  EXPECT_EQ(refused.out.rfind("vesk: sending failed: SMTP 127.0.0.1", 0), 0u) << refused.out;
  EXPECT_EQ(refused.out.find("wrong"), std::string::npos);
  EXPECT_EQ(server.Messages().size(), 1u);
}

TEST_F(CliTest, ReportCommandsRenderTemplatesAndExportRegisteredForms) {
  const std::string data = std::getenv("VESK_TEST_DATA");
  std::filesystem::copy_file(data + "/report/one.fr3", appDir() / "one.fr3");
  ASSERT_EQ(Vesk("init").exit, 0);
  ASSERT_EQ(Vesk("sql \"create table offices (id integer, city varchar(20), office varchar(20))\"").exit, 0);
  ASSERT_EQ(Vesk("sql \"insert into offices values (1, 'Тула', 'Центр'), (2, 'Тула', 'Заречье')\"").exit, 0);
  const std::string sql = " --sql \"select * from offices order by id\"";

  // A successful render prints the path of the file it wrote.
  const CliRun render = Vesk("report render one.fr3 --format pdf" + sql + " --out one.pdf");
  ASSERT_EQ(render.exit, 0) << render.out;
  EXPECT_EQ(render.out, "one.pdf\n");
  // The template is cut off after its first elements, so reading it fails with exit 255.
  std::ofstream(appDir() / "bad.fr3") << "<TfrxReport><TfrxReportPage";
  const CliRun bad = Vesk("report render bad.fr3" + sql + " --out bad.pdf");
  EXPECT_EQ(bad.exit, 255);
  EXPECT_NE(bad.out.find("vesk: rendering bad.fr3 failed: the report template cannot be read"), std::string::npos) << bad.out;

  const CliRun put = Vesk("file put one.fr3");
  ASSERT_EQ(put.exit, 0) << put.out;
  const std::string id = put.out.substr(0, put.out.find('\n'));
  // The form row points at the stored template by its file id. The 0 before that id is the
  // metadata version, and the later forms are looked up by this version.
  ASSERT_EQ(Vesk("sql \"insert into _vesk_fast_reports_forms_ values (1, 'Офисы', 0, " + id + ", 0)\"").exit, 0);
  // The export adds the format's extension to --out, so "offices" becomes offices.csv.
  const CliRun exported = Vesk("report export Офисы --format CSV" + sql + " --out offices");
  ASSERT_EQ(exported.exit, 0) << exported.out;
  EXPECT_EQ(exported.out, "offices.csv\n");
  std::ifstream in(appDir() / "offices.csv", std::ios::binary);
  std::stringstream csv;
  csv << in.rdbuf();
  EXPECT_NE(csv.str().find("Offices of Тула"), std::string::npos) << csv.str();
  EXPECT_NE(csv.str().find("Заречье"), std::string::npos) << csv.str();
  // An unknown export format exits 255 with the library's own message.
  const CliRun unknown = Vesk("report export Офисы --format DOC" + sql + " --out offices");
  EXPECT_EQ(unknown.exit, 255);
  EXPECT_NE(unknown.out.find("Неверный формат экспорта: DOC"), std::string::npos) << unknown.out;

  // A module's form belongs to its metadata version: with --module the tool's
  // object has that version, and without it the form is named as missing
  // instead of exported as an empty page.
  ASSERT_EQ(Vesk("sql \"insert into _vesk_meta_data_ (id,versiya,id_product,deleted) values (5,'v1',3,0)\"").exit, 0);
  ASSERT_EQ(Vesk("sql \"insert into _vesk_moduli_ (id,id_produkta,versiya_meta_data,deleted) values (10,3,'v1',0)\"").exit, 0);
  ASSERT_EQ(Vesk("sql \"insert into _vesk_fast_reports_forms_ values (2, 'Полис', 5, " + id + ", 0)\"").exit, 0);
  // With --module 10 the export finds the form, and the verbose output must not contain the
  // library's error text.
  const CliRun module = Vesk("-v --module 10 report export Полис --format CSV" + sql + " --out polis");
  ASSERT_EQ(module.exit, 0) << module.out;
  EXPECT_EQ(module.out.find("Что-то не то с API"), std::string::npos) << module.out;
  std::ifstream polis(appDir() / "polis.csv", std::ios::binary);
  std::stringstream polisCsv;
  polisCsv << polis.rdbuf();
  EXPECT_NE(polisCsv.str().find("Заречье"), std::string::npos) << polisCsv.str();
  // Without --module the lookup is in version 0, so the form is reported as missing with exit 3
  // and no output file of either format is written.
  const CliRun noModule = Vesk("report export Полис --format CSV" + sql + " --out nothing");
  EXPECT_EQ(noModule.exit, 3) << noModule.out;
  EXPECT_NE(noModule.out.find("the report form \"Полис\" does not exist in metadata version 0"), std::string::npos)
      << noModule.out;
  EXPECT_FALSE(std::filesystem::exists(appDir() / "nothing.pdf"));
  EXPECT_FALSE(std::filesystem::exists(appDir() / "nothing.csv"));
  // A missing output folder is named before the engine opens anything.
  const CliRun folder = Vesk("report render one.fr3 --format pdf" + sql + " --out gone/one.pdf");
  EXPECT_EQ(folder.exit, 1);
  EXPECT_EQ(folder.out, "vesk: the output folder " + (appDir() / "gone").string() + " does not exist\n");
}

}  // namespace
}  // namespace vesk::test

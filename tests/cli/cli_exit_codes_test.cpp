// The tool's one exit-code rule, command by command: every subcommand's ways
// to fail give the status of the table in `vesk --help` and a reason.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "support/kladr_fixture.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

// Ok, FirstLine and Write build the fixtures the failure cases point at.
class CliExitCodesTest : public CliTest {
 protected:
  void Ok(const std::string& args) {
    const CliRun run = Vesk(args);
    ASSERT_EQ(run.exit, 0) << args << "\n" << run.out;
  }
  // The first line the command prints.
  std::string FirstLine(const std::string& args) {
    // The command must succeed; the text before the first newline is returned, which for file put
    // is the stored id.
    const CliRun run = Vesk(args);
    EXPECT_EQ(run.exit, 0) << args << "\n" << run.out;
    return run.out.substr(0, run.out.find('\n'));
  }
  // Writes in binary mode to a path under the application folder, so bytes such as a damaged
  // container go to disk unchanged.
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(appDir() / name, std::ios::binary) << bytes;
  }
};

// Returns true when any /dev entry's name starts with "video"; rfind(..., 0) == 0 is a starts-with
// test. The error_code overload means an unreadable /dev gives false rather than an exception.
bool HasCaptureDevice() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/dev", ec))
    if (entry.path().filename().string().rfind("video", 0) == 0) return true;
  return false;
}

TEST_F(CliExitCodesTest, EveryFailureGivesTheStatusOfTheTableAndAReason) {
  // A workstation database with module 10 on metadata version 5, the small
  // KLADR set, a stored file, a generator, a dictionary with a value, and a
  // second database without any of it.
  Ok("init");
  // Module 10 uses metadata version 'v1' (id 5); module 11 points at 'v9', which has no row, for
  // the "no metadata version" case.
  Ok("sql \"insert into _vesk_meta_data_ (id,versiya,id_product,deleted) values (5,'v1',3,0)\"");
  Ok("sql \"insert into _vesk_moduli_ (id,id_produkta,versiya_meta_data,deleted) values (10,3,'v1',0)\"");
  Ok("sql \"insert into _vesk_moduli_ (id,id_produkta,versiya_meta_data,deleted) values (11,3,'v9',0)\"");
  Ok("sql \"create table t (id integer, name varchar(9))\"");
  // Both folders go into the global dictionary КЛАДР that the kladr cases read.
  for (const std::string& folder : {KladrRealFolder(), KladrSmallFolder()})
    Ok("dbf import '" + folder + "' --dictionary КЛАДР");
  Write("template.txt", "a template");
  // The stored id is spliced into the file get, excel fill and other cases.
  const std::string stored = FirstLine("file put template.txt");
  // Generator g, catalog Colors and value red exist now, so creating them again in the cases is
  // refused.
  Ok("gen create g");
  Ok("dic catalog add Colors --namespace n");
  Ok("dic value add 1 red --check");
  // bare.db is initialised with nothing else, so a kladr lookup on it finds no global dictionaries
  // and gives 6.
  Ok("--db bare.db init");
  // short.bin is too short for a container, garbage.bin is 64 bytes of 'x', and keep.bin is an
  // existing file the cipher cases try to write over.
  Write("short.bin", "12345");
  Write("garbage.bin", std::string(64, 'x'));
  Write("keep.bin", "keep");
  Write("t.fr3", "<TfrxReport/>");
  Write("body.html", "<p>x</p>");
  // The thesis folder has content that vesk demo did not make, so demo refuses to reuse it.
  fs::create_directories(appDir() / "thesis");
  Write("thesis/chapter1.txt", "years of work");

  // Each case's env text goes to Vesk with its args; only the archive case sets one, as its reason
  // depends on VESK_ARCHIVE_PASSWORD.
  struct Case {
    std::string args;
    int exit;
    std::string reason;  // found in the output
    std::string env = "";
  };
  // The expected statuses follow the help table: 1 for a named file or folder, 2 for usage, 3 for
  // a missing thing, and 4 or more, such as 255, 4 and 6 here, for a library operation's own error
  // code.
  std::vector<Case> cases = {
      // usage
      {"frobnicate", 2, "unknown command \"frobnicate\""},
      {"--no-such-option init", 2, "--no-such-option"},
      {"--format xml init", 2, "--format"},
      {"--connection-string 'Driver=x' --kind bogus sql 'select 1'", 2, "unknown database kind \"bogus\""},
      // the database and the module
      {"--db /nonexistent/dir/x.db init", 1, "the folder /nonexistent/dir does not exist"},
      {"--app-dir /nonexistent/app sql 'select 1'", 1, "the application folder /nonexistent/app does not exist"},
      {"--db other.db sql 'select 1'", 1, "other.db does not exist (vesk init --db other.db creates one)"},
      {"--module 99 sql 'select 1'", 3, "module 99 does not exist (--module takes an id of _vesk_moduli_)"},
      {"--module 11 meta register t", 3, "module 11 has no metadata version"},
      {"sql 'select * from nowhere'", 255, "no such table: nowhere"},
      {"sql", 2, "statement is required"},
      // stored services
      {"var set onlyname", 2, "value is required"},
      {"memo get 99", 3, "memo 99 does not exist in _vesk_internal_memo_"},
      {"memo set 0 x --table 'bad name'", 255, "bad name"},
      {"file put missing.bin", 1, "the file missing.bin does not exist"},
      {"file get 99 out.bin", 3, "stored file 99 does not exist"},
      {"file get " + stored + " missing/", 1, "the folder missing/ does not exist"},
      {"file rm 99", 3, "stored file 99 does not exist"},
      {"calc status 99", 3, "calculation 99 does not exist"},
      {"gen create g", 2, "generator g exists already"},
      {"gen create h --step 0", 2, "--step 0: the generator would give the same number forever"},
      {"gen drop nosuch", 3, "generator nosuch does not exist"},
      {"gen next", 2, "name is required"},
      // texts, checks, ciphers
      {"words many", 2, "not an amount: many"},
      {"words 1e15", 2, "the amount cannot be written in words"},
      {"translit", 2, "text is required"},
      {"check account 40702810500000000001", 2, "checking an account needs --bank-code"},
      {"check passport 123", 2, "unknown document kind \"passport\""},
      {"check ogrn 11223344556X0", 2, "is not a valid integer"},
      {"check inn 1234567895", 1, "invalid"},
      {"crc", 2, "text is required"},
      {"cipher enc", 2, "give the text or --in FILE"},
      {"cipher dec --in short.bin", 2, "--in needs --out"},
      {"cipher dec --in missing.bin --out x.bin", 1, "the file missing.bin does not exist"},
      {"cipher dec --in keep.bin --out missing/x.bin", 1, "the folder"},
      {"cipher dec --in short.bin --out keep.bin", 255, "not a cipher container"},
      {"cipher dec --in garbage.bin --out keep.bin", 255, "wrong key or damaged container"},
      {"cipher enc x --key-file nope.txt", 1, "--key-file: Cannot read the cipher settings file nope.txt"},
      // metadata, dictionaries, backup, import, copies
      {"meta register t", 2, "give --module"},
      {"--module 10 meta register nowhere", 255, "registering nowhere failed: "},
      {"meta script create nowhere", 255, "the create script of nowhere failed: "},
      {"meta script create t --out missing/t.sql", 1, "the folder"},
      {"meta script drop t", 2, "drop not in {create,indexes,insert}"},
      {"dic catalog add Colors --namespace n", 4, "уже существует"},
      {"dic value add 1 red --check", 3, "adding the value failed: "},
      {"dic value delete 99", 255, "deleting value 99 failed: "},
      {"backup missing --keep 2", 1, "the folder missing does not exist"},
      {"dbf import missing", 1, "the folder missing does not exist"},
      {"global-dic create КЛАДР", 255, "creating the global dictionary КЛАДР failed: "},
      {"copy table t --to-db system/vesk.db", 2, "copying t onto itself"},
      {"demo thesis", 1, "thesis exists and was not made by vesk demo"},
      // hashes, archives, mail
      {"hash gost", 2, "give the text or --in FILE"},
      {"hash gost --in missing.txt", 1, "the file missing.txt does not exist"},
      {"hash xml missing.xml", 1, "the file missing.xml does not exist"},
      {"hash check-xml missing.xml", 1, "the file missing.xml does not exist"},
      {"pack --in missing.bin --archive a.zip", 1, "the file missing.bin does not exist"},
      {"pack --in keep.bin --archive a.zip", 1, "set the archive password in VESK_ARCHIVE_PASSWORD",
       "-u VESK_ARCHIVE_PASSWORD"},
      {"unpack --archive missing.zip --out x.bin", 1, "the archive missing.zip does not exist"},
      {"mail send --to a@b.ru --body-file missing.html", 1, "the body file missing.html does not exist"},
      {"mail send --to a@b.ru --body-file body.html --attach missing.pdf", 1, "the attachment missing.pdf does not exist"},
      // reports
      {"report export 'Нет такой формы' --out r", 3,
       "the report form \"Нет такой формы\" does not exist in metadata version 0 (give --module"},
      {"--module 10 report export Полис --out r", 3, "the report form \"Полис\" does not exist in metadata version 5"},
      {"report export Полис --out missing/r", 1, "the output folder"},
      {"report render missing.fr3 --out r.pdf", 1, "the template missing.fr3 does not exist"},
      {"report render t.fr3 --format BOGUS --out r.pdf", 2, "unknown format BOGUS"},
      {"report render t.fr3 --out missing/r.pdf", 1, "the output folder"},
      // modules, pilots, XML
      {"module actual ОСАГО --date вчера", 2, "not a date: вчера"},
      {"module compare 1", 2, "b is required"},
      {"pilot", 2, "name is required"},
      {"xml save 'select * from t where 0=1'", 3, "the query gives no row"},
      {"xml save 'select * from nowhere'", 255, "no such table: nowhere"},
      {"xml send missing.xml", 1, "the file missing.xml does not exist"},
      // Excel forms
      {"excel fill " + stored + " 1", 2, "give --module"},
      {"--module 10 excel fill 99 1", 3, "stored file 99 does not exist"},
      {"--module 10 excel fill " + stored + " 99", 3, "calculation 99 does not exist"},
      {"--module 10 excel fill " + stored + " 99 --out missing/x.xlsx", 1, "the output folder"},
      {"excel markers missing.xlsx", 1, "the workbook missing.xlsx does not exist"},
      {"--module 10 excel markers template.txt --calc 99", 3, "calculation 99 does not exist"},
      // KLADR
      {"--db bare.db kladr name 5000000100000", 6,
       "the lookups read the global dictionary \"КЛАДР\" (vesk global-dic create КЛАДР); the database has no "
       "global dictionaries"},
      {"kladr name 5000000100000010002", 255, "read at level 6, and this is known for levels 0 to 5 only"},
      {"kladr socr 5000000100000010002", 255, "read at level 6, and this is known for levels 0 to 5 only"},
      {"kladr children 50000001000000100 --level 5", 255, "read at level 5, and this is known for levels 0 to 4 only"},
      {"kladr index 5000000100000 --level 9", 255, "read at level 9, and this is known for levels 0 to 6 only"},
      {"kladr house 50000001000000100 17", 3, "house '17' of street '50000001000000100' is not in KLADR"},
      {"kladr address 'Улца=ул. Ленина'", 2, "unknown address item name 'Улца'; the names are: Индекс"},
      {"kladr address Индекс", 2, "'Индекс' is not NAME=VALUE"},
  };
  // The webcam cases that expect no device are added only when /dev has no video entry, since with
  // a camera they would work.
  if (!HasCaptureDevice()) {
    cases.push_back({"webcam list", 3, "no capture device found"});
    cases.push_back({"webcam snap --out p.jpg", 3, "no capture device found"});
  }
  // Device 99 is added on every machine, because it is expected to be absent either way.
  cases.push_back({"webcam snap --device 99 --out p.jpg", 3, "no capture device"});

  // A reason ends in something: no "failed: " and nothing after it.
  const std::regex emptyReason(R"((^|\n)vesk: [^\n]*:\s*(\n|$))");
  // A failure such as "vesk: registering nowhere failed: \n" would match emptyReason, so the cases
  // expecting "failed: " also need text after it.
  for (const Case& c : cases) {
    const CliRun run = Vesk(c.args, c.env);
    EXPECT_EQ(run.exit, c.exit) << c.args << "\n" << run.out;
    EXPECT_NE(run.out.find(c.reason), std::string::npos) << c.args << "\n" << run.out;
    EXPECT_FALSE(std::regex_search(run.out, emptyReason)) << c.args << "\n" << run.out;
  }
  // Help and version are the only calls here expected to exit 0.
  EXPECT_EQ(Vesk("--help").exit, 0);
  EXPECT_EQ(Vesk("--version").exit, 0);
}

TEST_F(CliExitCodesTest, HelpPrintsTheTable) {
  const CliRun help = Vesk("--help");
  ASSERT_EQ(help.exit, 0) << help.out;
  // Each row of the exit-code table must appear word for word, leading spaces included.
  for (const char* line : {"Exit codes:", "  0    done", "  1    a file or folder named on the command line",
                           "  2    usage", "  3    the named thing does not exist",
                           "  4+   the failing library operation's own error code"})
    EXPECT_NE(help.out.find(line), std::string::npos) << line << "\n" << help.out;
}

TEST_F(CliExitCodesTest, AFailedDecipherLeavesTheTargetAsItWas) {
  // There is no plain.txt yet, so enciphering gives status 1.
  const CliRun sealed = Vesk("cipher enc --in plain.txt --out sealed.bin");
  EXPECT_EQ(sealed.exit, 1) << sealed.out;  // no plain.txt yet
  Write("plain.txt", "the plain text");
  Ok("cipher enc --in plain.txt --out sealed.bin");
  // Each pass tries one bad input: a 4-byte file, then a full container with one byte flipped.
  for (const std::string& input : {std::string("short.bin"), std::string("damaged.bin")}) {
    Write("short.bin", "1234");
    std::ifstream in(appDir() / "sealed.bin", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // XOR with 0x55 changes the middle byte but keeps the length, so the file is still a container
    // and fails as damaged rather than as too short.
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
    Write("damaged.bin", bytes);
    // The target is rewritten each pass, so each pass checks its own failure.
    Write("existing.bin", "precious");
    const CliRun run = Vesk("cipher dec --in " + input + " --out existing.bin");
    EXPECT_EQ(run.exit, 255) << run.out;
    EXPECT_NE(run.out.find(input == "short.bin" ? "not a cipher container" : "wrong key or damaged container"),
              std::string::npos)
        << run.out;
    // The message must say the target was kept, and the file must still read "precious".
    EXPECT_NE(run.out.find("existing.bin is left as it was"), std::string::npos) << run.out;
    std::ifstream kept(appDir() / "existing.bin", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), "precious");
    // No file whose name starts with "existing.bin." may remain in the folder after the failure.
    for (const auto& entry : fs::directory_iterator(appDir()))
      EXPECT_EQ(entry.path().filename().string().rfind("existing.bin.", 0), std::string::npos) << entry.path();
  }
  // With the good container the same target is overwritten, showing the earlier refusals came from
  // the inputs.
  Ok("cipher dec --in sealed.bin --out existing.bin");
  std::ifstream back(appDir() / "existing.bin", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(back)), std::istreambuf_iterator<char>()), "the plain text");
}

}  // namespace
}  // namespace vesk::test

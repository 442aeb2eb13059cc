// `vesk module`, `vesk pilot` and `vesk xml` through the real binary.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "calc/xml_handoff.h"
#include "cli_run.h"

namespace vesk::test {
namespace {

// Adds an Ok helper to CliTest for set-up commands whose failure should stop the check with the
// command and its output shown.
class CliCalcTest : public CliTest {
 protected:
  // ASSERT_EQ inside a void helper ends only the helper, so the calling test goes on after a
  // failed set-up step and later checks report too.
  void Ok(const std::string& args) {
    const CliRun run = Vesk(args);
    ASSERT_EQ(run.exit, 0) << args << "\n" << run.out;
  }
};

TEST_F(CliCalcTest, ModulesAndPilots) {
  // The expected outputs show that 2.9.1 and 2.10 are told apart while 1.02 and 1.2 give 0, so a
  // leading zero in a part does not change the result.
  EXPECT_EQ(Vesk("module compare 2.9.1 2.10").out, "1\n");
  EXPECT_EQ(Vesk("module compare 1.02 1.2").out, "0\n");
  Ok("init");
  Ok("sql \"insert into _vesk_produkti_ (id,name,deleted) values (3,'ОСАГО',0)\"");
  Ok("sql \"insert into _vesk_partneri_ (id,name,deleted) values (5,'Партнёр А',0)\"");
  // Module 10 belongs to partner 5 and lives only through 2020; module 11 has partner 0 and a NULL
  // end, so it has no end date.
  Ok("sql \"insert into _vesk_moduli_ (id,id_produkta,id_partnera,versiya,vr_zhizni_s,vr_zhizni_po,deleted) values "
     "(10,3,5,'1.0',DateValue('01/01/2020'),DateValue('31/12/2020'),0)\"");
  Ok("sql \"insert into _vesk_moduli_ (id,id_produkta,id_partnera,versiya,vr_zhizni_s,vr_zhizni_po,deleted) values "
     "(11,3,0,'1.1',DateValue('01/01/2020'),NULL,0)\"");
  // On 01.06.2020 the partner and the date fit module 10; a year later its lifetime is over and
  // module 11 is chosen, as it is with no partner and no date.
  EXPECT_EQ(Vesk("module actual ОСАГО \"Партнёр А\" --date 01.06.2020").out, "10\n");
  EXPECT_EQ(Vesk("module actual ОСАГО \"Партнёр А\" --date 01.06.2021").out, "11\n");
  EXPECT_EQ(Vesk("module actual ОСАГО").out, "11\n");
  // Before any module's lifetime nothing fits, giving 3; an unknown product gives 255; a date that
  // cannot be read gives usage status 2.
  EXPECT_EQ(Vesk("module actual ОСАГО --date 01.06.2019").exit, 3);
  EXPECT_EQ(Vesk("module actual Нет").exit, 255);
  EXPECT_EQ(Vesk("module actual ОСАГО --date вчера").exit, 2);

  // Both pilots have status 1, so the printed 1 and 0 follow their activated column.
  Ok("sql \"insert into _vesk_Piloti_ (id,name,status,activated) values (1,'Онлайн',1,1)\"");
  Ok("sql \"insert into _vesk_Piloti_ (id,name,status,activated) values (2,'Скидка',1,0)\"");
  EXPECT_EQ(Vesk("--module 10 pilot Онлайн").out, "1\n");
  EXPECT_EQ(Vesk("--module 10 pilot Скидка").out, "0\n");
}

TEST_F(CliCalcTest, XmlSaveAndSend) {
  Ok("init");
  Ok("sql \"create table polis (id integer, name varchar(20), summa float)\"");
  Ok("sql \"insert into polis values (1,'Пётр',12.5)\"");
  // --filter EXCLUDE#ID# drops the id column, and the float 12.5 is written with a decimal comma.
  EXPECT_EQ(Vesk("xml save \"select * from polis\" --filter EXCLUDE#ID#").out,
            "<row>\n  <name>Пётр</name>\n  <summa>12,5</summa>\n</row>\n");
  EXPECT_EQ(Vesk("xml save \"select * from polis where id=2\"").exit, 3);

  // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable array; the folder it
  // makes becomes the child's XDG_RUNTIME_DIR.
  char pattern[] = "/tmp/vxXXXXXX";
  const std::string runtime = ::mkdtemp(pattern);
  const std::string file = (appDir() / "calc.xml").string();
  std::ofstream(file) << "<calc/>";
  const std::string env = "XDG_RUNTIME_DIR=" + runtime;
  // No receiver exists yet in that runtime folder, so the send ends with 3.
  EXPECT_EQ(RunVesk(appDir(), "xml send " + file, env).exit, 3) << "no host listening";
  {
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // The variable is set in this process before the receiver is built, matching the env given to
    // the child.
    calc::XmlHandoffReceiver receiver;
    const CliRun run = RunVesk(appDir(), "xml send " + file, env);
    EXPECT_EQ(run.exit, 0) << run.out;
    std::string got;
    // If no path arrives within the 1000 ms limit, got stays empty and the next check fails.
    receiver.Dispatch(std::chrono::milliseconds(1000), [&](const std::string& p) { got = p; });
    EXPECT_EQ(got, file);
    ::unsetenv("XDG_RUNTIME_DIR");
  }
  std::filesystem::remove_all(runtime);
}

}  // namespace
}  // namespace vesk::test

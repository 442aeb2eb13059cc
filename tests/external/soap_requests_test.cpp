/*
 * Tests the requests the hosted API object passes to its host. `host_` is a ScriptedHost that
 * answers, fails or throws for each host command with the reply set up for it, and records each
 * call's text, lines and other fields. Each test checks what the host was sent, the value returned
 * and err (0 or 255). For agent data it also checks the rows written to _vesk_polzovateli_.
 * `api_`, which has no host callback, gives 255, or 2 for the clock check. The last test runs
 * several processes that add the same new agents at once.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

#include "api/host_commands.h"
#include "external_fixture.h"
#include "rtl/date_time.h"

namespace vesk::test {
namespace {

namespace hc = vesk::api::host_command;
using Lines = std::vector<std::string>;

const TDateTime kDate = vesk::rtl::EncodeDate(2024, 3, 5);

// Builds an answer with one agent carrying the four attributes the refresh reads; the values are
// inserted as given.
std::string AgentXml(const std::string& name, const std::string& branch, const std::string& parent,
                     const std::string& branchName) {
  return "<?xml version=\"1.0\"?><answer><agents><agent full_name=\"" + name + "\" branch_code=\"" + branch +
         "\" parent_branch_name=\"" + parent + "\" branch_name=\"" + branchName + "\"/></agents></answer>";
}

// The host adds "Result" to a BSO request list.
HostReply BsoResult(const std::string& value) {
  // The host writes "Result" into the TStringList it receives as the request payload.
  return HostReply().Do([value](AnsiString&, void* payload) {
    static_cast<TStringList*>(payload)->SetValue("Result", value);
  });
}

using SoapTest = ExternalTest;

// An answer comes back with err 0, while a failure or a throw gives "" and 255; in every case the
// host receives the request text unchanged.
TEST_F(SoapTest, RequestTextTravelsUnchangedAndTheAnswerComesBack) {
  struct Case {
    HostReply reply;
    std::string answer;
    int err;
  };
  const std::vector<Case> cases = {
      {HostReply().Answer("<ROOT>ответ</ROOT>"), "<ROOT>ответ</ROOT>", 0},
      {HostReply().Fail(), "", 255},
      {HostReply().Throw("нет связи"), "", 255},
  };
  for (const auto& c : cases) {
    host_.On(hc::kSoapRequest, c.reply);
    int err = -1;
    EXPECT_EQ(hosted_->Get_Data_From_ORX5_SOAP_Server(err, "<?xml version=\"1.0\"?><ROOT a='1'/>"), c.answer);
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(host_.Calls().back().text, "<?xml version=\"1.0\"?><ROOT a='1'/>");
  }
  int err = 0;
  EXPECT_EQ(api_->Get_Data_From_ORX5_SOAP_Server(err, "x"), "");  // no host callback
  EXPECT_EQ(err, 255);
}

// An empty number means the current user's LNR (user 12 has 00123). The date is sent as
// day.month.year.
TEST_F(SoapTest, AgentRequestCarriesNumberAndShortDate) {
  AddUser(12, "00123", "A-77", "45");
  host_.On(hc::kSoapAgentData, HostReply().Answer("<a/>"));
  int err = -1;
  EXPECT_EQ(hosted_->Get_Agent_Data_From_ORX5_SOAP_Server(err, "", kDate, false), "<a/>");
  EXPECT_EQ(err, 0);
  EXPECT_EQ(host_.Calls().back().lines, (Lines{"LNR=00123", "z_date=05.03.2024"}));

  host_.On(hc::kSoapAgentData, HostReply().Fail());
  // A number given explicitly is sent as it is, and a failing host gives "" and 255.
  EXPECT_EQ(hosted_->Get_Agent_Data_From_ORX5_SOAP_Server(err, "999", kDate, true), "");
  EXPECT_EQ(err, 255);
  EXPECT_EQ(host_.Calls().back().lines.at(0), "LNR=999");
}

TEST_F(SoapTest, MissingNumbersSendNothing) {
  // No current-user variable: user 0 is looked up; it has no row here.
  int err = 0;
  // Deleting the variables removes the current-user variable.
  api_->dbExecuteQuery(err, "delete from _Vesk_Variables_");
  AddUser(12, "00123", "A-77", "45");
  EXPECT_EQ(hosted_->Get_Agent_Data_From_ORX5_SOAP_Server(err, "", kDate, true), "");
  EXPECT_EQ(err, 255);
  EXPECT_EQ(hosted_->Get_Agent_Data_From_ORX5_SOAP_Server_By_AgentID(err, "", kDate), "");
  EXPECT_EQ(err, 255);
  // The BSO checks return -1 when there is no agent id to send.
  EXPECT_EQ(hosted_->Check_BSO_From_ORX5_SOAP_Server(err, "ХХХ", "1", ""), -1);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(hosted_->Check_BSO_From_ORX5_SOAP_Server(err, "ХХХ", "1", 3, ""), -1);
  EXPECT_EQ(err, 255);
  // None of the four calls reached the host.
  EXPECT_TRUE(host_.Calls().empty());

  // User 0 with a row is found.
  AddUser(0, "000", "A-0", "1");
  host_.On(hc::kSoapAgentData, HostReply().Answer("x"));
  EXPECT_EQ(hosted_->Get_Agent_Data_From_ORX5_SOAP_Server(err, "", kDate, false), "x");
  EXPECT_EQ(host_.Calls().back().lines.at(0), "LNR=000");

  // An id that is no number never reaches a statement.
  SetCurrentUser("0 or 1=1");
  EXPECT_EQ(hosted_->Get_Agent_Data_From_ORX5_SOAP_Server(err, "", kDate, false), "");
  EXPECT_EQ(err, 255);
  // The count is still the single call from the user-0 case.
  EXPECT_EQ(host_.Calls().size(), 1u);
}

// Both live rows of 00123 get the answer's name, code and department, the latter being parent and
// branch joined by a space. The deleted row keeps "old", and no row is added. The apostrophe in
// the name must be stored intact.
TEST_F(SoapTest, AgentAnswerRefreshesEveryLiveRowOfTheNumber) {
  AddUser(1, "00123", "", "", 0);
  AddUser(2, "00123", "", "", 0);
  AddUser(3, "00123", "", "old", 1);
  const std::string xml = AgentXml("О'Брайен Иван", "45", "Московский", "Офис №1");
  host_.On(hc::kSoapAgentData, HostReply().Answer(xml));
  int err = -1;
  EXPECT_EQ(hosted_->Get_Agent_Data_From_ORX5_SOAP_Server(err, "00123", kDate, true), xml);
  EXPECT_EQ(err, 0) << hosted_->LastMessage();
  EXPECT_EQ(Int("select count(*) from _vesk_polzovateli_ where LNR='00123' and deleted=0 and name='О''Брайен Иван' "
                "and DWR='45' and department='Московский Офис №1'"),
            2);
  EXPECT_EQ(Text("select DWR from _vesk_polzovateli_ where id=3"), "old");
  EXPECT_EQ(Int("select count(*) from _vesk_polzovateli_"), 3);
}

TEST_F(SoapTest, UnknownAgentGetsOneNewRowAndLongDepartmentsAreCut) {
  AddUser(5, "777", "", "");
  const std::string parent(200, 'P');
  auto repeat = [](const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
  };
  const std::string branch = repeat("Б", 100);
  // Always keeps answering on both refreshes; On supplies a reply only once.
  host_.Always(hc::kSoapAgentData, HostReply().Answer(AgentXml("Петров", "9", parent, branch)));
  int err = -1;
  hosted_->Get_Agent_Data_From_ORX5_SOAP_Server(err, "it's-new", kDate, true);
  ASSERT_EQ(err, 0) << hosted_->LastMessage();
  EXPECT_EQ(Int("select count(*) from _vesk_polzovateli_ where LNR='it''s-new'"), 1);
  EXPECT_EQ(Text("select name from _vesk_polzovateli_ where LNR='it''s-new'"), "Петров");
  EXPECT_EQ(Int("select deleted from _vesk_polzovateli_ where LNR='it''s-new'"), 0);
  EXPECT_NE(Int("select id from _vesk_polzovateli_ where LNR='it''s-new'"), 5);
  const std::string department = Text("select department from _vesk_polzovateli_ where LNR='it''s-new'");
  // 200 'P' characters, a space and 100 'Б' characters make 301; the cut at 255 keeps 200 + 1 +
  // 54.
  EXPECT_EQ(department, parent + " " + repeat("Б", 54));  // 255 characters
  // A second refresh finds the row and appends nothing.
  hosted_->Get_Agent_Data_From_ORX5_SOAP_Server(err, "it's-new", kDate, true);
  EXPECT_EQ(Int("select count(*) from _vesk_polzovateli_ where LNR='it''s-new'"), 1);
}

// An answer carrying an Error element returns as is with err 0; every other case gives "" and 255.
// No case changes the existing row.
TEST_F(SoapTest, AnswersThatAreNoAgentNeverWriteTheTable) {
  AddUser(1, "00123", "", "keep");
  struct Case {
    const char* name;
    std::string answer;
    int err;
  };
  const std::vector<Case> cases = {
      {"server error", "<r><Error>нет агента</Error><agents><agent full_name=\"x\"/></agents></r>", 0},
      {"not xml", "<r><agents>", 255},
      {"no agents", "<r/>", 255},
      {"no agent", "<r><agents/></r>", 255},
      {"missing attribute", "<r><agents><agent full_name=\"x\" branch_code=\"1\"/></agents></r>", 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.On(hc::kSoapAgentData, HostReply().Answer(c.answer));
    int err = -1;
    const AnsiString result = hosted_->Get_Agent_Data_From_ORX5_SOAP_Server(err, "00123", kDate, true);
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(result, c.err == 0 ? c.answer : "");
    EXPECT_EQ(Text("select DWR from _vesk_polzovateli_ where id=1"), "keep");
    int other = -1;
    // With no reply queued, an unknown number must not add a row either.
    hosted_->Get_Agent_Data_From_ORX5_SOAP_Server(other, "new-one", kDate, true);  // no reply queued: ""
    EXPECT_EQ(Int("select count(*) from _vesk_polzovateli_"), 1);
  }
}

// The request by id sends the current user's ARM_Agent_ID and leaves the table untouched.
TEST_F(SoapTest, AgentByIdOnlyAsks) {
  AddUser(12, "00123", "A-77", "45");
  host_.On(hc::kSoapAgentDataById, HostReply().Answer(AgentXml("x", "1", "a", "b")));
  int err = -1;
  EXPECT_EQ(hosted_->Get_Agent_Data_From_ORX5_SOAP_Server_By_AgentID(err, "", kDate),
            AgentXml("x", "1", "a", "b"));
  EXPECT_EQ(err, 0);
  EXPECT_EQ(host_.Calls().back().lines, (Lines{"AgentID=A-77", "z_date=05.03.2024"}));
  EXPECT_EQ(Text("select DWR from _vesk_polzovateli_ where id=12"), "45");
  host_.On(hc::kSoapAgentDataById, HostReply().Fail());
  EXPECT_EQ(hosted_->Get_Agent_Data_From_ORX5_SOAP_Server_By_AgentID(err, "B-1", kDate), "");
  EXPECT_EQ(err, 255);
}

// "Result" is read as an integer; when it is absent or not a number the result is 0. A failing
// host still returns the parsed value, with 255. The overload with a type adds BSO_Type_id and
// sends the agent id it is given instead of the user's.
TEST_F(SoapTest, BsoChecksSendTheirListsAndReadResult) {
  AddUser(12, "00123", "A-77", "45");
  struct Case {
    const char* name;
    HostReply reply;
    int result;
    int err;
  };
  const std::vector<Case> cases = {
      {"found", BsoResult("0"), 0, 0},
      {"code", BsoResult("17"), 17, 0},
      {"no result", HostReply().Answer("ok"), 0, 0},
      {"not a number", BsoResult("ошибка"), 0, 0},
      {"error keeps result", BsoResult("4").Fail(), 4, 255},
      {"host throws", HostReply().Throw("сбой"), 0, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.On(hc::kSoapCheckBso, c.reply);
    host_.On(hc::kSoapCheckBsoWithType, c.reply);
    int err = -1;
    EXPECT_EQ(hosted_->Check_BSO_From_ORX5_SOAP_Server(err, "ХХХ", "0123456", ""), c.result);
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(host_.Calls().back().lines, (Lines{"BSO_ser=ХХХ", "BSO_num=0123456", "ARM_Agent_ID=A-77"}));
    err = -1;
    EXPECT_EQ(hosted_->Check_BSO_From_ORX5_SOAP_Server(err, "ХХХ", "0123456", 3, "B-5"), c.result);
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(host_.Calls().back().lines,
              (Lines{"BSO_ser=ХХХ", "BSO_num=0123456", "BSO_Type_id=3", "ARM_Agent_ID=B-5"}));
  }
}

// The server clock is set so many hours behind now (ahead when negative). 11 hours behind gives 0;
// 13 behind or ahead gives 1. The server time is written back in every case, force sends
// "ForseFromSrv" on entry, and the time field starts at 0.
TEST_F(SoapTest, ServerClockIsComparedWithTwelveHoursOfTolerance) {
  struct Case {
    double hoursBehind;
    bool force;
    int result;
  };
  for (const Case& c : {Case{11, false, 0}, Case{13, true, 1}, Case{-13, false, 1}}) {
    const double server = vesk::rtl::Now().Value() - c.hoursBehind / 24.0;
    host_.On(hc::kSoapServerDateTime, HostReply().DateTime(server));
    TDateTime got{1};
    EXPECT_EQ(hosted_->Get_And_Check_Server_DateTime(&got, c.force), c.result);
    EXPECT_DOUBLE_EQ(got.Value(), server);
    EXPECT_EQ(host_.Calls().back().answerOnEntry, c.force ? "ForseFromSrv" : "");
    EXPECT_EQ(host_.Calls().back().dateTime, 0.0);
  }
  // A null output pointer is allowed; a server time of 1.0 is far from now, so the result is 1.
  host_.On(hc::kSoapServerDateTime, HostReply().DateTime(1.0));
  EXPECT_EQ(hosted_->Get_And_Check_Server_DateTime(nullptr, false), 1);

  host_.On(hc::kSoapServerDateTime, HostReply().DateTime(vesk::rtl::Now().Value()).Fail());
  TDateTime untouched{7};
  // A failing host gives 2 and leaves the caller's date as it was; so does an object without a
  // host.
  EXPECT_EQ(hosted_->Get_And_Check_Server_DateTime(&untouched, false), 2);
  EXPECT_EQ(untouched.Value(), 7.0);
  EXPECT_EQ(api_->Get_And_Check_Server_DateTime(&untouched, false), 2);  // no host
}

// The list is sent with no lines and the old line is gone afterwards, so the caller receives only
// what the host added.
TEST_F(SoapTest, AuthenticatedUserInfoIsTheHostsList) {
  TStringList list;
  list.Add("old=line");
  host_.On(hc::kAuthenticatedUserInfo, HostReply().Do([](AnsiString&, void* payload) {
    static_cast<TStringList*>(payload)->Add("login=ivanov");
  }));
  int err = -1;
  hosted_->Get_Authenticated_User_Info(err, &list);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(host_.Calls().back().lines, Lines{});
  EXPECT_EQ(list.Lines(), (std::vector<AnsiString>{"login=ivanov"}));

  host_.On(hc::kAuthenticatedUserInfo, HostReply().Lines({"half=done"}).Fail());
  hosted_->Get_Authenticated_User_Info(err, &list);
  EXPECT_EQ(err, 255);
  // On failure the list ends up empty, even though the host had added a line.
  EXPECT_EQ(list.Count(), 0);
}

// Workstations that refresh the same new agent at once leave one row.
TEST_F(SoapTest, ConcurrentRefreshesOfANewAgentAppendOneRow) {
  constexpr int kProcesses = 4;
  constexpr int kRounds = 3;
  // The generator exists already, as on a running site: creating one is not
  // what this test is about.
  int created = 0;
  // Creating the generator before any process starts leaves the children only the appending to
  // contend over.
  hosted_->dbCreateGenerator(created, "_vesk_polzovateli_", 1, 1);
  ASSERT_EQ(created, 0) << hosted_->LastMessage();
  // Why: a database connection must not cross a fork.
  hosted_.reset();
  api_.reset();
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failures = 0;
      {
        ScriptedHost host;
        // Each child has its own host and connection, with no log.
        vesk_api_032 api(17, nullptr, false, host.Callback(), host.Object(), nullptr);
        int err = 0;
        api.BuildConnectionString(err, "Access", "", "", "", "test.db");
        api.dbConnect(err);
        // Exit code 10 marks a connection failure, to tell it apart from a count of failed
        // refreshes.
        if (err != 0) ::_exit(10);
        for (int round = 0; round < kRounds; ++round) {
          const std::string lnr = "N" + std::to_string(round);
          host.On(hc::kSoapAgentData, HostReply().Answer(AgentXml("Агент " + lnr, "1", "a", "b")));
          // In each round every process asks for the same new number: N0, then N1, then N2.
          api.Get_Agent_Data_From_ORX5_SOAP_Server(err, lnr, kDate, true);
          if (err != 0) {
            ++failures;
            std::fprintf(stderr, "child: %s\n", api.LastMessage().c_str());
          }
        }
      }
      ::_exit(failures);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  // The parent reconnects only after all children have finished.
  api_ = MakeApi();
  for (int round = 0; round < kRounds; ++round)
    EXPECT_EQ(Int("select count(*) from _vesk_polzovateli_ where LNR='N" + std::to_string(round) + "'"), 1);
  // Three numbers with one row each must give exactly three distinct ids.
  EXPECT_EQ(Int("select count(distinct id) from _vesk_polzovateli_"), kRounds);
}

}  // namespace
}  // namespace vesk::test

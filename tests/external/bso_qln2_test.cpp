/*
 * Tests Check_BSO_From_QLN2, which asks the host to check a blank through kQln2CheckBso and turns
 * the answer into a result. An agent whose personal number is in vesk_global_bso4_pilot_lnr, or
 * any agent when that table is empty or unreadable, gets the server code as it is and error boxes
 * with OK only. Other agents get the code times 101 (7 gives 707). From the second failure on they
 * are asked whether to go on: Yes returns 0 and resets the count. An unreadable answer or a host
 * failure gives 303, and a host failure also sets err to 255.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/host_commands.h"
#include "external_fixture.h"
#include "support/scripted_ui.h"
#include "ui/ui_constants.h"

namespace vesk::test {
namespace {

namespace hc = vesk::api::host_command;
using Lines = std::vector<std::string>;

constexpr unsigned kErrorOk = MB_OK | MB_ICONERROR;
constexpr unsigned kErrorYesNo = MB_YESNO | MB_ICONERROR;

class BsoQln2Test : public ExternalTest {
 protected:
  void SetUp() override {
    ExternalTest::SetUp();
    AddUser(12, "00123", "A-77", "45");
  }
  // A check of blank АА 1234567 type 3 whose server answers `code`.
  int Check(const std::string& code, bool dialogue = true, TStringList* answer = nullptr, int* err = nullptr) {
    host_.On(hc::kQln2CheckBso, HostReply().Answer(code));
    int local = -1;
    const int result = hosted_->Check_BSO_From_QLN2(err ? *err : local, "АА", "1234567", 3, "", "", dialogue, answer);
    return result;
  }
  std::vector<unsigned> Flags() const {
    std::vector<unsigned> out;
    for (const auto& box : ui_->Boxes()) out.push_back(box.flags);
    return out;
  }

  ScopedScriptedUi ui_;
};

// The request lines joined with CRLF, as they appear in the answer list and in error boxes.
const char kRequestText[] =
    "BSO_ser=АА\r\nBSO_num=1234567\r\nBSO_Type_id=3\r\nAgent_LNR=00123\r\nAgent_DWR=45\r\n";

TEST_F(BsoQln2Test, RequestCarriesTheUsersNumbersAndTheAnswerListGetsItsText) {
  // The host adds Checked_By to the list it is given. The caller's list is replaced by the request
  // lines plus that addition, so "old" is gone.
  host_.On(hc::kQln2CheckBso, HostReply().Answer("0").Do([](AnsiString&, void* payload) {
    static_cast<TStringList*>(payload)->SetValue("Checked_By", "QLN2");
  }));
  TStringList answer;
  answer.Add("old");
  int err = -1;
  EXPECT_EQ(hosted_->Check_BSO_From_QLN2(err, "АА", "1234567", 3, "", "", false, &answer), 0);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(host_.Calls().back().lines,
            (Lines{"BSO_ser=АА", "BSO_num=1234567", "BSO_Type_id=3", "Agent_LNR=00123", "Agent_DWR=45"}));
  EXPECT_EQ(answer.Text(), std::string(kRequestText) + "Checked_By=QLN2\r\n");

  // Numbers given by the caller are sent as they are; a null answer list is fine.
  host_.On(hc::kQln2CheckBso, HostReply().Answer("0"));
  // The caller's "999" replaces the user's 00123, while the empty DWR falls back to the user's 45.
  hosted_->Check_BSO_From_QLN2(err, "ББ", "7", 1, "999", "", false, nullptr);
  EXPECT_EQ(host_.Calls().back().lines,
            (Lines{"BSO_ser=ББ", "BSO_num=7", "BSO_Type_id=1", "Agent_LNR=999", "Agent_DWR=45"}));
  EXPECT_TRUE(ui_->Boxes().empty());
}

TEST_F(BsoQln2Test, ResultsAndScaling) {
  // Another agent in the table makes the current one non-pilot, so the server's 5 comes back as
  // 505.
  Exec("insert into vesk_global_bso4_pilot_lnr (lnr) values ('someone-else')");
  struct Case {
    const char* name;
    HostReply reply;
    int result;
    int err;
  };
  const std::vector<Case> cases = {
      {"confirmed", HostReply().Answer("0"), 0, 0},
      {"server code", HostReply().Answer("5"), 505, 0},
      {"not a number", HostReply().Answer("нет"), 303, 0},
      {"host error", HostReply().Fail(), 303, 255},
      {"host throws", HostReply().Throw("обрыв"), 303, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.On(hc::kQln2CheckBso, c.reply);
    TStringList answer;
    answer.Add("untouched");
    int err = -1;
    EXPECT_EQ(hosted_->Check_BSO_From_QLN2(err, "АА", "1", 3, "", "", false, &answer), c.result);
    EXPECT_EQ(err, c.err);
    // The answer list is left alone exactly when err is set.
    EXPECT_EQ(answer.Count() == 1 && answer[0] == "untouched", c.err != 0);
  }
  int err = -1;
  // Called on api_, where no host is attached: 303 and err 255.
  EXPECT_EQ(api_->Check_BSO_From_QLN2(err, "АА", "1", 3, "", "", false, nullptr), 303);  // no host
  EXPECT_EQ(err, 255);
  EXPECT_TRUE(ui_->Boxes().empty());
}

TEST_F(BsoQln2Test, PilotAgentSeesErrorsWithOkOnly) {
  // The current agent is a pilot: the code stays 7 and no question is ever asked.
  Exec("insert into vesk_global_bso4_pilot_lnr (lnr) values ('00123')");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Check("7"), 7);
  EXPECT_EQ(Flags(), (std::vector<unsigned>{kErrorOk, kErrorOk, kErrorOk}));
  const auto& box = ui_->Boxes().at(0);
  EXPECT_EQ(box.caption, "Проверка БСО");
  EXPECT_EQ(box.text, std::string("При проверке БСО возникли ошибки:\r\n") + kRequestText +
                          "\r\nЗапрос: АА,1234567,3,00123,45");
}

TEST_F(BsoQln2Test, NonPilotAgentIsOfferedToGoOnAfterARepeat) {
  Exec("insert into vesk_global_bso4_pilot_lnr (lnr) values ('someone-else')");
  // The counting is keyed by the request; a No answer keeps the count, so the next failure asks
  // again.
  EXPECT_EQ(Check("7"), 707);  // first: OK only
  ui_->Answer(IDNO);
  EXPECT_EQ(Check("7"), 707);  // second: the question; No keeps counting
  ui_->Answer(IDYES);
  // Yes resets the count, so the following failure is a first one again and shows OK only.
  EXPECT_EQ(Check("7"), 0);  // Yes goes on and forgets the key
  EXPECT_EQ(Check("7"), 707);  // counting starts again
  EXPECT_EQ(Flags(), (std::vector<unsigned>{kErrorOk, kErrorYesNo, kErrorYesNo, kErrorOk}));
  EXPECT_NE(ui_->Boxes().at(1).text.find("\r\nЗапрос: АА,1234567,3,00123,45\r\n\r\nПродолжить без проверки БСО?"),
            std::string::npos);
  // Both scripted answers were consumed, so exactly two questions were asked.
  EXPECT_EQ(ui_->UnusedAnswers(), 0);
}

TEST_F(BsoQln2Test, SuccessCountsAndDialogueOffCountsNothing) {
  Exec("insert into vesk_global_bso4_pilot_lnr (lnr) values ('someone-else')");
  // A success shows an information box and counts, which makes the later failure a second one that
  // asks Yes/No.
  EXPECT_EQ(Check("0"), 0);
  EXPECT_EQ(ui_->Boxes().back().text, "БСО найден");
  EXPECT_EQ(ui_->Boxes().back().flags, MB_OK | MB_ICONINFORMATION);
  // With dialogue off no box is shown and nothing is counted.
  EXPECT_EQ(Check("7", false), 707);  // no box, no count
  EXPECT_EQ(ui_->Boxes().size(), 1u);
  ui_->Answer(IDNO);
  EXPECT_EQ(Check("7"), 707);
  EXPECT_EQ(ui_->Boxes().back().flags, kErrorYesNo);
}

TEST_F(BsoQln2Test, UnreadableOrEmptyPilotListMakesEveryonePilot) {
  // An empty pilot table makes everyone a pilot, and so does a missing one: codes stay 7 and boxes
  // have OK only.
  EXPECT_EQ(Check("7", false), 7);  // empty
  Exec("drop table vesk_global_bso4_pilot_lnr");
  EXPECT_EQ(Check("7"), 7);
  EXPECT_EQ(Check("7"), 7);
  EXPECT_EQ(Flags(), (std::vector<unsigned>{kErrorOk, kErrorOk}));
}

TEST_F(BsoQln2Test, QuotesInThePersonalNumberAreEscaped) {
  // O'Neil is stored with its quote doubled. Passing O'Neil matches it, so the result is a pilot's
  // 7.
  Exec("insert into vesk_global_bso4_pilot_lnr (lnr) values ('O''Neil')");
  host_.On(hc::kQln2CheckBso, HostReply().Answer("7"));
  int err = -1;
  EXPECT_EQ(hosted_->Check_BSO_From_QLN2(err, "АА", "1", 3, "O'Neil", "45", false, nullptr), 7);
  EXPECT_EQ(err, 0);
  host_.On(hc::kQln2CheckBso, HostReply().Answer("7"));
  // The quoted text matches no row, so this agent is not a pilot and gets 707.
  EXPECT_EQ(hosted_->Check_BSO_From_QLN2(err, "АА", "1", 3, "x' or '1'='1", "45", false, nullptr), 707);
}

TEST_F(BsoQln2Test, NoUserRowSendsEmptyNumbers) {
  // No user row matches "99", so both personal numbers are sent empty.
  SetCurrentUser("99");
  host_.On(hc::kQln2CheckBso, HostReply().Answer("0"));
  int err = -1;
  hosted_->Check_BSO_From_QLN2(err, "АА", "1", 3, "", "", false, nullptr);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(host_.Calls().back().lines,
            (Lines{"BSO_ser=АА", "BSO_num=1", "BSO_Type_id=3", "Agent_LNR=", "Agent_DWR="}));
}

}  // namespace
}  // namespace vesk::test

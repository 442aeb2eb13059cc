/*
 * Tests ArmRequestForm: the request XML it builds for the chosen document kind, which fields each
 * kind shows, validation messages, and the outcome of Send through the host's SOAP command. Also
 * tests Get_Data_From_ARM_Form, which asks the host for kinds, policy series and XML version and
 * then shows the form. The form is shown through the runner set by SetArmFormRunner; ScopedArmView
 * installs a scripted one that counts each showing and puts the previous runner back when it goes.
 * The fixture registers user 12 with "00123", "A-77" and "45" and sets the SOAP server address;
 * ScopedScriptedUi records every message box.
 */
#include <gtest/gtest.h>

#include <functional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "api/host_commands.h"
#include "external/arm_request_form.h"
#include "external_fixture.h"
#include "support/scripted_ui.h"

namespace vesk::test {
namespace {

namespace hc = vesk::api::host_command;
using vesk::external::ArmRequestForm;
using Outcome = ArmRequestForm::SendOutcome;

// A canned server reply; Send treats it as accepted and Answer() returns it unchanged.
const char kAccepted[] = "<?xml version=\"1.0\"?><ANSWER><pol_ser>ХХХ</pol_ser></ANSWER>";

// The text of every element under ROOT, by name.
std::map<std::string, std::string> Elements(const std::string& xml) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(xml.c_str())) << xml;
  std::map<std::string, std::string> out;
  for (const auto& e : doc.child("ROOT").children()) out[e.name()] = e.child_value();
  return out;
}

// Installs a scripted view of the dialog for one test.
class ScopedArmView {
 public:
  explicit ScopedArmView(std::function<int(ArmRequestForm&)> script)
      : previous_(vesk::external::SetArmFormRunner([this, script](ArmRequestForm& form) {
          ++shown;
          return script(form);
        })) {}
  ~ScopedArmView() { vesk::external::SetArmFormRunner(std::move(previous_)); }
  int shown = 0;

 private:
  vesk::external::ArmFormRunner previous_;
};

class ArmFormTest : public ExternalTest {
 protected:
  void SetUp() override {
    ExternalTest::SetUp();
    // "45" is the value the requests carry as user_dwr and Agent_DWR.
    AddUser(12, "00123", "A-77", "45");
    int err = 0;
    // The SOAP address must be set; the last operation test clears it and then no dialog is shown.
    api_->vrSetVariable(err, vesk::external::kSoapServerAddressVariable, "https://orx5.site.ru/soap", 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(err, 0);
  }
  // A prepared form with the default kinds and the given series.
  std::unique_ptr<ArmRequestForm> Form(const std::vector<std::string>& series = {}, const AnsiString& version = "") {
    auto form = std::make_unique<ArmRequestForm>(*hosted_);
    TStringList kinds, list;
    vesk::external::FillDefaultDocumentKinds(kinds);
    for (const auto& s : series) list.Add(s);
    EXPECT_TRUE(form->Prepare(kinds, list, version));
    return form;
  }

  // A form whose every field of kind 0 is filled in.
  std::unique_ptr<ArmRequestForm> FilledForm() {
    auto form = Form();
    form->policySeries = "ХХХ";
    form->policyNumber = "1";
    form->documentSeries = "77";
    form->documentNumber = "2";
    return form;
  }

  ScopedScriptedUi ui_;
};

TEST_F(ArmFormTest, RequestCarriesOnlyTheChosenKindsElements) {
  auto form = Form({}, "2.1");
  // Kind 2 puts the document series and number into sor_ts_ser and sor_ts_num. The other document
  // pairs are still sent, but empty.
  form->SelectKind(2);
  form->policySeries = "ХХХ";
  form->policyNumber = "0123456789";
  form->documentSeries = "77АА";
  form->documentNumber = "123456";
  const std::string xml = form->RequestXml();
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"WINDOWS-1251\" standalone=\"no\"?>\n<ROOT XML_Gen_Date=\"", 0),
            0u) << xml;
  // The attribute ends the ROOT start tag, and pol_ser follows on the next line indented by nine
  // spaces.
  EXPECT_NE(xml.find("xml_version=\"2.1\">\n         <pol_ser>ХХХ</pol_ser>\n"), std::string::npos) << xml;
  const std::map<std::string, std::string> expected = {
      {"pol_ser", "ХХХ"}, {"pol_num", "0123456789"}, {"vu_ser", ""}, {"vu_num", ""}, {"pts_ser", ""},
      {"pts_num", ""}, {"sor_ts_ser", "77АА"}, {"sor_ts_num", "123456"}, {"doc_ser", ""}, {"doc_num", ""},
      {"pol_zakl_date", ""}, {"strah_date_rojden", ""}, {"user_dwr", "45"}};
  EXPECT_EQ(Elements(xml), expected);
  pugi::xml_document doc;
  doc.load_string(xml.c_str());
  std::vector<std::string> order;
  for (const auto& e : doc.child("ROOT").children()) order.push_back(e.name());
  EXPECT_EQ(order, (std::vector<std::string>{"pol_ser", "pol_num", "vu_ser", "vu_num", "pts_ser", "pts_num",
                                             "sor_ts_ser", "sor_ts_num", "doc_ser", "doc_num", "pol_zakl_date",
                                             "strah_date_rojden", "user_dwr"}));
  EXPECT_EQ(std::string(Form()->RequestXml()).find("xml_version=\"0.0.0.1\"") != std::string::npos, true);
}

TEST_F(ArmFormTest, DateKindsShowTheDateAndSkipTheDocumentFields) {
  // A single series is filled in and stays editable rather than becoming a fixed list.
  auto form = Form({"ХХХ"});
  EXPECT_TRUE(form->DocumentFieldsVisible());
  // Kind 5 hides the document fields and shows a date, which is sent as strah_date_rojden while
  // pol_zakl_date stays empty.
  form->SelectKind(5);
  EXPECT_FALSE(form->DocumentFieldsVisible());
  EXPECT_TRUE(form->DateVisible());
  EXPECT_EQ(form->policySeries, "ХХХ");  // one series: prefilled, editable
  EXPECT_FALSE(form->PolicySeriesIsFixedList());
  form->policyNumber = "1";
  form->dateText = "07.02.1980";
  host_.On(hc::kSoapRequest, HostReply().Answer(kAccepted));
  EXPECT_EQ(form->Send(), Outcome::Accepted);
  const auto sent = Elements(host_.Calls().back().text);
  EXPECT_EQ(sent.at("strah_date_rojden"), "07.02.1980");
  EXPECT_EQ(sent.at("pol_zakl_date"), "");
  EXPECT_EQ(sent.at("vu_ser"), "");
  EXPECT_EQ(form->Answer(), kAccepted);
  // An accepted request shows no message box.
  EXPECT_TRUE(ui_->Boxes().empty());
}

TEST_F(ArmFormTest, ValidationStopsAtTheFirstMissingField) {
  struct Case {
    const char* name;
    std::function<void(ArmRequestForm&)> change;
    std::string message;
  };
  // Each case starts from a filled form and breaks one field. Blank text counts as missing, and
  // 31.02.2020 is not a date.
  const std::vector<Case> cases = {
      {"policy series", [](auto& f) { f.policySeries = "  "; }, "Не указана серия полиса"},
      {"policy number", [](auto& f) { f.policyNumber = ""; }, "Не указан номер полиса"},
      {"document series", [](auto& f) { f.documentSeries = ""; }, "Не указана серия"},
      {"document number", [](auto& f) { f.documentNumber = " "; }, "Не указан номер"},
      {"date", [](auto& f) { f.SelectKind(5); f.dateText = "31.02.2020"; }, "Неверная Дата рождения страхователя"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = FilledForm();
    c.change(*form);
    EXPECT_EQ(form->Send(), Outcome::Invalid);
    ASSERT_FALSE(ui_->Boxes().empty());
    EXPECT_EQ(ui_->Boxes().back().text, c.message);
  }
  // A form that fails validation never reaches the host.
  EXPECT_TRUE(host_.Calls().empty());
}

TEST_F(ArmFormTest, SeveralSeriesAreAFixedListWithoutAChoice) {
  // With several series nothing is chosen in advance, so sending before choosing one fails with
  // the series message.
  auto form = Form({"ААА", "ВВВ", "ХХХ"});
  EXPECT_TRUE(form->PolicySeriesIsFixedList());
  EXPECT_EQ(form->PolicySeriesList().size(), 3u);
  EXPECT_EQ(form->policySeries, "");
  form->policyNumber = "1";
  EXPECT_EQ(form->Send(), Outcome::Invalid);
  EXPECT_EQ(ui_->Boxes().back().text, "Не указана серия полиса");
}

TEST_F(ArmFormTest, FailedRequestsShowTheirErrorAndStayOpen) {
  struct Case {
    const char* name;
    HostReply reply;
    std::string error;
  };
  // The server's Error element text becomes the error itself, and an answer that is not
  // well-formed XML is reported as such.
  const std::vector<Case> cases = {
      {"host error", HostReply().Fail(), "Невозможно соединиться с сервером"},
      {"server error", HostReply().Answer("<A><Error>Договор не найден</Error></A>"), "Договор не найден"},
      {"not xml", HostReply().Answer("<A>"), "ответ сервера не является XML"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = FilledForm();
    host_.On(hc::kSoapRequest, c.reply);
    EXPECT_EQ(form->Send(), Outcome::Failed);
    EXPECT_TRUE(form->ErrorVisible());
    // rfind at 0 checks that the error text begins with the expected message.
    EXPECT_EQ(std::string(form->ErrorText()).rfind(c.error, 0), 0u) << form->ErrorText();
  }
  EXPECT_NE(log_.Text().find("ошибка при soap запросе договора из АРМ: "), std::string::npos);
}

TEST_F(ArmFormTest, OperationAsksTheHostShowsTheDialogAndReturnsTheAnswer) {
  // The host swaps the kinds for one kind whose object 3 becomes the form's Kind().
  host_.On(hc::kArmDocumentKinds, HostReply().Do([](AnsiString&, void* payload) {
    auto& list = *static_cast<TStringList*>(payload);
    list.Clear();
    list.AddObject("Паспорт страхователя", 3);
  }));
  host_.On(hc::kArmPolicySeries, HostReply().Lines({"ХХХ"}));
  host_.On(hc::kArmXmlVersion, HostReply().Text("3.0"));
  // Two replies for the SOAP command, used in turn: the first send fails and the second is
  // accepted.
  host_.On(hc::kSoapRequest, HostReply().Fail());
  host_.On(hc::kSoapRequest, HostReply().Answer(kAccepted));
  ScopedArmView view([](ArmRequestForm& form) {
    EXPECT_EQ(form.Kinds().size(), 1u);
    EXPECT_EQ(form.Kind(), 3);
    EXPECT_TRUE(form.DocumentFieldsVisible());
    form.policyNumber = "1";
    form.documentSeries = "4510";
    form.documentNumber = "123456";
    EXPECT_EQ(form.Send(), Outcome::Failed);  // the user sends again after the error
    EXPECT_EQ(form.ErrorText(), "Невозможно соединиться с сервером");
    // 1 lets the operation return the answer; any other value counts as the dialog being closed.
    return form.Send() == Outcome::Accepted ? 1 : 2;
  });
  int err = -1;
  EXPECT_EQ(hosted_->Get_Data_From_ARM_Form(err, nullptr), kAccepted);
  EXPECT_EQ(err, 0) << hosted_->LastMessage();
  const auto& calls = host_.Calls();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0].command, hc::kGetMainForm);
  EXPECT_EQ(calls[1].command, hc::kArmDocumentKinds);
  // The kinds command receives the six default kinds before the host replaces them.
  EXPECT_EQ(calls[1].lines.size(), 6u);  // the default list, prefilled
  EXPECT_EQ(calls[1].lines.at(2), "Свидетельство о регистрации ТС");
  EXPECT_EQ(calls[2].command, hc::kArmPolicySeries);
  EXPECT_EQ(calls[3].command, hc::kArmXmlVersion);
  const auto sent = Elements(calls.back().text);
  EXPECT_EQ(sent.at("doc_ser"), "4510");
  EXPECT_EQ(sent.at("doc_num"), "123456");
  EXPECT_EQ(sent.at("pol_ser"), "ХХХ");
}

TEST_F(ArmFormTest, OperationFailsWithoutAddressOrWhenClosed) {
  int err = -1;
  // With no runner installed the dialog cannot be shown: empty result, err 255 and a log entry.
  EXPECT_EQ(hosted_->Get_Data_From_ARM_Form(err, nullptr), "");  // no view installed
  EXPECT_EQ(err, 255);
  EXPECT_NE(log_.Text().find("не показано"), std::string::npos);

  // A runner returning 2 stands for a closed dialog and also gives an empty result and err 255.
  ScopedArmView closes([](ArmRequestForm&) { return 2; });
  EXPECT_EQ(hosted_->Get_Data_From_ARM_Form(err, nullptr), "");
  EXPECT_EQ(err, 255);
  EXPECT_EQ(closes.shown, 1);

  // Without the address the operation fails before the dialog, so shown stays 1.
  api_->vrSetVariable(err, vesk::external::kSoapServerAddressVariable, "", 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(hosted_->Get_Data_From_ARM_Form(err, nullptr), "");
  EXPECT_EQ(err, 255);
  EXPECT_EQ(closes.shown, 1);  // no dialog
}

TEST_F(ArmFormTest, NoUserRowSendsAnEmptyBranch) {
  // No user row matches "77", so user_dwr is sent empty.
  SetCurrentUser("77");
  EXPECT_EQ(Elements(Form()->RequestXml()).at("user_dwr"), "");
}

}  // namespace
}  // namespace vesk::test

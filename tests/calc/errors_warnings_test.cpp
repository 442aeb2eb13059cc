#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc_fixture.h"
#include "support/child_process.h"

namespace vesk::test {
namespace {

// One call of a handler, in the order of its parameters.
struct Raised {
  void* target;
  void* second;
  std::string message, secondText;
  bool flag;
  std::string thirdText, fourthText;
  bool secondFlag;
};

using ErrorsWarningsTest = CalcTest;

TEST_F(ErrorsWarningsTest, HandlersGetTheValuesWithTheTwoRules) {
  std::vector<Raised> raised;
  int target = 0, second = 0;
  int err = -1;

  // No handler: 5 and nothing called; no target: 255 before the handler.
  hosted_->Raise_Error_Warning(err, &target, nullptr, "мало", "x", false);
  EXPECT_EQ(err, 5);
  hosted_->Raise_Error_Warning(err, &target, nullptr, "мало", "x", false, "t", "", false);
  EXPECT_EQ(err, 5);

  // A plain function binds as well as a lambda.
  static std::vector<Raised>* plainSink = nullptr;
  plainSink = &raised;
  hosted_->Err_Warn_Handler = +[](void* t, void* s, AnsiString m, AnsiString st, bool f) {
    plainSink->push_back({t, s, m, st, f, "", "", false});
  };
  hosted_->Err_Warn_Handler_Ex = [&](void* t, void* s, AnsiString m, AnsiString st, bool f, AnsiString third,
                                     AnsiString fourth, bool f2) { raised.push_back({t, s, m, st, f, third, fourth, f2}); };

  struct Case {
    const char* what;
    bool extended;
    std::string message, secondText;
    bool flag;
    std::string fourthText;
    // what the handler receives
    std::string wantSecondText;
    bool wantFlag;
    std::string wantFourthText;
  };
  const std::vector<Case> cases = {
      {"plain message", false, "Мощность выше 150", "Поле мощности", false, "", "Поле мощности", false, ""},
      {"empty message clears and sets", false, "", "Поле мощности", false, "", "", true, ""},
      {"extended keeps the fourth text", true, "Нет даты", "Дата", false, "дата начала", "Дата", false, "дата начала"},
      {"extended empty fourth takes the message", true, "Нет даты", "Дата", false, "", "Дата", false, "Нет даты"},
      {"extended empty message", true, "", "Дата", false, "", "", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    raised.clear();
    if (c.extended)
      hosted_->Raise_Error_Warning(err, &target, &second, c.message, c.secondText, c.flag, "третий", c.fourthText, true);
    else
      hosted_->Raise_Error_Warning(err, &target, &second, c.message, c.secondText, c.flag);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].target, &target);
    EXPECT_EQ(raised[0].second, &second);
    EXPECT_EQ(raised[0].message, c.message);
    EXPECT_EQ(raised[0].secondText, c.wantSecondText);
    EXPECT_EQ(raised[0].flag, c.wantFlag);
    if (c.extended) {
      EXPECT_EQ(raised[0].thirdText, "третий");
      EXPECT_EQ(raised[0].fourthText, c.wantFourthText);
      EXPECT_TRUE(raised[0].secondFlag);
    }
  }

  raised.clear();
  hosted_->Raise_Error_Warning(err, nullptr, &second, "m", "", false);
  EXPECT_EQ(err, 255);
  hosted_->Raise_Error_Warning(err, nullptr, &second, "m", "", false, "", "", false);
  EXPECT_EQ(err, 255);
  EXPECT_TRUE(raised.empty());

  // A handler that throws: 255 and the named text.
  hosted_->Err_Warn_Handler_Ex = [](void*, void*, AnsiString, AnsiString, bool, AnsiString, AnsiString, bool) {
    throw std::runtime_error("форма закрыта");
  };
  hosted_->Raise_Error_Warning(err, &target, nullptr, "m", "", false, "", "", false);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(hosted_->LastMessage(), "Exception vesk_api_017::Raise_Error_Warning форма закрыта");
}

TEST_F(ErrorsWarningsTest, ExtendedRaiseInDebugModeRecordsItsTime) {
  auto debug = MakeApi(17, nullptr, true);
  debug->Err_Warn_Handler_Ex = [](void*, void*, AnsiString, AnsiString, bool, AnsiString, AnsiString, bool) {};
  int err = -1, target = 0;
  debug->Raise_Error_Warning(err, &target, nullptr, "Нет даты", "", false, "третий", "", false);
  EXPECT_EQ(err, 0);
  const std::string last = debug->LastMessage();
  EXPECT_EQ(last.rfind("Информация: время выполнения vesk_api_017::Raise_Error_Warning: ", 0), 0u) << last;
  EXPECT_NE(last.find(" - Нет даты, третий, Нет даты"), std::string::npos) << last;
}

TEST_F(ErrorsWarningsTest, TypeIdsAreRegisteredOnceWhateverTheCase) {
  Exec("insert into _vesk_Err_Warn_Types_ (id,type_name) values (3,'VESK_Default_type')");
  // Child objects load the list.
  auto hostedChild = std::make_unique<vesk_api_032>(17, hosted_.get(), false, host_.Callback(), host_.Object(), &log_);
  EXPECT_EQ(hostedChild->ErrWarnTypesList().Values("vesk_default_type"), "3");
  EXPECT_EQ(hosted_->ErrWarnTypesList().Count(), 0) << "a top-level object starts with an empty list";

  EXPECT_EQ(hostedChild->Internal_Get_Err_Warn_Type_ID(""), 0);
  EXPECT_EQ(hostedChild->Internal_Get_Err_Warn_Type_ID("vesk_DEFAULT_type"), 3);
  EXPECT_TRUE(host_.Calls().empty());

  const int id = hostedChild->Internal_Get_Err_Warn_Type_ID("Д'Артаньян: дата");
  ASSERT_GT(id, 0) << hostedChild->LastMessage();
  EXPECT_EQ(IntValue("select count(*) from _vesk_Err_Warn_Types_ where type_name='Д''Артаньян: дата'"), 1);
  EXPECT_EQ(IntValue("select id from _vesk_Err_Warn_Types_ where type_name='Д''Артаньян: дата'"), id);
  EXPECT_EQ(host_.Commands(), std::vector<std::string>{"Обнови выпадающий список с типами ошибок"});
  EXPECT_EQ(hostedChild->Internal_Get_Err_Warn_Type_ID("д'артаньян: ДАТА"), id);
  EXPECT_EQ(IntValue("select count(*) from _vesk_Err_Warn_Types_"), 2);
  EXPECT_EQ(host_.Calls().size(), 1u);

  // A reload picks up rows another workstation added.
  Exec("insert into _vesk_Err_Warn_Types_ (id,type_name) values (40,'Чужой')");
  hostedChild->Internal_Reload_Err_Warn_Types_List();
  EXPECT_EQ(hostedChild->Internal_Get_Err_Warn_Type_ID("чужой"), 40);
  EXPECT_EQ(host_.Calls().size(), 2u);

  // No registry table: -1.
  Exec("drop table _vesk_Err_Warn_Types_");
  EXPECT_EQ(hostedChild->Internal_Get_Err_Warn_Type_ID("новый"), -1);
}

// On the embedded file and on the test PostgreSQL server.
using ErrorsWarningsOnBackends = OnBackends<CalcTest>;
INSTANTIATE_TEST_SUITE_P(Backends, ErrorsWarningsOnBackends, ::testing::ValuesIn(ApiBackends()));

TEST_P(ErrorsWarningsOnBackends, ProcessesRegisteringOneNameAtOnceLeaveOneRow) {
  hosted_.reset();
  api_.reset();  // no connection crosses the fork
  const auto results = RunAtOnce(4, [](int) { return std::to_string(ChildApi()->Internal_Get_Err_Warn_Type_ID("Гонка")); });
  std::set<std::string> ids;
  for (const auto& r : results) {
    EXPECT_EQ(r.exitCode, 0) << r.text;
    ids.insert(r.text);
  }
  ASSERT_EQ(ids.size(), 1u) << "every process gets the one row's id";
  api_ = MakeApi();
  EXPECT_EQ(IntValue("select count(*) from _vesk_Err_Warn_Types_ where type_name='Гонка'"), 1);
  EXPECT_EQ(std::to_string(IntValue("select id from _vesk_Err_Warn_Types_")), *ids.begin());
}

TEST_F(ErrorsWarningsTest, StoredCountsAndTexts) {
  Exec("insert into _vesk_Err_Warn_Types_ (id,type_name) values (1,'VESK_Default_type')");
  Exec("insert into _vesk_Err_Warn_Types_ (id,type_name) values (2,'Даты')");
  Exec("insert into _vesk_Err_Warn_Types_ (id,type_name) values (3,'Д''Арт')");
  Exec("insert into _vesk_Err_Warn_Calcs_Count_ (id,calc_id,type_id,err_count) values (10,500,1,1)");
  Exec("insert into _vesk_Err_Warn_Calcs_Count_ (id,calc_id,type_id,err_count) values (11,500,2,2)");
  Exec("insert into _vesk_Err_Warn_Calcs_Count_ (id,calc_id,type_id,err_count) values (12,500,3,0)");  // no details
  Exec("insert into _vesk_Err_Warn_Calcs_Count_ (id,calc_id,type_id,err_count) values (13,501,2,0)");
  Exec("insert into _vesk_Err_Warn_Calcs_Count_Details_ (id,id_err_counts,Err_Text) values (1,10,'Нет ФИО')");
  Exec("insert into _vesk_Err_Warn_Calcs_Count_Details_ (id,id_err_counts,Err_Text) values (2,11,'Нет даты')");
  Exec("insert into _vesk_Err_Warn_Calcs_Count_Details_ (id,id_err_counts,Err_Text) values (3,11,'Дата в прошлом')");

  int err = -1;
  EXPECT_TRUE(hosted_->Err_Is_Calc_Error_By_Type(err, "", 500));
  EXPECT_TRUE(hosted_->Err_Is_Calc_Error_By_Type(err, "Даты", 500));
  EXPECT_FALSE(hosted_->Err_Is_Calc_Error_By_Type(err, "Д'Арт", 500)) << "a sum of 0";
  EXPECT_FALSE(hosted_->Err_Is_Calc_Error_By_Type(err, "", 501));
  EXPECT_FALSE(hosted_->Err_Is_Calc_Error_By_Type(err, "", 999)) << "no rows";
  EXPECT_EQ(err, 0);

  // The lines come in the cursor's order, which the statement leaves open.
  auto lines = [](const std::string& text) {
    std::multiset<std::string> set;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
      set.insert(text.substr(at, end - at));
    return set;
  };
  const std::string all = hosted_->Err_Get_Calc_Errors_By_Type(err, "", 500);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(all.size(), std::string("Нет ФИО\r\nНет даты (Даты)\r\nДата в прошлом (Даты)\r\n (Д'Арт)\r\n").size());
  EXPECT_EQ(lines(all),
            (std::multiset<std::string>{"Нет ФИО", "Нет даты (Даты)", "Дата в прошлом (Даты)", " (Д'Арт)"}));
  EXPECT_EQ(lines(hosted_->Err_Get_Calc_Errors_By_Type(err, "Даты", 500)),
            (std::multiset<std::string>{"Нет даты", "Дата в прошлом"}));
  EXPECT_EQ(hosted_->Err_Get_Calc_Errors_By_Type(err, "Д'Арт", 500), "\r\n");
  EXPECT_EQ(hosted_->Err_Get_Calc_Errors_By_Type(err, "", 999), "");
  EXPECT_EQ(err, 0);

  // Calc 0 is the host grid's current calc.
  host_.On("Дай мне текущий calc_id", HostReply().Number(500));
  EXPECT_EQ(lines(hosted_->Err_Get_Calc_Errors_By_Type(err, "Даты", 0)),
            (std::multiset<std::string>{"Нет даты", "Дата в прошлом"}));
  host_.On("Дай мне текущий calc_id", HostReply().Number(501));
  EXPECT_FALSE(hosted_->Err_Is_Calc_Error_By_Type(err, "", -1));
  EXPECT_EQ(err, 0);

  Exec("drop table _vesk_Err_Warn_Calcs_Count_Details_");
  EXPECT_EQ(hosted_->Err_Get_Calc_Errors_By_Type(err, "", 500), "");
  EXPECT_EQ(err, 255);
  EXPECT_TRUE(hosted_->Err_Is_Calc_Error_By_Type(err, "", 500)) << "the count needs no details";
}

TEST_F(ErrorsWarningsTest, RunTimeQuestionsToTheHost) {
  auto* frame = reinterpret_cast<TFrame*>(&host_);
  int err = -1;

  host_.On("Скажи, есть ли во фрейме ошибки указанного типа?", HostReply().Answer("3"));
  EXPECT_TRUE(hosted_->Err_Is_Calc_Error_By_Type_RT(err, "Даты", frame));
  EXPECT_EQ(err, 0);
  ASSERT_EQ(host_.Calls().size(), 1u);
  EXPECT_EQ(host_.Calls()[0].answerOnEntry, "Даты");
  EXPECT_EQ(host_.Calls()[0].payload, frame);
  EXPECT_EQ(hosted_->LastMessage().rfind("Информация: время выполнения Err_Is_Calc_Error_By_Type_RT: ", 0), 0u)
      << "recorded in every mode";
  host_.On("Скажи, есть ли во фрейме ошибки указанного типа?", HostReply().Answer("0"));
  EXPECT_FALSE(hosted_->Err_Is_Calc_Error_By_Type_RT(err, "Даты", frame));
  host_.On("Скажи, есть ли во фрейме ошибки указанного типа?", HostReply().Fail());
  EXPECT_FALSE(hosted_->Err_Is_Calc_Error_By_Type_RT(err, "Даты", frame));
  EXPECT_EQ(err, 255);

  host_.On("Хочу,текст ошибок указанного типа", HostReply().Answer("Нет даты\r\n"));
  EXPECT_EQ(hosted_->Err_Get_Calc_Errors_By_Type_RT(err, "Даты", frame), "Нет даты\r\n");
  EXPECT_EQ(err, 0);
  EXPECT_EQ(host_.Calls().back().answerOnEntry, "Даты");
  host_.On("Хочу,текст ошибок указанного типа", HostReply().Fail());
  EXPECT_EQ(hosted_->Err_Get_Calc_Errors_By_Type_RT(err, "Даты", frame), "");
  EXPECT_EQ(err, 255);

  hosted_->Err_Set_False_All_Errors_Warnings(err, frame);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(host_.Calls().back().command, "Проставь статус false всем ошибкам");
  EXPECT_EQ(host_.Calls().back().payload, frame);

  hosted_->Err_Set_Visible_Errors_Types(err, "Даты#Суммы#", false);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(host_.Calls().back().command, "Err_Set_Visible_Errors_Types");
  EXPECT_EQ(host_.Calls().back().lines, (std::vector<std::string>{"0", "Даты#Суммы#"}));

  host_.On("Err_Get_Shown_Error_Text", HostReply().Answer("Нет ФИО"));
  EXPECT_EQ(hosted_->Err_Get_Shown_Error_Text(err, frame), "Нет ФИО");
  EXPECT_EQ(host_.Calls().back().answerOnEntry, "");

  // The debug-only records appear in debug mode.
  auto debug = std::make_unique<vesk_api_032>(17, nullptr, true, host_.Callback(), host_.Object(), &log_);
  debug->Err_Set_False_All_Errors_Warnings(err, frame);
  EXPECT_EQ(debug->LastMessage().rfind("Информация: время выполнения Err_Set_False_All_Errors_Warnings: ", 0), 0u);
  debug->Err_Get_Calc_Errors_By_Type_RT(err, "", frame);
  EXPECT_EQ(debug->LastMessage().rfind("Информация: время выполнения Err_Get_Calc_Errors_By_Type_RT: ", 0), 0u);
  hosted_->Err_Set_False_All_Errors_Warnings(err, frame);
  EXPECT_EQ(hosted_->LastMessage().find("Err_Set_False_All_Errors_Warnings"), std::string::npos);
}

}  // namespace
}  // namespace vesk::test

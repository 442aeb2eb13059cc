#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/version_compare.h"
#include "calc_fixture.h"
#include "rtl/date_time.h"
#include "support/child_process.h"

namespace vesk::test {
namespace {

TEST(CompareVersions, Table) {
  struct Case {
    const char* a;
    const char* b;
    int want;
  };
  const Case cases[] = {
      {"2.1", "2.1", 0},      {"2.10", "2.9", 1},  {"2.9", "2.10", -1}, {"2.9.1", "2.10", 1},
      {"1.9.1", "1.10", 1},   {"3", "2.9", -1},    {"1.02", "1.2", 0},  {"1.x", "1.0", 0},
      {"1.-1", "1.0", -1},    {"", "0", 0},        {"", "0.0", -1},     {"2.10.3", "2.10.12", -1},
  };
  vesk_api_032 api(1, nullptr, false, {}, nullptr, nullptr);
  for (const Case& c : cases) {
    EXPECT_EQ(calc::CompareVersions(c.a, c.b), c.want) << c.a << " vs " << c.b;
    EXPECT_EQ(api.Internal_Compare_Versions(c.a, c.b), c.want) << c.a << " vs " << c.b;
  }
}

// Product 9 "Ипотека" with modules of partner 5 and general ones.
class ModuleVersionsTest : public CalcTest {
 protected:
  void SetUp() override {
    CalcTest::SetUp();
    Exec("insert into _vesk_produkti_ (id,name,id_kategoriya,deleted) values (9,'Ипотека',3,0)");
    Exec("insert into _vesk_produkti_ (id,name,id_kategoriya,deleted) values (10,'Д''Артаньян',3,0)");
    Exec("insert into _vesk_partneri_ (id,name,deleted) values (6,'О''Брайен',0)");
    Module(101, 9, 5, "1.0", "01.01.2020", "31.12.2020");  // partner, closed
    Module(102, 9, 0, "1.0", "01.01.2019", "");            // general, open
    Module(103, 9, 0, "1.0", "01.01.2019", "");            // equal version, greater id
    Module(104, 9, 0, "0.9", "01.01.2019", "");
    Module(105, 9, 5, "9", "01.01.2030", "");              // partner, starts later
    Module(106, 9, 5, "9", "01.01.2019", "", 1);           // deleted
    Module(107, 10, 6, "2.9.1", "01.01.2019", "");
    Module(108, 10, 6, "2.10", "01.01.2019", "");
  }

  void Module(int id, int product, int partner, const char* version, const char* from, const char* to,
              int deleted = 0) {
    int err = 0;
    const std::string s = api_->Internal_Convert_Date_To_SQL(err, from, false);
    const std::string p = api_->Internal_Convert_Date_To_SQL(err, to, false);
    Exec("insert into _vesk_moduli_ (id,id_produkta,id_partnera,versiya,vr_zhizni_s,vr_zhizni_po,deleted) values (" +
         std::to_string(id) + "," + std::to_string(product) + "," + std::to_string(partner) + ",'" + version + "'," +
         s + "," + p + "," + std::to_string(deleted) + ")");
  }

  static TDateTime Day(int y, int m, int d) { return rtl::EncodeDate(y, m, d); }
};

TEST_F(ModuleVersionsTest, ChoiceByDatePartnerAndVersion) {
  struct Case {
    const char* what;
    long product, partner;
    TDateTime date;
    int want;
  };
  const Case cases[] = {
      {"inside the partner's closed period", 9, 5, Day(2020, 6, 1), 101},
      {"on its last day", 9, 5, Day(2020, 12, 31), 101},
      {"after it the general open one, greater id of equal versions", 9, 5, Day(2021, 6, 1), 103},
      {"another partner takes the general one", 9, 7, Day(2020, 6, 1), 103},
      {"the partner's open one once it starts", 9, 5, Day(2031, 1, 1), 105},
      {"before every start", 9, 5, Day(2018, 1, 1), 0},
      {"more parts is newer", 10, 6, Day(2020, 1, 1), 107},
      {"nothing registered", 5, 3, Day(2020, 1, 1), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int err = -1;
    EXPECT_EQ(hosted_->Internal_GetActualModuleId(err, c.product, c.partner, c.date), c.want);
    EXPECT_EQ(err, 0) << hosted_->LastMessage();
    EXPECT_EQ(IntValue("select count(*) from _vesk_last_used_modules_ where id_product=" + std::to_string(c.product) +
                       " and id_partner=" + std::to_string(c.partner)),
              1);
    EXPECT_EQ(IntValue("select id_module from _vesk_last_used_modules_ where id_product=" +
                       std::to_string(c.product) + " and id_partner=" + std::to_string(c.partner)),
              c.want);
  }
  // The present date: the general open module.
  int err = -1;
  EXPECT_EQ(hosted_->Internal_GetActualModuleId(err, 9L, 7L), 103);
}

TEST_F(ModuleVersionsTest, NamesAreLookedUpEscaped) {
  int err = -1;
  EXPECT_EQ(hosted_->Internal_GetActualModuleId(err, "Ипотека", "Партнёр А", Day(2020, 6, 1)), 101);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(hosted_->Internal_GetActualModuleId(err, "Ипотека", "", Day(2020, 6, 1)), 103);
  EXPECT_EQ(hosted_->Internal_GetActualModuleId(err, "Ипотека", "Нет такого", Day(2020, 6, 1)), 103);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(hosted_->Internal_GetActualModuleId(err, "Д'Артаньян", "О'Брайен", Day(2020, 6, 1)), 107);
  EXPECT_EQ(err, 0) << hosted_->LastMessage();

  EXPECT_EQ(hosted_->Internal_GetActualModuleId(err, "Нет такого", "", Day(2020, 6, 1)), 0);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(hosted_->Internal_GetActualModuleId(err, "", "Партнёр А", Day(2020, 6, 1)), 0);
  EXPECT_EQ(err, 255);
  auto unconnected = std::make_unique<vesk_api_032>(17, nullptr, false, HostCallback(), nullptr, nullptr);
  EXPECT_EQ(unconnected->Internal_GetActualModuleId(err, "Ипотека", ""), 0);
  EXPECT_EQ(err, 255);
}

TEST_F(ModuleVersionsTest, ActualModuleApiIsAChildOwnedByTheCaller) {
  int err = -1;
  vesk_api_032* child = hosted_->API_Get_Actual_Module_API(err, "Ипотека", "Партнёр А", Day(2020, 6, 1));
  ASSERT_NE(child, nullptr) << hosted_->LastMessage();
  EXPECT_EQ(err, 0);
  EXPECT_EQ(child->ClassLevel(), 32);
  EXPECT_EQ(child->dbGetCurrentModuleID(err), 101);
  EXPECT_EQ(child->dbGetIntFromQuery(err, "select count(*) from _vesk_moduli_", 0), 11) << "its own connection works";
  // The caller's host reaches it.
  host_.On("Дай мне текущий calc_id", HostReply().Number(77));
  EXPECT_EQ(child->dbGet_Main_Grid_Current_CalcID(err), 77);

  EXPECT_EQ(hosted_->API_Get_Actual_Module_API(err, "Ипотека", "Партнёр А", Day(2018, 6, 1)), nullptr);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(hosted_->API_Get_Actual_Module_API(err, "Нет такого", ""), nullptr);
  EXPECT_EQ(err, 255);

  // A caller of an older class gets one too.
  vesk_api_009 old(17, nullptr, false, HostCallback(), nullptr);
  old.SetConnectionString(hosted_->ConnectionString(), hosted_->DbDialect());
  old.dbConnect(err);
  ASSERT_EQ(err, 0);
  vesk_api_032* fromOld = old.API_Get_Actual_Module_API(err, "Ипотека", "");
  ASSERT_NE(fromOld, nullptr) << old.LastMessage();
  EXPECT_EQ(fromOld->dbGetCurrentModuleID(err), 103);
}

TEST_F(ModuleVersionsTest, PilotsOfChildObjects) {
  Exec("insert into _vesk_Piloti_ (id,name,status,activated) values (1,'Скидка',1,0)");
  Exec("insert into _vesk_Piloti_ (id,name,status,activated) values (2,'Онлайн',2,0)");
  Exec("insert into _vesk_Piloti_ (id,name,status,activated) values (3,'Бонус',1,1)");
  Exec("insert into _vesk_Piloti_ (id,name,status,activated) values (4,'Минус',1,-1)");
  Exec("insert into _vesk_Piloti_ (id,name,status,activated) values (5,'Ноль',0,1)");
  auto child = MakeApi(17, hosted_.get());
  const std::pair<const char*, int> cases[] = {{"Скидка", 0}, {"Онлайн", 2}, {"бонус", 1}, {"Минус", 1},
                                               {"Ноль", 0},   {"Нет", 0}};
  for (const auto& [name, want] : cases) {
    int err = -1;
    EXPECT_EQ(child->Pilot_Get_Status(err, name), want) << name;
    EXPECT_EQ(err, 0);
  }
  int err = -1;
  EXPECT_EQ(hosted_->Pilot_Get_Status(err, "Онлайн"), 0) << "a top-level object loads no list";
}

TEST_F(ModuleVersionsTest, HostCommandsRunAndReopen) {
  int err = -1;
  host_.On("Запусти модуль с Prod_ID", HostReply().Number(4711));
  EXPECT_EQ(hosted_->Run_Actual_Module_API(err, "Д'Артаньян"), 4711);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(host_.Calls().back().answerOnEntry, "10");
  EXPECT_EQ(hosted_->Run_Actual_Module_API(err, "Нет такого"), 0);
  EXPECT_EQ(host_.Calls().back().answerOnEntry, "0");
  host_.On("Запусти модуль с Prod_ID", HostReply().Fail());
  hosted_->Run_Actual_Module_API(err, "Ипотека");
  EXPECT_EQ(err, 255);

  hosted_->SaveCalcAndOpenByModuleToDate(err, Day(2021, 3, 4));
  EXPECT_EQ(err, 0);
  EXPECT_EQ(host_.Calls().back().command, "SaveCalcAndOpenByModuleToDate");
  EXPECT_EQ(host_.Calls().back().dateTime, Day(2021, 3, 4).Value());
  host_.On("SaveCalcAndOpenByModuleToDate", HostReply().Fail());
  hosted_->SaveCalcAndOpenByModuleToDate(err, Day(2021, 3, 4));
  EXPECT_EQ(err, 255);
}

TEST_F(ModuleVersionsTest, ProcessesRecordingAtOnceLeaveOneRow) {
  hosted_.reset();
  api_.reset();  // no connection crosses the fork
  const auto results = RunAtOnce(4, [](int) {
    auto api = ChildApi();
    for (int i = 0; i < 20; ++i) {
      int err = 0;
      if (api->Internal_GetActualModuleId(err, 9L, 5L, rtl::EncodeDate(2020, 6, 1)) != 101 || err != 0)
        throw std::runtime_error("lookup failed: " + api->LastMessage());
    }
    return std::string("ok");
  });
  for (const auto& r : results) EXPECT_EQ(r.exitCode, 0) << r.text;
  api_ = MakeApi();
  EXPECT_EQ(IntValue("select count(*) from _vesk_last_used_modules_"), 1);
  EXPECT_EQ(IntValue("select id_module from _vesk_last_used_modules_"), 101);
}

}  // namespace
}  // namespace vesk::test

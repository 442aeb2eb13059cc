// The report designer's two Save commands on a real database file: a form's
// template in the file store linked to its registration row, the user's
// adjustments in the settings memo; failures that store nothing, and the
// first template of one form saved by several workstations at once.

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>

#include "print/fast_report_form.h"
#include "print/fast_report_store.h"
#include "rtl/stream.h"
#include "support/api_fixture.h"
#include "support/child_process.h"
#include "support/thrown.h"

namespace vesk::test {
namespace {

using print::StoreFormSettings;
using print::StoreFormTemplate;
using ui::ReportObjectBounds;

class FastReportStoreTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    if (IsSkipped()) return;
    CreateHostSchema();
    int err = 0;
    meta_ = api_->dbGetCurrentMetaDataID(err);
  }

  void Register(const std::string& form, int rowId, int metaDataId, int deleted = 0) {
    Exec("insert into _vesk_fast_reports_forms_ (id, name, id_meta_data, id_form_in_file_store, deleted) values (" +
         std::to_string(rowId) + ", '" + form + "', " + std::to_string(metaDataId) + ", 0, " +
         std::to_string(deleted) + ")");
  }
  int Int(const std::string& sql) {
    int err = 0;
    const int value = api_->dbGetIntFromQuery(err, sql, 0);
    EXPECT_API_OK(*api_, err);
    return value;
  }
  int Linked(int rowId) {
    return Int("select id_form_in_file_store from _vesk_fast_reports_forms_ where id=" + std::to_string(rowId));
  }
  int StoreRows() { return Int("select count(*) from _Vesk_File_Store_"); }
  std::string Stored(long id) {
    TMemoryStream stream;
    int err = 0;
    api_->dbSaveFileFromStore(err, id, &stream);
    EXPECT_API_OK(*api_, err);
    return std::string(stream.Bytes().begin(), stream.Bytes().end());
  }
  std::string StoredName(long id) {
    int err = 0;
    return api_->dbGetFileNameInStore(err, id);
  }
  std::string Memo(int memoId) {
    int err = 0;
    AnsiString text;
    api_->dbReadWriteInternalMemo(err, text, memoId, true, print::kFrSettingsMemoTable);
    EXPECT_API_OK(*api_, err);
    return text;
  }
  int meta_ = 0;
};

TEST_F(FastReportStoreTest, FirstSaveStoresTheTemplateAndLinksTheFormsRow) {
  Register("Офисы", 5, meta_);
  Register("Офисы", 6, meta_, 1);      // deleted
  Register("Офисы", 7, meta_ + 1);     // another metadata version
  const long id = StoreFormTemplate(*api_, "Офисы", 0, "<first/>");
  ASSERT_GT(id, 0);
  EXPECT_EQ(Linked(5), id);
  EXPECT_EQ(Linked(6), 0);
  EXPECT_EQ(Linked(7), 0);
  EXPECT_EQ(StoredName(id), "ORX5Report.fr3");
  EXPECT_EQ(Stored(id), "<first/>");
  EXPECT_EQ(api_->Internal_Get_FastReport_Form_File_Id_By_Name("Офисы"), id);

  // Saved again from the same designer, and from one opened before the first
  // save (it still thinks the form has no template): the same row both times.
  EXPECT_EQ(StoreFormTemplate(*api_, "Офисы", id, "<second/>"), id);
  EXPECT_EQ(StoreFormTemplate(*api_, "Офисы", 0, "<third/>"), id);
  EXPECT_EQ(StoreRows(), 1);
  EXPECT_EQ(Stored(id), "<third/>");

  // A template stored under a name and flag of its own keeps them.
  Exec("update _Vesk_File_Store_ set File_name='Полис.fr3', system=1 where id=" + std::to_string(id));
  EXPECT_EQ(StoreFormTemplate(*api_, "Офисы", id, "<fourth/>"), id);
  EXPECT_EQ(StoredName(id), "Полис.fr3");
  EXPECT_EQ(Int("select count(*) from _Vesk_File_Store_ where system<>0"), 1);
  EXPECT_EQ(Stored(id), "<fourth/>");

  // A form linked to a store row that is gone gets the row back under its id.
  Exec("delete from _Vesk_File_Store_");
  EXPECT_EQ(StoreFormTemplate(*api_, "Офисы", 0, "<fifth/>"), id);
  EXPECT_EQ(Stored(id), "<fifth/>");
  EXPECT_EQ(StoredName(id), "ORX5Report.fr3");
}

TEST_F(FastReportStoreTest, AFormWithoutARegistrationRowStoresNothing) {
  Register("Офисы", 5, meta_, 1);
  TMemoryStream other(std::vector<std::uint8_t>{'x'});
  int err = 0;
  api_->dbAddUpdateFileToStore(err, "other.xls", 0, false, &other);
  ASSERT_API_OK(*api_, err);
  for (const char* form : {"Офисы", "Нет' or '1'='1", "Другая"}) {
    const std::string why = Thrown([&] { StoreFormTemplate(*api_, form, 0, "<t/>"); });
    EXPECT_NE(why.find("is not registered"), std::string::npos) << why;
  }
  EXPECT_EQ(StoreRows(), 1);
  EXPECT_EQ(Linked(5), 0);
}

TEST_F(FastReportStoreTest, AFailedSaveLeavesTheStoredTemplateAsItWas) {
  Register("Старая", 5, meta_);
  Register("Новая", 6, meta_);
  const long old = StoreFormTemplate(*api_, "Старая", 0, "<old/>");
  ASSERT_GT(old, 0);
  const struct {
    const char* trigger;
    const char* form;
    long fileId;
  } cases[] = {
      // The link is the last step of a first save: the new store row goes back with it.
      {"before update on _vesk_fast_reports_forms_", "Новая", 0},
      {"before insert on _Vesk_File_Store_", "Новая", 0},
      {"before update of body on _Vesk_File_Store_", "Новая", 0},
      {"before update of body on _Vesk_File_Store_", "Старая", old},
  };
  for (const auto& c : cases) {
    Exec(std::string("create trigger refuse ") + c.trigger + " begin select raise(abort, 'save refused'); end");
    const std::string why = Thrown([&] { StoreFormTemplate(*api_, c.form, c.fileId, "<new/>"); });
    EXPECT_NE(why.find("save refused"), std::string::npos) << c.trigger << ": " << why;
    Exec("drop trigger refuse");
    EXPECT_EQ(StoreRows(), 1) << c.trigger;
    EXPECT_EQ(Linked(6), 0) << c.trigger;
    EXPECT_EQ(Stored(old), "<old/>") << c.trigger;
    EXPECT_EQ(StoredName(old), "ORX5Report.fr3") << c.trigger;
    EXPECT_EQ(api_->OpenCursorCount(), 0) << c.trigger;
  }
  // Nothing was left open: both saves go through now.
  EXPECT_EQ(StoreFormTemplate(*api_, "Старая", old, "<newer/>"), old);
  const long fresh = StoreFormTemplate(*api_, "Новая", 0, "<new/>");
  EXPECT_EQ(Linked(6), fresh);
  EXPECT_EQ(StoreRows(), 2);
}

TEST_F(FastReportStoreTest, SettingsRoundTripAndAFailedSaveKeepsTheOldOnes) {
  std::vector<ReportObjectBounds> objects;
  for (int i = 0; i < 20; ++i)  // longer than one memo piece
    objects.push_back({"Memo" + std::to_string(i), 10.5 * i, 0.25, 200, 18.75});
  StoreFormSettings(*api_, 9, objects);
  const std::string saved = Memo(9);
  EXPECT_EQ(saved, print::SettingsText(objects));
  EXPECT_EQ(saved.substr(0, 45), "Memo0~0.000000~0.250000~200.000000~18.750000#");
  EXPECT_GT(saved.size(), 255u);

  const std::vector<ReportObjectBounds> moved = {{"Memo1", 1, 2, 3, 4}};
  Exec(std::string("create trigger refuse before insert on ") + print::kFrSettingsMemoTable +
       " begin select raise(abort, 'memo refused'); end");
  std::string why = Thrown([&] { StoreFormSettings(*api_, 9, moved); });
  EXPECT_NE(why.find("memo refused"), std::string::npos) << why;
  Exec("drop trigger refuse");
  EXPECT_EQ(Memo(9), saved);

  const struct {
    std::vector<ReportObjectBounds> objects;
    const char* reason;
  } refused[] = {
      {{{"Memo~1", 1, 2, 3, 4}}, "cannot be saved"},
      {{{"Memo1", 1, 2, 3, 4}, {"Memo#2", 1, 2, 3, 4}}, "cannot be saved"},
      {{{"", 1, 2, 3, 4}}, "cannot be saved"},
      {{{"Memo1", 1, 2, std::numeric_limits<double>::quiet_NaN(), 4}}, "no valid place"},
      {{{"Memo1", std::numeric_limits<double>::infinity(), 2, 3, 4}}, "no valid place"},
  };
  for (const auto& r : refused) {
    why = Thrown([&] { StoreFormSettings(*api_, 9, r.objects); });
    EXPECT_NE(why.find(r.reason), std::string::npos) << why;
  }
  EXPECT_EQ(Memo(9), saved);

  why = Thrown([&] { StoreFormSettings(*api_, 0, moved); });
  EXPECT_EQ(why, "Что-то не то с API (fr_rep_designer::SaveNastrClick)");
  EXPECT_EQ(api_->LastMessage(), why);

  StoreFormSettings(*api_, 9, moved);
  EXPECT_EQ(Memo(9), "Memo1~1.000000~2.000000~3.000000~4.000000#");
  StoreFormSettings(*api_, 9, {});
  EXPECT_EQ(Memo(9), "");
}

// On the embedded file and on the test PostgreSQL server.
using FastReportStoreOnBackends = OnBackends<FastReportStoreTest>;
INSTANTIATE_TEST_SUITE_P(Backends, FastReportStoreOnBackends, ::testing::ValuesIn(ApiBackends()));

TEST_P(FastReportStoreOnBackends, FirstTemplatesSavedByManyProcessesAtOnceEndInOneLinkedRow) {
  constexpr int kProcesses = 6;
  Register("Офисы", 5, meta_);
  // The file store table exists already on a workstation that saves a form.
  TMemoryStream other(std::vector<std::uint8_t>{'x'});
  int err = 0;
  const long unrelated = api_->dbAddUpdateFileToStore(err, "other.xls", 0, false, &other);
  ASSERT_API_OK(*api_, err);
  api_.reset();

  // Every process opened its designer before any saved: each thinks the form
  // has no template yet.
  const auto results = RunAtOnce(kProcesses, [](int index) {
    auto api = ChildApi();
    return std::to_string(StoreFormTemplate(*api, "Офисы", 0, "<template of process " + std::to_string(index) + "/>"));
  });
  api_ = MakeApi();
  std::set<std::string> ids;
  for (const auto& r : results) {
    ASSERT_EQ(r.exitCode, 0) << r.text;
    ids.insert(r.text);
  }
  ASSERT_EQ(ids.size(), 1u) << "the processes stored under different ids";
  const long id = std::stol(*ids.begin());
  EXPECT_EQ(Linked(5), id);
  EXPECT_EQ(Int("select count(*) from _Vesk_File_Store_ where id<>" + std::to_string(unrelated)), 1);
  EXPECT_EQ(Stored(id).rfind("<template of process ", 0), 0u) << Stored(id);
}

}  // namespace
}  // namespace vesk::test

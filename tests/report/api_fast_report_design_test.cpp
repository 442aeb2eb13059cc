// The FastReport designer operations with a scripted designer: what the
// designer is given (caption, template, datasets, owner, the user's
// adjustments) and what its Save commands store, read back through the file
// store, the settings memo and the next export.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/fast_report_form.h"
#include "print/fast_report_store.h"
#include "report/fast_report_fixture.h"
#include "rtl/list.h"
#include "support/scripted_ui.h"
#include "support/thrown.h"
#include "ui/memory_controls.h"

namespace vesk::test {
namespace {

using ui::ReportDesignerRequest;
using ui::ReportObjectBounds;

// Collects the dataset names in the order the designer request lists them, so one comparison
// checks both the names and their order.
std::vector<std::string> Names(const std::vector<report::DataSet>& data) {
  std::vector<std::string> names;
  for (const auto& d : data) names.push_back(d.name);
  return names;
}

// Only the first occurrence of from is swapped; the expectation names the searched text when the
// template lacks it.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

class FastReportDesignTest : public FastReportApiTest {
 protected:
  // Reads the bytes held under a file-store id back through a memory stream, so tests compare
  // exactly what the designer's Save wrote.
  std::string StoredTemplate(long id) {
    TMemoryStream stream;
    int err = 0;
    api_->dbSaveFileFromStore(err, id, &stream);
    EXPECT_API_OK(*api_, err);
    return std::string(stream.Bytes().begin(), stream.Bytes().end());
  }
  // Runs a scalar query on the test database; its error code is not checked, so it serves counts
  // on tables known to exist.
  int Int(const std::string& sql) {
    int err = 0;
    return api_->dbGetIntFromQuery(err, sql, 0);
  }
  // Where the exported form shows the office of the first row.
  double OfficeX(const std::string& form, const std::string& file) {
    // Exports to PDF under the given file stem and returns the x of the first office's street,
    // which follows the Left of that memo in the template.
    EXPECT_EQ(ExportOffices(form, "PDF", file), 0) << api_->LastMessage();
    return Find(Path(file + ".pdf"), "Тверская").x;
  }
  // Expected PDF x of an object at left pixels: a 10 mm margin at 96 pixels per inch, the object's
  // left and 2 pixels of padding, scaled by 0.75 from pixels to points; XOf(100) = (37.80 + 100 +
  // 2) * 0.75 ≈ 104.8, and XOf(400) ≈ 329.8.
  static double XOf(double left) { return (10 * 96 / 25.4 + left + 2) * 0.75; }  // margin, object, padding

  // Replaces the UI services for each test, so OnDesigner handlers script the designer while Pumps
  // and DesignersRun count what happened.
  ScopedScriptedUi ui_;
};

// The first design gets the stored template and the host's main window as owner; the refused saves
// leave the stored body untouched, and the accepted save moves the memo from 400 to 100 pixels,
// which the next export shows.
TEST_F(FastReportDesignTest, TheDesignerEditsTheStoredTemplate) {
  Register("Офисы", TemplateText("one.fr3"));
  const long fileId = api_->Internal_Get_FastReport_Form_File_Id_By_Name("Офисы");
  // The edited template differs only in the memo's Left, so a correct save shows both in the
  // stored bytes and in the exported position.
  const std::string moved = Replaced(TemplateText("one.fr3"), "Left=\"400\"", "Left=\"100\"");
  ui::MemoryComponent mainWindow, owner;
  ui_->SetMainWindow(&mainWindow);
  TADOQuery* offices = Cursor("select * from offices order by id");
  int pumpsInDesigner = 0;
  // The handler runs inside FastReport_Design and performs the user's Save actions through the
  // request's callbacks.
  ui_->OnDesigner([&](const ReportDesignerRequest& r) {
    EXPECT_EQ(r.caption, "Офисы");
    EXPECT_EQ(r.templateBytes, TemplateText("one.fr3"));
    EXPECT_EQ(Names(r.data), std::vector<std::string>{"UserData"});
    EXPECT_EQ(r.data.at(0).query, offices);
    EXPECT_EQ(r.owner, &mainWindow);  // no owner given: the host's main window
    EXPECT_FALSE(r.setupMode);
    EXPECT_TRUE(r.adjustments.empty());
    EXPECT_FALSE(r.saveAdjustments);
    ASSERT_TRUE(r.saveTemplate);
    // What the reader cannot read, and a failing store, leave the template as it was.
    EXPECT_NE(Thrown([&] { r.saveTemplate("<TfrxReport><TfrxReportPage"); }).find("template was not saved"),
              std::string::npos);
    EXPECT_NE(Thrown([&] { r.saveTemplate(""); }).find("empty template"), std::string::npos);
    // The trigger makes every update of the stored body fail with the database's message, which
    // the Save must pass on; it is dropped before the accepted save.
    Exec("create trigger refuse before update of body on _Vesk_File_Store_ begin select raise(abort, 'disk full'); end");
    EXPECT_NE(Thrown([&] { r.saveTemplate(moved); }).find("disk full"), std::string::npos);
    Exec("drop trigger refuse");
    // After the three refusals the store still holds the registered template.
    EXPECT_EQ(StoredTemplate(fileId), TemplateText("one.fr3"));
    r.saveTemplate(moved);
    // The pump count taken while the designer is open lets the later check prove that more events
    // were processed after the window closed.
    pumpsInDesigner = ui_->Pumps();
  });
  int err = -1;
  api_->FastReport_Design(err, "Офисы", offices, nullptr);
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(ui_->DesignersRun(), 1);
  EXPECT_GT(ui_->Pumps(), pumpsInDesigner);  // what the closed window left runs before the return
  // The save rewrites the existing file row: the file id stays the same and the store still holds
  // one file.
  EXPECT_EQ(api_->Internal_Get_FastReport_Form_File_Id_By_Name("Офисы"), fileId);
  EXPECT_EQ(StoredTemplate(fileId), moved);
  EXPECT_EQ(Int("select count(*) from _Vesk_File_Store_"), 1);
  EXPECT_NEAR(OfficeX("Офисы", "moved"), XOf(100), 0.5);

  // The next designer opens what was saved, under the caller's own owner.
  ui_->OnDesigner([&](const ReportDesignerRequest& r) {
    EXPECT_EQ(r.templateBytes, moved);
    EXPECT_EQ(r.owner, &owner);
  });
  api_->FastReport_Design(err, "Офисы", offices, &owner);
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(ui_->DesignersRun(), 2);
}

// The form is registered with an empty template and id 5, so the designer starts a new report; the
// first Save creates the file and links it to the row, and later Saves overwrite it.
TEST_F(FastReportDesignTest, AFormWithoutATemplateStartsNewAndItsFirstSaveLinksTheRow) {
  Register("Три", "", 5);
  TList list;
  std::vector<TADOQuery*> cursors;
  for (const char* sql : {"select * from offices where id = 2", "select * from agents where agent = 'Петров'",
                          "select * from contracts where id = 7"})
    list.Add(cursors.emplace_back(Cursor(sql)));
  ui_->OnDesigner([&](const ReportDesignerRequest& r) {
    EXPECT_EQ(r.caption, "Три");
    EXPECT_EQ(r.templateBytes, "");  // a new report
    // Datasets are named by their position in the list: the first is UserData and the following
    // ones get the suffixes _2 and _3.
    EXPECT_EQ(Names(r.data), (std::vector<std::string>{"UserData", "UserData_2", "UserData_3"}));
    for (std::size_t i = 0; i < cursors.size(); ++i) EXPECT_EQ(r.data.at(i).query, cursors[i]);
    EXPECT_EQ(r.owner, nullptr);  // neither an owner nor a main window
    r.saveTemplate(TemplateText("one.fr3"));
    r.saveTemplate(TemplateText("three.fr3"));  // the second save rewrites the first
  });
  int err = -1;
  api_->FastReport_Design(err, "Три", &list, nullptr);
  ASSERT_API_OK(*api_, err);
  const long fileId = api_->Internal_Get_FastReport_Form_File_Id_By_Name("Три");
  ASSERT_GT(fileId, 0);
  // Two saves leave one stored file, and it holds the second template.
  EXPECT_EQ(Int("select count(*) from _Vesk_File_Store_"), 1);
  int nameErr = 0;
  // The name given to the created file carries the form's registration id 5.
  EXPECT_EQ(api_->dbGetFileNameInStore(nameErr, fileId), "ORX5Report.fr3");
  EXPECT_EQ(StoredTemplate(fileId), TemplateText("three.fr3"));
  // Exporting with the same three cursors shows that the saved template is the one used and that
  // its datasets bind by those names.
  api_->FastReport_Export(err, "Три", &list, "TXT", nullptr, Path("three"));
  ASSERT_API_OK(*api_, err);
  EXPECT_NE(ReadFileText(Path("three.txt")).find("Арбат/Петров/Договор 7"), std::string::npos);

  // A form nobody registered opens as a new report; its Save tells why it stores nothing.
  ui_->OnDesigner([&](const ReportDesignerRequest& r) {
    EXPECT_EQ(r.templateBytes, "");
    EXPECT_NE(Thrown([&] { r.saveTemplate(TemplateText("one.fr3")); }).find("is not registered"), std::string::npos);
  });
  api_->FastReport_Design(err, "Нет такой", &list, nullptr);
  EXPECT_API_OK(*api_, err);
  // The refused save stored nothing, so the store still holds the single file from before.
  EXPECT_EQ(Int("select count(*) from _Vesk_File_Store_"), 1);
}

// Setup mode gives the designer the stored template plus the user's saved adjustments, limited to
// objects the report has; it offers a Save for the adjustments and none for the template.
TEST_F(FastReportDesignTest, SetupModeStartsFromTheUsersAdjustmentsAndSavesThemNotTheTemplate) {
  Register("Офисы", TemplateText("one.fr3"), 9);
  const long fileId = api_->Internal_Get_FastReport_Form_File_Id_By_Name("Офисы");
  int err = 0, memo = 9;
  // Two records in the settings format, the second naming an object absent from one.fr3; memo 9 is
  // the form's registration id.
  AnsiString settings = print::SettingsRecord("Memo1", 100, 0, 200, 20) + "Ghost~1~2~3~4#";
  api_->dbReadWriteInternalMemo(err, settings, memo, false, print::kFrSettingsMemoTable);
  ASSERT_API_OK(*api_, err);
  // The user's placement moves Memo1 from 100 to 250 and adds Heading.
  const std::vector<ReportObjectBounds> placed = {{"Heading", 0, 0, 700, 22}, {"Memo1", 250, 0, 200, 20}};
  TList list;
  list.Add(Cursor("select * from offices order by id"));
  ui_->OnDesigner([&](const ReportDesignerRequest& r) {
    EXPECT_EQ(r.caption, "Офисы");
    EXPECT_TRUE(r.setupMode);
    EXPECT_EQ(r.templateBytes, TemplateText("one.fr3"));
    ASSERT_EQ(r.adjustments.size(), 1u);  // the ghost is not in the report
    EXPECT_EQ(r.adjustments[0].name, "Memo1");
    EXPECT_EQ(r.adjustments[0].left, 100);
    EXPECT_EQ(r.adjustments[0].width, 200);
    EXPECT_EQ(r.adjustments[0].height, 20);
    // An empty callback means the designer offers no template Save in setup mode.
    EXPECT_FALSE(r.saveTemplate);
    ASSERT_TRUE(r.saveAdjustments);
    r.saveAdjustments(placed);
  });
  err = -1;
  api_->FastReport_Form_Setup(err, "Офисы", &list, nullptr);
  ASSERT_API_OK(*api_, err);
  // The unknown object is written to the log and does not fail the call.
  EXPECT_NE(log_.Text().find("Не найден компонент: Ghost"), std::string::npos);
  AnsiString saved;
  api_->dbReadWriteInternalMemo(err, saved, memo, true, print::kFrSettingsMemoTable);
  // The memo now holds exactly the serialised placement, replacing both earlier records, while the
  // template bytes stay as registered.
  EXPECT_EQ(saved, print::SettingsText(placed));
  EXPECT_EQ(StoredTemplate(fileId), TemplateText("one.fr3"));
  EXPECT_NEAR(OfficeX("Офисы", "placed"), XOf(250), 0.5);

  // A form without a registration row has no settings to read or write.
  ui_->OnDesigner([&](const ReportDesignerRequest& r) {
    EXPECT_TRUE(r.adjustments.empty());
    // Without a registration row the save fails with the API's generic message naming the Save
    // handler, and the load on opening only logs the same kind of message.
    EXPECT_EQ(Thrown([&] { r.saveAdjustments(placed); }), "Что-то не то с API (fr_rep_designer::SaveNastrClick)");
  });
  api_->FastReport_Form_Setup(err, "Нет такой", &list, nullptr);
  EXPECT_API_OK(*api_, err);
  EXPECT_NE(log_.Text().find("Что-то не то с API (fr_rep_designer::FR_Load_And_Apply_Saved_Settings)"),
            std::string::npos);
}

// All three entry points (one cursor, a list, setup) fail with 255 and a message, and none of
// these failures reaches the designer.
TEST_F(FastReportDesignTest, FailuresGive255AndTheMessage) {
  Register("Офисы", TemplateText("one.fr3"), 5);
  Register("Сломанная", "<TfrxReport><TfrxReportPage", 6);
  TList list;
  list.Add(Cursor("select * from offices"));
  // Kind 0 designs with one cursor, kind 1 with the list and kind 2 runs setup; err starts at -1
  // so an unset code would be noticed.
  const auto design = [&](int kind, const char* form) {
    int err = -1;
    if (kind == 0) api_->FastReport_Design(err, form, Cursor("select * from offices"), nullptr);
    if (kind == 1) api_->FastReport_Design(err, form, &list, nullptr);
    if (kind == 2) api_->FastReport_Form_Setup(err, form, &list, nullptr);
    return err;
  };
  const std::string headless = "the report designer is not available without the Qt UI services";
  for (int kind : {0, 1, 2}) {
    {
      ui::ScopedUiServices none(nullptr);  // the process's headless default
      EXPECT_EQ(design(kind, "Офисы"), 255) << kind;
      EXPECT_EQ(api_->LastMessage(), headless);
    }
    EXPECT_EQ(design(kind, "Офисы"), 255) << kind;  // UI services without a designer
    EXPECT_EQ(api_->LastMessage(), headless);

    EXPECT_EQ(design(kind, "Сломанная"), 255) << kind;
    // Only the start of the message is compared, with rfind at 0, because details of the read
    // error follow it.
    EXPECT_EQ(api_->LastMessage().rfind("the report template cannot be read", 0), 0u) << api_->LastMessage();

    // Removes the report engine for this call and then puts the previous one back, so later
    // iterations and tests have it again.
    auto engine = report::InstallEngine(nullptr);
    EXPECT_EQ(design(kind, "Офисы"), 255) << kind;
    EXPECT_EQ(api_->LastMessage().rfind("no report engine is installed", 0), 0u) << api_->LastMessage();
    report::InstallEngine(std::move(engine));
  }
  // None of the failures above opened a designer.
  EXPECT_EQ(ui_->DesignersRun(), 0);

  // An exception thrown by the designer itself becomes 255, with its text as the message.
  ui_->OnDesigner([](const ReportDesignerRequest&) { throw std::runtime_error("the window could not be shown"); });
  EXPECT_EQ(design(1, "Офисы"), 255);
  EXPECT_EQ(api_->LastMessage(), "the window could not be shown");
}

}  // namespace
}  // namespace vesk::test

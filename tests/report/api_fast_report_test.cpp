// The FastReport operations of the API on a real database: registered forms
// with templates in the file store, the settings memo, module variables.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "db/cursor/query.h"
#include "print/fast_report_form.h"
#include "report/fast_report_fixture.h"
#include "rtl/list.h"
#include "rtl/stream.h"
#include "support/scoped_env.h"
#include "support/scripted_ui.h"

namespace vesk::test {
namespace {

// Format names match in any letter case and map to a file extension, which is also left in the
// last-extension global variable; for example "sImPlEtExT" writes out-txt.txt and "Tiff" writes a
// .tif file.
TEST_F(FastReportApiTest, ExportsAFormByFormatNameInAnyCase) {
  Register("Офисы", TemplateText("one.fr3"));
  const struct {
    const char* format;
    const char* extension;
  } cases[] = {{"pdf", "pdf"}, {"sImPlEtExT", "txt"}, {"Tiff", "tif"}, {"csv", "csv"}, {"Jpeg", "jpeg"}};
  for (const auto& c : cases) {
    // Each format gets its own file stem, so no output is overwritten before the content checks
    // that follow the loop.
    const std::string file = std::string("out-") + c.extension;
    ASSERT_EQ(ExportOffices("Офисы", c.format, file), 0) << c.format << ": " << api_->LastMessage();
    EXPECT_TRUE(std::filesystem::exists(Path(file + "." + c.extension))) << c.format;
    EXPECT_EQ(Global(print::kLastExtensionVariable), c.extension);
  }
  EXPECT_NE(PdfText(Path("out-pdf.pdf")).find("Offices of Москва"), std::string::npos);
  EXPECT_NE(ReadFileText(Path("out-txt.txt")).find("Арбат"), std::string::npos);
}

// Failures return 255 and set a message: an unknown format is named in upper case and clears the
// last extension, and the one-cursor and list overloads prefix 005 and 014 respectively.
TEST_F(FastReportApiTest, FailuresGive255AndTheReason) {
  Register("Сломанная", "<TfrxReport><TfrxReportPage");
  Register("Офисы", TemplateText("one.fr3"), 6);
  EXPECT_EQ(ExportOffices("Офисы", "docx", "x"), 255);
  EXPECT_EQ(api_->LastMessage(), "Неверный формат экспорта: DOCX");
  EXPECT_EQ(Global(print::kLastExtensionVariable), "");

  EXPECT_EQ(ExportOffices("Сломанная", "PDF", "broken"), 255);
  // Only the start is compared because details of the read error follow it.
  EXPECT_EQ(api_->LastMessage().rfind("005::FastReport_Export the report template cannot be read", 0), 0u) << api_->LastMessage();
  // A template that cannot be read produces no output file.
  EXPECT_FALSE(std::filesystem::exists(Path("broken.pdf")));

  {
    // Removes the report engine for this block; the previous one is installed again at its end.
    auto engine = report::InstallEngine(nullptr);
    EXPECT_EQ(ExportOffices("Офисы", "PDF", "none"), 255);
    EXPECT_NE(api_->LastMessage().find("no report engine is installed"), std::string::npos) << api_->LastMessage();
    int err = 0;
    TList list;
    list.Add(Cursor("select * from offices"));
    api_->FastReport_Export(err, "Офисы", &list, "PDF", nullptr, Path("none"));
    EXPECT_EQ(err, 255);
    EXPECT_EQ(api_->LastMessage().rfind("014::FastReport_Export no report engine", 0), 0u) << api_->LastMessage();
    report::InstallEngine(std::move(engine));
  }
  // A form nobody registered exports an empty report; a quote in its name stays text.
  EXPECT_EQ(ExportOffices("Нет' or '1'='1", "PDF", "empty"), 0) << api_->LastMessage();
  EXPECT_EQ(PdfPages(Path("empty.pdf")), 1);
  EXPECT_EQ(PdfText(Path("empty.pdf")).find("Москва"), std::string::npos);
}

// Coefficients set by FastReport_Set_Stretch_Koefs scale one export and are then reset.
TEST_F(FastReportApiTest, StretchCoefficientsServeOneExport) {
  Register("Офисы", TemplateText("one.fr3"));
  ASSERT_EQ(ExportOffices("Офисы", "PDF", "plain"), 0) << api_->LastMessage();
  const Word plain = Find(Path("plain.pdf"), "Тверская");
  // Unscaled, the memo's Left of 400 pixels lands at (37.80 + 400 + 2) * 0.75 ≈ 329.8 points.
  EXPECT_NEAR(plain.x, (10 * 96 / 25.4 + 400 + 2) * 0.75, 0.5);

  int err = -1;
  // Both coefficients at 2 halve positions and sizes: Left 400 becomes 200, giving x ≈ 179.8.
  api_->FastReport_Set_Stretch_Koefs(err, 2, 2);
  EXPECT_EQ(err, 0);
  int local = 0;
  // The coefficient waits in a module variable, written with six decimals, until an export uses
  // it.
  EXPECT_EQ(api_->vrGetVariableCurModule(local, print::kStretchKyVariable), "2.000000");
  ASSERT_EQ(ExportOffices("Офисы", "PDF", "half"), 0) << api_->LastMessage();
  const Word half = Find(Path("half.pdf"), "Тверская");
  EXPECT_NEAR(half.x, (10 * 96 / 25.4 + 200 + 2) * 0.75, 0.5);
  EXPECT_NEAR(half.height, plain.height / 2, 1.5);  // 10 points become 5
  // After the export the variable reads 1 again; this reset is what limits the coefficients to one
  // export.
  EXPECT_EQ(api_->vrGetVariableCurModule(local, print::kStretchKxVariable), "1");

  // The pair {0,0} sets nothing, while {1,1} and {0,3} are set; every following export must still
  // show the unscaled position.
  for (auto [ky, kx] : {std::pair{0.0, 0.0}, {1.0, 1.0}, {0.0, 3.0}}) {
    if (kx != 0.0 || ky != 0.0) api_->FastReport_Set_Stretch_Koefs(err, ky, kx);
    ASSERT_EQ(ExportOffices("Офисы", "PDF", "again"), 0);
    EXPECT_NEAR(Find(Path("again.pdf"), "Тверская").x, plain.x, 0.5) << ky << " " << kx;
  }
}

// Settings records stored in the memo under the form's id move the named objects at every export
// until FastReport_Delete_Form_Settings removes them.
TEST_F(FastReportApiTest, SavedSettingsMoveObjectsUntilDeleted) {
  Register("Офисы", TemplateText("one.fr3"), 9);
  EXPECT_EQ(api_->Internal_Get_FastReport_Form_Id_By_Name("Офисы"), 9);
  EXPECT_GT(api_->Internal_Get_FastReport_Form_File_Id_By_Name("Офисы"), 0);
  int err = 0, memo = 9;
  // A record is name, left, top, width and height separated by tildes and ended by #, with numbers
  // in six decimals, so the Memo1 record is 47 characters long.
  AnsiString settings = print::SettingsRecord("Memo1", 100, 0, 200, 20) + "Ghost~1.000000~2.000000~3.000000~4.000000#";
  EXPECT_EQ(settings.substr(0, 47), "Memo1~100.000000~0.000000~200.000000~20.000000#");
  api_->dbReadWriteInternalMemo(err, settings, memo, false, print::kFrSettingsMemoTable);
  ASSERT_API_OK(*api_, err);

  ASSERT_EQ(ExportOffices("Офисы", "PDF", "moved"), 0) << api_->LastMessage();
  // Memo1 is exported at the saved Left of 100 and not at the template's 400.
  EXPECT_NEAR(Find(Path("moved.pdf"), "Тверская").x, (10 * 96 / 25.4 + 100 + 2) * 0.75, 0.5);
  EXPECT_NE(log_.Text().find("Не найден компонент: Ghost"), std::string::npos);

  err = 77;
  api_->FastReport_Delete_Form_Settings(err, "Офисы");
  EXPECT_EQ(err, 77);  // left as the caller set it
  ASSERT_EQ(ExportOffices("Офисы", "PDF", "back"), 0);
  // After the deletion the template's own Left of 400 applies again.
  EXPECT_NEAR(Find(Path("back.pdf"), "Тверская").x, (10 * 96 / 25.4 + 400 + 2) * 0.75, 0.5);
}

// Three cursors in a list bind by position to the three datasets of three.fr3, and the exported
// text joins one field from each.
TEST_F(FastReportApiTest, EveryDatasetHasItsName) {
  Register("Три", TemplateText("three.fr3"));
  TList list;
  for (const char* sql : {"select * from offices where id = 2", "select * from agents where agent = 'Петров'",
                          "select * from contracts where id = 7"})
    list.Add(Cursor(sql));
  int err = -1;
  api_->FastReport_Export(err, "Три", &list, "TXT", nullptr, Path("three"));
  ASSERT_API_OK(*api_, err);
  EXPECT_NE(ReadFileText(Path("three.txt")).find("Арбат/Петров/Договор 7"), std::string::npos);
}

// Printing renders a PDF and runs the command named in VESK_PRINT_COMMAND; the script records its
// arguments and copies its third argument, the PDF, so both can be checked.
TEST_F(FastReportApiTest, PrintsThroughThePrintCommandToTheWorkstationsPrinter) {
  Register("Офисы", TemplateText("one.fr3"));
  const std::string script = Path("print.sh");
  std::ofstream(script) << "#!/bin/sh\necho \"$@\" > '" << Path("args") << "'\ncp \"$3\" '" << Path("printed.pdf") << "'\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  ScopedEnv command("VESK_PRINT_COMMAND", script.c_str());
  int err = 0;
  // The printer variable becomes the -d argument of the command.
  api_->vrSetVariable(err, print::kPrinterVariable, "Office-1", 0, 0, 0, 0, 0, 0);
  api_->FastReport_Print(err, "Офисы", Cursor("select * from offices"), nullptr, false);
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(ReadFileText(Path("args")).substr(0, 12), "-d Office-1 ");
  EXPECT_NE(PdfText(Path("printed.pdf")).find("Тверская"), std::string::npos);

  // Asking for a preview fails here because no preview window exists without the Qt UI services.
  api_->FastReport_Print(err, "Офисы", Cursor("select * from offices"), nullptr, true);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(api_->LastMessage(), "005::FastReport_Print the report preview window is not available without the Qt UI services");

  // The false command exits with status 1; under a scripted UI, the one-cursor overload reports
  // this only in the message, while the list overload also shows one message box.
  ScopedEnv failing("VESK_PRINT_COMMAND", "false");
  ScopedScriptedUi ui;
  api_->FastReport_Print(err, "Офисы", Cursor("select * from offices"), nullptr, false);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(api_->LastMessage(), "005::FastReport_Print the print command false failed (exit status 1)");
  EXPECT_TRUE(ui->Boxes().empty());
  TList list;
  list.Add(Cursor("select * from offices"));
  api_->FastReport_Print(err, "Офисы", &list, nullptr, false);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(api_->LastMessage(), "014::FastReport_Print the print command false failed (exit status 1)");
  ASSERT_EQ(ui->Boxes().size(), 1u);
  EXPECT_EQ(ui->Boxes()[0].text, "Ошибка при печати:\r\nthe print command false failed (exit status 1)");
}

}  // namespace
}  // namespace vesk::test

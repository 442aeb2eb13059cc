// Excel print forms end to end: templates LibreOffice made, stored in the file
// store, filled for a calculation, printed through LibreOffice's PDF and a
// print command that records its arguments, or shown through a recording
// viewer; the mask table, its rebuild and the fallback.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "print/excel.h"
#include "print/libre_office.h"
#include "print/xlsx/workbook.h"
#include "support/api_fixture.h"
#include "support/scoped_env.h"
#include "support/scripted_ui.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

std::string Template(const std::string& name) { return std::string(std::getenv("VESK_TEST_DATA")) + "/excel/" + name; }

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ExcelFormsTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    CreateHostSchema();
    Exec("insert into _vesk_meta_data_ (id,versiya,id_product,deleted) values (12,'v1',3,0)");
    Exec("insert into _vesk_moduli_ (id,id_produkta,versiya_meta_data) values (10,3,'v1')");
    Exec("create table polis (id integer, calc_id integer, nomer varchar(20), data varchar(20), fio varchar(60), "
         "summa float, flag varchar(10), other varchar(10))");
    Exec("create table t (id integer, calc_id integer, c varchar(20))");
    Exec("insert into polis values (1, 7, 'A-15', '01.02.2026', 'Иванов \"И\"', 1500.5, ' True ', 'нет')");
    Exec("insert into t values (1, 7, 'первая'), (2, 7, 'вторая')");
    module_ = MakeApi(10, api_.get());
    int err = 0;
    module_->Internal_Generate_Simple_Meta_Data(err, "polis", "calc_id", false);
    ASSERT_API_OK(*module_, err);
    module_->Internal_Generate_Simple_Meta_Data(err, "t", "calc_id", false);
    ASSERT_API_OK(*module_, err);
    // Metadata names differ from the physical ones, as modules register them.
    Exec("update _vesk_meta_data_tables_ set meta_table_name='POLIS' where table_name='polis'");
    Exec("update _vesk_meta_data_tables_ set meta_table_name='T' where table_name='t'");
    Exec("update _vesk_meta_data_columns_ set meta_column_name=upper(column_name)");
    module_->vrSetVariable(err, "PREFIX", "ВСК", 0, 0, 0, 0, 0, 0);
    module_ = MakeApi(10, api_.get());  // preloads the registry
    recorder_ = (appDir() / "record.sh").string();
    std::ofstream(recorder_) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> \"" << (appDir() / "calls.txt").string()
                             << "\"; cp \"$a\" \"" << (appDir() / "last").string() << "\" 2>/dev/null; done\nexit 0\n";
    fs::permissions(recorder_, fs::perms::owner_all);
  }
  void TearDown() override {
    module_.reset();
    ApiTest::TearDown();
  }
  int StoreForm(const std::string& file, const std::string& name, long id = 0) {
    const fs::path copy = appDir() / "forms" / fs::path(file).filename();
    fs::create_directories(copy.parent_path());
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    int err = 0;
    const long stored = module_->dbAddUpdateFileToStore(err, copy.string(), id, false);
    EXPECT_API_OK(*module_, err);
    if (id == 0)
      Exec("insert into _vesk_excel_forms_ (id,name,id_meta_data,id_form_in_file_store) values (" +
           std::to_string(stored) + ",'" + name + "',12," + std::to_string(stored) + ")");
    return static_cast<int>(stored);
  }
  int Count(const std::string& where) {
    int err = 0;
    return api_->dbGetIntFromQuery(err, "select count(*) from " + where, 0);
  }
  std::vector<std::string> Calls() {
    std::vector<std::string> lines;
    std::istringstream in(ReadText(appDir() / "calls.txt"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::unique_ptr<vesk_api_032> module_;
  std::string recorder_;
};

TEST_F(ExcelFormsTest, MaskPrintShowsFilledWorkbookThatLibreOfficeReads) {
  ScopedScriptedUi ui;
  ScopedEnv view("VESK_VIEW_COMMAND", recorder_);
  const int fileId = StoreForm(Template("form_checkbox.xlsx"), "Полис");
  EXPECT_EQ(module_->Internal_Get_Excel_Form_File_Id_By_Name("Полис"), fileId);
  EXPECT_EQ(module_->Internal_Get_Excel_Form_File_Id_By_Name("нет такой"), 0);
  EXPECT_EQ(module_->Internal_Get_Additional_File_Id_By_Name("Полис"), 0);
  int err = -1;
  module_->Excel_Generate_PrintFrom_Mask(err, "Полис", 0);
  ASSERT_API_OK(*module_, err);
  // Marker cells only, in reading order, with their texts as Windows reads them.
  EXPECT_EQ(Count("_Vesk_Excel_Forms_Masks_ where id_form_in_file_store=" + std::to_string(fileId)), 10);
  EXPECT_EQ(Count("_Vesk_Excel_Forms_Masks_ where X=1 and Y=2 and Field_dlya_zamena_value='=\"Имя: ##POLIS#FIO#\"&\"!\"'"), 1);

  module_->Excel_PrintForm(err, "Полис", 7, true);
  ASSERT_API_OK(*module_, err);
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(fs::exists(calls[0])) << "the shown copy outlives the print";
  print::xlsx::Workbook shown = print::xlsx::Workbook::FromFile(calls[0]);
  EXPECT_EQ(shown.Formula({1, 1}), "Полис №A-15 от 01.02.2026");
  EXPECT_EQ(shown.Formula({1, 2}), "=\"Имя: Иванов \"\"И\"\"\"&\"!\"");
  EXPECT_EQ(shown.Formula({2, 1}), "Иванов \"И\"");
  EXPECT_EQ(shown.Formula({3, 2}), "1500.5");  // a number again
  EXPECT_EQ(shown.Formula({4, 1}), "первая");
  EXPECT_EQ(shown.Formula({5, 1}), "");
  EXPECT_EQ(shown.Formula({6, 1}), "вторая");
  EXPECT_EQ(shown.Formula({8, 1}), "");
  EXPECT_EQ(shown.Formula({9, 1}), "ВСК");
  EXPECT_EQ(shown.CheckBoxValue(1), true);   // " True "
  EXPECT_EQ(shown.CheckBoxValue(2), false);  // "нет"

  // LibreOffice reads the filled copy: the values, the recalculated formula and the linked cell.
  const std::string csv = ReadText(print::ConvertWithLibreOffice(calls[0], "csv", appDir().string()));
  EXPECT_NE(csv.find("Полис №A-15 от 01.02.2026"), std::string::npos) << csv;
  EXPECT_NE(csv.find("Имя: Иванов \"\"И\"\"!"), std::string::npos) << csv;
  EXPECT_NE(csv.find("TRUE"), std::string::npos) << csv;
  EXPECT_NE(csv.find("вторая"), std::string::npos) << csv;
  EXPECT_TRUE(ui->Boxes().empty());
}

TEST_F(ExcelFormsTest, StaleMaskIsRebuiltOnceAndXlsPrintsThroughThePrintCommand) {
  ScopedScriptedUi ui;
  ScopedEnv print("VESK_PRINT_COMMAND", recorder_);
  const int fileId = StoreForm(Template("form.xlsx"), "Полис");
  int err = -1;
  module_->Excel_Generate_PrintFrom_Mask(err, "Полис", 0);
  ASSERT_API_OK(*module_, err);
  // The template changes in the store: an .xls LibreOffice made, marker cells elsewhere.
  Exec("update _Vesk_Excel_Forms_Masks_ set Field_dlya_zamena_value='##POLIS#OLD#' where X=2 and Y=1");
  StoreForm(Template("form.xls"), "Полис", fileId);
  module_->Excel_PrintForm(err, "Полис", 7, false);
  ASSERT_API_OK(*module_, err);
  ASSERT_EQ(ui->Boxes().size(), 1u);
  EXPECT_EQ(ui->Boxes()[0].text, "Данные о форме не актуальны, необходимо пересоздание");
  EXPECT_EQ(Count("_Vesk_Excel_Forms_Masks_ where Field_dlya_zamena_value='##POLIS#OLD#'"), 0);
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(fs::path(calls[0]).extension(), ".pdf");
  EXPECT_EQ(ReadText(appDir() / "last").substr(0, 5), "%PDF-");
  // Nothing of the print stays in the working folder.
  for (const auto& entry : fs::directory_iterator(module_->WorkingFolder()))
    EXPECT_EQ(entry.path().extension(), ".xlsx") << entry.path();  // the converted template only
}

// A database that alters the texts it stores keeps the mask stale after its
// rebuild: the print fails after one rebuild instead of rebuilding for ever.
TEST_F(ExcelFormsTest, MaskStaleAfterItsRebuildFailsTheOperation) {
  ScopedScriptedUi ui;
  ScopedEnv print("VESK_PRINT_COMMAND", recorder_);
  StoreForm(Template("form.xlsx"), "Полис");
  int err = -1;
  module_->Excel_Generate_PrintFrom_Mask(err, "Полис", 0);
  ASSERT_API_OK(*module_, err);
  Exec("create trigger mask_altered after insert on _Vesk_Excel_Forms_Masks_ begin "
       "update _Vesk_Excel_Forms_Masks_ set Field_dlya_zamena_value=Field_dlya_zamena_value||' ' where id=new.id; end");
  Exec("update _Vesk_Excel_Forms_Masks_ set Field_dlya_zamena_value=Field_dlya_zamena_value||' '");
  module_->Excel_PrintForm(err, "Полис", 7, false);
  EXPECT_EQ(err, 255);
  EXPECT_NE(module_->LastMessage().find("данные о форме 'Полис' не совпадают с шаблоном и после пересоздания"),
            std::string::npos)
      << module_->LastMessage();
  ASSERT_EQ(ui->Boxes().size(), 1u);  // the stale mask, told once
  EXPECT_EQ(ui->Boxes()[0].text, "Данные о форме не актуальны, необходимо пересоздание");
  EXPECT_FALSE(fs::exists(appDir() / "calls.txt")) << "nothing printed";
  // With the database storing texts as given again, the next print rebuilds and prints.
  Exec("drop trigger mask_altered");
  module_->Excel_PrintForm(err, "Полис", 7, false);
  ASSERT_API_OK(*module_, err);
  EXPECT_EQ(Calls().size(), 1u);
  EXPECT_EQ(ui->Boxes().size(), 2u);
}

TEST_F(ExcelFormsTest, FullScanPrintAndFailures) {
  ScopedScriptedUi ui;
  ScopedEnv print("VESK_PRINT_COMMAND", recorder_);
  StoreForm(Template("form.xlsx"), "Полис");
  int err = -1;
  static_cast<vesk_api_001&>(*module_).Excel_PrintForm(err, "Полис", 7);
  ASSERT_API_OK(*module_, err);
  EXPECT_EQ(Calls().size(), 1u);
  // The second print of the same object starts its NEXT_ROW blocks at the first record again.
  static_cast<vesk_api_001&>(*module_).Excel_PrintForm(err, "Полис", 7);
  ASSERT_API_OK(*module_, err);
  ASSERT_EQ(std::system(("pdftotext '" + (appDir() / "last").string() + "' '" + (appDir() / "last.txt").string() + "'").c_str()), 0);
  const std::string printed = ReadText(appDir() / "last.txt");
  EXPECT_NE(printed.find("первая"), std::string::npos) << printed;
  EXPECT_NE(printed.find("вторая"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Полис №A-15"), std::string::npos) << printed;  // cut at the next filled column
  EXPECT_EQ(module_->vesk_api_001::Zamena1polya_excel("##POLIS#FIO#", 7), "Иванов \"И\"");
  EXPECT_EQ(module_->vesk_api_001::Zamena1polya_excel("##POLIS#FIO from polis;#", 7), "");
  EXPECT_NE(module_->LastMessage().find("недопустимое имя"), std::string::npos) << module_->LastMessage();
  EXPECT_EQ(module_->Zamena1polya_excel("##НЕТ#FIO#", 7), "");

  // A form not registered: the mask print's rebuild reports it and the operation ends.
  module_->Excel_PrintForm(err, "нет такой", 7, false);
  EXPECT_EQ(err, 255);
  EXPECT_NE(module_->LastMessage().find("не найдена форма 'нет такой'"), std::string::npos) << module_->LastMessage();

  // Content out at XFD1048576: refused at once instead of scanned cell by cell.
  {
    print::xlsx::Workbook far = print::xlsx::Workbook::FromFile(Template("form.xlsx"));
    far.SetValue({1048576, 16384}, "край");
    far.Save((appDir() / "far.xlsx").string());
  }
  StoreForm((appDir() / "far.xlsx").string(), "Далеко");
  static_cast<vesk_api_001&>(*module_).Excel_PrintForm(err, "Далеко", 7);
  EXPECT_EQ(err, 255);
  EXPECT_NE(module_->LastMessage().find("$A$1:$XFD$1048576 слишком велика"), std::string::npos) << module_->LastMessage();

  // A damaged template: the message box, then the fallback fails with 255.
  const int bad = StoreForm(Template("form.fods"), "Испорчена");
  (void)bad;
  static_cast<vesk_api_001&>(*module_).Excel_PrintForm(err, "Испорчена", 7);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(ui->Boxes().back().text, "Ошибка открытия книги Microsoft Excel!");
  EXPECT_EQ(Calls().size(), 2u);
}

// Opening an empty name adds a new empty workbook, filled, printed and shown
// like a template.
TEST_F(ExcelFormsTest, EmptyNameOpensANewWorkbook) {
  ScopedScriptedUi ui;
  ScopedEnv print("VESK_PRINT_COMMAND", recorder_);
  ScopedEnv view("VESK_VIEW_COMMAND", recorder_);
  print::Excel excel(*module_);
  excel.Open("");
  ASSERT_TRUE(excel.HasSheet());
  EXPECT_EQ(excel.GetUsedRangeAddress(), "$A$1");
  EXPECT_EQ(excel.GetCellFormula(1, 1), "");
  EXPECT_EQ(excel.GetCheckBoxCount(), 0);
  excel.SetCellValue(1, 1, "Полис № 7");
  excel.SetCellValue(2, 1, "12,5");
  excel.SetCellValue(2, 2, "=A2*2");
  excel.SetCellValue(3, 1, "13.12.2026");
  EXPECT_EQ(excel.GetUsedRangeAddress(), "$A$1:$B$3");
  excel.PrintOut();
  ASSERT_EQ(Calls().size(), 1u);
  ASSERT_EQ(std::system(("pdftotext '" + (appDir() / "last").string() + "' '" + (appDir() / "last.txt").string() + "'").c_str()), 0);
  const std::string printed = ReadText(appDir() / "last.txt");
  EXPECT_NE(printed.find("Полис № 7"), std::string::npos) << printed;
  EXPECT_NE(printed.find("25"), std::string::npos) << printed;  // the formula, calculated
  excel.SetVisible(true);
  excel.Close();
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 2u);
  print::xlsx::Workbook shown = print::xlsx::Workbook::FromFile(calls[1]);
  EXPECT_EQ(shown.Formula({1, 1}), "Полис № 7");
  EXPECT_EQ(shown.Formula({2, 2}), "=A2*2");
  EXPECT_EQ(shown.Formula({3, 1}), "46369");
  EXPECT_TRUE(ui->Boxes().empty());
}

}  // namespace
}  // namespace vesk::test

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
#include "print/template_cache.h"
#include "print/xlsx/workbook.h"
#include "support/api_fixture.h"
#include "support/child_process.h"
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
  // The cache's entries (not its lock file).
  std::vector<std::string> CacheEntries() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(print::TemplateCacheFolder(), ec))
      if (entry.path().filename() != ".lock") names.push_back(entry.path().filename().string());
    return names;
  }
  std::string Sha256(const std::string& file) {
    FILE* pipe = ::popen(("sha256sum '" + file + "'").c_str(), "r");
    char hex[65] = {};
    const std::size_t n = pipe ? std::fread(hex, 1, 64, pipe) : 0;
    if (pipe) ::pclose(pipe);
    return std::string(hex, n);
  }
  // A LibreOffice that records each run before it starts the real one.
  std::string CountingSoffice() {
    const std::string wrapper = (appDir() / "soffice.sh").string();
    std::ofstream(wrapper) << "#!/bin/sh\necho run >> '" << (appDir() / "soffice-runs.txt").string()
                           << "'\nexec soffice \"$@\"\n";
    fs::permissions(wrapper, fs::perms::owner_all);
    return wrapper;
  }
  std::unique_ptr<vesk_api_032> module_;
  std::string recorder_;
};

// An .xls form is converted on its first use and kept for its stored version:
// the next fill runs no LibreOffice at all; a new version of the stored file is
// converted again and replaces the old entry; a failed conversion keeps nothing.
TEST_F(ExcelFormsTest, XlsFormIsConvertedOncePerStoredVersion) {
  ScopedScriptedUi ui;
  ScopedEnv view("VESK_VIEW_COMMAND", recorder_);
  const int fileId = StoreForm(Template("form.xls"), "Полис");
  int err = -1;
  module_->Excel_PrintForm(err, "Полис", 7, true);
  ASSERT_API_OK(*module_, err);
  const std::string entry = std::to_string(fileId) + "-" + Sha256(Template("form.xls")) + ".xlsx";
  ASSERT_EQ(CacheEntries(), std::vector<std::string>{entry});
  const fs::path kept = fs::path(print::TemplateCacheFolder()) / entry;
  struct stat before {};
  ASSERT_EQ(::stat(kept.c_str(), &before), 0);
  {
    ScopedEnv noOffice("VESK_SOFFICE", (appDir() / "no-such-soffice").string());
    module_->Excel_PrintForm(err, "Полис", 7, true);
    ASSERT_API_OK(*module_, err);
  }
  struct stat after {};
  ASSERT_EQ(::stat(kept.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the kept entry was written again";
  ASSERT_EQ(Calls().size(), 2u);
  EXPECT_EQ(print::xlsx::Workbook::FromFile(Calls()[1]).Formula({1, 1}), "Полис №A-15 от 01.02.2026");

  // A new version under the same id: converted, and the old entry goes.
  StoreForm(Template("form_checkbox.xls"), "Полис", fileId);
  module_->Excel_PrintForm(err, "Полис", 7, true);
  ASSERT_API_OK(*module_, err);
  EXPECT_EQ(CacheEntries(), std::vector<std::string>{std::to_string(fileId) + "-" + Sha256(Template("form_checkbox.xls")) + ".xlsx"});
  EXPECT_EQ(print::xlsx::Workbook::FromFile(Calls().back()).CheckBoxCount(), 2);

  // A conversion that fails (here: overruns its time) leaves no entry and no work folder.
  const std::string hanging = (appDir() / "hanging.sh").string();
  std::ofstream(hanging) << "#!/bin/sh\nsleep 30\n";
  fs::permissions(hanging, fs::perms::owner_all);
  const int other = StoreForm(Template("form.xls"), "Другая");
  {
    ScopedEnv soffice("VESK_SOFFICE", hanging);
    ScopedEnv limit("VESK_SOFFICE_TIMEOUT_S", "1");
    ScopedEnv oneShot("VESK_OFFICE_INSTANCE", "none");
    EXPECT_THROW(print::CachedXlsxOf(Template("form.xls"), other), std::runtime_error);
  }
  EXPECT_EQ(CacheEntries().size(), 1u);
}

// Several processes fill the same .xls form at once: one converts it, the
// others wait for its entry; every fill is right and the cache holds one whole
// entry and nothing else.
TEST_F(ExcelFormsTest, ProcessesFillingOneXlsFormAtOnceConvertItOnce) {
  ScopedEnv view("VESK_VIEW_COMMAND", recorder_);
  ScopedEnv soffice("VESK_SOFFICE", CountingSoffice());
  ScopedEnv oneShot("VESK_OFFICE_INSTANCE", "none");  // one LibreOffice run per conversion
  const int fileId = StoreForm(Template("form.xls"), "Полис");
  // The mask made beforehand, so the processes only read it; then the cache emptied.
  int err = -1;
  module_->Excel_Generate_PrintFrom_Mask(err, "Полис", 0);
  ASSERT_API_OK(*module_, err);
  fs::remove_all(print::TemplateCacheFolder());
  fs::remove(appDir() / "soffice-runs.txt");
  module_.reset();
  api_.reset();  // no connection crosses the fork
  const auto results = RunAtOnce(3, [](int) {
    ScopedScriptedUi ui;
    auto api = ChildApi();
    vesk_api_032 module(10, api.get(), false, nullptr, nullptr, nullptr);
    int failed = 0;
    module.Excel_PrintForm(failed, "Полис", 7, true);
    if (failed != 0) throw std::runtime_error(module.LastMessage());
    return std::string("ok");
  }, std::chrono::minutes(5));
  for (const auto& r : results) EXPECT_EQ(r.exitCode, 0) << r.text;
  EXPECT_EQ(ReadText(appDir() / "soffice-runs.txt"), "run\n") << "converted more than once";
  const auto entries = CacheEntries();
  ASSERT_EQ(entries, std::vector<std::string>{std::to_string(fileId) + "-" + Sha256(Template("form.xls")) + ".xlsx"});
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 3u);
  for (const auto& shown : calls)
    EXPECT_EQ(print::xlsx::Workbook::FromFile(shown).Formula({1, 1}), "Полис №A-15 от 01.02.2026") << shown;
  api_ = MakeApi();
}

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
  // Nothing of the print stays in the working folder (only the folder's owner record): the converted
  // template is kept in the cache.
  for (const auto& entry : fs::directory_iterator(module_->WorkingFolder()))
    if (entry.path().filename() != ".vesk-owner") ADD_FAILURE() << entry.path();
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

// Filling an Excel form on our .xlsx engine, load to save: a 40x11 template
// with 50 marker cells and 2 check boxes (built from the LibreOffice-made test
// workbook), markers resolved from memory so only the workbook work counts.
// And a template of 20,000 formula cells filled with values: each cell with a
// shared formula of its own (a group of one, as some programs write them)
// beside its raw peer, the same cells with plain formulas.
// The same form as a legacy .xls: its first fill (converted by LibreOffice)
// and every later one (the kept conversion). Printing the filled form to PDF:
// the first print (the shared LibreOffice starts for it), a later one,
// and a LibreOffice of its own per print, beside the raw peer of one
// `soffice --headless --convert-to pdf` run.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench_support.h"
#include "print/excel.h"
#include "print/excel_markers.h"
#include "print/libre_office.h"
#include "print/run_program.h"
#include "print/shared_office.h"
#include "print/template_cache.h"
#include "print/xlsx/package.h"
#include "print/xlsx/workbook.h"

namespace {

namespace fs = std::filesystem;
using vesk::print::xlsx::Package;
using vesk::print::xlsx::Workbook;

const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path f = fs::temp_directory_path() / "vesk_excel_bench";
    fs::create_directories(f);
    return f;
  }();
  return folder;
}

// The template: every cell of A1:K40 filled, every ninth one a marker.
const std::string& TemplatePath() {
  static const std::string path = [] {
    Workbook book = Workbook::FromFile(VESK_SOURCE_DIR "/tests/data/excel/form_checkbox.xlsx");
    int markers = 0;
    for (int row = 1; row <= 40; ++row)
      for (int column = 1; column <= 11; ++column) {
        const bool marker = ((row - 1) * 11 + column) % 9 == 0 && markers < 50;
        if (marker) ++markers;
        book.SetValue({row, column}, marker ? "Поле " + std::to_string(markers) + ": ##POLIS#F" + std::to_string(markers) + "#"
                                            : (column % 2 ? "текст " + std::to_string(row) : std::to_string(row * column)));
      }
    const std::string out = (Folder() / "template.xlsx").string();
    book.Save(out);
    return out;
  }();
  return path;
}

std::string Resolve(const std::string& marker) { return "значение " + marker.substr(9, marker.size() - 10); }
void Ignore(const std::string&) {}

void BM_FillForm(benchmark::State& state) {
  const std::string path = TemplatePath();
  const std::string out = (Folder() / "filled.xlsx").string();
  for (auto _ : state) {
    Workbook book = Workbook::FromFile(path);
    const auto used = book.Used();
    for (int row = used->first.row; row <= used->last.row; ++row)
      for (int column = used->first.column; column <= used->last.column; ++column) {
        const std::string text = book.Formula({row, column});
        if (text.find("##") == std::string::npos) continue;
        const std::string value = vesk::print::ReplaceMarkers(text, text[0] == '=', Resolve, Ignore, Ignore);
        if (value != text) book.SetValue({row, column}, value);
      }
    for (int i = 1; i <= book.CheckBoxCount(); ++i) book.SetCheckBoxValue(i, true);
    book.Save(out);
  }
}
BENCHMARK(BM_FillForm)->Unit(benchmark::kMillisecond);

constexpr int kFormulaRows = 2000;
constexpr int kFormulaColumns = 10;

// B1:K2000, each cell =A<row>+<column>, as a shared formula of its own or plain.
const std::string& FormulaTemplatePath(bool shared) {
  static std::map<bool, std::string> paths;
  auto& path = paths[shared];
  if (!path.empty()) return path;
  std::string rows;
  int si = 0;
  for (int row = 1; row <= kFormulaRows; ++row) {
    rows += "<row r=\"" + std::to_string(row) + "\">";
    for (int column = 2; column <= kFormulaColumns + 1; ++column) {
      const std::string name = std::string(1, static_cast<char>('A' + column - 1)) + std::to_string(row);
      const std::string formula = "A" + std::to_string(row) + "+" + std::to_string(column);
      rows += "<c r=\"" + name + "\">" +
              (shared ? "<f t=\"shared\" ref=\"" + name + "\" si=\"" + std::to_string(si++) + "\">" : std::string("<f>")) +
              formula + "</f><v>0</v></c>";
    }
    rows += "</row>";
  }
  Package package = Package::FromFile(VESK_SOURCE_DIR "/tests/data/excel/form.xlsx");
  package.Replace("xl/worksheets/sheet1.xml",
                  "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows +
                      "</sheetData></worksheet>");
  path = (Folder() / (shared ? "shared_formulas.xlsx" : "plain_formulas.xlsx")).string();
  package.Save(path);
  return path;
}

void FillFormulaCells(benchmark::State& state, bool shared) {
  const std::string path = FormulaTemplatePath(shared);
  for (auto _ : state) {
    Workbook book = Workbook::FromFile(path);
    for (int row = 1; row <= kFormulaRows; ++row)
      for (int column = 2; column <= kFormulaColumns + 1; ++column) book.SetValue({row, column}, std::to_string(row));
    benchmark::DoNotOptimize(book.Formula({kFormulaRows, kFormulaColumns + 1}));
  }
  state.counters["cells"] = kFormulaRows * kFormulaColumns;
}

void BM_FillSharedFormulaCells(benchmark::State& state) { FillFormulaCells(state, true); }
void BM_FillPlainFormulaCells(benchmark::State& state) { FillFormulaCells(state, false); }
BENCHMARK(BM_FillSharedFormulaCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillPlainFormulaCells)->Unit(benchmark::kMillisecond);
// The API object the Excel class reports through, in an application folder
// of its own (the cache of converted templates), with the shared LibreOffice
// in a runtime folder of its own and a print command that does nothing.
vesk_api_032& Api() {
  static vesk::bench::BenchApi bench("excel");
  static const bool once = [] {
    const fs::path office = Folder() / "office";
    fs::create_directories(office);
    fs::permissions(office, fs::perms::owner_all);
    ::setenv("VESK_OFFICE_DIR", office.c_str(), 1);
    ::setenv("VESK_PRINT_COMMAND", "true", 1);
    return true;
  }();
  (void)once;
  return bench.api();
}

const std::string& XlsTemplatePath() {
  static const std::string path = [] {
    Api();
    const fs::path folder = Folder() / "xls";
    fs::create_directories(folder);
    return vesk::print::ConvertWithLibreOffice(TemplatePath(), "xls", folder.string());
  }();
  return path;
}

void FillOpened(vesk::print::Excel& excel) {
  const auto range = excel.ScanRange();
  for (int row = range.first.row; row <= range.last.row; ++row)
    for (int column = range.first.column; column <= range.last.column; ++column) {
      const std::string text = excel.GetCellFormula(row, column);
      if (text.find("##") == std::string::npos) continue;
      const std::string value = vesk::print::ReplaceMarkers(text, text[0] == '=', Resolve, Ignore, Ignore);
      if (value != text) excel.SetCellValue(row, column, value);
    }
  for (int i = 1; i <= excel.GetCheckBoxCount(); ++i) excel.SetCheckBoxValue(i, true);
}

// Arg 0: the first fill of a stored .xls form (no kept conversion; the
// shared LibreOffice running); 1: a later fill; 2: a fill that converts with a
// LibreOffice of its own, as every fill did before conversions were kept.
void BM_XlsFormFill(benchmark::State& state) {
  const std::string xls = XlsTemplatePath();
  const std::string out = (Folder() / "filled_xls.xlsx").string();
  vesk::print::Excel warm(Api());
  warm.OpenTemplate(xls, 1);
  ::setenv("VESK_OFFICE_INSTANCE", state.range(0) == 2 ? "none" : "shared", 1);
  for (auto _ : state) {
    if (state.range(0) != 1) {
      state.PauseTiming();
      fs::remove_all(vesk::print::TemplateCacheFolder());
      state.ResumeTiming();
    }
    vesk::print::Excel excel(Api());
    excel.OpenTemplate(xls, 1);
    if (!excel.HasSheet()) state.SkipWithError(Api().LastMessage().c_str());
    FillOpened(excel);
    excel.SaveAs(out);
  }
  ::unsetenv("VESK_OFFICE_INSTANCE");
}
BENCHMARK(BM_XlsFormFill)->Arg(0)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_XlsFormFill)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A module's API object on a database with the host's schema, a calculation
// row holding the 50 fields, and the .xls form stored with its mask made.
vesk_api_032& FormModule() {
  static std::unique_ptr<vesk_api_032> module = [] {
    vesk_api_032& api = Api();
    auto exec = [&](const std::string& sql) {
      int err = 0;
      api.dbExecuteQueryGO(err, sql);
      if (err != 0) throw std::runtime_error(api.LastMessage());
    };
    std::ifstream schema(VESK_SOURCE_DIR "/sql/host_schema.sql", std::ios::binary);
    exec(std::string(std::istreambuf_iterator<char>(schema), {}));
    exec("insert into _vesk_meta_data_ (id,versiya,id_product,deleted) values (12,'v1',3,0)");
    exec("insert into _vesk_moduli_ (id,id_produkta,versiya_meta_data) values (10,3,'v1')");
    std::string columns, values;
    for (int i = 1; i <= 50; ++i) {
      columns += ", f" + std::to_string(i) + " varchar(40)";
      values += ", 'значение " + std::to_string(i) + "'";
    }
    exec("create table polis (id integer, calc_id integer" + columns + ")");
    exec("insert into polis values (1, 7" + values + ")");
    int err = 0;
    auto first = std::make_unique<vesk_api_032>(10, &api, false, nullptr, nullptr, nullptr);
    first->Internal_Generate_Simple_Meta_Data(err, "polis", "calc_id", false);
    exec("update _vesk_meta_data_tables_ set meta_table_name='POLIS'");
    exec("update _vesk_meta_data_columns_ set meta_column_name=upper(column_name)");
    const long id = first->dbAddUpdateFileToStore(err, XlsTemplatePath(), 0, false);
    exec("insert into _vesk_excel_forms_ (id,name,id_meta_data,id_form_in_file_store) values (" + std::to_string(id) +
         ",'Полис',12," + std::to_string(id) + ")");
    auto loaded = std::make_unique<vesk_api_032>(10, &api, false, nullptr, nullptr, nullptr);  // the registry preloaded
    loaded->Excel_Generate_PrintFrom_Mask(err, "Полис", 0);
    if (err != 0) throw std::runtime_error(loaded->LastMessage());
    ::setenv("VESK_VIEW_COMMAND", "true", 1);
    return loaded;
  }();
  return *module;
}

// The whole operation a module calls: Excel_PrintForm of the stored .xls form,
// shown (the viewer does nothing). Arg 0: its first fill (no kept
// conversion); 1: a later one.
void BM_XlsFormPrintFormShown(benchmark::State& state) {
  vesk_api_032& module = FormModule();
  int err = 0;
  module.Excel_PrintForm(err, "Полис", 7, true);
  for (auto _ : state) {
    if (state.range(0) == 0) {
      state.PauseTiming();
      fs::remove_all(vesk::print::TemplateCacheFolder());
      state.ResumeTiming();
    }
    module.Excel_PrintForm(err, "Полис", 7, true);
    if (err != 0) state.SkipWithError(module.LastMessage().c_str());
  }
}
BENCHMARK(BM_XlsFormPrintFormShown)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_XlsFormPrintFormShown)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Waits until the shared LibreOffice of the benchmark's runtime folder has
// ended, as before the first print of a user's day.
void NoSharedOffice() {
  const int pid = vesk::print::SharedOfficePid();
  vesk::print::ReleaseSharedOffice();
  for (int i = 0; i < 600 && pid > 0; ++i, ::usleep(100000)) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto state = line.find(") ");
    if (line.empty() || (state != std::string::npos && line[state + 2] == 'Z')) break;
  }
}

// Arg 0: a first print (no shared LibreOffice yet); 1: a later print; 2: a
// LibreOffice of its own per print (as every print was before the shared one).
void BM_PrintOut(benchmark::State& state) {
  vesk::print::Excel excel(Api());
  excel.OpenTemplate(TemplatePath(), 0);
  FillOpened(excel);
  ::setenv("VESK_OFFICE_INSTANCE", state.range(0) == 2 ? "none" : "shared", 1);
  if (state.range(0) == 1) excel.PrintOut();  // the first, which starts the shared LibreOffice
  for (auto _ : state) {
    if (state.range(0) == 0) {
      state.PauseTiming();
      NoSharedOffice();
      state.ResumeTiming();
    }
    excel.PrintOut();
  }
  ::unsetenv("VESK_OFFICE_INSTANCE");
}
BENCHMARK(BM_PrintOut)->Arg(0)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The raw peer: one `soffice --headless --convert-to pdf` of the filled form,
// with a profile kept between runs (LibreOffice's own default).
void BM_SofficeConvertToPdf(benchmark::State& state) {
  const fs::path folder = Folder() / "raw";
  fs::create_directories(folder);
  const std::string filled = (folder / "filled.xlsx").string();
  {
    vesk::print::Excel excel(Api());
    excel.OpenTemplate(TemplatePath(), 0);
    FillOpened(excel);
    excel.SaveAs(filled);
  }
  vesk::print::ProgramRun run;
  run.args = {"soffice", "-env:UserInstallation=file://" + (folder / "profile").string(), "--headless",
              "--convert-to", "pdf", "--outdir", folder.string(), filled};
  run.timeout = std::chrono::seconds(120);
  run.what = "soffice";
  run.quiet = true;
  vesk::print::RunProgram(run);  // the profile made
  for (auto _ : state) vesk::print::RunProgram(run);
}
BENCHMARK(BM_SofficeConvertToPdf)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

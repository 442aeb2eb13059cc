// Filling an Excel form on our .xlsx engine, load to save: a 40x11 template
// with 50 marker cells and 2 check boxes (built from the LibreOffice-made test
// workbook), markers resolved from memory so only the workbook work counts.
// And a template of 20,000 formula cells filled with values: each cell with a
// shared formula of its own (a group of one, as some programs write them)
// beside its raw peer, the same cells with plain formulas.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>

#include "print/excel_markers.h"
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

void BM_FillForm(benchmark::State& state) {
  const std::string path = TemplatePath();
  const std::string out = (Folder() / "filled.xlsx").string();
  auto resolve = [](const std::string& marker) { return "значение " + marker.substr(9, marker.size() - 10); };
  auto ignore = [](const std::string&) {};
  for (auto _ : state) {
    Workbook book = Workbook::FromFile(path);
    const auto used = book.Used();
    for (int row = used->first.row; row <= used->last.row; ++row)
      for (int column = used->first.column; column <= used->last.column; ++column) {
        const std::string text = book.Formula({row, column});
        if (text.find("##") == std::string::npos) continue;
        const std::string value = vesk::print::ReplaceMarkers(text, text[0] == '=', resolve, ignore, ignore);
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

}  // namespace

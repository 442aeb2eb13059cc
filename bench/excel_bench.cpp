// Filling an Excel form on our .xlsx engine, load to save: a 40x11 template
// with 50 marker cells and 2 check boxes (built from the LibreOffice-made test
// workbook), markers resolved from memory so only the workbook work counts.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>

#include "print/excel_markers.h"
#include "print/xlsx/workbook.h"

namespace {

namespace fs = std::filesystem;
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

}  // namespace

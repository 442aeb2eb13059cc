// Excel print forms: fill a stored template for a calculation into a file (and
// a PDF), and list the markers a workbook holds.

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

#include "api/Tvesk_api.h"
#include "api/error_codes.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "print/excel.h"
#include "print/excel_markers.h"
#include "print/libre_office.h"
#include "print/xlsx/cell_reference.h"
#include "rtl/ansi_string.h"
#include "rtl/temporary_folder.h"

using vesk::api::kOk;

namespace vesk::cli {

namespace {

namespace fs = std::filesystem;

// Holds the parsed values of both excel subcommands. Only one subcommand runs per invocation, so
// sharing one object is harmless even though fill and markers both bind calcId. withCalc is never
// parsed itself: the --calc option sets it.
struct ExcelArgs {
  long templateId = 0;
  int calcId = 0;
  std::string out;
  bool pdf = false;
  std::string file;
  bool withCalc = false;
};

// Opens the workbook (unpacked from the store as `storedFileId`, or 0) or
// fails with the reason the API object recorded.
void OpenOrFail(print::Excel& excel, vesk_api& api, const std::string& path, long storedFileId = 0) {
  // Success is judged by HasSheet after OpenTemplate, not by any return value. The message
  // therefore depends on the API having recorded a reason.
  excel.OpenTemplate(path, storedFileId);
  if (!excel.HasSheet()) throw CommandFailure{"cannot open " + path + ": " + api.LastMessage()};
}

// The used range to scan; a workbook too large to scan is a data error.
print::xlsx::UsedRange Range(print::Excel& excel, const std::string& what) {
  try {
    // A runtime_error from ScanRange becomes a CommandFailure naming what was scanned, so it is
    // reported like any other command failure.
    return excel.ScanRange();
  } catch (const std::runtime_error& e) {
    throw CommandFailure{"cannot scan " + what + ": " + e.what()};
  }
}

}  // namespace

void AddExcelCommands(CLI::App& app, GlobalOptions& g) {
  auto* excel = app.add_subcommand("excel", "Excel print forms");
  excel->require_subcommand(1);
  auto a = std::make_shared<ExcelArgs>();

  auto* fill = excel->add_subcommand("fill", "fill a stored template for a calculation (use --module for its metadata)");
  fill->add_option("template_id", a->templateId, "file store id of the template")->required();
  fill->add_option("calc_id", a->calcId, "calculation id")->required();
  fill->add_option("--out", a->out, "the filled workbook (default: the template's name with _filled.xlsx)");
  fill->add_flag("--pdf", a->pdf, "also a PDF of it beside, made by LibreOffice");
  fill->callback([&g, a] {
    // An explicit --out has its folder checked before the session opens. A relative path is
    // resolved against the current directory first.
    if (!a->out.empty()) RequireFolder(fs::absolute(a->out).parent_path().string(), "the output folder");
    Session s(g);
    auto& api = ModuleApi(s);
    // The template and the calculation are checked to exist before anything is unpacked.
    RequireStoredFile(s, a->templateId);
    RequireCalculation(s, a->calcId);
    int err = kOk;
    const std::string name = api.dbGetFileNameInStore(err, a->templateId);
    s.Check(err, "reading the template");
    if (name.empty()) throw CommandFailure{"stored file " + std::to_string(a->templateId) + " has no name", 1};
    // The template is unpacked into a temporary folder under its stored name, which is why that
    // name is joined to the folder's path to open it.
    const rtl::TemporaryFolder folder("vesk-excel-");
    const fs::path work = folder.Path();
    api.dbSaveFileFromStore(err, a->templateId, work.string(), false);
    s.Check(err, "unpacking the template");
    print::Excel book(api);
    OpenOrFail(book, api, (work / name).string(), a->templateId);
    // Check boxes are numbered from 1. A box whose name the substitution returns unchanged holds
    // no resolvable marker and keeps its state. Otherwise a trimmed result of "True" or "1" ticks
    // the box, and anything else clears it.
    for (int i = 1; i <= book.GetCheckBoxCount(); ++i) {
      const std::string box = book.GetCheckBoxName(i);
      const std::string value = api.ZamenaVsehPoley_excel(box, a->calcId, false);
      if (value != box) book.SetCheckBoxValue(i, rtl::Trim(value) == "True" || rtl::Trim(value) == "1");
    }
    const auto range = Range(book, name);
    for (int row = range.first.row; row <= range.last.row; ++row)
      for (int column = range.first.column; column <= range.last.column; ++column) {
        const std::string text = book.GetCellFormula(row, column);
        // Only cells containing "##" are substituted. This also guarantees the text is non-empty,
        // so text[0] is in range. The third argument tells the substitution whether the cell holds
        // a formula.
        if (text.find("##") == std::string::npos) continue;
        const std::string value = api.ZamenaVsehPoley_excel(text, a->calcId, text[0] == '=');
        // A cell is written only when the substitution changed its text.
        if (value != text) book.SetCellValue(row, column, value);
      }
    // The default output goes to the current directory: a template named "Form.xlsx" gives
    // "Form_filled.xlsx".
    const std::string out =
        a->out.empty() ? fs::path(name).stem().string() + "_filled.xlsx" : a->out;
    book.SaveAs(out);
    std::cout << out << "\n";
    if (a->pdf) {
      const fs::path target(out);
      // The PDF folder is the workbook's own folder, or "." when --out is a bare file name. The
      // printed line is what ConvertWithLibreOffice returns.
      std::cout << print::ConvertWithLibreOffice(
                       out, "pdf", target.has_parent_path() ? target.parent_path().string() : std::string("."))
                << "\n";
    }
  });

  auto* markers = excel->add_subcommand("markers", "list the field markers of a workbook (.xlsx or .xls)");
  markers->add_option("file", a->file, "the workbook")->required();
  markers->add_option("--calc", a->calcId, "also what each resolves to for this calculation")
      ->each([a](const std::string&) { a->withCalc = true; });
  markers->callback([&g, a] {
    RequireFile(a->file, "the workbook");
    // The session's second argument follows withCalc. The module object and the calculation check
    // are only involved when --calc was given.
    Session s(g, a->withCalc);
    vesk_api_032* module = a->withCalc ? &ModuleApi(s) : nullptr;
    if (module) RequireCalculation(s, a->calcId);
    print::Excel book(s.Api());
    OpenOrFail(book, s.Api(), a->file);
    Table table;
    table.columns = {"cell", "marker", "table", "column"};
    if (a->withCalc) table.columns.push_back("value");
    // Appends one row per marker that FindMarkers finds in text. Text without markers adds
    // nothing, so plain or empty cells leave no rows. The value column is filled only when a
    // module object exists.
    auto add = [&](const std::string& where, const std::string& text) {
      for (const auto& m : print::FindMarkers(text)) {
        std::vector<Value> row{Value::Text(where), Value::Text(m.text), Value::Text(m.table), Value::Text(m.column)};
        if (module) row.push_back(Value::Text(module->Zamena1polya_excel(m.text, a->calcId)));
        table.rows.push_back(std::move(row));
      }
    };
    // Check-box names are listed before the cells and are labelled by their number. Cells are
    // labelled by the name CellName gives them.
    for (int i = 1; i <= book.GetCheckBoxCount(); ++i) add("check box " + std::to_string(i), book.GetCheckBoxName(i));
    const auto range = Range(book, a->file);
    for (int row = range.first.row; row <= range.last.row; ++row)
      for (int column = range.first.column; column <= range.last.column; ++column)
        add(print::xlsx::CellName({row, column}), book.GetCellFormula(row, column));
    PrintTable(table, g.format);
  });
}

}  // namespace vesk::cli

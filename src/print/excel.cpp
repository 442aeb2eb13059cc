#include "print/excel.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "api/Tvesk_api.h"
#include "print/libre_office.h"
#include "print/print_command.h"
#include "print/run_program.h"
#include "print/xlsx/new_workbook.h"
#include "print/xlsx/workbook.h"
#include "rtl/app_folder.h"
#include "rtl/settings.h"
#include "ui/ui_services.h"

namespace fs = std::filesystem;

namespace vesk::print {

namespace {

// The name a spreadsheet program gives the workbook it adds.
constexpr const char* kNewWorkbookName = "Книга1.xlsx";

}  // namespace

std::string XlsxOf(const std::string& path) {
  const fs::path source(path);
  if (!rtl::SameText(source.extension().string(), ".xls")) return path;
  fs::path converted = source;
  converted.replace_extension(".xlsx");
  std::error_code ec;
  if (fs::exists(converted, ec) && fs::last_write_time(converted, ec) >= fs::last_write_time(source, ec))
    return converted.string();
  const std::string folder = source.has_parent_path() ? source.parent_path().string() : std::string(".");
  return ConvertWithLibreOffice(path, "xlsx", folder);
}

Excel::Excel(vesk_api& api) : api_(api) {}

Excel::~Excel() = default;

void Excel::Open(AnsiString fileName) {
  workbook_.reset();
  visible_ = false;
  shown_copy_.clear();
  try {
    if (fileName.empty()) {
      // A new workbook; the copy a print makes goes to a folder of its own.
      new_book_folder_.emplace("vesk-book-");
      path_ = (fs::path(new_book_folder_->Path()) / kNewWorkbookName).string();
      workbook_ = std::make_unique<xlsx::Workbook>(xlsx::NewWorkbookPackage());
      return;
    }
    path_ = XlsxOf(fileName);
    workbook_ = std::make_unique<xlsx::Workbook>(xlsx::Workbook::FromFile(path_));
  } catch (const std::exception& e) {
    vesk::api::ShowMessageBox(api_, "Ошибка открытия книги Microsoft Excel!", "Ошибка", MB_OK | MB_ICONERROR);
    api_.Internal_SetLastError(e.what());  // the reason, after the box's own line
  }
}

xlsx::Workbook& Excel::Sheet() {
  if (!workbook_) throw std::runtime_error("no workbook is open");
  return *workbook_;
}

void Excel::SetVisible(bool flag) {
  if (workbook_) visible_ = flag;
}

AnsiString Excel::GetUsedRangeAddress() { return Sheet().UsedRangeAddress(); }

xlsx::UsedRange Excel::ScanRange() {
  const auto used = Sheet().Used();
  if (!used) return {{1, 1}, {1, 1}};
  const long long cells = static_cast<long long>(used->last.row - used->first.row + 1) *
                          (used->last.column - used->first.column + 1);
  if (cells > kMaxScanCells)
    throw std::runtime_error("область листа " + Sheet().UsedRangeAddress() + " слишком велика (" +
                             std::to_string(cells) + " ячеек)");
  return *used;
}

// Unlike the two-letter reading of the Windows workstation, every column of a
// sheet (up to XFD) is read.
int Excel::ColumnNumber(AnsiString letters) {
  const auto column = xlsx::ColumnFromLetters(letters);
  if (!column) throw std::invalid_argument("not a column: '" + letters + "'");
  return *column;
}

AnsiString Excel::GetCellFormula(int row, int column) { return Sheet().Formula({row, column}); }

void Excel::SetCellValue(int row, int column, AnsiString text) { Sheet().SetValue({row, column}, text); }

int Excel::GetCheckBoxCount() { return Sheet().CheckBoxCount(); }

AnsiString Excel::GetCheckBoxName(int index) { return Sheet().CheckBoxName(index); }

void Excel::SetCheckBoxValue(int index, bool flag) { Sheet().SetCheckBoxValue(index, flag); }

void Excel::SaveAs(const std::string& path) { Sheet().Save(path); }

void Excel::PrintOut() {
  xlsx::Workbook& sheet = Sheet();
  const fs::path source(path_);
  const fs::path folder = source.has_parent_path() ? source.parent_path() : fs::path(".");
  const fs::path copy = folder / (source.stem().string() + "_print.xlsx");
  sheet.Save(copy.string());
  std::error_code ec;
  try {
    const std::string pdf = ConvertWithLibreOffice(copy.string(), "pdf", folder.string());
    try {
      RunPrintCommand(rtl::Setting("VESK_PRINTER", ""), pdf);
    } catch (...) {
      fs::remove(pdf, ec);
      throw;
    }
    fs::remove(pdf, ec);
  } catch (...) {
    fs::remove(copy, ec);
    throw;
  }
  fs::remove(copy, ec);
}

void Excel::Close() {
  if (!workbook_) return;
  std::unique_ptr<xlsx::Workbook> workbook = std::move(workbook_);
  if (!visible_) return;
  // The print removes its copy and the API object its working folder while the
  // viewer may still be opening the file: the shown copy lives elsewhere.
  const fs::path folder = fs::path(rtl::AppFolder()) / "system" / "shown";
  fs::create_directories(folder);
  const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
  const fs::path target = folder / (fs::path(path_).stem().string() + "_" + std::to_string(stamp) + ".xlsx");
  workbook->Save(target.string());
  shown_copy_ = target.string();
  const std::string viewer = rtl::Setting("VESK_VIEW_COMMAND", "xdg-open");
  ProgramRun run;
  run.args = {viewer, shown_copy_};
  run.timeout = std::chrono::seconds(10);
  run.what = "the viewer command " + viewer;
  run.leave_running = true;  // a viewer that stays open is fine
  RunProgram(run);
}

}  // namespace vesk::print

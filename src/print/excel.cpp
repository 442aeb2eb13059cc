#include "print/excel.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "api/Tvesk_api.h"
#include "print/libre_office.h"
#include "print/print_command.h"
#include "print/run_program.h"
#include "print/template_cache.h"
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

Excel::Excel(vesk_api& api) : api_(api) {}

Excel::~Excel() = default;

void Excel::Open(AnsiString fileName) { OpenTemplate(std::move(fileName), 0); }

void Excel::OpenTemplate(AnsiString fileName, long storedFileId) {
  workbook_.reset();
  own_folder_.reset();
  visible_ = false;
  shown_copy_.clear();
  try {
    if (fileName.empty()) {
      name_ = fs::path(kNewWorkbookName).stem().string();
      path_.clear();
      workbook_ = std::make_unique<xlsx::Workbook>(xlsx::NewWorkbookPackage());
      return;
    }
    name_ = fs::path(fileName).stem().string();
    path_ = fileName;
    // An .xls is converted where nothing of the user's can be read or
    // replaced: a workbook of the same name may stand beside it.
    if (rtl::SameText(fs::path(fileName).extension().string(), ".xls")) {
      if (storedFileId > 0) {
        path_ = CachedXlsxOf(fileName, storedFileId);
      } else {
        own_folder_.emplace("vesk-xls-");
        path_ = ConvertWithLibreOffice(fileName, "xlsx", own_folder_->Path());
      }
    }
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
  // The filled copy and its PDF in a folder of their own, removed after the
  // print: the template may lie in the shared cache.
  const rtl::TemporaryFolder folder("vesk-print-");
  const fs::path copy = fs::path(folder.Path()) / (name_ + "_print.xlsx");
  sheet.Save(copy.string());
  RunPrintCommand(rtl::Setting("VESK_PRINTER", ""), ConvertWithLibreOffice(copy.string(), "pdf", folder.Path()));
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
  const fs::path target = folder / (name_ + "_" + std::to_string(stamp) + ".xlsx");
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

#pragma once

// The spreadsheet the Excel print forms fill, with the operations and names a
// Windows workstation sends to Excel, over our own .xlsx engine: no
// spreadsheet program runs to fill a form. A legacy .xls is converted to .xlsx
// with LibreOffice, never beside it: a stored template into the cache of
// converted templates, any other workbook into a folder of the object's own.
// PrintOut hands a PDF of the filled copy to the print command; a visible workbook is saved where it outlives the print
// and opened with the viewer command (VESK_VIEW_COMMAND, default xdg-open).

#include <memory>
#include <optional>
#include <string>

#include "print/xlsx/cell_reference.h"
#include "rtl/ansi_string.h"
#include "rtl/temporary_folder.h"

class vesk_api;

namespace vesk::print {

namespace xlsx {
class Workbook;
}

// The most cells a scan of a sheet's used range visits.
inline constexpr long long kMaxScanCells = 2'000'000;

class Excel {
 public:
  // Message boxes and their log lines go through `api`.
  explicit Excel(vesk_api& api);
  ~Excel();
  Excel(const Excel&) = delete;
  Excel& operator=(const Excel&) = delete;

  // Opens the workbook (an .xls is converted first), or adds a new empty one
  // when the name is empty. A failure shows
  // "Ошибка открытия книги Microsoft Excel!" and leaves no sheet: the
  // operations below then throw.
  void Open(AnsiString fileName);
  // Open for a template unpacked from the file store as `storedFileId`: an
  // .xls is converted once per stored version and kept.
  void OpenTemplate(AnsiString fileName, long storedFileId);
  void SetVisible(bool flag);
  AnsiString GetUsedRangeAddress();
  int ColumnNumber(AnsiString letters);
  AnsiString GetCellFormula(int row, int column);
  void SetCellValue(int row, int column, AnsiString text);
  int GetCheckBoxCount();
  AnsiString GetCheckBoxName(int index);
  void SetCheckBoxValue(int index, bool flag);
  void PrintOut();
  // A visible workbook is saved for the viewer and shown; an invisible one is
  // discarded.
  void Close();

  // Not in the Windows workstation's interface.
  bool HasSheet() const { return workbook_ != nullptr; }
  // The used range a cell-by-cell scan visits (A1 alone for an empty sheet).
  // Throws std::runtime_error for one of more than kMaxScanCells cells
  // (content out at XFD1048576), which would take hours.
  xlsx::UsedRange ScanRange();
  bool Visible() const { return visible_; }
  void SaveAs(const std::string& path);
  // Where Close left the workbook it showed; "" when none.
  const std::string& ShownCopy() const { return shown_copy_; }

 private:
  xlsx::Workbook& Sheet();

  vesk_api& api_;
  std::unique_ptr<xlsx::Workbook> workbook_;
  std::string path_;  // the .xlsx read
  std::string name_;  // the name copies of the workbook take: the opened file's, without extension
  std::optional<rtl::TemporaryFolder> own_folder_;  // a new workbook's or a converted .xls's
  bool visible_ = false;
  std::string shown_copy_;
};

}  // namespace vesk::print

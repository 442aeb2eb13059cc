#pragma once

// The spreadsheet the Excel print forms fill, with the operations and names a
// Windows workstation sends to Excel, over our own .xlsx engine: no
// spreadsheet program runs to fill a form. A legacy .xls template is converted
// to .xlsx once with LibreOffice; PrintOut hands a PDF of the filled copy to
// the print command; a visible workbook is saved where it outlives the print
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
  std::string path_;
  std::optional<rtl::TemporaryFolder> new_book_folder_;
  bool visible_ = false;
  std::string shown_copy_;
};

// The .xlsx copy of a legacy .xls workbook beside it, converted when missing
// or older than the .xls; any other path unchanged.
std::string XlsxOf(const std::string& path);

}  // namespace vesk::print

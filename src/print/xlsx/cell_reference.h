#pragma once

// A1 references of a worksheet: column letters and numbers, cell addresses,
// and moving the relative references of a formula (shared formulas are stored
// once and apply to a block of cells).

#include <optional>
#include <string>
#include <string_view>

namespace vesk::print::xlsx {

// The last row and column a worksheet can have (XFD1048576).
inline constexpr int kMaxRow = 1048576;
inline constexpr int kMaxColumn = 16384;

struct CellRef {
  int row = 0;     // from 1
  int column = 0;  // from 1
};

struct UsedRange {
  CellRef first;
  CellRef last;
};

// "A" = 1 ... "XFD" = 16384, any case; nullopt for anything else.
std::optional<int> ColumnFromLetters(std::string_view letters);
std::string ColumnLetters(int column);
// "B12" or "$B$12".
std::optional<CellRef> ParseCellRef(std::string_view text);
std::string CellName(CellRef ref);  // "B12"
std::string AbsoluteCellName(CellRef ref);  // "$B$12"

// The formula with every relative row moved by `rows` and column by `columns`
// (string literals, sheet-qualified names and functions are left alone).
std::string ShiftFormula(std::string_view formula, int rows, int columns);

}  // namespace vesk::print::xlsx

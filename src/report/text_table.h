#pragma once

// The texts of a laid-out report as rows and columns, for the exports that
// have no page geometry (CSV, HTML, spreadsheets, RTF, OpenDocument): texts
// whose tops are within a few pixels share a row, and the columns are the
// distinct left edges of texts over the whole report.

#include <QString>
#include <vector>

#include "report/prepared_report.h"

namespace vesk::report {

struct TableCell {
  int column = 0;
  QString text;
  bool bold = false;
  HAlign align = HAlign::Left;
  QRectF rect;  // where the text stands on its page
};

using TableRow = std::vector<TableCell>;  // by column, ascending

struct TextTable {
  int columns = 0;
  std::vector<std::vector<TableRow>> pages;
};

TextTable BuildTextTable(const PreparedReport& report);

}  // namespace vesk::report

// Arbitrary bytes as an .xlsx workbook: opened, every cell of a bounded used
// range read, the check boxes read and set, and the result saved to memory's
// temporary folder. std::exception is the only allowed failure.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>

#include "print/xlsx/workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vesk::print::xlsx;
  try {
    Workbook book(std::string(reinterpret_cast<const char*>(data), size));
    (void)book.UsedRangeAddress();
    if (const auto used = book.Used()) {
      const int lastRow = std::min(used->last.row, used->first.row + 64);
      const int lastColumn = std::min(used->last.column, used->first.column + 64);
      for (int row = used->first.row; row <= lastRow; ++row)
        for (int column = used->first.column; column <= lastColumn; ++column) (void)book.Formula({row, column});
      book.SetValue(used->first, "=A1&\"x\"");
      book.SetValue(used->last, "12,5");
    }
    for (int i = 1; i <= book.CheckBoxCount(); ++i) {
      (void)book.CheckBoxName(i);
      book.SetCheckBoxValue(i, i % 2 == 1);
    }
    const std::string out = "/tmp/xlsx_fuzz_" + std::to_string(::getpid()) + ".xlsx";
    book.Save(out);
    ::unlink(out.c_str());
  } catch (const std::exception&) {
  }
  return 0;
}

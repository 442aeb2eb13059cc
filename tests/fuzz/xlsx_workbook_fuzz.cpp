// Arbitrary bytes as an .xlsx workbook: opened, every cell of a bounded used
// range read, the check boxes read and set, and the result saved to the
// temporary folder. std::exception is the only allowed failure.
//
// An input starting with "PK" is the zip file itself. Any other input is the
// package's parts as name NUL content NUL ..., so that mutations reach the XML
// (a mutated zip mostly fails its checksums before any XML is read).
// xlsx_workbook_seeds.py makes both kinds of seed from the test templates.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "print/xlsx/package.h"
#include "print/xlsx/workbook.h"

namespace {

using vesk::print::xlsx::Package;
using vesk::print::xlsx::Workbook;

Package PackageOf(std::string_view data) {
  if (data.substr(0, 2) == "PK") return Package(std::string(data));
  Package package = Package::New();
  for (int parts = 0; !data.empty() && parts < 64; ++parts) {
    const auto nameEnd = data.find('\0');
    const std::string name(data.substr(0, nameEnd));
    data.remove_prefix(nameEnd == std::string_view::npos ? data.size() : nameEnd + 1);
    const auto contentEnd = data.find('\0');
    package.Replace(name, std::string(data.substr(0, contentEnd)));
    data.remove_prefix(contentEnd == std::string_view::npos ? data.size() : contentEnd + 1);
  }
  return package;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    Workbook book(PackageOf(std::string_view(reinterpret_cast<const char*>(data), size)));
    (void)book.UsedRangeAddress();
    if (const auto used = book.Used()) {
      const int lastRow = std::min(used->last.row, used->first.row + 64);
      const int lastColumn = std::min(used->last.column, used->first.column + 64);
      for (int row = used->first.row; row <= lastRow; ++row)
        for (int column = used->first.column; column <= lastColumn; ++column) (void)book.Formula({row, column});
      book.SetValue(used->first, "=A1&\"x\"");
      book.SetValue(used->last, "12,5");
      book.SetValue({used->last.row + 1, used->first.column}, "13.12.2026");
    }
    for (int i = 1; i <= book.CheckBoxCount(); ++i) {
      (void)book.CheckBoxName(i);
      book.SetCheckBoxValue(i, i % 2 == 1);
      (void)book.CheckBoxValue(i);
    }
    const std::string out = "/tmp/xlsx_fuzz_" + std::to_string(::getpid()) + ".xlsx";
    book.Save(out);
    ::unlink(out.c_str());
  } catch (const std::exception&) {
  }
  return 0;
}

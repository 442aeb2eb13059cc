#pragma once

// The package of a new workbook, as a spreadsheet program adds one: a single
// empty worksheet "Лист1" and the default style.

#include "print/xlsx/package.h"

namespace vesk::print::xlsx {

Package NewWorkbookPackage();

}  // namespace vesk::print::xlsx

#pragma once

// LibreOffice headless as a converter: a legacy .xls template to .xlsx, a
// filled workbook to PDF, a report's spreadsheet to .xls. Conversions go to the
// LibreOffice the user's processes share (print/shared_office.h); when it
// cannot be had, each runs a LibreOffice of its own with a fresh profile
// (/tmp/vesk-lo-<pid>-XXXXXX, removed afterwards), so a LibreOffice the user
// has open, or another conversion, does not take the job. VESK_SOFFICE names
// the program (default soffice), VESK_SOFFICE_TIMEOUT_S bounds each conversion
// (default 120): at the limit LibreOffice and everything it started are killed
// before its profile goes.

#include <string>

namespace vesk::print {

// Converts `source` to `format` ("xlsx", "xls", "pdf", "csv", "ods") into
// `folder` and returns the new file's path. Paths reach LibreOffice absolute,
// so a file named "-x.xls" is no option. Throws with the reason (LibreOffice
// missing included).
std::string ConvertWithLibreOffice(const std::string& source, const std::string& format, const std::string& folder);

}  // namespace vesk::print

#pragma once

// The export writers, one per family; each throws with the reason when the
// file cannot be written.

#include <QString>

#include "print/report_engine.h"
#include "report/prepared_report.h"

namespace vesk::report {

// PDF through QPdfWriter: fonts embedded (subsets), texts kept as text.
void WritePdf(const PreparedReport& report, const QString& path);
// Page images at 96 dpi: the first page to `path`, page n (n > 1) to the
// same name with ".n" before the extension. BMP, JPEG and TIFF through Qt's
// image writers, GIF through giflib.
void WriteImages(const PreparedReport& report, const QString& path, ExportFormat format);
// Text on a character grid: TXT with a form feed between pages, SimpleText
// without page breaks and without empty lines.
void WriteText(const PreparedReport& report, const QString& path, bool simple);
// The report's texts by rows: CSV (";"-separated, UTF-8 with a byte-order
// mark), HTML tables, spreadsheet XML, RTF, and OpenDocument files.
void WriteCsv(const PreparedReport& report, const QString& path);
void WriteHtml(const PreparedReport& report, const QString& path);
void WriteSpreadsheetXml(const PreparedReport& report, const QString& path);
void WriteRtf(const PreparedReport& report, const QString& path);
void WriteOds(const PreparedReport& report, const QString& path);
void WriteOdt(const PreparedReport& report, const QString& path);
// A legacy Excel workbook: the ODS converted by LibreOffice headless.
void WriteXls(const PreparedReport& report, const QString& path);

}  // namespace vesk::report

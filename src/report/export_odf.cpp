// OpenDocument exports (a spreadsheet with the report's rows, a text document
// with a table per page) and the legacy Excel workbook LibreOffice makes of
// the spreadsheet.

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "print/libre_office.h"
#include "report/exports.h"
#include "report/text_table.h"

namespace vesk::report {

namespace {

// toHtmlEscaped escapes &, <, > and ", which is enough for both element text and attribute values.
QString X(const QString& s) { return s.toHtmlEscaped(); }

// A cell's paragraphs: one per line of its text.
QString Paragraphs(const QString& text) {
  QString out;
  for (QString line : text.split(QLatin1Char('\n'))) {
    // A stray CR is removed, so "a\r\nb" gives the paragraphs "a" and "b". Empty text still gives
    // one empty paragraph, because splitting "" yields one empty piece.
    line.remove(QLatin1Char('\r'));
    out += QStringLiteral("<text:p>") + X(line) + QStringLiteral("</text:p>");
  }
  return out;
}

// These namespace declarations are shared by the spreadsheet and text content documents, both ODF
// 1.2.
const char* kNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " office:version=\"1.2\"";

void WritePackage(const QString& path, const char* mimeType, const QString& content) {
  // Any existing file is removed before the archive is created, and ZIP_TRUNCATE also empties one
  // that is left.
  QFile::remove(path);
  int error = 0;
  zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) throw std::runtime_error("cannot write the file " + path.toStdString());
  // Each part is copied to a malloc buffer that libzip frees with its source (freep 1). If the
  // source cannot be made, the copy is freed here. If zip_file_add fails, freeing the source frees
  // the copy too.
  auto add = [&](const char* name, const QByteArray& bytes, bool store) {
    auto* copy = static_cast<char*>(std::malloc(static_cast<std::size_t>(bytes.size()) + 1));
    if (!copy) return false;
    std::memcpy(copy, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    zip_source_t* source = zip_source_buffer(zip, copy, static_cast<zip_uint64_t>(bytes.size()), 1);
    if (!source) {
      std::free(copy);
      return false;
    }
    const zip_int64_t index = zip_file_add(zip, name, source, ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(source);
      return false;
    }
    // The mimetype entry comes first and uncompressed, as the format asks.
    return !store || zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) == 0;
  };
  // The manifest lists only the package root, with its media type, and content.xml; no other parts
  // are written.
  const QByteArray manifest = QByteArray(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">\n"
      " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" manifest:media-type=\"") +
      mimeType +
      "\"/>\n <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
      "</manifest:manifest>\n";
  // The order matters, since mimetype must be the first entry. The && chain stops at the first
  // part that fails.
  const bool ok = add("mimetype", mimeType, true) && add("META-INF/manifest.xml", manifest, false) &&
                  add("content.xml", content.toUtf8(), false);
  if (!ok) {
    zip_discard(zip);
    throw std::runtime_error("cannot write the file " + path.toStdString());
  }
  // When zip_close fails the archive stays open, so it is discarded to release it without writing.
  if (zip_close(zip) != 0) {
    zip_discard(zip);
    throw std::runtime_error("cannot write the file " + path.toStdString());
  }
}

// Two automatic styles: "b" for bold cells, and "P1", a paragraph that starts a new page and is
// used between the tables of a text document.
QString Automatic() {
  return QStringLiteral(
      "<office:automatic-styles>"
      "<style:style style:name=\"b\" style:family=\"table-cell\"><style:text-properties fo:font-weight=\"bold\"/></style:style>"
      "<style:style style:name=\"P1\" style:family=\"paragraph\"><style:paragraph-properties fo:break-before=\"page\"/></style:style>"
      "</office:automatic-styles>");
}

// At least one column is declared. Gaps are counted from the cell before, so cells at columns 0
// and 3 of a 5-column table give the cell, 2 repeated empty cells, the cell, then 1 repeated empty
// cell to fill the row.
QString TableXml(const QString& name, const std::vector<TableRow>& rows, int columns) {
  QString out = QStringLiteral("<table:table table:name=\"%1\"><table:table-column table:number-columns-repeated=\"%2\"/>")
                    .arg(X(name))
                    .arg(std::max(1, columns));
  for (const auto& row : rows) {
    out += QStringLiteral("<table:table-row>");
    int column = 0;
    for (const auto& cell : row) {
      if (cell.column > column)
        out += QStringLiteral("<table:table-cell table:number-columns-repeated=\"%1\"/>").arg(cell.column - column);
      out += QStringLiteral("<table:table-cell office:value-type=\"string\"%1>")
                 .arg(cell.bold ? QStringLiteral(" table:style-name=\"b\"") : QString()) +
             Paragraphs(cell.text) + QStringLiteral("</table:table-cell>");
      column = cell.column + 1;
    }
    if (column < columns)
      out += QStringLiteral("<table:table-cell table:number-columns-repeated=\"%1\"/>").arg(columns - column);
    // A row with no cells in a table of zero columns still gets one empty cell, and a table with
    // no rows gets one empty row.
    if (row.empty() && columns == 0) out += QStringLiteral("<table:table-cell/>");
    out += QStringLiteral("</table:table-row>");
  }
  if (rows.empty()) out += QStringLiteral("<table:table-row><table:table-cell/></table:table-row>");
  return out + QStringLiteral("</table:table>");
}

}  // namespace

// The rows of all pages go one after another into a single sheet named "Report".
void WriteOds(const PreparedReport& report, const QString& path) {
  const TextTable table = BuildTextTable(report);
  std::vector<TableRow> rows;
  for (const auto& page : table.pages) rows.insert(rows.end(), page.begin(), page.end());
  const QString content = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content") +
                          QLatin1String(kNamespaces) + QLatin1Char('>') + Automatic() +
                          QStringLiteral("<office:body><office:spreadsheet>") +
                          TableXml(QStringLiteral("Report"), rows, table.columns) +
                          QStringLiteral("</office:spreadsheet></office:body></office:document-content>\n");
  WritePackage(path, "application/vnd.oasis.opendocument.spreadsheet", content);
}

// Each page becomes its own table, Page1, Page2 and so on. Every table after the first is preceded
// by an empty P1 paragraph, so it starts on a new page.
void WriteOdt(const PreparedReport& report, const QString& path) {
  const TextTable table = BuildTextTable(report);
  QString body;
  for (std::size_t p = 0; p < table.pages.size(); ++p) {
    if (p > 0) body += QStringLiteral("<text:p text:style-name=\"P1\"/>");
    body += TableXml(QStringLiteral("Page%1").arg(p + 1), table.pages[p], table.columns);
  }
  const QString content = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content") +
                          QLatin1String(kNamespaces) + QLatin1Char('>') + Automatic() +
                          QStringLiteral("<office:body><office:text>") + body +
                          QStringLiteral("</office:text></office:body></office:document-content>\n");
  WritePackage(path, "application/vnd.oasis.opendocument.text", content);
}

void WriteXls(const PreparedReport& report, const QString& path) {
  // The ODS and the converted file are made in a temporary folder, which QTemporaryDir removes
  // with its contents when it goes out of scope, after the copy.
  QTemporaryDir work;
  if (!work.isValid()) throw std::runtime_error("XLS: no temporary folder");
  const QString ods = work.filePath(QStringLiteral("report.ods"));
  WriteOds(report, ods);
  // The one way LibreOffice runs: a profile of its own, bounded in time, and at
  // the limit its whole process group ended before the profile is removed.
  std::string xls;
  try {
    xls = print::ConvertWithLibreOffice(QFile::encodeName(ods).toStdString(), "xls", QFile::encodeName(work.path()).toStdString());
  } catch (const std::exception& e) {
    // A conversion error is thrown again with an "XLS: " prefix.
    throw std::runtime_error(std::string("XLS: ") + e.what());
  }
  // QFile::copy does not overwrite, so an existing target is removed first.
  QFile::remove(path);
  if (!QFile::copy(QFile::decodeName(xls.c_str()), path)) throw std::runtime_error("cannot write the file " + path.toStdString());
}

}  // namespace vesk::report

// The exports of the report's texts by rows: CSV, HTML, spreadsheet XML, RTF.

#include <QFile>
#include <stdexcept>

#include "report/exports.h"
#include "report/text_table.h"

namespace vesk::report {

namespace {

// Opens the file for writing, replacing any old content, and throws if the open, the write of
// every byte or the flush fails, so a short write also counts as a failure.
void Save(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
    throw std::runtime_error("cannot write the file " + path.toStdString());
}

// Quotes a field only when it holds the ';' separator, a double quote or a line break, doubling
// each inner quote: a"b;c becomes "a""b;c" while plain text passes unchanged.
QString CsvField(const QString& text) {
  if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
      !text.contains(QLatin1Char('\r')))
    return text;
  QString quoted = text;
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Every row with a cell per column, empty where no text stands.
template <class Visit>
void ForEachCell(const TableRow& row, int columns, Visit visit) {
  // Cells are matched in the row's order: one is taken only when its column equals the current
  // index. With 3 columns and cells at columns 0 and 2 the visits are (0, cell), (1, null), (2,
  // cell).
  std::size_t next = 0;
  for (int c = 0; c < columns; ++c) {
    const TableCell* cell = next < row.size() && row[next].column == c ? &row[next++] : nullptr;
    visit(c, cell);
  }
}

// QString::toHtmlEscaped replaces <, >, & and the double quote with entities, which serves both
// the HTML and the spreadsheet XML output.
QString Xml(const QString& s) { return s.toHtmlEscaped(); }

QString RtfText(const QString& s) {
  QString out;
  for (const QChar ch : s) {
    const char16_t c = ch.unicode();
    if (c == '\\' || c == '{' || c == '}') out += QLatin1Char('\\') + ch;
    else if (c == '\n') out += QStringLiteral("\\line ");
    else if (c == '\r') continue;
    else if (c < 128) out += ch;
    else out += QStringLiteral("\\u%1?").arg(static_cast<int>(static_cast<qint16>(c)));
  }
  return out;
}

}  // namespace

void WriteCsv(const PreparedReport& report, const QString& path) {
  const TextTable table = BuildTextTable(report);
  QString out;
  for (const auto& page : table.pages)
    for (const auto& row : page) {
      QStringList fields;
      ForEachCell(row, table.columns, [&](int, const TableCell* cell) { fields << (cell ? CsvField(cell->text) : QString()); });
      out += fields.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
  Save(path, "\xEF\xBB\xBF" + out.toUtf8());
}

// Each page becomes its own table. Empty <td> elements keep the columns lined up, since rows only
// list the cells that hold text.
void WriteHtml(const PreparedReport& report, const QString& path) {
  const TextTable table = BuildTextTable(report);
  QString out = QStringLiteral(
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Report</title>\n"
      "<style>table{border-collapse:collapse;margin-bottom:2em}td{padding:1px 4px;vertical-align:top;"
      "font-family:Arial,sans-serif;font-size:10pt}</style>\n</head>\n<body>\n");
  for (const auto& page : table.pages) {
    out += QStringLiteral("<table>\n");
    for (const auto& row : page) {
      out += QStringLiteral("<tr>");
      ForEachCell(row, table.columns, [&](int, const TableCell* cell) {
        if (!cell) {
          out += QStringLiteral("<td></td>");
          return;
        }
        QString style;
        if (cell->bold) style += QStringLiteral("font-weight:bold;");
        if (cell->align == HAlign::Right) style += QStringLiteral("text-align:right;");
        if (cell->align == HAlign::Center) style += QStringLiteral("text-align:center;");
        // Escaping comes before the <br> substitution; in the reverse order the inserted tags
        // would be escaped into visible text.
        QString text = Xml(cell->text);
        text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        text.remove(QLatin1Char('\r'));
        out += (style.isEmpty() ? QStringLiteral("<td>") : QStringLiteral("<td style=\"%1\">").arg(style)) + text +
               QStringLiteral("</td>");
      });
      out += QStringLiteral("</tr>\n");
    }
    out += QStringLiteral("</table>\n");
  }
  out += QStringLiteral("</body>\n</html>\n");
  Save(path, out.toUtf8());
}

// Every page goes into one worksheet, one Row per table row. Each Cell carries ss:Index = column +
// 1 because the format counts columns from 1 and lets empty columns be skipped. Every value is
// typed String, and bold cells refer to the style "b" declared in the header.
void WriteSpreadsheetXml(const PreparedReport& report, const QString& path) {
  const TextTable table = BuildTextTable(report);
  QString out = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
      "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
      "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
      "<Styles><Style ss:ID=\"b\"><Font ss:Bold=\"1\"/></Style></Styles>\n"
      "<Worksheet ss:Name=\"Report\">\n<Table>\n");
  for (const auto& page : table.pages)
    for (const auto& row : page) {
      out += QStringLiteral("<Row>");
      for (const auto& cell : row)
        out += QStringLiteral("<Cell ss:Index=\"%1\"%2><Data ss:Type=\"String\">%3</Data></Cell>")
                   .arg(cell.column + 1)
                   .arg(cell.bold ? QStringLiteral(" ss:StyleID=\"b\"") : QString())
                   .arg(Xml(cell.text));
      out += QStringLiteral("</Row>\n");
    }
  out += QStringLiteral("</Table>\n</Worksheet>\n</Workbook>\n");
  Save(path, out.toUtf8());
}

// Pages are separated by \page and a row's cells are joined by \tab in the order they are stored,
// so an absent column leaves no tab behind. RtfText emits only ASCII, so the Latin-1 conversion
// keeps every character.
void WriteRtf(const PreparedReport& report, const QString& path) {
  const TextTable table = BuildTextTable(report);
  QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\fs20\n");
  for (std::size_t p = 0; p < table.pages.size(); ++p) {
    if (p > 0) out += QStringLiteral("\\page\n");
    for (const auto& row : table.pages[p]) {
      QStringList cells;
      for (const auto& cell : row)
        cells << (cell.bold ? QStringLiteral("{\\b ") + RtfText(cell.text) + QLatin1Char('}') : RtfText(cell.text));
      out += QStringLiteral("\\pard ") + cells.join(QStringLiteral("\\tab ")) + QStringLiteral("\\par\n");
    }
  }
  out += QStringLiteral("}\n");
  Save(path, out.toLatin1());
}

}  // namespace vesk::report

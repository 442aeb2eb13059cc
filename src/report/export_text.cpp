/*
 * Lays each page's text rows onto a fixed character grid, where template pixel positions divided
 * by a character width and a line height give columns and lines. GridLines builds the lines of one
 * page, and WriteText joins them with CRLF. In the full mode pages are separated by a form feed.
 * In the simple mode empty lines are dropped and pages run on.
 */
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "report/exports.h"
#include "report/text_table.h"

namespace vesk::report {

namespace {

// One character of the grid in template pixels (about 10-point text).
constexpr double kCharWidth = 6.5;
constexpr double kLineHeight = 15;

// A page's rows of texts on the character grid. A text never overwrites
// another: it moves right past what stands there already, and rows keep
// their order, one line at least each.
QStringList GridLines(const std::vector<TableRow>& rows) {
  // next is the first line free below the previous row. A row starts at the larger of its wanted
  // line and next, so rows can only move down. A cell starts at round(left / 6.5) and spans
  // round(width / 6.5), at least 1. Left 65 and width 39 give column 10 and span 6, so a
  // right-aligned "123" starts at 13. The row's height is its tallest multi-line cell.
  QStringList lines;
  int next = 0;
  for (const auto& row : rows) {
    if (row.empty()) continue;
    const int wanted = static_cast<int>(std::lround(row.front().rect.top() / kLineHeight));
    const int first = std::max(next, wanted);
    int height = 1;
    for (const auto& cell : row) {
      const QStringList parts = cell.text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
      int col = static_cast<int>(std::lround(cell.rect.left() / kCharWidth));
      const int span = std::max(1, static_cast<int>(std::lround(cell.rect.width() / kCharWidth)));
      for (int i = 0; i < parts.size(); ++i) {
        const int at = first + i;
        while (lines.size() <= at) lines.append(QString());
        QString& line = lines[at];
        QString text = parts[i].trimmed();
        int start = col;
        if (cell.align == HAlign::Right) start = col + span - static_cast<int>(text.size());
        else if (cell.align == HAlign::Center) start = col + (span - static_cast<int>(text.size())) / 2;
        // If the line already holds 15 characters, the text starts at 16, leaving one space
        // between neighbours, and no start falls below zero.
        start = std::max({start, 0, static_cast<int>(line.size()) + (line.isEmpty() ? 0 : 1)});
        line = line.leftJustified(start, QLatin1Char(' ')) + text;
      }
      height = std::max(height, static_cast<int>(parts.size()));
    }
    next = first + height;
  }
  // A line of padding only becomes empty, so the simple mode can remove it.
  for (auto& line : lines) line = line.trimmed().isEmpty() ? QString() : line;
  return lines;
}

}  // namespace

// The form feed follows a page's last CRLF and is never written after the last page.
void WriteText(const PreparedReport& report, const QString& path, bool simple) {
  const TextTable table = BuildTextTable(report);
  QString out;
  for (std::size_t p = 0; p < table.pages.size(); ++p) {
    QStringList lines = GridLines(table.pages[p]);
    if (simple) lines.removeAll(QString());
    for (const auto& line : lines) out += line + QStringLiteral("\r\n");
    if (!simple && p + 1 < table.pages.size()) out += QLatin1Char('\f');
  }
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(out.toUtf8()) < 0 || !file.flush())
    throw std::runtime_error("cannot write the text file " + path.toStdString());
}

}  // namespace vesk::report

/*
 * Builds the table in two passes. First the left edges of non-blank texts on every page merge into
 * columns shared by the whole report; then each page's tops merge into that page's rows, and every
 * text lands in the cell IndexOf finds for its top and left. Non-text objects and texts that trim
 * to empty are skipped by every pass alike.
 */
#include "report/text_table.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace vesk::report {

namespace {

// Positions closer than this are one row or one column.
constexpr double kSnap = 3;

bool IsText(const PlacedObject& p) {
  return p.object->kind == ObjectKind::Memo || p.object->kind == ObjectKind::SysMemo;
}

// A value is kept only when it lies more than kSnap beyond the last kept one. Example: 10, 12, 14,
// 20 give 10, 14, 20, since 12 is within 3 of 10 and 14 is not.
std::vector<double> Snapped(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::vector<double> out;
  for (double v : values)
    if (out.empty() || v - out.back() > kSnap) out.push_back(v);
  return out;
}

int IndexOf(const std::vector<double>& edges, double v) {
  // The position is the last edge not beyond v + kSnap, clamped to 0. With edges 10, 14, 20, v =
  // 12 searches for 15 and lands on 14 (index 1), and v = 5 gives index 0.
  const auto it = std::upper_bound(edges.begin(), edges.end(), v + kSnap);
  return std::max(0, static_cast<int>(it - edges.begin()) - 1);
}

}  // namespace

TextTable BuildTextTable(const PreparedReport& report) {
  std::vector<double> lefts;
  for (const auto& page : report.pages)
    for (const auto& p : page.objects)
      if (IsText(p) && !p.text.trimmed().isEmpty()) lefts.push_back(p.rect.left());
  const std::vector<double> columns = Snapped(lefts);
  TextTable table;
  table.columns = static_cast<int>(columns.size());
  for (const auto& page : report.pages) {
    std::vector<double> tops;
    for (const auto& p : page.objects)
      if (IsText(p) && !p.text.trimmed().isEmpty()) tops.push_back(p.rect.top());
    const std::vector<double> rows = Snapped(tops);
    std::vector<TableRow> out(rows.size());
    for (const auto& p : page.objects) {
      if (!IsText(p) || p.text.trimmed().isEmpty()) continue;
      // Rows come from the same texts that are placed here, so IndexOf always falls within out.
      TableRow& row = out[static_cast<std::size_t>(IndexOf(rows, p.rect.top()))];
      const int column = IndexOf(columns, p.rect.left());
      auto same = std::find_if(row.begin(), row.end(), [&](const TableCell& c) { return c.column == column; });
      if (same != row.end()) {  // two texts in one cell keep both
        same->text += QLatin1Char(' ') + p.text;
        continue;
      }
      // bold is the style bit 1 that MakeFont also reads.
      row.push_back({column, p.text, (p.object->font.style & 1) != 0, p.object->hAlign, p.rect});
    }
    for (auto& row : out)
      std::sort(row.begin(), row.end(), [](const TableCell& a, const TableCell& b) { return a.column < b.column; });
    table.pages.push_back(std::move(out));
  }
  return table;
}

}  // namespace vesk::report

/*
 * Builds the statements that reload a wide row in groups of fields. Each one reuses the table and
 * the where clause of the row's own statement and repeats its first field as the key.
 */
#include "calc/wide_row_split.h"

#include "rtl/ansi_string.h"

namespace vesk::calc {

std::vector<std::string> WideRowStatements(const std::string& statement, const std::vector<std::string>& fields) {
  std::vector<std::string> statements;
  if (static_cast<int>(fields.size()) <= kWideRowGroup - 1) return statements;
  const std::string text = rtl::Trim(rtl::ReplaceAll(statement, "  ", " "));
  if (text.rfind("select ", 0) != 0) return statements;
  const auto from = text.find(" from ");
  if (from == std::string::npos) return statements;
  const auto tableStart = from + 6;
  const auto blank = text.find(' ', tableStart);
  // Only a single table word followed directly by "where " is split. A join, an alias or a missing
  // condition gives no statements.
  if (blank == std::string::npos || text.compare(blank + 1, 6, "where ") != 0) return statements;
  const std::string tail = " from " + text.substr(tableStart, blank - tableStart) + " " + text.substr(blank + 1);

  const std::string head = "select " + fields[0] + ", ";
  std::string current = head;
  const int count = static_cast<int>(fields.size());
  for (int i = 1; i < count; ++i) {
    const int counted = i + 1;
    current += "[" + fields[i] + "]";
    // Example with 40 fields: at i = 38 the count reaches 39, closing the key with fields[1..38];
    // i = 39 is the last and closes the key with fields[39].
    if (counted % kWideRowGroup == 0 || counted == count) {
      statements.push_back(current + tail);
      current = head;
    } else {
      current += ", ";
    }
  }
  return statements;
}

}  // namespace vesk::calc

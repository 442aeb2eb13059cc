/*
 * Rewrites PostgreSQL-style $N parameters as positional '?' markers and wraps the statement
 * prepared from the result, so that a value bound by number reaches every marker that stands for
 * it. ToOdbcMarkers copies the sections that SqlSectionEnd reports without change and looks for
 * markers only between them. NumberedParameters pairs the marker numbers it collected with the
 * inner statement.
 */
#include "db/odbc/odbc_markers.h"

#include <algorithm>
#include <cctype>

#include "db/sql/sql_text.h"

namespace vesk::db {
namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

class NumberedStatement final : public Statement {
 public:
  NumberedStatement(std::unique_ptr<Statement> inner, std::vector<int> numbers)
      : inner_(std::move(inner)), numbers_(std::move(numbers)) {}

  // The count is the highest number, not the number of markers. For example, "$2 … $2 … $1" has
  // three markers and two parameters.
  int ParameterCount() override { return numbers_.empty() ? 0 : *std::max_element(numbers_.begin(), numbers_.end()); }
  void Bind(int index, const Variant& value) override {
    // Inner indexes are one-based, so the k-th marker is k+1. A number with no marker binds
    // nothing.
    for (std::size_t k = 0; k < numbers_.size(); ++k)
      if (numbers_[k] == index) inner_->Bind(static_cast<int>(k) + 1, value);
  }
  std::vector<ColumnInfo> Columns() override { return inner_->Columns(); }
  std::size_t ColumnCount() override { return inner_->ColumnCount(); }
  void FetchAll(ResultSet& out) override { inner_->FetchAll(out); }
  int Execute() override { return inner_->Execute(); }

 private:
  std::unique_ptr<Statement> inner_;
  std::vector<int> numbers_;
};

}  // namespace

bool OdbcMarkers::InOrder() const {
  for (std::size_t k = 0; k < numbers.size(); ++k)
    if (numbers[k] != static_cast<int>(k) + 1) return false;
  return true;
}

OdbcMarkers ToOdbcMarkers(std::string_view sql) {
  OdbcMarkers out;
  out.sql.reserve(sql.size());
  for (std::size_t i = 0; i < sql.size();) {
    const std::size_t end = SqlSectionEnd(sql, i).value_or(sql.size());
    // A section that starts here is copied as a whole. Markers are looked for only where no
    // section starts.
    if (end != i) {
      out.sql.append(sql.substr(i, end - i));
      i = end;
      continue;
    }
    // A $ right after a word character belongs to a name (PostgreSQL allows it).
    const bool inWord = i > 0 && (std::isalnum(static_cast<unsigned char>(sql[i - 1])) || sql[i - 1] == '_');
    // For example, "a$1" keeps its $1 as part of a name, while " $12" becomes '?' with number 12.
    // Digits are read until the first non-digit.
    if (sql[i] == '$' && !inWord && i + 1 < sql.size() && Digit(sql[i + 1])) {
      std::size_t j = i + 1;
      int number = 0;
      for (; j < sql.size() && Digit(sql[j]); ++j) number = number * 10 + (sql[j] - '0');
      out.sql += '?';
      out.numbers.push_back(number);
      i = j;
      continue;
    }
    out.sql += sql[i++];
  }
  return out;
}

std::unique_ptr<Statement> NumberedParameters(std::unique_ptr<Statement> statement, std::vector<int> numbers) {
  return std::make_unique<NumberedStatement>(std::move(statement), std::move(numbers));
}

}  // namespace vesk::db

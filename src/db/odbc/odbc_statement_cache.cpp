#include "db/odbc/odbc_statement_cache.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>

#include "rtl/ansi_string.h"

namespace vesk::db {

bool ChangesDefinitions(std::string_view sql) {
  static constexpr std::array<std::string_view, 5> kWords = {"CREATE", "ALTER", "DROP", "TRUNCATE", "RENAME"};
  const auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80); };
  for (std::size_t i = 0; i < sql.size();) {
    if (!wordChar(sql[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < sql.size() && wordChar(sql[end])) ++end;
    const std::string_view word = sql.substr(i, end - i);
    if (std::any_of(kWords.begin(), kWords.end(), [&](std::string_view w) { return rtl::SameText(word, w); }))
      return true;
    i = end;
  }
  return false;
}

std::optional<PreparedOdbcStatement> OdbcStatementCache::Take(std::string_view text) {
  const std::size_t hash = std::hash<std::string_view>{}(text);
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& e) { return e.hash == hash && e.statement.text == text; });
  if (it == entries_.end()) return std::nullopt;
  PreparedOdbcStatement statement = std::move(it->statement);
  entries_.erase(it);
  return statement;
}

void OdbcStatementCache::Keep(PreparedOdbcStatement statement) {
  if (capacity_ == 0 || statement.generation != generation_) return;
  if (entries_.size() >= capacity_)
    entries_.erase(std::min_element(entries_.begin(), entries_.end(),
                                    [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; }));
  const std::size_t hash = std::hash<std::string_view>{}(statement.text);
  entries_.push_back({hash, ++clock_, std::move(statement)});
}

void OdbcStatementCache::Clear() {
  ++generation_;
  entries_.clear();
}

}  // namespace vesk::db

// Statement rewriting, the single place every statement of the library
// passes: the date function of the dialect, and the dictionary tables of the
// metadata version under their stored names ("tarif" -> "tarif_12").

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "api/Tvesk_api.h"
#include "api/process_state.h"
#include "api/error_codes.h"
#include "db/cursor/query.h"
#include "db/sql/sql_dialect.h"
#include "rtl/ansi_string.h"

using vesk::api::kOk;

namespace {

using vesk::rtl::ReplaceAll;

// The copy in which names are searched: delimiters blanked, upper case. Upper
// case keeps every byte position: Latin and Cyrillic letters keep their length.
std::string MatchingCopy(const std::string& s) {
  static const auto kDelimiter = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : std::string_view(" .()=,[]-+*/'")) table[c] = true;
    return table;
  }();
  std::string copy = s;
  for (char& c : copy)
    if (kDelimiter[static_cast<unsigned char>(c)]) c = ' ';
  return vesk::rtl::UpperCase(copy);
}

// The order of the name list: by length first, so that most comparisons of a
// statement's word with a name compare two lengths only.
bool NameBefore(std::string_view a, std::string_view b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// The upper-case names of the dictionary tables among the cursor's rows, in
// NameBefore order.
std::vector<std::string> DictionaryTableNames(TADOQuery& tables) {
  std::vector<std::string> names;
  TField& isDictionary = tables.FieldByName("is_spravochnik");
  TField& tableName = tables.FieldByName("table_name");
  for (tables.First(); !tables.Eof(); tables.Next())
    if (isDictionary.AsBoolean()) names.push_back(vesk::rtl::UpperCase(tableName.AsString()));
  std::sort(names.begin(), names.end(), NameBefore);
  return names;
}

// Appends `suffix` to every whole-word occurrence of a name of `names` (from
// DictionaryTableNames). The statement's words are looked up among the names,
// so the work grows with the statement plus the registry, not with their
// product.
void AddSuffixes(std::string& s, const std::vector<std::string>& names, const std::string& suffix) {
  if (names.empty()) return;
  const std::string copy = MatchingCopy(s);
  std::vector<std::size_t> ends;  // where a dictionary name ends in `s`
  for (std::size_t p = 0; p < copy.size();) {
    if (copy[p] == ' ') {
      ++p;
      continue;
    }
    const std::size_t end = std::min(copy.find(' ', p), copy.size());
    if (std::binary_search(names.begin(), names.end(), std::string_view(copy).substr(p, end - p), NameBefore))
      ends.push_back(end);
    p = end;
  }
  // From the end, so that each insertion leaves the earlier positions valid.
  for (auto it = ends.rbegin(); it != ends.rend(); ++it) s.insert(*it, suffix);
}

// Trimmed like rtl::Trim, without a copy when there is nothing to trim (the
// usual case).
void TrimInPlace(std::string& s) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  if (s.empty() || (!blank(s.front()) && !blank(s.back()))) return;
  s = vesk::rtl::Trim(s);
}

}  // namespace

AnsiString vesk_api::dbReplaseSpravochnikTablesInString(AnsiString statement) {
  const bool logged = vesk::api::Process().advanced_logging;
  const auto started = logged ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
  std::string s = vesk::db::DialectFor(db_dialect_).AdaptDateFunctions(std::move(statement));

  if (substitution_ && module_id_ > 0) {
    std::string suffix(1, '_');
    suffix.append(std::to_string(meta_data_id_));
    substitution_ = false;
    TADOQuery* ownCursor = nullptr;
    try {
      if (meta_data_id_ > 0) {
        TADOQuery* tables = meta_tables_cursor_;
        if (class_level_ < 2 || tables == nullptr) {
          int err = kOk;
          ownCursor = dbGetCursor(err,
                                  "select * from _vesk_meta_data_tables_ where id_meta_data=" +
                                      std::to_string(meta_data_id_) + " and deleted=0",
                                  1, 1);
          if (err != kOk) throw std::runtime_error(last_message_);
          tables = ownCursor;
        }
        if (ownCursor != nullptr) {
          AddSuffixes(s, DictionaryTableNames(*ownCursor), suffix);
        } else {
          // The preloaded cursor never changes, so its names are read once.
          if (dictionary_names_of_ != tables) {
            dictionary_names_ = DictionaryTableNames(*tables);
            dictionary_names_of_ = tables;
          }
          AddSuffixes(s, dictionary_names_, suffix);
        }
      }
    } catch (const std::exception& e) {
      Internal_SetLastError(e.what());
      s.clear();
    }
    if (ownCursor != nullptr) {
      int ignored = 0;
      dbCloseCursor(ignored, ownCursor);
    }
    substitution_ = true;
  }

  if (logged) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    Internal_SetLastError("Информация: ReplaseSpravochnikTablesInString " + s + " время: " + std::to_string(ms));
  }
  TrimInPlace(s);
  return s;
}

AnsiString vesk_api_011::dbReplaseSpravochnikTableNamesByMeatData(AnsiString statement) {
  return dbReplaseSpravochnikTablesInString(std::move(statement));
}

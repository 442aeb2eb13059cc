// Statement rewriting, the single place every statement of the library
// passes: the date function of the dialect, and the dictionary tables of the
// metadata version under their stored names ("tarif" -> "tarif_12").

#include <chrono>
#include <string>

#include "api/Tvesk_api.h"
#include "api/process_state.h"
#include "db/connection_kinds.h"
#include "db/cursor/query.h"
#include "rtl/ansi_string.h"

namespace {

using vesk::rtl::ReplaceAll;

std::string AdaptDateFunctions(std::string s, int dialect) {
  switch (dialect) {
    case vesk::db::kDialectMsSql:
      return ReplaceAll(s, "Now()", "GetDate()", true);
    case vesk::db::kDialectAccess:
      return ReplaceAll(s, "GetDate()", "Now()", true);
    case vesk::db::kDialectOracle:
      return ReplaceAll(ReplaceAll(s, "GetDate()", "sysdate", true), "Now()", "sysdate", true);
    default:
      return s;
  }
}

// The copy in which names are searched: delimiters blanked, upper case. Upper
// case keeps every byte position: Latin and Cyrillic letters keep their length.
std::string MatchingCopy(const std::string& s) {
  static constexpr std::string_view kDelimiters = " .()=,[]-+*/'";
  std::string copy = s;
  for (char& c : copy)
    if (kDelimiters.find(c) != std::string_view::npos) c = ' ';
  return vesk::rtl::UpperCase(copy);
}

// Appends `suffix` to every whole-word occurrence of each dictionary table of
// the cursor's rows.
void AddSuffixes(std::string& s, TADOQuery& tables, const std::string& suffix) {
  std::string copy = MatchingCopy(s);
  for (tables.First(); !tables.Eof(); tables.Next()) {
    if (!tables.FieldByName("is_spravochnik").AsBoolean()) continue;
    std::string name(1, ' ');
    name.append(vesk::rtl::UpperCase(tables.FieldByName("table_name").AsString())).append(1, ' ');
    for (auto p = copy.find(name); p != std::string::npos; p = copy.find(name)) {
      const std::size_t at = p + name.size() - 1;
      s.insert(at, suffix);
      copy.insert(at, suffix);
    }
  }
}

}  // namespace

AnsiString vesk_api::dbReplaseSpravochnikTablesInString(AnsiString statement) {
  const auto started = std::chrono::steady_clock::now();
  const std::string adapted = AdaptDateFunctions(std::move(statement), db_dialect_);
  std::string s;
  s.reserve(adapted.size() + 2);
  s.append(1, ' ').append(adapted).append(1, ' ');

  if (substitution_ && module_id_ > 0) {
    std::string suffix(1, '_');
    suffix.append(std::to_string(meta_data_id_));
    substitution_ = false;
    TADOQuery* ownCursor = nullptr;
    try {
      if (meta_data_id_ > 0) {
        TADOQuery* tables = meta_tables_cursor_;
        if (class_level_ < 2 || tables == nullptr) {
          int err = 0;
          ownCursor = dbGetCursor(err,
                                  "select * from _vesk_meta_data_tables_ where id_meta_data=" +
                                      std::to_string(meta_data_id_) + " and deleted=0",
                                  1, 1);
          if (err != 0) throw std::runtime_error(last_message_);
          tables = ownCursor;
        }
        AddSuffixes(s, *tables, suffix);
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

  if (vesk::api::Process().advanced_logging) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    Internal_SetLastError("Информация: ReplaseSpravochnikTablesInString " + s + " время: " + std::to_string(ms));
  }
  return vesk::rtl::Trim(s);
}

AnsiString vesk_api_011::dbReplaseSpravochnikTableNamesByMeatData(AnsiString statement) {
  return dbReplaseSpravochnikTablesInString(std::move(statement));
}

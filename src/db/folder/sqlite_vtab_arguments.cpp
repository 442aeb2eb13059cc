/*
 * Turns the arguments SQLite passes to a virtual table's connect call into a map from known
 * lower-case keys to unquoted values, throwing VtabArgumentError at the first bad argument.
 * QuoteVtabArgument builds the quoted form that this parser turns back into the same value.
 */
#include "db/folder/sqlite_vtab_arguments.h"

#include <algorithm>

#include "rtl/ansi_string.h"

namespace vesk::db {

std::map<std::string, std::string> ParseVtabArguments(std::string_view module, int argc, const char* const* argv,
                                                      std::initializer_list<std::string_view> known) {
  std::map<std::string, std::string> out;
  // SQLite puts the module, database and table names in argv[0..2], so the key=value arguments
  // begin at argv[3].
  for (int i = 3; i < argc; ++i) {
    const std::string_view arg = argv[i] ? std::string_view(argv[i]) : std::string_view();
    const std::size_t eq = arg.find('=');
    if (eq == std::string_view::npos)
      throw VtabArgumentError(std::string(module) + ": argument '" + rtl::Trim(arg) + "' is not key=value");
    // Trimmed and lower-cased, so " File =x" matches "file"; `known` must therefore be lower case.
    std::string key = rtl::LowerCase(rtl::Trim(arg.substr(0, eq)));
    if (std::find(known.begin(), known.end(), key) == known.end())
      throw VtabArgumentError(std::string(module) + ": unknown parameter '" + key + "'");
    if (out.count(key)) throw VtabArgumentError(std::string(module) + ": parameter '" + key + "' is given twice");
    std::string value = rtl::Trim(arg.substr(eq + 1));
    // Matching outer ' or " are removed and each doubled quote inside becomes one: 'it''s' gives
    // it's.
    if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front()) {
      const char q = value.front();
      std::string unquoted;
      for (std::size_t j = 1; j + 1 < value.size(); ++j) {
        unquoted += value[j];
        if (value[j] == q && j + 2 < value.size() && value[j + 1] == q) ++j;
      }
      value = std::move(unquoted);
    }
    out.emplace(std::move(key), std::move(value));
  }
  return out;
}

std::string QuoteVtabArgument(std::string_view value) {
  std::string out = "'";
  for (char c : value) {
    out += c;
    if (c == '\'') out += '\'';
  }
  out += '\'';
  return out;
}

}  // namespace vesk::db

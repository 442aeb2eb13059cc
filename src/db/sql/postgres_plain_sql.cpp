/*
 * Walks the statement once, copying each section that SqlSectionEnd reports (texts, quoted names,
 * comments) and each run of word characters. It rewrites only bracketed names, non-ASCII words
 * and, when IsTableDefinition found create or alter table first, type words. One flag, expectName,
 * decides whether a word is taken as a name and kept, or looked up as a Jet type. It is set after
 * "(", ",", table, column, add and drop, and cleared by any other word or non-comment section.
 */
#include "db/sql/postgres_plain_sql.h"

#include <array>
#include <cctype>
#include <utility>

#include "db/sql/sql_text.h"
#include "rtl/ansi_string.h"

namespace vesk::db {
namespace {

// Keys are lower case; words are lowered before the lookup, so Memo and MEMO both match memo.
constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kJetTypes{{
    {"bit", "smallint"},
    {"yesno", "smallint"},
    {"logical", "smallint"},
    {"image", "bytea"},
    {"longbinary", "bytea"},
    {"oleobject", "bytea"},
    {"memo", "text"},
    {"longtext", "text"},
    {"datetime", "timestamp"},
    {"counter", "serial"},
    {"autoincrement", "serial"},
    {"currency", "numeric(19,4)"},
    {"byte", "smallint"},
    {"tinyint", "smallint"},
    {"long", "integer"},
}};

// Bytes from 0x80 up count as word characters, so a multibyte name stays one word.
bool WordChar(unsigned char c) { return c == '_' || c >= 0x80 || (c >= '0' && c <= '9') || std::isalpha(c); }

// A double quote inside is doubled, so a"b becomes "a""b".
std::string QuotedLower(std::string_view name) {
  std::string out = "\"";
  for (char c : rtl::LowerCase(name)) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Whether the statement, after blanks and comments, creates or alters a table.
bool IsTableDefinition(std::string_view sql) {
  std::size_t i = 0;
  while (i < sql.size()) {
    if (static_cast<unsigned char>(sql[i]) <= ' ') {
      ++i;
      continue;
    }
    // Blanks and comment sections are skipped; a text, a bracketed name or a byte that starts no
    // section ends the scan.
    const std::size_t end = SqlSectionEnd(sql, i).value_or(sql.size());
    if (end == i || (sql[i] != '-' && sql[i] != '/')) break;
    i = end;
  }
  const std::string start = rtl::LowerCase(sql.substr(i, 64));
  return start.rfind("create table", 0) == 0 || start.rfind("alter table", 0) == 0;
}

}  // namespace

std::string PostgresPlainSql(std::string_view sql) {
  const bool definition = IsTableDefinition(sql);
  std::string out;
  out.reserve(sql.size() + 16);
  // In a table definition a name comes after "(", "," and the words table,
  // column, add and drop; any other word may be a type.
  bool expectName = true;
  for (std::size_t i = 0; i < sql.size();) {
    const std::size_t end = SqlSectionEnd(sql, i).value_or(sql.size());
    // A section is copied whole, apart from a bracketed name, which is re-quoted.
    if (end != i) {
      if (sql[i] == '[')
        out += QuotedLower(UnquoteSqlSection(sql.substr(i, end - i)));
      else
        out.append(sql.substr(i, end - i));
      // A comment leaves expectName as it was, so "(-- note\n id" still reads id as a name.
      if (sql[i] != '-' && sql[i] != '/') expectName = false;
      i = end;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(sql[i]);
    if (!WordChar(c) || (c >= '0' && c <= '9')) {
      // A number runs with its digits and letters (1e5) untouched.
      std::size_t j = i + 1;
      // A digit pulls in the word characters after it, so 1e5 is never split into a type word.
      if (c >= '0' && c <= '9')
        while (j < sql.size() && WordChar(static_cast<unsigned char>(sql[j]))) ++j;
      if (c == '(' || c == ',') expectName = true;
      out.append(sql.substr(i, j - i));
      i = j;
      continue;
    }
    std::size_t j = i;
    bool ascii = true;
    for (; j < sql.size() && WordChar(static_cast<unsigned char>(sql[j])); ++j)
      ascii = ascii && static_cast<unsigned char>(sql[j]) < 0x80;
    const std::string_view word = sql.substr(i, j - i);
    i = j;
    // Non-ASCII words are always quoted, even outside table definitions.
    if (!ascii) {
      out += QuotedLower(word);
      expectName = false;
      continue;
    }
    if (!definition) {
      out.append(word);
      continue;
    }
    const std::string lower = rtl::LowerCase(word);
    std::string_view replacement = word;
    // A word in name position is never replaced, so a column named memo keeps its name.
    if (!expectName) {
      for (const auto& [jet, pg] : kJetTypes)
        if (lower == jet) replacement = pg;
      // "double" alone is Jet's; "double precision" is already PostgreSQL's.
      if (lower == "double" && rtl::LowerCase(rtl::Trim(sql.substr(i, 10))) != "precision")
        replacement = "double precision";
    }
    out.append(replacement);
    // Every word decides the next one's role, so in "add column x memo", x is a name and memo a
    // type.
    expectName = lower == "table" || lower == "column" || lower == "add" || lower == "drop";
  }
  return out;
}

}  // namespace vesk::db

/*
 * Turns an OLE DB connection string into an ODBC one, and reads and writes ODBC attribute text.
 * OdbcConnectionString chooses a branch by the Provider item, and each branch builds its result
 * through Add, which quotes every value with OdbcAttributeValue and joins the items with ';'.
 * HasOdbcAttribute and MaskedOdbcConnectionString both parse through OdbcAttributes. It reads
 * braced values the way OdbcAttributeValue writes them, so a value written by Add comes back
 * whole.
 */
#include "db/odbc/odbc_connection_string.h"

#include <utility>
#include <vector>

#include "rtl/ansi_string.h"
#include "rtl/settings.h"

namespace vesk::db {
namespace {

// The prefix is compared without regard to letter case, so "sqloledb.1" matches "SQLOLEDB"; a text
// shorter than the prefix never matches.
bool StartsWithText(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && rtl::SameText(s.substr(0, prefix.size()), prefix);
}

void Add(std::string& out, std::string_view key, std::string_view value) {
  // A ';' goes in only between items, so the result never starts with a separator.
  if (!out.empty()) out += ';';
  out += key;
  out += '=';
  out += OdbcAttributeValue(value);
}

// The item of `cs` named `key` when present (even empty).
void AddItem(std::string& out, std::string_view odbcKey, const ConnectionString& cs, std::string_view key) {
  if (auto v = cs.Find(key)) Add(out, odbcKey, *v);
}

// The attributes of an ODBC string: key=value items split at ';', a value in
// braces runs to its closing brace ('}}' inside stands for '}').
std::vector<std::pair<std::string, std::string>> OdbcAttributes(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> items;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t eq = text.find('=', i);
    const std::size_t semi = text.find(';', i);
    // A segment with no '=' before its ';' (or none at all) is a bare key: "DSN;UID=a" gives
    // ("DSN","") then ("UID","a"). Blank segments such as ";;" add nothing.
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
      if (const std::string key = rtl::Trim(text.substr(i, semi == std::string_view::npos ? text.npos : semi - i));
          !key.empty())
        items.emplace_back(key, std::string());
      if (semi == std::string_view::npos) break;
      i = semi + 1;
      continue;
    }
    std::string key = rtl::Trim(text.substr(i, eq - i));
    std::size_t j = eq + 1;
    while (j < text.size() && text[j] == ' ') ++j;
    std::string value;
    // Example: "PWD={a;b}}c};UID=u" reads a, ';', b, then '}}' as '}', then c, and stops at the
    // lone '}', giving "a;b}c". An unclosed brace runs to the end of the text.
    if (j < text.size() && text[j] == '{') {
      for (++j; j < text.size(); ++j) {
        if (text[j] == '}') {
          if (j + 1 < text.size() && text[j + 1] == '}') {
            value += '}';
            ++j;
            continue;
          }
          ++j;
          break;
        }
        value += text[j];
      }
      // Anything between the closing brace and the next ';' is dropped.
      const std::size_t next = text.find(';', j);
      i = next == std::string_view::npos ? text.size() : next + 1;
    } else {
      const std::size_t next = text.find(';', j);
      value = rtl::Trim(text.substr(j, next == std::string_view::npos ? text.npos : next - j));
      i = next == std::string_view::npos ? text.size() : next + 1;
    }
    // An item with an empty key, as in "=x", is dropped.
    if (!key.empty()) items.emplace_back(std::move(key), std::move(value));
  }
  return items;
}

}  // namespace

std::string OdbcAttributeValue(std::string_view value) {
  // A leading or trailing space also needs braces, because OdbcAttributes trims unbraced values.
  // Examples: " pw" becomes "{ pw}", "a}b" becomes "{a}}b}", and "" stays "".
  const bool plain = value.find_first_of(";{}=") == std::string_view::npos &&
                     (value.empty() || (value.front() != ' ' && value.back() != ' '));
  if (plain) return std::string(value);
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  out += '}';
  return out;
}

std::optional<std::string> OdbcConnectionString(const std::string& text, const ConnectionString& cs) {
  const std::string provider = rtl::Trim(cs.Value("Provider"));
  if (provider.empty()) {
    // With no Provider, the caller's own text is returned unchanged when it names a Driver or DSN.
    if (cs.Has("Driver") || cs.Has("DSN")) return text;
    return std::nullopt;
  }
  std::string out;
  if (StartsWithText(provider, "SQLOLEDB") || StartsWithText(provider, "SQLNCLI") ||
      StartsWithText(provider, "MSOLEDBSQL")) {
    // The driver name comes from a site setting. Each AddItem maps an OLE DB key to its ODBC key
    // and leaves out keys that cs lacks.
    Add(out, "Driver", rtl::Setting("VESK_ODBC_DRIVER_MSSQL", "FreeTDS"));
    AddItem(out, "Server", cs, "Data Source");
    AddItem(out, "Database", cs, "Initial Catalog");
    AddItem(out, "UID", cs, "User ID");
    AddItem(out, "PWD", cs, "Password");
    return out;
  }
  if (StartsWithText(provider, "MSDAORA") || StartsWithText(provider, "OraOLEDB")) {
    Add(out, "Driver", rtl::Setting("VESK_ODBC_DRIVER_ORACLE", "Oracle"));
    AddItem(out, "DBQ", cs, "Data Source");
    AddItem(out, "UID", cs, "User ID");
    AddItem(out, "PWD", cs, "Password");
    return out;
  }
  if (rtl::SameText(provider, "PostgreSQL")) {
    Add(out, "Driver", rtl::Setting("VESK_ODBC_DRIVER_POSTGRESQL", "PostgreSQL Unicode"));
    const std::string server = rtl::Trim(cs.Value("Data Source"));
    // host:port; a socket folder or an IPv6 address in brackets keeps its colons.
    const std::size_t colon = server.rfind(':');
    // Examples: "db:5433" gives Servername db and Port 5433. "/run/pg" starts with '/', so it has
    // no port. "[::1]:5432" gives Servername "[::1]" and Port 5432. "::1" has two colons and no
    // bracket, so it stays whole. "db:" has nothing after the colon, so it has no port.
    const bool hasPort = !server.empty() && server.front() != '/' && colon != std::string::npos &&
                         colon + 1 < server.size() && server.find_first_not_of("0123456789", colon + 1) == server.npos &&
                         (server.find(':') == colon || server.front() == '[');
    Add(out, "Servername", hasPort ? server.substr(0, colon) : server);
    if (hasPort) Add(out, "Port", server.substr(colon + 1));
    AddItem(out, "Database", cs, "Initial Catalog");
    AddItem(out, "UID", cs, "User ID");
    AddItem(out, "PWD", cs, "Password");
    // Why: an error inside a transaction undoes that statement only, as on the
    // other servers, instead of failing every later statement of the
    // transaction; bytea reads as binary, text as long text.
    Add(out, "Protocol", "7.4-2");
    Add(out, "ByteaAsLongVarBinary", "1");
    Add(out, "UseServerSidePrepare", "1");
    return out;
  }
  if (StartsWithText(provider, "MSDASQL")) {
    // The OLE DB provider for ODBC carries the ODBC string in its extended
    // properties; user and password may sit beside it.
    out = rtl::Trim(cs.Value("Extended Properties"));
    while (!out.empty() && out.back() == ';') out.pop_back();
    // User ID and Password are added only where the extended properties do not already carry them.
    if (!HasOdbcAttribute(out, "UID")) AddItem(out, "UID", cs, "User ID");
    if (!HasOdbcAttribute(out, "PWD")) AddItem(out, "PWD", cs, "Password");
    return out;
  }
  return std::nullopt;
}

bool HasOdbcAttribute(std::string_view odbc, std::string_view key) {
  // A bare key without '=' counts as present.
  for (const auto& [k, v] : OdbcAttributes(odbc))
    if (rtl::SameText(k, key)) return true;
  return false;
}

std::string MaskedOdbcConnectionString(const std::string& odbc) {
  std::string out;
  for (const auto& [key, value] : OdbcAttributes(odbc)) {
    if (!out.empty()) out += ';';
    // Every item is written again through OdbcAttributeValue, so the masked text stays parseable.
    // An empty password stays empty, and a bare key comes out as "KEY=".
    const bool secret = rtl::SameText(key, "PWD") || rtl::SameText(key, "Password");
    out += key + "=" + (secret && !value.empty() ? std::string("******") : OdbcAttributeValue(value));
  }
  return out;
}

}  // namespace vesk::db

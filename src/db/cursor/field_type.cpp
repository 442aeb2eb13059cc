#include "db/cursor/field_type.h"

#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/db_error.h"
#include "rtl/ansi_string.h"

namespace vesk::db {
namespace {

struct TypeName {
  std::string_view name;
  TFieldType type;
};

// Declared type names of Jet, SQL Server and SQLite tables; the first word
// (or the two of "double precision" and the like) decides.
constexpr std::array kTypeNames{
    TypeName{"varchar", TFieldType::ftString},        TypeName{"varchar2", TFieldType::ftString},
    TypeName{"character varying", TFieldType::ftString},
    TypeName{"string", TFieldType::ftString},         TypeName{"nvarchar", TFieldType::ftWideString},
    TypeName{"nvarchar2", TFieldType::ftWideString},  TypeName{"char", TFieldType::ftFixedChar},
    TypeName{"character", TFieldType::ftFixedChar},   TypeName{"nchar", TFieldType::ftFixedChar},
    TypeName{"memo", TFieldType::ftMemo},             TypeName{"text", TFieldType::ftMemo},
    TypeName{"ntext", TFieldType::ftMemo},            TypeName{"longtext", TFieldType::ftMemo},
    TypeName{"longchar", TFieldType::ftMemo},         TypeName{"mediumtext", TFieldType::ftMemo},
    TypeName{"tinytext", TFieldType::ftMemo},         TypeName{"clob", TFieldType::ftMemo},
    TypeName{"note", TFieldType::ftMemo},             TypeName{"smallint", TFieldType::ftSmallint},
    TypeName{"tinyint", TFieldType::ftSmallint},      TypeName{"byte", TFieldType::ftSmallint},
    TypeName{"short", TFieldType::ftSmallint},        TypeName{"int2", TFieldType::ftSmallint},
    TypeName{"int", TFieldType::ftInteger},           TypeName{"integer", TFieldType::ftInteger},
    TypeName{"long", TFieldType::ftInteger},          TypeName{"int4", TFieldType::ftInteger},
    TypeName{"mediumint", TFieldType::ftInteger},     TypeName{"bigint", TFieldType::ftLargeint},
    TypeName{"int8", TFieldType::ftLargeint},         TypeName{"unsigned big int", TFieldType::ftLargeint},
    TypeName{"counter", TFieldType::ftAutoInc},       TypeName{"autoincrement", TFieldType::ftAutoInc},
    TypeName{"autoinc", TFieldType::ftAutoInc},       TypeName{"bit", TFieldType::ftBoolean},
    TypeName{"boolean", TFieldType::ftBoolean},       TypeName{"bool", TFieldType::ftBoolean},
    TypeName{"logical", TFieldType::ftBoolean},       TypeName{"yesno", TFieldType::ftBoolean},
    TypeName{"float", TFieldType::ftFloat},           TypeName{"real", TFieldType::ftFloat},
    TypeName{"double", TFieldType::ftFloat},          TypeName{"double precision", TFieldType::ftFloat},
    TypeName{"single", TFieldType::ftFloat},          TypeName{"float4", TFieldType::ftFloat},
    TypeName{"float8", TFieldType::ftFloat},          TypeName{"ieeedouble", TFieldType::ftFloat},
    TypeName{"ieeesingle", TFieldType::ftFloat},      TypeName{"money", TFieldType::ftCurrency},
    TypeName{"smallmoney", TFieldType::ftCurrency},   TypeName{"currency", TFieldType::ftCurrency},
    TypeName{"numeric", TFieldType::ftBCD},           TypeName{"decimal", TFieldType::ftBCD},
    TypeName{"number", TFieldType::ftBCD},            TypeName{"date", TFieldType::ftDate},
    TypeName{"time", TFieldType::ftTime},             TypeName{"datetime", TFieldType::ftDateTime},
    TypeName{"datetime2", TFieldType::ftDateTime},    TypeName{"smalldatetime", TFieldType::ftDateTime},
    TypeName{"timestamp", TFieldType::ftDateTime},    TypeName{"image", TFieldType::ftBlob},
    TypeName{"blob", TFieldType::ftBlob},             TypeName{"longblob", TFieldType::ftBlob},
    TypeName{"longbinary", TFieldType::ftBlob},       TypeName{"varbinary", TFieldType::ftBlob},
    TypeName{"binary", TFieldType::ftBlob},           TypeName{"oleobject", TFieldType::ftBlob},
    TypeName{"general", TFieldType::ftBlob},          TypeName{"bytea", TFieldType::ftBlob},
};

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Collapses runs of blanks to one space.
std::string NormaliseBlanks(std::string_view s) {
  std::string out;
  for (char c : s) {
    const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (blank) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// SQLite's affinity rules for names we do not know.
TFieldType ByAffinity(std::string_view lower) {
  if (lower.find("int") != std::string_view::npos) return TFieldType::ftInteger;
  if (lower.find("char") != std::string_view::npos || lower.find("clob") != std::string_view::npos ||
      lower.find("text") != std::string_view::npos)
    return TFieldType::ftMemo;
  if (lower.find("blob") != std::string_view::npos) return TFieldType::ftBlob;
  if (lower.find("real") != std::string_view::npos || lower.find("floa") != std::string_view::npos ||
      lower.find("doub") != std::string_view::npos)
    return TFieldType::ftFloat;
  return TFieldType::ftBCD;  // NUMERIC affinity
}

}  // namespace

bool IsStringType(TFieldType t) {
  return t == TFieldType::ftString || t == TFieldType::ftFixedChar || t == TFieldType::ftWideString;
}
bool IsIntegerType(TFieldType t) {
  return t == TFieldType::ftSmallint || t == TFieldType::ftInteger || t == TFieldType::ftWord ||
         t == TFieldType::ftLargeint || t == TFieldType::ftAutoInc;
}
bool IsFloatType(TFieldType t) {
  return t == TFieldType::ftFloat || t == TFieldType::ftCurrency || t == TFieldType::ftBCD;
}
bool IsDateTimeType(TFieldType t) {
  return t == TFieldType::ftDate || t == TFieldType::ftTime || t == TFieldType::ftDateTime;
}
bool IsBlobType(TFieldType t) {
  switch (t) {
    case TFieldType::ftMemo: case TFieldType::ftBlob: case TFieldType::ftBytes:
    case TFieldType::ftVarBytes: case TFieldType::ftGraphic: case TFieldType::ftFmtMemo:
    case TFieldType::ftTypedBinary:
      return true;
    default:
      return false;
  }
}

namespace {

DeclaredType ParseDeclaredType(std::string_view declared) {
  const std::string lower = LowerAscii(rtl::Trim(declared));
  if (lower.empty()) return {};
  const std::size_t paren = lower.find('(');
  const std::string base = NormaliseBlanks(std::string_view(lower).substr(0, paren));
  std::optional<int> length;
  bool max_length = false;
  if (paren != std::string::npos) {
    std::string_view args = std::string_view(lower).substr(paren + 1);
    while (!args.empty() && args.front() == ' ') args.remove_prefix(1);
    int n = 0;
    const auto [end, ec] = std::from_chars(args.data(), args.data() + args.size(), n);
    if (ec == std::errc() && n > 0) length = n;
    max_length = args.starts_with("max");
  }

  TFieldType type = TFieldType::ftUnknown;
  for (const TypeName& tn : kTypeNames)
    if (tn.name == base) type = tn.type;
  if (type == TFieldType::ftUnknown) type = ByAffinity(base);

  // A GUID reads as its text, "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
  if (base == "guid" || base == "uniqueidentifier") return {TFieldType::ftFixedChar, 38};
  // Jet's TEXT(n) is a sized text field; TEXT alone and nvarchar(max) are memos.
  if (type == TFieldType::ftMemo && length && base == "text") type = TFieldType::ftString;
  if (IsStringType(type) && max_length) type = TFieldType::ftMemo;
  if (IsStringType(type)) return {type, length.value_or(255)};
  return {type, 0};
}

}  // namespace

DeclaredType FieldTypeFromDeclared(std::string_view declared) {
  // Every cursor asks again for the same few declared types: the answers
  // are kept per thread (a bounded list, so odd types cannot grow it).
  thread_local std::vector<std::pair<std::string, DeclaredType>> known;
  for (const auto& [text, type] : known)
    if (text == declared) return type;
  const DeclaredType type = ParseDeclaredType(declared);
  if (known.size() < 64) known.emplace_back(std::string(declared), type);
  return type;
}

const char* FieldTypeName(TFieldType t) {
  switch (t) {
    case TFieldType::ftUnknown: return "Unknown";
    case TFieldType::ftString: return "String";
    case TFieldType::ftFixedChar: return "FixedChar";
    case TFieldType::ftWideString: return "WideString";
    case TFieldType::ftSmallint: return "Smallint";
    case TFieldType::ftInteger: return "Integer";
    case TFieldType::ftWord: return "Word";
    case TFieldType::ftLargeint: return "Largeint";
    case TFieldType::ftAutoInc: return "AutoInc";
    case TFieldType::ftBoolean: return "Boolean";
    case TFieldType::ftFloat: return "Float";
    case TFieldType::ftCurrency: return "Currency";
    case TFieldType::ftBCD: return "BCD";
    case TFieldType::ftDate: return "Date";
    case TFieldType::ftTime: return "Time";
    case TFieldType::ftDateTime: return "DateTime";
    case TFieldType::ftMemo: return "Memo";
    case TFieldType::ftBlob: return "Blob";
    case TFieldType::ftBytes: return "Bytes";
    case TFieldType::ftVarBytes: return "VarBytes";
    case TFieldType::ftGraphic: return "Graphic";
    case TFieldType::ftFmtMemo: return "FmtMemo";
    case TFieldType::ftTypedBinary: return "TypedBinary";
  }
  return "Unknown";
}

}  // namespace vesk::db

const TFieldDef& TFieldDefs::Items(int index) const {
  if (index < 0 || index >= Count())
    throw vesk::db::DbError(vesk::db::ErrorCategory::Cursor,
                            "Field definition index " + std::to_string(index) +
                                " is out of range (the cursor has " + std::to_string(Count()) +
                                " fields)");
  return defs_[static_cast<std::size_t>(index)];
}

namespace {

// SameText for two ASCII names without decoding them; nullopt when either
// holds other characters.
std::optional<bool> SameAsciiText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    for (const char c : a)
      if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    for (const char c : b)
      if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    return false;
  }
  bool same = true;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 0x80 || y >= 0x80) return std::nullopt;
    same = same && (x == y || ((x ^ 0x20) == y && (x | 0x20) >= 'a' && (x | 0x20) <= 'z'));
  }
  return same;
}

}  // namespace

int TFieldDefs::IndexOf(std::string_view name) const {
  // Every FieldByName comes here, mostly with ASCII names.
  for (std::size_t i = 0; i < defs_.size(); ++i) {
    const std::optional<bool> ascii = SameAsciiText(defs_[i].Name(), name);
    if (ascii ? *ascii : vesk::rtl::SameText(defs_[i].Name(), name)) return static_cast<int>(i);
  }
  return -1;
}

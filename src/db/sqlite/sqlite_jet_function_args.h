#pragma once

// What the registered Jet functions share: reading arguments the way VBA
// converts them, setting results and errors, registering a group.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::db::jetfn {

using Args = sqlite3_value**;
using Scalar = void (*)(sqlite3_context*, int, sqlite3_value**);

struct ScalarDef {
  const char* name;  // registered as given (jet_left, ...)
  int args;          // -1: any number, the function checks
  bool deterministic;
  Scalar fn;
};

template <std::size_t N>
void Register(sqlite3* db, const ScalarDef (&defs)[N]) {
  for (const ScalarDef& f : defs)
    sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0),
                               nullptr, f.fn, nullptr, nullptr, nullptr);
}

bool IsNull(sqlite3_value* v);
bool AnyNull(int argc, Args argv);
std::string_view TextArg(sqlite3_value* v);
void ResultText(sqlite3_context* ctx, std::string_view s);
void ResultError(sqlite3_context* ctx, const std::string& message);
// A whole number as an integer result, anything else as a float.
void ResultNumber(sqlite3_context* ctx, double v);

// An OLE date from a number or a date text; nullopt (with the error set) when
// the argument is neither.
std::optional<double> DateArg(sqlite3_context* ctx, sqlite3_value* v, const char* function);
// A number from a number or a numeric text (the workstation's decimal
// separator or '.'); nullopt (with the error set) otherwise.
std::optional<double> NumberArg(sqlite3_context* ctx, sqlite3_value* v, const char* function);
// A whole number, halves rounded to even as VBA rounds; nullopt (with the
// error set) outside [minimum, maximum].
std::optional<std::int64_t> IntegerArg(sqlite3_context* ctx, sqlite3_value* v, const char* function,
                                       std::int64_t minimum, std::int64_t maximum);
// A value as VBA's CStr writes it: numbers with the workstation's decimal
// separator, texts as they are.
std::string TextOf(sqlite3_value* v);

}  // namespace vesk::db::jetfn

#pragma once

// The key=value arguments of "CREATE VIRTUAL TABLE t USING module(...)" as
// SQLite hands them to a module (argv[3] on). A value may be quoted with ' or
// " (the quote doubled inside). An argument without '=', a key the module
// does not know or a key given twice is an error whose message names it.

#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vesk::db {

class VtabArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Keys in lower case; `known` in lower case too.
std::map<std::string, std::string> ParseVtabArguments(std::string_view module, int argc, const char* const* argv,
                                                      std::initializer_list<std::string_view> known);

// `value` quoted for such an argument ('...' with ' doubled).
std::string QuoteVtabArgument(std::string_view value);

}  // namespace vesk::db

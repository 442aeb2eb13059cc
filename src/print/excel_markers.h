#pragma once

// Field markers of Excel print forms: "##" table "#" column "#" in a cell text
// or a check box name, and the replacement of every marker of a text.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::print {

struct FieldMarker {
  std::string text;    // "##POLIS#FIO#"
  std::string table;   // "POLIS"
  std::string column;  // "FIO"
};

// The table and column parts of a marker; throws std::invalid_argument when
// the marker lacks its closing "#".
FieldMarker SplitMarker(std::string_view marker);

// The markers of a text, in order (a "##" without its closing "#" ends the list).
std::vector<FieldMarker> FindMarkers(std::string_view text);

// Every marker replaced by `resolve`'s value; in a formula a value's double
// quotes are doubled so it stays valid inside a string literal. The text is
// scanned again from its start after each replacement, so markers inside
// values are replaced too; a value that holds its own marker is inserted once
// (reported through `note`) and the scan goes on after it. A failure leaves the
// text as it is at that step and is reported through `fail`.
std::string ReplaceMarkers(std::string text, bool formula, const std::function<std::string(const std::string&)>& resolve,
                           const std::function<void(const std::string&)>& note,
                           const std::function<void(const std::string&)>& fail);

// True for a name that may stand in a statement as a table or column name.
bool IsPlainName(std::string_view name);

}  // namespace vesk::print

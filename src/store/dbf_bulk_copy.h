#pragma once

// Rows of a DBF file into a table of the database, the two ways the
// dictionary import has: on the embedded database the file is attached as a
// temporary virtual table and copied by one INSERT ... SELECT; elsewhere one
// prepared insert runs per row with bound values, committed every few
// thousand rows. Both remove the leading and trailing blanks of texts (DBF
// pads them to the field width) and keep the other values as they are.

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rtl/code_page.h"

class TADOConnection;

namespace vesk::store {

// Called now and then with the rows copied so far.
using RowProgress = std::function<void(std::uint64_t rows)>;

// The .dbf file of `table` in `folder` (any letter case of name and
// extension); std::runtime_error naming both when there is none.
std::string DbfFileOf(const std::string& folder, const std::string& table);

// The field names of the file, in order.
std::vector<std::string> DbfColumnNames(const std::string& file, rtl::CodePage fallback);

// The records of the file that are not deleted.
std::uint64_t DbfRowCount(const std::string& file, rtl::CodePage fallback);

// Copies the file into the existing table `target` of `db` by one INSERT ...
// SELECT (inside the caller's transaction, if any). Returns the rows copied.
std::uint64_t CopyDbfBySelect(sqlite3* db, const std::string& file, rtl::CodePage fallback, const std::string& target,
                              const RowProgress& progress);

// Copies the file row by row through `insert` (an insert with one '?' per
// field in field order) on `connection`, committing every `batch` rows.
// A failing row stops the copy; the batches committed before it stay.
std::uint64_t CopyDbfByRows(const std::string& file, rtl::CodePage fallback, TADOConnection& connection,
                            const std::string& insert, const RowProgress& progress, int batch = 5000);

}  // namespace vesk::store

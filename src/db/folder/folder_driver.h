#pragma once

// Folders of files as databases: the kinds "DBF" and "DBF_MS" (a folder of
// DBF tables) and "Text_Files" (a folder of delimited text files). The folder
// becomes an in-memory SQLite database (with the Jet functions) in which every
// file is a read-only virtual table named after the file without its
// extension, letter case ignored; the connection's table names list them. The
// files are read when queried, never written.

#include <memory>
#include <string>

#include "db/folder/csv_reader.h"
#include "db/driver.h"
#include "rtl/code_page.h"

namespace vesk::db {

// Every *.dbf file of `folder`; `fallback` is the code page of files whose
// language-driver byte names none. DbError(Connection) naming the folder when
// it does not exist, or naming a file that is no readable DBF table.
std::unique_ptr<Driver> OpenDbfFolder(const std::string& folder, rtl::CodePage fallback);

// Every *.csv and *.txt file of `folder`, read in `charset`.
std::unique_ptr<Driver> OpenTextFolder(const std::string& folder, TextCharset charset);

}  // namespace vesk::db

#pragma once

#include <string>

namespace vesk::db {

// Checks the file an SQLite connection is about to open, so that the failures
// users meet get a message that says what to do:
// - the folder is created when missing (DbError naming it when it cannot be);
// - a folder in place of the file, an unreadable file;
// - a Microsoft Access (Jet/ACE) file: opened elsewhere (read-only), or moved;
// - any other file that is not an SQLite database;
// - a file on a network filesystem, unless VESK_ALLOW_NETWORK_DB=1.
// A missing or empty file passes: SQLite creates the database. With
// `mayCreate` false a missing file is an error too.
void CheckDatabaseFile(const std::string& path, bool mayCreate);

}  // namespace vesk::db

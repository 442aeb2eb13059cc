#pragma once

// The indexes the dictionary import creates with a table. The KLADR data
// set's KLADR, STREET and DOMA tables get one on CODE, which every KLADR
// lookup searches (children by a code prefix, names and indexes by the whole
// code, houses by the street's code prefix). On the embedded database the
// KLADR table also gets a partial index of the regions by name: their list
// asks for codes ending in eleven zeros, which no code index can find, and
// the index holds just the rows of that condition, written as the lookup
// writes it (the engine uses a partial index only for the same condition).

#include <string>
#include <vector>

namespace vesk::store {

// The statements for the table `source` (the DBF table's name: KLADR, STREET
// or DOMA, letter case ignored) stored as `stored` with `columns`; nothing
// for other tables.
std::vector<std::string> ImportIndexStatements(const std::string& source, const std::string& stored,
                                               const std::vector<std::string>& columns, bool embedded);

}  // namespace vesk::store

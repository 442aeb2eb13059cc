#pragma once

// The indexes the dictionary import creates with a table. The KLADR data
// set's KLADR, STREET and DOMA tables get one on CODE, which every KLADR
// lookup searches (children by a code prefix, names and indexes by the whole
// code, houses by the street's code prefix).

#include <string>
#include <vector>

namespace vesk::store {

// "create index IX_<stored>_CODE on <stored> (CODE)" when `source` (the DBF
// table's name) is KLADR, STREET or DOMA, letter case ignored, and it has a
// CODE column; nothing otherwise.
std::vector<std::string> ImportIndexStatements(const std::string& source, const std::string& stored,
                                               const std::vector<std::string>& columns);

}  // namespace vesk::store

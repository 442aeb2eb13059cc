/*
 * Chooses the index statements for an imported table. Nothing is returned unless the source is
 * KLADR, STREET or DOMA and has a CODE column. Such a table gets an index on CODE; on the embedded
 * database, a KLADR table that also has NAME gets a partial index on NAME as well.
 */
#include "store/dbf_import_indexes.h"

#include <algorithm>

#include "rtl/ansi_string.h"

namespace vesk::store {
namespace {

// The match ignores letter case, so "code" counts as CODE.
bool Has(const std::vector<std::string>& columns, const char* name) {
  return std::any_of(columns.begin(), columns.end(), [&](const std::string& c) { return rtl::SameText(c, name); });
}

}  // namespace

std::vector<std::string> ImportIndexStatements(const std::string& source, const std::string& stored,
                                               const std::vector<std::string>& columns, bool embedded) {
  const bool kladr = rtl::SameText(source, "KLADR");
  if ((!kladr && !rtl::SameText(source, "STREET") && !rtl::SameText(source, "DOMA")) || !Has(columns, "CODE"))
    return {};
  // Index names are built from the stored name, so a stored KLADR_7 gives IX_KLADR_7_CODE.
  std::vector<std::string> statements = {"create index IX_" + stored + "_CODE on " + stored + " (CODE)"};
  // The condition of the regions' list (level 0) as KLADR_Get_Lists writes it.
  if (kladr && embedded && Has(columns, "NAME"))
    statements.push_back("create index IX_" + stored + "_REGIONS on " + stored +
                         " (NAME) where CODE like '%%00000000000'");
  return statements;
}

}  // namespace vesk::store

#include "store/dbf_import_indexes.h"

#include <algorithm>

#include "rtl/ansi_string.h"

namespace vesk::store {

std::vector<std::string> ImportIndexStatements(const std::string& source, const std::string& stored,
                                               const std::vector<std::string>& columns) {
  const bool kladrTable = rtl::SameText(source, "KLADR") || rtl::SameText(source, "STREET") ||
                          rtl::SameText(source, "DOMA");
  const bool hasCode = std::any_of(columns.begin(), columns.end(),
                                   [](const std::string& c) { return rtl::SameText(c, "CODE"); });
  if (!kladrTable || !hasCode) return {};
  return {"create index IX_" + stored + "_CODE on " + stored + " (CODE)"};
}

}  // namespace vesk::store

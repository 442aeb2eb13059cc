#pragma once

// Lays a template out over the datasets: bands repeat per data row (master,
// detail, subdetail), group headers and footers follow their conditions,
// headers, footers and the report's title and summary print once, page headers
// and footers on every page, bands stretch with their texts and move to the
// next page when they do not fit; [TotalPages#] takes a second pass. The
// cursors are left where they were.

#include <cstddef>
#include <vector>

#include "print/report_engine.h"
#include "report/fr3_model.h"
#include "report/prepared_report.h"

namespace vesk::report {

// What one layout goes through at most: data rows (those a filter skips
// included; rows multiply across nested bands) and placed objects (bands of
// no height add no pages, so the page limit alone does not hold them). Beyond
// either the layout fails with ExpressionError naming the limit.
inline constexpr std::size_t kMaxLaidOutRows = 5'000'000;
inline constexpr std::size_t kMaxPlacedObjects = 4'000'000;

PreparedReport LayOut(const ReportTemplate& report, const std::vector<DataSet>& data, const ReportLog& log);

}  // namespace vesk::report

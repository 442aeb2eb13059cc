#pragma once

// Lays a template out over the datasets: bands repeat per data row (master,
// detail, subdetail), group headers and footers follow their conditions,
// headers, footers and the report's title and summary print once, page headers
// and footers on every page, bands stretch with their texts and move to the
// next page when they do not fit; [TotalPages#] takes a second pass. The
// cursors are left where they were.

#include <vector>

#include "print/report_engine.h"
#include "report/fr3_model.h"
#include "report/prepared_report.h"

namespace vesk::report {

PreparedReport LayOut(const ReportTemplate& report, const std::vector<DataSet>& data, const ReportLog& log);

}  // namespace vesk::report

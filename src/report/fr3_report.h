#pragma once

// The engine's report: a template read from .fr3, laid out on demand. The
// preview window and the designer of the Qt module reach the template and the
// laid-out pages through this class (a Report from the engine is one).

#include <string>
#include <vector>

#include "print/report_engine.h"
#include "report/fr3_model.h"
#include "report/prepared_report.h"

namespace vesk::report {

class Fr3Report final : public Report {
 public:
  Fr3Report(ReportTemplate report, ReportLog log) : report_(std::move(report)), log_(std::move(log)) {}

  bool SetObjectBounds(std::string_view name, double left, double top, double width, double height) override;
  void Scale(double kx, double ky) override;
  void Export(ExportFormat format, const std::string& path, const std::vector<DataSet>& data) override;

  // The laid-out pages over `data`; the objects point into Template().
  PreparedReport Prepare(const std::vector<DataSet>& data) const;
  // Writes laid-out pages in `format` to `path`.
  static void Write(const PreparedReport& prepared, ExportFormat format, const std::string& path);

  ReportTemplate& Template() { return report_; }
  const ReportLog& Log() const { return log_; }

 private:
  ReportTemplate report_;
  ReportLog log_;
};

}  // namespace vesk::report

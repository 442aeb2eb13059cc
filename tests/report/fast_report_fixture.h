#pragma once

// FastReport API tests: report tests with the host's schema, forms registered
// for the test's metadata version, and what the exported files show.

#include <regex>
#include <string>
#include <vector>

#include "report/report_fixture.h"
#include "support/fast_report_forms.h"
#include "rtl/stream.h"

namespace vesk::test {

struct Word {
  double x = -1, height = 0;
};

class FastReportApiTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    CreateHostSchema();
    int err = 0;
    meta_ = api_->dbGetCurrentMetaDataID(err);
  }

  // Registers `form` with the template bytes in the file store; empty bytes:
  // registered without a template.
  void Register(const std::string& form, const std::string& bytes, int rowId = 5) {
    ASSERT_GE(RegisterFastReportForm(*api_, form, bytes, rowId), 0) << api_->LastMessage();
  }

  int ExportOffices(const std::string& form, const std::string& format, const std::string& file) {
    int err = -1;
    api_->FastReport_Export(err, form, Cursor("select * from offices order by id"), format, nullptr, Path(file));
    return err;
  }

  // Where pdftotext finds `text` on the first page: left edge and height in points.
  Word Find(const std::string& pdf, const std::string& text) {
    const Command c = RunCommand("pdftotext -bbox '" + pdf + "' -");
    const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">" + text +
                          "</word>");
    std::smatch m;
    if (!std::regex_search(c.out, m, word)) return {};
    return {std::stod(m[1]), std::stod(m[3]) - std::stod(m[2])};
  }

  std::string Global(const char* name) {
    int err = 0;
    return api_->vrGetVariable(err, name, 0, 0, 0, 0, 0, 0);
  }

  int meta_ = 0;
};

}  // namespace vesk::test

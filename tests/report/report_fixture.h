#pragma once

// Report tests: the engine installed, an embedded database with offices,
// agents and a 300-row contract list, the hand-written templates of
// tests/data/report, and the outside programs that read exports back.

#include <memory>
#include <string>
#include <vector>

#include "print/report_engine.h"
#include "support/api_fixture.h"

namespace vesk::test {

struct Command {
  int exit = -1;
  std::string out;
};

// Runs a shell command line and returns its exit status and output.
Command RunCommand(const std::string& line);
std::string ReadFileText(const std::string& path);
std::string TemplateText(const std::string& name);  // tests/data/report/<name>

class ReportTest : public ApiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  TADOQuery* Cursor(const std::string& sql);
  // Lays `templateName` out over the statements (UserData, UserData_2, ...)
  // and writes `format` to `path` (in the application folder unless absolute).
  std::string Render(const std::string& templateName, const std::vector<std::string>& sql,
                     report::ExportFormat format, const std::string& file);
  std::string Path(const std::string& file) const { return (appDir() / file).string(); }

  // Texts and pages of a PDF (pdftotext, pdfinfo), layout kept.
  std::string PdfText(const std::string& path);
  int PdfPages(const std::string& path);
  // A document converted by LibreOffice headless to `format` ("txt", "csv"), read back.
  std::string Converted(const std::string& path, const std::string& format);

  std::vector<std::string> logged_;

 private:
  std::vector<TADOQuery*> cursors_;
};

}  // namespace vesk::test

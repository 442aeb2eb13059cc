#include "report/report_fixture.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/cursor/query.h"
#include "report/install.h"

namespace vesk::test {

Command RunCommand(const std::string& line) {
  Command c;
  FILE* pipe = ::popen((line + " 2>&1").c_str(), "r");
  if (!pipe) return c;
  std::array<char, 4096> buffer;
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) c.out.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  c.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return c;
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string TemplateText(const std::string& name) {
  return ReadFileText(std::string(std::getenv("VESK_TEST_DATA")) + "/report/" + name);
}

void ReportTest::SetUp() {
  ApiTest::SetUp();
  report::install();
  Exec("create table offices (id integer, city varchar(40), office varchar(60), note varchar(400), premium float)");
  Exec("insert into offices values (1, 'Москва', 'Тверская', 'short', 120.5)");
  Exec("insert into offices values (2, 'Москва', 'Арбат', 'a long note that does not fit on one line of the memo and "
       "so the memo grows to show every word of it', 80)");
  Exec("insert into offices values (3, 'Тула', 'Центр', 'short', 1000)");
  Exec("create table agents (office_id integer, agent varchar(40))");
  Exec("insert into agents values (1, 'Иванов'), (1, 'Петров'), (3, 'Сидоров')");
  Exec("create table contracts (id integer, name varchar(60), amount float)");
  std::string values;
  for (int i = 1; i <= 300; ++i)
    values += (i > 1 ? "," : "") + std::string("(") + std::to_string(i) + ",'Договор " + std::to_string(i) + "'," +
              std::to_string(i) + ".25)";
  Exec("insert into contracts values " + values);
}

void ReportTest::TearDown() {
  for (auto* q : cursors_) {
    int err = 0;
    api_->dbCloseCursor(err, q);
  }
  cursors_.clear();
  ApiTest::TearDown();
}

TADOQuery* ReportTest::Cursor(const std::string& sql) {
  int err = 0;
  TADOQuery* q = api_->dbGetCursor(err, sql, 1, 1);
  EXPECT_EQ(err, 0) << api_->LastMessage();
  cursors_.push_back(q);
  return q;
}

std::string ReportTest::Render(const std::string& templateName, const std::vector<std::string>& sql,
                               report::ExportFormat format, const std::string& file) {
  std::vector<report::DataSet> data;
  for (std::size_t i = 0; i < sql.size(); ++i)
    data.push_back({i == 0 ? std::string("UserData") : "UserData_" + std::to_string(i + 1), Cursor(sql[i])});
  auto report = report::CurrentEngine()->Load(TemplateText(templateName),
                                              [this](const std::string& line) { logged_.push_back(line); });
  const std::string path = file.front() == '/' ? file : Path(file);
  report->Export(format, path, data);
  return path;
}

std::string ReportTest::PdfText(const std::string& path) {
  const Command c = RunCommand("pdftotext -layout '" + path + "' -");
  EXPECT_EQ(c.exit, 0) << c.out;
  return c.out;
}

int ReportTest::PdfPages(const std::string& path) {
  const Command c = RunCommand("pdfinfo '" + path + "' | sed -n 's/^Pages: *//p'");
  return std::atoi(c.out.c_str());
}

std::string ReportTest::Converted(const std::string& path, const std::string& format) {
  const std::filesystem::path out = appDir() / "converted";
  const std::string profile = "file://" + (appDir() / "lo-profile").string();
  const Command c = RunCommand("soffice -env:UserInstallation=" + profile + " --headless --convert-to '" + format + "'" +
                               " --outdir '" + out.string() + "' '" + path + "'");
  EXPECT_EQ(c.exit, 0) << c.out;
  const std::string base = std::filesystem::path(path).stem().string();
  const std::string ext = format.substr(0, format.find(':'));
  return ReadFileText((out / (base + "." + ext)).string());
}

}  // namespace vesk::test

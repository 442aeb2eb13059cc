// A 100-page list report (a master band of 5 texts per row under a page header
// and footer) exported to PDF by the report engine, beside the floor: the same
// texts drawn at the same positions directly with QPdfWriter. Target: the
// engine takes at most 1.3 times the floor. Pages per second are reported as a
// counter. The same report exported to XLS, which LibreOffice converts: on the
// LibreOffice the user's processes share (started before the first
// measurement) and with a LibreOffice of its own per export, beside the raw
// peer of one `soffice --headless --convert-to xls` of the report's ODS.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QPainter>
#include <QPdfWriter>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "api/Tvesk_api.h"
#include "db/cursor/query.h"
#include "print/report_engine.h"
#include "print/run_program.h"
#include "report/fr3_reader.h"
#include "report/install.h"
#include "report/layout.h"
#include "report/text_metrics.h"

namespace {

using namespace vesk::report;

constexpr int kRows = 5500;  // 55 rows a page: 100 pages

const char* kTemplate = R"(<TfrxReport><TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297">
  <TfrxPageHeader Name="PageHeader1" Height="20" Top="10"><TfrxMemoView Name="H" Left="0" Top="0" Width="700" Height="18" Text="Contracts"/></TfrxPageHeader>
  <TfrxMasterData Name="MasterData1" Height="18" Top="40" DataSet="UserData" DataSetName="UserData">
    <TfrxMemoView Name="M1" Left="0" Top="0" Width="60" Height="18" Text="[UserData.&#34;id&#34;]"/>
    <TfrxMemoView Name="M2" Left="60" Top="0" Width="200" Height="18" Text="[UserData.&#34;name&#34;]"/>
    <TfrxMemoView Name="M3" Left="260" Top="0" Width="150" Height="18" Text="[UserData.&#34;city&#34;]"/>
    <TfrxMemoView Name="M4" Left="410" Top="0" Width="150" Height="18" HAlign="haRight" DisplayFormat.FormatStr="%2.2n" DisplayFormat.Kind="fkNumeric" Text="[UserData.&#34;amount&#34;]"/>
    <TfrxMemoView Name="M5" Left="560" Top="0" Width="150" Height="18" Text="[Line#]"/>
  </TfrxMasterData>
  <TfrxPageFooter Name="PageFooter1" Height="20" Top="80"><TfrxMemoView Name="F" Left="0" Top="0" Width="700" Height="18" HAlign="haRight" Text="Page [Page#]"/></TfrxPageFooter>
</TfrxReportPage></TfrxReport>)";

class Fixture {
 public:
  Fixture() {
    folder_ = std::filesystem::temp_directory_path() / ("vesk-report-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_ / "system");
    ::setenv("VESK_APP_DIR", folder_.c_str(), 1);
    std::filesystem::create_directories(folder_ / "office");
    std::filesystem::permissions(folder_ / "office", std::filesystem::perms::owner_all);
    ::setenv("VESK_OFFICE_DIR", (folder_ / "office").c_str(), 1);
    install();
    api_ = std::make_unique<vesk_api_032>(17, nullptr, false, HostCallback(), nullptr, nullptr);
    int err = 0;
    api_->BuildConnectionString(err, "Access", "", "", "", "bench.db");
    api_->dbConnect(err);
    api_->dbExecuteQuery(err, "create table c (id integer, name varchar(60), city varchar(40), amount float)");
    api_->dbExecuteQuery(err, "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
                                  std::to_string(kRows) +
                                  ") insert into c select i, 'Договор № ' || i, 'Москва', i * 1.5 from n");
    query_ = api_->dbGetCursor(err, "select * from c order by id", 1, 1);
    if (err != 0) throw std::runtime_error(api_->LastMessage());
  }
  ~Fixture() {
    int err = 0;
    api_->dbCloseCursor(err, query_);
    api_.reset();
    std::filesystem::remove_all(folder_);
  }
  TADOQuery* query() { return query_; }
  std::string Out(const char* name) const { return (folder_ / name).string(); }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<vesk_api_032> api_;
  TADOQuery* query_ = nullptr;
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_EngineListToPdf(benchmark::State& state) {
  auto& f = Shared();
  auto report = CurrentEngine()->Load(kTemplate, {});
  for (auto _ : state) report->Export(ExportFormat::Pdf, f.Out("engine.pdf"), {{"UserData", f.query()}});
  state.counters["pages_per_s"] = benchmark::Counter(100.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngineListToPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DirectQPdfWriter(benchmark::State& state) {
  auto& f = Shared();
  const ReportTemplate t = ReadFr3(kTemplate, {});
  const PreparedReport prepared = LayOut(t, {{"UserData", f.query()}}, {});
  if (prepared.pages.size() != 100) state.SkipWithError("not 100 pages");
  for (auto _ : state) {
    QPdfWriter writer(QString::fromStdString(f.Out("direct.pdf")));
    writer.setResolution(96);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (std::size_t i = 0; i < prepared.pages.size(); ++i) {
      if (i > 0) writer.newPage();
      for (const auto& placed : prepared.pages[i].objects) {
        painter.setFont(MakeFont(placed.object->font));
        painter.drawText(TextArea(*placed.object, placed.rect), TextFlags(*placed.object), placed.text);
      }
    }
  }
  state.counters["pages_per_s"] = benchmark::Counter(100.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DirectQPdfWriter)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg 0: on the shared LibreOffice (running); 1: a LibreOffice of its own per
// export, as every export was before.
void BM_EngineListToXls(benchmark::State& state) {
  auto& f = Shared();
  auto report = CurrentEngine()->Load(kTemplate, {});
  ::setenv("VESK_OFFICE_INSTANCE", state.range(0) == 1 ? "none" : "shared", 1);
  if (state.range(0) == 0) report->Export(ExportFormat::Xls, f.Out("engine.xls"), {{"UserData", f.query()}});
  for (auto _ : state) report->Export(ExportFormat::Xls, f.Out("engine.xls"), {{"UserData", f.query()}});
  ::unsetenv("VESK_OFFICE_INSTANCE");
}
BENCHMARK(BM_EngineListToXls)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The raw peer: the report's ODS (made once) converted by one soffice run,
// with a profile kept between runs.
void BM_SofficeOdsToXls(benchmark::State& state) {
  auto& f = Shared();
  CurrentEngine()->Load(kTemplate, {})->Export(ExportFormat::Ods, f.Out("raw.ods"), {{"UserData", f.query()}});
  vesk::print::ProgramRun run;
  run.args = {"soffice", "-env:UserInstallation=file://" + f.Out("raw-profile"), "--headless", "--convert-to",
              "xls:MS Excel 97", "--outdir", f.Out("raw"), f.Out("raw.ods")};
  run.timeout = std::chrono::seconds(300);
  run.what = "soffice";
  run.quiet = true;
  vesk::print::RunProgram(run);  // the profile made
  for (auto _ : state) vesk::print::RunProgram(run);
}
BENCHMARK(BM_SofficeOdsToXls)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Report commands: export a registered FastReport form, render a template file.

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli/commands.h"
#include "cli/output.h"
#include "db/cursor/query.h"
#include "print/fast_report_form.h"
#include "print/report_engine.h"
#include "report/install.h"
#include "rtl/ansi_string.h"
#include "rtl/list.h"
#include "api/error_codes.h"

using vesk::api::kOk;

namespace vesk::cli {

namespace {

// One shared ReportOptions instance backs both export and render. The report group requires
// exactly one subcommand, so they never fill it at the same time.
struct ReportOptions {
  std::string name;                 // form name or template file
  std::string format = "PDF";
  // The order of --sql options fixes the dataset names. The first statement is UserData, the
  // second UserData_2, and so on.
  std::vector<std::string> sql;     // one statement per dataset: UserData, UserData_2, ...
  std::string out;
};

// The statements' cursors, closed again on every way out.
class Cursors {
 public:
  // The cursors are opened in statement order and each is kept twice. The TList is what
  // FastReport_Export takes, and the vector gives indexed access and drives the closing.
  Cursors(Session& s, const std::vector<std::string>& statements) : s_(s) {
    for (const auto& sql : statements) {
      int err = kOk;
      TADOQuery* q = s.Api().dbGetCursor(err, sql, 1, 1);
      s.Check(err, "the statement failed");
      list_.Add(q);
      queries_.push_back(q);
    }
  }
  // Closing errors are ignored. The destructor uses s_, so a Cursors object must not outlive the
  // Session it was built with.
  ~Cursors() {
    for (auto* q : queries_) {
      int err = kOk;
      s_.Api().dbCloseCursor(err, q);
    }
  }
  TList& List() { return list_; }
  const std::vector<TADOQuery*>& Queries() const { return queries_; }

 private:
  Session& s_;
  TList list_;
  std::vector<TADOQuery*> queries_;
};

// The output's folder must exist: the engine would only fail to open its
// file, with a painter's warning on standard error.
void RequireOutputFolder(const std::string& out) {
  RequireFolder(std::filesystem::absolute(out).parent_path().string(), "the output folder");
}

// A form the module's metadata version does not register is named, not
// exported as an empty page.
void RequireForm(Session& s, const std::string& name) {
  // Any positive id counts as registered.
  if (s.Api().Internal_Get_FastReport_Form_Id_By_Name(name) > 0) return;
  int err = kOk;
  const int metaData = s.Api().dbGetCurrentMetaDataID(err);
  // The hint about --module is added only when no module was given.
  throw CommandFailure{"the report form \"" + name + "\" does not exist in metadata version " +
                           std::to_string(metaData) +
                           (s.Options().moduleId == 0 ? " (give --module: forms belong to a module's metadata)" : ""),
                       kExitMissing};
}

void AddOptions(CLI::App* sub, ReportOptions& o, const char* nameHelp, const char* outHelp) {
  sub->add_option("name", o.name, nameHelp)->required();
  sub->add_option("--format", o.format, "PDF, HTML, XLS, XML, RTF, BMP, JPEG, TIFF, GIF, SimpleText, CSV, TXT, ODS, ODT");
  sub->add_option("--sql", o.sql, "a statement giving the next dataset (UserData, UserData_2, ...)");
  sub->add_option("--out", o.out, outHelp)->required();
}

}  // namespace

void AddReportCommands(CLI::App& app, GlobalOptions& g) {
  auto* report = app.add_subcommand("report", "FastReport forms printed and exported by the report engine");
  report->require_subcommand(1);
  auto o = std::make_shared<ReportOptions>();

  auto* exp = report->add_subcommand("export", "export a registered form over the statements' rows");
  AddOptions(exp, *o, "form name", "file name without extension (the format's extension is added)");
  exp->callback([&g, o] {
    // The folder check comes before the session opens. Cursors is declared after s, so it is
    // destroyed first and its cursors close while the session is still alive.
    RequireOutputFolder(o->out);
    vesk::report::install();
    Session s(g);
    RequireForm(s, o->name);
    Cursors cursors(s, o->sql);
    int err = kOk;
    s.Api().FastReport_Export(err, o->name, &cursors.List(), o->format, nullptr, o->out);
    s.Check(err, "exporting form " + o->name + " failed");
    // The printed name is out, a dot, and the extension the engine left in its last-extension
    // variable after the export.
    PrintValue("file", o->out + "." + s.Api().vrGetVariable(err, vesk::print::kLastExtensionVariable, 0, 0, 0, 0, 0, 0),
               g.format);
  });

  auto* render = report->add_subcommand("render", "render a template file (.fr3) over the statements' rows");
  AddOptions(render, *o, "template file", "output file, written as it is named");
  render->callback([&g, o] {
    vesk::report::install();
    // Unlike export, render checks the template, the format and the output folder before any
    // session is opened.
    RequireFile(o->name, "the template");
    std::ifstream in(o->name, std::ios::binary);
    if (!in) throw CommandFailure{"cannot read the template " + o->name};
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The format is upper-cased before the lookup, so "pdf" is looked up as "PDF"; an unknown one
    // fails with kExitUsage.
    const auto info = vesk::print::FindExportFormat(vesk::rtl::UpperCase(o->format));
    if (!info) throw CommandFailure{"unknown format " + o->format, kExitUsage};
    RequireOutputFolder(o->out);
    Session s(g, !o->sql.empty());
    std::vector<vesk::report::DataSet> data;
    // The cursors live in a unique_ptr declared after s, so when statements were given they are
    // closed before the session ends.
    std::unique_ptr<Cursors> cursors;
    if (!o->sql.empty()) {
      cursors = std::make_unique<Cursors>(s, o->sql);
      // Index 0 is named UserData, and index i from 1 on is named UserData_(i+1). For example,
      // three statements give UserData, UserData_2 and UserData_3.
      for (std::size_t i = 0; i < cursors->Queries().size(); ++i)
        data.push_back({i == 0 ? std::string("UserData") : "UserData_" + std::to_string(i + 1), cursors->Queries()[i]});
    }
    try {
      // The engine's lines go to stderr only with the global verbose option; otherwise they are
      // dropped.
      auto loaded = vesk::report::CurrentEngine()->Load(bytes, [&g](const std::string& line) {
        if (g.verbose) std::fprintf(stderr, "%s\n", line.c_str());
      });
      loaded->Export(info->format, o->out, data);
    } catch (const std::exception& e) {
      // Failures of loading or exporting become exit code 255, naming the template file.
      throw CommandFailure{std::string("rendering ") + o->name + " failed: " + e.what(), 255};
    }
    PrintValue("file", o->out, g.format);
  });
}

}  // namespace vesk::cli

#include "print/print_command.h"

#include "print/run_program.h"
#include "rtl/settings.h"

namespace vesk::print {

void RunPrintCommand(const std::string& printer, const std::string& pdfPath) {
  const std::string command = rtl::Setting("VESK_PRINT_COMMAND", "lp");
  ProgramRun run;
  run.args = {command};
  if (!printer.empty()) {
    run.args.push_back("-d");
    run.args.push_back(printer);
  }
  run.args.push_back(pdfPath);
  run.timeout = std::chrono::seconds(rtl::SettingInt("VESK_PRINT_TIMEOUT_S", 60));
  run.what = "the print command " + command;
  RunProgram(run);
}

}  // namespace vesk::print

#include "print/libre_office.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "print/run_program.h"
#include "rtl/settings.h"
#include "rtl/temporary_folder.h"

namespace fs = std::filesystem;

namespace vesk::print {

std::string ConvertWithLibreOffice(const std::string& source, const std::string& format, const std::string& folder) {
  const std::string soffice = rtl::Setting("VESK_SOFFICE", "soffice");
  // A profile per conversion: two conversions never share one (LibreOffice
  // hands the job to the instance that holds a profile), and none is left behind.
  const rtl::TemporaryFolder profile("vesk-lo-" + std::to_string(::getpid()) + "-");
  std::error_code ec;
  std::string filter = format;
  if (format == "csv") filter = "csv:Text - txt - csv (StarCalc):44,34,76,1";
  const fs::path target = fs::path(folder) / (fs::path(source).stem().string() + "." + format);
  fs::remove(target, ec);
  ProgramRun run;
  run.args = {soffice, "-env:UserInstallation=file://" + profile.Path(), "--headless", "--norestore",
              "--convert-to", filter, "--outdir", folder, source};
  run.timeout = std::chrono::seconds(rtl::SettingInt("VESK_SOFFICE_TIMEOUT_S", 120));
  run.what = "LibreOffice (" + soffice + "), needed to convert " + fs::path(source).filename().string() + " to " + format + ",";
  run.quiet = true;
  RunProgram(run);
  if (!fs::exists(target))
    throw std::runtime_error("LibreOffice could not convert " + fs::path(source).filename().string() + " to " + format);
  return target.string();
}

}  // namespace vesk::print

#include "print/libre_office.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "print/run_program.h"
#include "print/shared_office.h"
#include "rtl/settings.h"
#include "rtl/temporary_folder.h"

namespace fs = std::filesystem;

namespace vesk::print {

namespace {

// The --convert-to argument: the filter where the format's name alone is
// ambiguous or takes options.
std::string ConvertTo(const std::string& format) {
  if (format == "csv") return "csv:Text - txt - csv (StarCalc):44,34,76,1";
  if (format == "xls") return "xls:MS Excel 97";
  return format;
}

}  // namespace

std::string ConvertWithLibreOffice(const std::string& source, const std::string& format, const std::string& folder) {
  const std::string soffice = rtl::Setting("VESK_SOFFICE", "soffice");
  // Absolute paths: LibreOffice takes any argument that begins with "-" for an option.
  const fs::path from = fs::absolute(source);
  const fs::path outdir = fs::absolute(folder);
  std::error_code ec;
  const fs::path target = outdir / (from.stem().string() + "." + format);
  fs::remove(target, ec);
  std::string why;
  if (ConvertOnSharedOffice(from.string(), format, target.string(), why)) return target.string();
  // Without the shared LibreOffice, one of its own with a profile per
  // conversion: two conversions never share one (LibreOffice hands the job to
  // the instance that holds a profile), and none is left behind.
  const rtl::TemporaryFolder profile("vesk-lo-" + std::to_string(::getpid()) + "-");
  ProgramRun run;
  run.args = {soffice, "-env:UserInstallation=file://" + profile.Path(), "--headless", "--norestore",
              "--convert-to", ConvertTo(format), "--outdir", outdir.string(), from.string()};
  run.timeout = std::chrono::seconds(rtl::SettingInt("VESK_SOFFICE_TIMEOUT_S", 120));
  run.what = "LibreOffice (" + soffice + "), needed to convert " + from.filename().string() + " to " + format + ",";
  run.quiet = true;
  RunProgram(run);
  if (!fs::exists(target))
    throw std::runtime_error("LibreOffice could not convert " + from.filename().string() + " to " + format);
  return target.string();
}

}  // namespace vesk::print

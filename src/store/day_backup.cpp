// The daily backup of the embedded database: at most one copy a day in a
// backup folder, named <file>_<short date>.bkp, thinned to a number of copies
// by removing the oldest earlier days first.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "db/sql/sql_dialect.h"
#include "db/connection_string.h"
#include "db/sqlite/sqlite_backup.h"
#include "rtl/ansi_string.h"
#include "rtl/date_time.h"
#include "rtl/process_owner.h"
#include "ui/progress_window.h"

namespace fs = std::filesystem;

namespace {

struct DatedCopy {
  std::string name;
  TDateTime date;
};

// Copies made by this database or any other whose date part (the 10
// characters after "<database file name>_") converts with the workstation's
// settings; the others are never touched.
std::vector<DatedCopy> ListCopies(const std::string& folder, const std::string& databaseName) {
  std::vector<DatedCopy> copies;
  std::error_code ec;
  const std::size_t datePosition = vesk::rtl::Length(databaseName) + 2;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".bkp") != 0) continue;
    if (auto date = vesk::rtl::TryStrToDate(vesk::rtl::Copy(name, datePosition, 10)))
      copies.push_back({name, *date});
  }
  return copies;
}

constexpr std::string_view kPartialSuffix = ".partial";

// "<copy>.<process stamp>.partial" of a process that is gone (killed while it
// copied): removed before the next copy. Those of running processes, and any
// whose name carries no stamp, stay.
void RemovePartialsOfDeadProcesses(const std::string& folder) {
  std::error_code ec;
  std::vector<fs::path> gone;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= kPartialSuffix.size() || !name.ends_with(kPartialSuffix)) continue;
    const std::string_view stem = std::string_view(name).substr(0, name.size() - kPartialSuffix.size());
    const std::size_t dot = stem.rfind('.');
    if (dot == std::string_view::npos) continue;
    std::error_code ignored;
    if (it->is_regular_file(ignored) &&
        vesk::rtl::OwnerOfStamp(stem.substr(dot + 1)) == vesk::rtl::StampOwner::kGone)
      gone.push_back(it->path());
  }
  for (const auto& file : gone) fs::remove(file, ec);
}

// A copy under a temporary name, renamed when complete, so a failed copy
// never leaves a partial file that counts as the day's backup. The name holds
// the process stamp, so a copy whose process was killed can be told from one
// being made now.
void CopyDatabase(const std::string& database, const std::string& target) {
  const std::string partial = target + "." + vesk::rtl::ProcessStamp() + std::string(kPartialSuffix);
  TProgress_Form progress;
  progress.Label1().SetCaption("Резервная копия " + fs::path(target).filename().string());
  progress.Show();
  try {
    vesk::db::BackupSqliteDatabase(database, partial, [&](int copied, int total) {
      progress.ProgressBar1().SetPosition(total > 0 ? static_cast<int>(100LL * copied / total) : 100);
      vesk::ui::ProcessMessages();
    });
    fs::rename(partial, target);
  } catch (...) {
    std::error_code ignored;
    fs::remove(partial, ignored);
    progress.Close();
    throw;
  }
  progress.Close();
}

}  // namespace

void vesk_api_001::dbDoDayBackUpCopy(int& err, AnsiString folder, int keep) {
  Operation(err, [&] {
    if (keep <= 0) return;
    if (!vesk::db::DialectFor(db_dialect_).EmbeddedFile())
      throw std::runtime_error("dbDoDayBackUpCopy: резервные копии делаются только для базы вида Access");
    const std::string database = vesk::db::ConnectionString::Parse(connection_string_).Value("Data Source");
    const std::string databaseName = fs::path(database).filename().string();
    const TDateTime today = vesk::rtl::Date();
    const std::string todayName =
        databaseName + "_" + vesk::rtl::FormatDateTime(vesk::rtl::FormatSettings().ShortDateFormat, today) + ".bkp";

    RemovePartialsOfDeadProcesses(folder);
    if (!fs::exists(folder + "/" + todayName)) {
      try {
        CopyDatabase(database, folder + "/" + todayName);
      } catch (const std::exception& e) {
        Internal_SetLastError(std::string("dbDoDayBackUpCopy: ") + e.what());
        err = vesk::api::kFailed;  // the thinning still runs
      }
    }

    std::vector<DatedCopy> copies = ListCopies(folder, databaseName);
    while (copies.size() > static_cast<std::size_t>(keep)) {
      auto oldest = copies.end();
      for (auto it = copies.begin(); it != copies.end(); ++it)
        if (it->date < today && (oldest == copies.end() || it->date < oldest->date)) oldest = it;
      if (oldest == copies.end()) break;
      std::error_code ignored;  // a failed deletion is left for the next day
      fs::remove(folder + "/" + oldest->name, ignored);
      copies.erase(oldest);
    }
  });
}

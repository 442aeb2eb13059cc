#include "rtl/process_owner.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>

namespace vesk::rtl {

namespace {

// Field 22 of /proc/<pid>/stat; nullopt when the process does not exist. The
// command name (field 2) may hold spaces and brackets, so fields are counted
// from the last ")".
std::optional<std::string> StartTime(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  if (!in) return std::nullopt;
  const std::string stat{std::istreambuf_iterator<char>(in), {}};
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::string();
  std::size_t pos = close + 1;
  for (int field = 3; field <= 22; ++field) {
    const std::size_t start = stat.find_first_not_of(' ', pos);
    if (start == std::string::npos) return std::string();
    const std::size_t end = stat.find(' ', start);
    if (field == 22) return stat.substr(start, end - start);
    pos = end;
  }
  return std::string();
}

bool IsDigits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

}  // namespace

std::string ProcessStamp() {
  const long pid = ::getpid();
  return std::to_string(pid) + "-" + StartTime(pid).value_or("");
}

StampOwner OwnerOfStamp(std::string_view stamp) {
  const std::size_t dash = stamp.find('-');
  if (dash == std::string_view::npos) return StampOwner::kUnknown;
  const std::string_view pidText = stamp.substr(0, dash);
  const std::string_view start = stamp.substr(dash + 1);
  long pid = 0;
  if (!IsDigits(pidText) || !IsDigits(start) ||
      std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid).ec != std::errc() || pid <= 0)
    return StampOwner::kUnknown;
  const auto running = StartTime(pid);
  return running && *running == start ? StampOwner::kRunning : StampOwner::kGone;
}

}  // namespace vesk::rtl

#include "api/working_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "rtl/app_folder.h"
#include "rtl/date_time.h"
#include "rtl/process_owner.h"

namespace vesk::api {

namespace {

constexpr char kOwnerFile[] = ".vesk-owner";

bool MakeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0; }

bool IsWorkingFolderName(const std::string& name) {
  const std::size_t underscore = name.find('_');
  return underscore != std::string::npos && underscore > 0 &&
         name.find_first_not_of("-0123456789") >= underscore;
}

std::string ReadOwner(const std::filesystem::path& folder) {
  std::FILE* f = std::fopen((folder / kOwnerFile).c_str(), "rb");
  if (f == nullptr) return {};
  char text[64] = {};
  const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  return std::string(text, n);
}

// Why: a process killed while it works (SIGKILL, a crash) never runs the
// destructor that removes its folder. Only folders whose recorded owner is
// gone go; one without a record (being made now, or from an older version) or
// whose owner runs stays.
void RemoveFoldersOfDeadProcesses(const std::string& temp) {
  std::error_code ec;
  std::vector<std::filesystem::path> gone;
  for (std::filesystem::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    if (!it->is_directory(ignored) || it->is_symlink(ignored)) continue;
    if (!IsWorkingFolderName(it->path().filename().string())) continue;
    if (rtl::OwnerOfStamp(ReadOwner(it->path())) == rtl::StampOwner::kGone) gone.push_back(it->path());
  }
  for (const auto& folder : gone) std::filesystem::remove_all(folder, ec);
}

void RecordOwner(const std::string& folder) {
  std::FILE* f = std::fopen((folder + "/" + kOwnerFile).c_str(), "wbx");
  if (f == nullptr) return;
  const std::string stamp = rtl::ProcessStamp();
  std::fwrite(stamp.data(), 1, stamp.size(), f);
  std::fclose(f);
}

}  // namespace

std::string CreateWorkingFolder(int moduleId, bool debugMode) {
  const std::string app = rtl::AppFolder();
  if (debugMode) {
    const std::string debug = app + "/debug";
    MakeFolder(debug);
    return debug;
  }
  const std::string temp = app + "/system/temp";
  MakeFolder(app + "/system");
  MakeFolder(temp);
  RemoveFoldersOfDeadProcesses(temp);

  char name[64];
  std::snprintf(name, sizeof name, "%i_%f", moduleId, rtl::Now().Value());
  std::string base = name;
  for (char& c : base)
    if (c == '.') c = '_';
  // Why: the name has a resolution of about 86 ms, so two objects of one module
  // made in quick succession would share a folder and the first one destroyed
  // would delete the other's files. A taken name gets a counter instead.
  std::string path = temp + "/" + base;
  for (int i = 1; !MakeFolder(path) && errno == EEXIST && i < 1000; ++i)
    path = temp + "/" + base + "_" + std::to_string(i);
  RecordOwner(path);
  return path;
}

void RemoveWorkingFolder(const std::string& path) {
  if (path.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

}  // namespace vesk::api

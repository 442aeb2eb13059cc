#include "db/sqlite/network_filesystem.h"

#include <sys/vfs.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

namespace vesk::db {
namespace {

namespace fs = std::filesystem;

// statfs(2) magic numbers of filesystems whose files live on another machine
// (or, for FUSE, behind a user-space process such as sshfs).
constexpr std::array<std::pair<unsigned long, const char*>, 12> kNetworkMagic{{
    {0x6969UL, "nfs"},
    {0x517BUL, "smbfs"},
    {0xFF534D42UL, "cifs"},
    {0xFE534D42UL, "smb2"},
    {0x65735546UL, "fuse"},
    {0x01021997UL, "9p"},
    {0x00C36400UL, "ceph"},
    {0x5346414FUL, "afs"},
    {0x6B414653UL, "afs"},
    {0x73757245UL, "coda"},
    {0x0BD00BD0UL, "lustre"},
    {0x47504653UL, "gpfs"},
}};

fs::path NearestExisting(fs::path p) {
  std::error_code ec;
  p = fs::absolute(p, ec);
  while (!p.empty() && !fs::exists(p, ec)) {
    if (p == p.parent_path()) break;
    p = p.parent_path();
  }
  return fs::weakly_canonical(p, ec);
}

// /proc/self/mountinfo gives the type under which the folder's mount was made
// ("fuse.sshfs", "nfs4"), which names the filesystem better than the magic.
// Mount points with blanks are written with octal escapes; those are not
// matched, and the magic's name is used instead.
std::optional<std::string> MountType(const fs::path& p) {
  std::ifstream in("/proc/self/mountinfo");
  const std::string target = p.string();
  std::string line;
  std::string best_point;
  std::optional<std::string> best_type;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, dev, root, point, word;
    if (!(fields >> id >> parent >> dev >> root >> point)) continue;
    while (fields >> word && word != "-") {
    }
    std::string type;
    if (!(fields >> type)) continue;
    const bool inside = target == point || point == "/" ||
                        (target.size() > point.size() && target.compare(0, point.size(), point) == 0 &&
                         target[point.size()] == '/');
    if (inside && point.size() >= best_point.size()) {
      best_point = point;
      best_type = type;
    }
  }
  return best_type;
}

}  // namespace

std::optional<std::string> NetworkFilesystemName(unsigned long magic) {
  for (const auto& [m, name] : kNetworkMagic)
    if (m == magic) return std::string(name);
  return std::nullopt;
}

std::optional<std::string> NetworkFilesystemOf(const std::string& path) {
  const fs::path folder = NearestExisting(path);
  struct statfs info {};
  if (statfs(folder.c_str(), &info) != 0) return std::nullopt;
  auto name = NetworkFilesystemName(static_cast<unsigned long>(info.f_type));
  if (!name) return std::nullopt;
  if (auto type = MountType(folder); type && type->rfind(*name, 0) == 0) return type;
  return name;
}

}  // namespace vesk::db

/*
 * Gives each legacy template an .xlsx converted once per file id and content. CachedXlsxOf hashes
 * the .xls to name the entry and returns an existing entry at once. Otherwise it takes the
 * folder's exclusive lock, checks again, converts in a work folder inside the cache and renames
 * the result into place. It then drops the same file id's other entries and prunes the folder by
 * size. PruneTemplateCache relies on the modification time that every hit renews.
 */
#include "print/template_cache.h"

#include <fcntl.h>
#include <gcrypt.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "print/libre_office.h"
#include "rtl/app_folder.h"
#include "rtl/settings.h"
#include "rtl/temporary_folder.h"

namespace fs = std::filesystem;

namespace vesk::print {

namespace {

// Lower-case hex SHA-256 of the file's bytes, 64 characters; libgcrypt needs gcry_check_version
// once before use, hence the call_once.
std::string Sha256Hex(const std::string& path) {
  static std::once_flag once;
  std::call_once(once, [] { gcry_check_version(nullptr); });
  gcry_md_hd_t md = nullptr;
  if (gcry_md_open(&md, GCRY_MD_SHA256, 0) != 0) throw std::runtime_error("cannot hash the template " + path);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    gcry_md_close(md);
    throw std::runtime_error("cannot read the template " + path);
  }
  std::array<char, 65536> buffer;
  // The last short read fails the stream but still has a gcount: a 100000-byte file is hashed as
  // 65536 then 34464 bytes.
  while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0)
    gcry_md_write(md, buffer.data(), static_cast<std::size_t>(in.gcount()));
  const unsigned char* digest = gcry_md_read(md, GCRY_MD_SHA256);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned i = 0; i < gcry_md_get_algo_dlen(GCRY_MD_SHA256); ++i) {
    // High nibble then low: a byte 0xa7 gives "a" then "7".
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  gcry_md_close(md);
  return hex;
}

// An exclusive flock on the cache's lock file for the life of the object.
class CacheLock {
 public:
  // Polls with LOCK_NB every 50 ms instead of blocking so it can give up after kLockWait; EINTR
  // counts as a retry.
  explicit CacheLock(const fs::path& folder) {
    fd_ = ::open((folder / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) throw std::runtime_error("cannot open the lock of the template cache in " + folder.string());
    // Why bounded: a holder converts under LibreOffice's own timeout, so a
    // lock held far longer belongs to a process that no longer makes progress.
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) Fail("cannot lock the template cache in " + folder.string());
      if (std::chrono::steady_clock::now() >= deadline)
        Fail("the template cache in " + folder.string() + " stayed locked by another conversion for " +
             std::to_string(kLockWait.count()) + " s");
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~CacheLock() { ::close(fd_); }
  CacheLock(const CacheLock&) = delete;
  CacheLock& operator=(const CacheLock&) = delete;

 private:
  static constexpr std::chrono::seconds kLockWait{300};

  // A throwing constructor leaves no object to destroy, so the descriptor has to be closed here.
  [[noreturn]] void Fail(const std::string& message) {
    ::close(fd_);
    throw std::runtime_error(message);
  }

  int fd_ = -1;
};

// Flushes the converted bytes before the rename publishes them; open or fsync failures are
// ignored.
void SyncFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string TemplateCacheFolder() { return (fs::path(rtl::AppFolder()) / "system" / "cache" / "templates").string(); }

// The hash is computed even on a hit, so `xlsPath` must exist every time; file 42 gives "42-<64
// hex>.xlsx".
std::string CachedXlsxOf(const std::string& xlsPath, long fileId) {
  const fs::path folder = TemplateCacheFolder();
  const std::string prefix = std::to_string(fileId) + "-";
  const fs::path entry = folder / (prefix + Sha256Hex(xlsPath) + ".xlsx");
  std::error_code ec;
  // An entry appears only by rename, so one that exists is whole. Its time is
  // renewed so that pruning keeps the templates in use.
  if (fs::is_regular_file(entry, ec)) {
    // A failed time update is ignored; the entry is returned anyway.
    fs::last_write_time(entry, fs::file_time_type::clock::now(), ec);
    return entry.string();
  }
  fs::create_directories(folder, ec);
  if (ec) throw std::runtime_error("cannot make the template cache " + folder.string() + ": " + ec.message());
  const CacheLock lock(folder);
  if (fs::is_regular_file(entry, ec)) return entry.string();  // another process converted it meanwhile
  // Conversions run only under the lock: a work folder found now is the
  // leftover of a process that died converting.
  for (const auto& item : fs::directory_iterator(folder, ec))
    if (item.path().filename().string().rfind(".convert-", 0) == 0) fs::remove_all(item.path(), ec);
  {
    // The work folder lies inside the cache folder, so the rename below stays on one file system.
    const rtl::TemporaryFolder work(".convert-", folder.string());
    const fs::path converted = ConvertWithLibreOffice(xlsPath, "xlsx", work.Path());
    SyncFile(converted);
    fs::rename(converted, entry, ec);
    if (ec) throw std::runtime_error("cannot keep the converted template " + entry.string() + ": " + ec.message());
  }
  // The older versions of this stored file are no longer needed.
  for (const auto& item : fs::directory_iterator(folder, ec)) {
    const std::string name = item.path().filename().string();
    // The dash in the prefix keeps file 4's cleanup ("4-") from removing file 42's entries
    // ("42-...").
    if (item.path() != entry && name.rfind(prefix, 0) == 0 && item.path().extension() == ".xlsx") fs::remove(item.path(), ec);
  }
  const auto maxMb = rtl::SettingInt("VESK_TEMPLATE_CACHE_MB", 200);
  // Megabytes to bytes: 200 << 20 = 209715200; a zero or negative setting falls back to 200.
  PruneTemplateCache(folder, static_cast<std::uintmax_t>(maxMb > 0 ? maxMb : 200) << 20);
  return entry.string();
}

void PruneTemplateCache(const fs::path& folder, std::uintmax_t maxBytes, std::chrono::seconds recent) {
  struct Entry {
    fs::path path;
    fs::file_time_type used;
    std::uintmax_t size;
  };
  std::vector<Entry> entries;
  std::uintmax_t total = 0;
  std::error_code ec;
  for (const auto& item : fs::directory_iterator(folder, ec)) {
    if (item.path().extension() != ".xlsx" || !item.is_regular_file(ec)) continue;
    Entry e{item.path(), item.last_write_time(ec), item.file_size(ec)};
    // An entry whose time or size cannot be read is left out of both the total and the pruning.
    if (ec) continue;
    total += e.size;
    entries.push_back(std::move(e));
  }
  // Oldest use first, so removal starts with the entries used longest ago.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
  const auto keepFrom = fs::file_time_type::clock::now() - recent;
  for (const Entry& e : entries) {
    // Sorted by time, so once one entry is recent every later one is too and the loop can stop.
    if (total <= maxBytes || e.used >= keepFrom) break;
    // The total only shrinks for entries actually removed; a failed removal moves on to the next
    // older one.
    if (fs::remove(e.path, ec)) total -= e.size;
  }
}

}  // namespace vesk::print

#include "rtl/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "rtl/stream.h"

namespace vesk::rtl {

namespace {

std::string Reason() { return std::strerror(errno); }

// The process's umask without changing it (umask() would, for a moment, for
// every thread); 022 where /proc does not say.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  return 022;
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& target) : target_(target), path_(target + ".XXXXXX") {
  // mkostemp creates with O_EXCL: an existing name, a dangling link included,
  // is never opened, and another name is drawn.
  fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
  if (fd_ < 0) throw EStreamError("Cannot create a file beside \"" + target + "\": " + Reason());
  // mkostemp makes the file private; the finished one gets the mode of any new file.
  if (::fchmod(fd_, 0666 & ~CurrentUmask()) != 0) {
    const std::string reason = Reason();
    ::close(fd_);
    ::unlink(path_.c_str());
    throw EStreamError("Cannot create a file beside \"" + target + "\": " + reason);
  }
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(path_.c_str());
}

void ReplacingFile::Write(std::string_view bytes) {
  if (fd_ < 0) throw EStreamError("Cannot write file \"" + path_ + "\": it is closed");
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EStreamError("Cannot write file \"" + path_ + "\": " + Reason());
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void ReplacingFile::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) throw EStreamError("Cannot write file \"" + path_ + "\": " + Reason());
}

void ReplacingFile::Commit() {
  if (fd_ >= 0 && ::fsync(fd_) != 0) throw EStreamError("Cannot write file \"" + path_ + "\": " + Reason());
  Close();
  if (std::rename(path_.c_str(), target_.c_str()) != 0)
    throw EStreamError("Cannot replace \"" + target_ + "\": " + Reason());
  committed_ = true;
}

void ReplaceFile(const std::string& target, std::string_view bytes) {
  ReplacingFile file(target);
  file.Write(bytes);
  file.Commit();
}

}  // namespace vesk::rtl

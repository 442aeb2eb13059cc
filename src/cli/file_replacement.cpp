/*
 * Writes a file safely: the constructor makes a uniquely named empty file beside the target, the
 * caller writes to Path(), Commit() renames it over the target, and the destructor deletes it
 * unless a Commit has succeeded.
 */
#include "cli/file_replacement.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "cli/session.h"

namespace vesk::cli {

// temp_ is built from target_, which works because target_ is declared first. mkstemp replaces the
// six X's in place.
FileReplacement::FileReplacement(std::string target) : target_(std::move(target)), temp_(target_ + ".XXXXXX") {
  const int fd = ::mkstemp(temp_.data());
  if (fd < 0) throw CommandFailure{"cannot create a file beside " + target_ + ": " + std::strerror(errno), kExitToolError};
  // mkstemp makes the file private; the result gets the mode a new file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
}

FileReplacement::~FileReplacement() {
  if (!committed_) ::unlink(temp_.c_str());
}

void FileReplacement::Commit() {
  if (std::rename(temp_.c_str(), target_.c_str()) != 0)
    throw CommandFailure{"cannot replace " + target_ + ": " + std::strerror(errno), kExitToolError};
  committed_ = true;
}

}  // namespace vesk::cli

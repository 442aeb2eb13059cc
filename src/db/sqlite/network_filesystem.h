#pragma once

#include <optional>
#include <string>

namespace vesk::db {

// The type of the network filesystem `path` lies on ("nfs", "cifs",
// "fuse.sshfs", ...), or nothing when it is local. A path that does not exist
// yet is judged by the nearest folder above it that does. SQLite in WAL mode
// keeps its lock state in shared memory of one machine, and the byte-range
// locks of network filesystems are unreliable, so several machines writing one
// file there corrupt it.
std::optional<std::string> NetworkFilesystemOf(const std::string& path);

// The filesystem type a statfs magic number names when it is one that
// reaches over the network or through FUSE, else nothing.
std::optional<std::string> NetworkFilesystemName(unsigned long magic);

}  // namespace vesk::db

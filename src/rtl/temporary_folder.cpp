#include "rtl/temporary_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace vesk::rtl {

TemporaryFolder::TemporaryFolder(std::string_view prefix, const std::string& parent) {
  std::error_code ec;
  fs::path where = parent.empty() ? fs::temp_directory_path(ec) : fs::path(parent);
  if (where.empty()) where = "/tmp";
  std::string pattern = (where / (std::string(prefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot create a temporary folder in " + where.string() + ": " + std::strerror(errno));
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept : path_(std::move(other.path_)) {
  other.path_.clear();
}

}  // namespace vesk::rtl

#pragma once

// A folder of one's own for the length of a job, removed with everything in it
// when the object goes: the working copy of a command, a LibreOffice profile.

#include <string>
#include <string_view>

namespace vesk::rtl {

class TemporaryFolder {
 public:
  // Makes a new folder named `prefix` plus six unique characters in `parent`
  // (the system's temporary folder when empty). Throws std::runtime_error when
  // it cannot be made.
  explicit TemporaryFolder(std::string_view prefix, const std::string& parent = {});
  ~TemporaryFolder();
  TemporaryFolder(TemporaryFolder&& other) noexcept;
  TemporaryFolder& operator=(TemporaryFolder&&) = delete;
  TemporaryFolder(const TemporaryFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;  // "" once moved from
};

}  // namespace vesk::rtl

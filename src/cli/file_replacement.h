#pragma once

// A file written beside its target and renamed over it only on success, so a
// failed command leaves the target as it was and no partial file behind.

#include <string>

namespace vesk::cli {

class FileReplacement {
 public:
  // Creates an empty file with a random name in the target's folder (mode as
  // a new file gets it); throws CommandFailure (exit 1) when it cannot.
  explicit FileReplacement(std::string target);
  // Removes the new file unless Commit() ran.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  const std::string& Path() const { return temp_; }
  // Renames the new file over the target.
  void Commit();

 private:
  std::string target_;
  std::string temp_;
  bool committed_ = false;
};

}  // namespace vesk::cli

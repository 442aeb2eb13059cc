#pragma once

// A file written beside the one it replaces and renamed over it when
// complete, so that a failure leaves the old file as it was and readers never
// see half a file.

#include <string>
#include <string_view>

namespace vesk::rtl {

class ReplacingFile {
 public:
  // Creates the new file in `target`'s folder (so that the rename is atomic)
  // under `target`'s name plus a random suffix, exclusively: a file or
  // symbolic link someone left under that name is never written through.
  // Throws EStreamError naming the folder and the system's reason.
  explicit ReplacingFile(const std::string& target);
  // Removes the new file unless it was committed.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // The new file, for writers that open it by name (closed by Close first).
  const std::string& Path() const { return path_; }
  void Write(std::string_view bytes);
  // Closes the descriptor; Write is no longer possible.
  void Close();
  // Writes the data through to the disk and renames the file over the target.
  void Commit();

 private:
  std::string target_;
  std::string path_;
  int fd_ = -1;
  bool committed_ = false;
};

// `target` replaced by a file holding `bytes`.
void ReplaceFile(const std::string& target, std::string_view bytes);

}  // namespace vesk::rtl

#pragma once

// The GOST hash plug-in, libHash_GOST_R_34_11_94.so, as the API objects use
// it: one load for the process while any vesk_api_023-or-later object lives,
// entry points looked up by name on every call (crypto/plugin/ has the ABI).
//
// Where it is looked for: the file VESK_HASH_LIBRARY names, when set (and
// nothing else); else the folder of libvesk_core.so (the build tree and an
// installed library folder alike); else the system's search for the plain
// name (LD_LIBRARY_PATH, ld.so.cache). Not the application folder: that is
// a data folder, and the tool makes the current folder of it.

#include <stdexcept>
#include <string>
#include <string_view>

namespace vesk::crypto {

inline constexpr const char* kHashLibraryName = "libHash_GOST_R_34_11_94.so";

// An entry point that is missing or reports a failure; the message says which.
class HashLibraryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One object's share of the process-wide load. The first share loads the
// plug-in, the last one unloads it; a failed load is not retried until the
// count has fallen to 0 and risen again. Shares may come and go on any thread.
class HashLibraryShare {
 public:
  HashLibraryShare();
  ~HashLibraryShare();
  HashLibraryShare(const HashLibraryShare&) = delete;
  HashLibraryShare& operator=(const HashLibraryShare&) = delete;

  bool Loaded() const { return handle_ != nullptr; }

  // Calls "_GOSTHash", "_GOSTHashXML" or "_Normalization" with the text.
  std::u16string CallText(const char* entry, std::u16string_view text) const;
  // Calls "_CheckGOSTHashXML".
  bool CallCheck(std::u16string_view text) const;

 private:
  void* handle_ = nullptr;
};

// Shares alive now, and why the last load failed ("" after a good one): for
// tests and for the tool's messages.
int HashLibraryShares();
std::string HashLibraryLoadError();

}  // namespace vesk::crypto

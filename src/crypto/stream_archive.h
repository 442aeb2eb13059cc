#pragma once

// The protected archive of compressed streams: a ZIP file (libzip) with one
// entry, "vesk_api_internal_stream_file.iap", compressed with deflate and
// enciphered with WinZip AES-256 under the caller's password. An empty
// password gives an entry that is only compressed. Any ZIP tool that knows
// WinZip AES opens it; the Windows workstations' archiver does not.

#include <cstdint>
#include <stdexcept>
#include <string>

class TStream;

namespace vesk::crypto {

inline constexpr const char* kArchiveEntryName = "vesk_api_internal_stream_file.iap";

// Why packing or unpacking failed, naming the archive file.
class ArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Replaces the archive file with one holding the whole of `source`, read from
// its beginning. The new archive is written beside the old one and renamed
// over it, so a failure leaves the old archive as it was.
void PackStreamToArchive(TStream& source, const std::string& archive, const std::string& password);

// Writes the entry into `target` at its position, in pieces of 1 MiB (what
// was written before a failure stays). Refused before anything is written:
// a missing or unreadable archive, other entries, an entry not protected as
// the password says (AES for a password, none without), a method other than
// store or deflate, a size that the compressed size cannot give, a wrong
// password. A damaged entry (its AES authentication code) or one longer than
// its recorded size fails while reading.
void UnpackArchiveToStream(const std::string& archive, const std::string& password, TStream& target);

}  // namespace vesk::crypto

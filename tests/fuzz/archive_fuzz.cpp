// Arbitrary bytes as the archive file of FlexCompress_Streams, unpacked with
// a password and without one (where the fuzzer can reach the inflater). A
// refusal must be an ArchiveError; the stream must get no more than the
// compressed bytes can give; anything else, or a sanitizer report, is a
// finding. Seed the corpus with archives from `vesk pack` (with
// VESK_ARCHIVE_PASSWORD set to "fuzz" and to "").

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "crypto/stream_archive.h"
#include "rtl/stream.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

const std::string& ArchivePath() {
  static const std::string path = [] {
    std::string name = "/tmp/vesk-archive-fuzz-XXXXXX";
    const int fd = ::mkstemp(name.data());
    Require(fd >= 0);
    ::close(fd);
    return name;
  }();
  return path;
}

void Unpack(const std::string& password, std::size_t size) {
  TMemoryStream target;
  try {
    vesk::crypto::UnpackArchiveToStream(ArchivePath(), password, target);
  } catch (const vesk::crypto::ArchiveError&) {
  }
  // Deflate gives at most 1032 bytes per compressed byte.
  Require(static_cast<std::uint64_t>(target.Size()) <= static_cast<std::uint64_t>(size) * 1032 + 1024);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FILE* file = std::fopen(ArchivePath().c_str(), "wb");
  Require(file != nullptr);
  Require(std::fwrite(data, 1, size, file) == size);
  std::fclose(file);
  Unpack("fuzz", size);
  Unpack("", size);
  return 0;
}

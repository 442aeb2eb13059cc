#include "crypto/plugin/gost_digest.h"

#include <algorithm>
#include <mutex>

namespace vesk::gost {

namespace {

// A library must not finish libgcrypt's initialisation for its host (the
// host may want secure memory); checking the version is what it may do.
void InitGcryptOnce() {
  static std::once_flag once;
  std::call_once(once, [] { gcry_check_version(nullptr); });
}

}  // namespace

GostHasher::GostHasher() {
  InitGcryptOnce();
  if (gcry_md_open(&handle_, GCRY_MD_GOSTR3411_CP, 0) != 0)
    throw HashFailure("libgcrypt не поддерживает ГОСТ Р 34.11-94 с параметрами КриптоПро");
}

GostHasher::~GostHasher() { gcry_md_close(handle_); }

Digest GostHasher::Finish() {
  Digest digest;
  const unsigned char* bytes = gcry_md_read(handle_, GCRY_MD_GOSTR3411_CP);
  std::copy_n(bytes, digest.size(), digest.begin());
  return digest;
}

std::string HexText(const Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(digest.size() * 2);
  for (const std::uint8_t b : digest) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0F];
  }
  return text;
}

}  // namespace vesk::gost

#pragma once

// GOST R 34.11-94 with the CryptoPro parameter set, from libgcrypt.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <gcrypt.h>

namespace vesk::gost {

// Input the plug-in refuses or a failure of a library beneath it; the message
// is shown to people as it is.
class HashFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Digest = std::array<std::uint8_t, 32>;

// One hash computation fed in pieces.
class GostHasher {
 public:
  GostHasher();
  ~GostHasher();
  GostHasher(const GostHasher&) = delete;
  GostHasher& operator=(const GostHasher&) = delete;

  void Write(std::string_view bytes) { gcry_md_write(handle_, bytes.data(), bytes.size()); }
  Digest Finish();

 private:
  gcry_md_hd_t handle_ = nullptr;
};

// The digest bytes in the order libgcrypt gives them, as 64 lower-case
// hexadecimal digits.
std::string HexText(const Digest& digest);

}  // namespace vesk::gost

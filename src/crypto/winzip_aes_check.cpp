#include "crypto/winzip_aes_check.h"

#include <gcrypt.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace vesk::crypto {

namespace {

constexpr std::size_t kVerifierSize = 2;
constexpr std::size_t kCodeSize = 10;
constexpr unsigned long kRounds = 1000;

struct FileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct MacClose {
  void operator()(gcry_mac_hd_t mac) const { gcry_mac_close(mac); }
};

// Key length by strength; the salt is half of it.
std::size_t KeySize(std::uint16_t method) {
  switch (method) {
    case ZIP_EM_AES_128:
      return 16;
    case ZIP_EM_AES_192:
      return 24;
    case ZIP_EM_AES_256:
      return 32;
    default:
      return 0;
  }
}

bool ReadExactly(zip_file_t* file, void* buffer, std::size_t size) {
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  while (size > 0) {
    const zip_int64_t n = zip_fread(file, bytes, size);
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool WinZipAesAuthentic(zip_t* zip, zip_uint64_t index, std::uint16_t method, const std::string& password) {
  static std::once_flag once;
  std::call_once(once, [] { gcry_check_version(nullptr); });
  const std::size_t keySize = KeySize(method);
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (keySize == 0 || zip_stat_index(zip, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_COMP_SIZE) == 0)
    return false;
  const std::size_t saltSize = keySize / 2;
  if (stat.comp_size < saltSize + kVerifierSize + kCodeSize) return false;
  std::uint64_t dataLeft = stat.comp_size - saltSize - kVerifierSize - kCodeSize;

  std::unique_ptr<zip_file_t, FileClose> raw(zip_fopen_index(zip, index, ZIP_FL_ENCRYPTED));
  std::vector<std::uint8_t> salt(saltSize + kVerifierSize);
  if (!raw || !ReadExactly(raw.get(), salt.data(), salt.size())) return false;

  std::vector<std::uint8_t> keys(2 * keySize + kVerifierSize);
  if (gcry_kdf_derive(password.data(), password.size(), GCRY_KDF_PBKDF2, GCRY_MD_SHA1, salt.data(), saltSize, kRounds,
                      keys.size(), keys.data()) != 0)
    return false;
  gcry_mac_hd_t handle = nullptr;
  if (gcry_mac_open(&handle, GCRY_MAC_HMAC_SHA1, 0, nullptr) != 0) return false;
  std::unique_ptr<gcry_mac_handle, MacClose> mac(handle);
  if (gcry_mac_setkey(mac.get(), keys.data() + keySize, keySize) != 0) return false;

  std::vector<std::uint8_t> piece(1 << 16);
  while (dataLeft > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(dataLeft, piece.size()));
    if (!ReadExactly(raw.get(), piece.data(), want)) return false;
    gcry_mac_write(mac.get(), piece.data(), want);
    dataLeft -= want;
  }
  std::array<std::uint8_t, kCodeSize> stored;
  std::array<std::uint8_t, 20> computed;
  std::size_t length = computed.size();
  if (!ReadExactly(raw.get(), stored.data(), stored.size()) || gcry_mac_read(mac.get(), computed.data(), &length) != 0)
    return false;
  return std::equal(stored.begin(), stored.end(), computed.begin());
}

}  // namespace vesk::crypto

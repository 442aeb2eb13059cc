#pragma once

// An independent check of a WinZip AES entry's authentication code. libzip
// 1.7 also checks the CRC of AE-2 entries, which by that format hold 0 in
// its place (7-Zip writes only AE-2), and reports the mismatch like a wrong
// authentication code; this check tells the two apart.

#include <zip.h>

#include <cstdint>
#include <string>

namespace vesk::crypto {

// True when the authentication code stored after the entry's enciphered data
// is the HMAC-SHA1 of that data under the key the password gives (PBKDF2-
// HMAC-SHA1, 1000 rounds, over the entry's salt), as WinZip AES defines it.
// The raw entry is read in pieces; false too when it cannot be read.
bool WinZipAesAuthentic(zip_t* zip, zip_uint64_t index, std::uint16_t method, const std::string& password);

}  // namespace vesk::crypto

// Internal_String2Buff: bytes to their Base64 text and back.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "crypto/base64.h"

void vesk_api::Internal_String2Buff(int& err, AnsiString* text, unsigned char** buffer, long* size, bool toText) {
  Operation(err, [&] {
    if (text == nullptr || buffer == nullptr || size == nullptr)
      throw std::invalid_argument("Internal_String2Buff: не задан текст, буфер или размер");
    if (toText) {
      if (*size < 0 || (*size > 0 && *buffer == nullptr))
        throw std::invalid_argument("Internal_String2Buff: неверный буфер");
      *text = vesk::crypto::EncodeBase64(std::span<const std::uint8_t>(*buffer, static_cast<std::size_t>(*size)));
      return;
    }
    const std::vector<std::uint8_t> bytes = vesk::crypto::DecodeBase64(*text);
    auto copy = std::make_unique<unsigned char[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    *size = static_cast<long>(bytes.size());
    *buffer = copy.release();  // the caller owns it and frees it as an array
  });
}

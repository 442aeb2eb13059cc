#include "crypto/base64.h"

#include <array>

namespace vesk::crypto {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 6-bit value of each character, -1 outside the alphabet.
constexpr std::array<std::int8_t, 256> kValues = [] {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  }
  return values;
}();

}  // namespace

std::string EncodeBase64(std::span<const std::uint8_t> data) {
  // Written through a pointer into a sized string: mail attachments run to megabytes.
  std::string text((data.size() + 2) / 3 * 4, '\0');
  char* out = text.data();
  std::size_t at = 0;
  for (; at + 3 <= data.size(); at += 3) {
    const std::uint32_t group = data[at] << 16 | data[at + 1] << 8 | data[at + 2];
    *out++ = kAlphabet[group >> 18];
    *out++ = kAlphabet[(group >> 12) & 63];
    *out++ = kAlphabet[(group >> 6) & 63];
    *out++ = kAlphabet[group & 63];
  }
  const std::size_t rest = data.size() - at;
  if (rest > 0) {
    const std::uint32_t group = data[at] << 16 | (rest == 2 ? data[at + 1] << 8 : 0);
    *out++ = kAlphabet[group >> 18];
    *out++ = kAlphabet[(group >> 12) & 63];
    *out++ = rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    *out++ = '=';
  }
  return text;
}

std::size_t DecodeBase64(std::string_view text, std::uint8_t* out, std::size_t capacity) {
  std::size_t written = 0;
  auto put = [&](std::uint32_t byte) {
    if (written < capacity) out[written++] = static_cast<std::uint8_t>(byte);
  };
  std::uint32_t group = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=' || written == capacity) break;
    const int value = kValues[static_cast<unsigned char>(c)];
    if (value < 0) continue;
    group = group << 6 | static_cast<std::uint32_t>(value);
    if (++count == 4) {
      put(group >> 16);
      put(group >> 8);
      put(group);
      group = 0;
      count = 0;
    }
  }
  if (count == 2) {
    put(group >> 4);
  } else if (count == 3) {
    put(group >> 10);
    put(group >> 2);
  }
  return written;
}

std::vector<std::uint8_t> DecodeBase64(std::string_view text) {
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 2);
  bytes.resize(DecodeBase64(text, bytes.data(), bytes.size()));
  return bytes;
}

}  // namespace vesk::crypto

AnsiString ToBase64(const void* data, unsigned long length) {
  if (data == nullptr || length == 0) return {};
  return vesk::crypto::EncodeBase64({static_cast<const std::uint8_t*>(data), length});
}

unsigned long FromBase64(const AnsiString& text, void* out, unsigned long capacity) {
  if (out == nullptr || capacity == 0) return 0;
  return vesk::crypto::DecodeBase64(text, static_cast<std::uint8_t*>(out), capacity);
}

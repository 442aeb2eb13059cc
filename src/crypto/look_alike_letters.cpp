#include "crypto/look_alike_letters.h"

#include "rtl/ansi_string.h"

namespace vesk::crypto {

std::string LatinForLookAlikeCapitals(std::string_view text) {
  static constexpr std::u32string_view kCyrillic = U"ЕТУОРКНАХСВМ";
  static constexpr std::string_view kLatin = "ETYOPKHAXCBM";
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = vesk::rtl::DecodeUtf8(text, pos);
    if (const auto i = kCyrillic.find(c); i != std::u32string_view::npos)
      out += kLatin[i];
    else
      out.append(text.substr(start, pos - start));
  }
  return out;
}

}  // namespace vesk::crypto

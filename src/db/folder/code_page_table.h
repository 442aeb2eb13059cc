#pragma once

// Single-byte text to UTF-8 through a table of the 256 bytes, each entry
// taken once from rtl::ToUtf8. Why: DBF fields are decoded by the million and
// an iconv descriptor per field would cost more than the reading itself; the
// table gives exactly what rtl::ToUtf8 gives.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/code_page.h"

namespace vesk::db {

class CodePageTable {
 public:
  // The table of `cp`, built at first use.
  static const CodePageTable& For(rtl::CodePage cp);

  // Appends the UTF-8 text of `bytes` to `out`; returns the index of the
  // first byte that is no character of the code page (then only the text
  // before it is appended), or bytes.size() when every byte was one.
  std::size_t Append(std::string& out, std::string_view bytes) const;

  rtl::CodePage codePage() const { return cp_; }

 private:
  explicit CodePageTable(rtl::CodePage cp);

  struct Entry {
    std::uint8_t length = 0;  // 0: no character
    char utf8[3] = {};
  };
  rtl::CodePage cp_;
  std::array<Entry, 256> entries_{};
};

// "CP866" for messages.
const char* CodePageName(rtl::CodePage cp);

}  // namespace vesk::db

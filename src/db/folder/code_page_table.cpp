#include "db/folder/code_page_table.h"

#include <cstring>

namespace vesk::db {

CodePageTable::CodePageTable(rtl::CodePage cp) : cp_(cp) {
  for (int b = 0; b < 256; ++b) {
    Entry& e = entries_[static_cast<std::size_t>(b)];
    try {
      const std::string utf8 = rtl::ToUtf8(std::string(1, static_cast<char>(b)), cp);
      if (utf8.empty() || utf8.size() > sizeof e.utf8) continue;
      e.length = static_cast<std::uint8_t>(utf8.size());
      utf8.copy(e.utf8, utf8.size());
    } catch (const rtl::CodePageError&) {
      // Stays "no character" (Windows-1251's 0x98).
    }
  }
}

const CodePageTable& CodePageTable::For(rtl::CodePage cp) {
  static const CodePageTable windows1251(rtl::CodePage::Windows1251);
  static const CodePageTable cp866(rtl::CodePage::Cp866);
  return cp == rtl::CodePage::Cp866 ? cp866 : windows1251;
}

std::size_t CodePageTable::Append(std::string& out, std::string_view bytes) const {
  // Room for the longest result first, then plain stores: a character costs
  // a table load and one small copy, not an append call.
  const std::size_t start = out.size();
  out.resize(start + bytes.size() * 3);
  char* to = out.data() + start;
  std::size_t i = 0;
  for (; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      *to++ = static_cast<char>(b);
      continue;
    }
    const Entry& e = entries_[b];
    if (e.length == 0) break;
    std::memcpy(to, e.utf8, 3);
    to += e.length;
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
  return i;
}

const char* CodePageName(rtl::CodePage cp) { return cp == rtl::CodePage::Cp866 ? "CP866" : "Windows-1251"; }

}  // namespace vesk::db

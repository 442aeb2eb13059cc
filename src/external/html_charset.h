#pragma once

// HTML bodies travel as Windows-1251, the character set their header names.

#include <string>
#include <string_view>

namespace vesk::external {

// UTF-8 HTML to Windows-1251 bytes. A character that Windows-1251 lacks
// becomes an HTML numeric character reference ("&#8364;" style), so the mail
// reader shows it; nothing turns into "?". Invalid UTF-8 bytes become U+FFFD.
std::string HtmlToWindows1251(std::string_view html);

// Whether every character of a UTF-8 text has a place in Windows-1251.
bool FitsWindows1251(std::string_view utf8);

}  // namespace vesk::external

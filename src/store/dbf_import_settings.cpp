/*
 * Reads the VESK_DBF_CHARSET setting, trimmed and upper-cased, with CP866 as the default. Each of
 * the two code pages accepts several spellings.
 */
#include "store/dbf_import_settings.h"

#include <stdexcept>

#include "rtl/ansi_string.h"
#include "rtl/settings.h"

namespace vesk::store {

rtl::CodePage DbfImportCodePage() {
  const std::string name = rtl::UpperCase(rtl::Trim(rtl::Setting("VESK_DBF_CHARSET", "CP866")));
  if (name == "CP866" || name == "OEM") return rtl::CodePage::Cp866;
  if (name == "WIN1251" || name == "WINDOWS-1251" || name == "CP1251" || name == "ANSI")
    return rtl::CodePage::Windows1251;
  // An unrecognised name throws; it is never silently treated as CP866.
  throw std::invalid_argument("VESK_DBF_CHARSET is '" + name + "'; it should be CP866 or WIN1251");
}

std::string CodePageName(rtl::CodePage codePage) {
  // Any code page other than Cp866 is named WIN1251.
  return codePage == rtl::CodePage::Cp866 ? "CP866" : "WIN1251";
}

}  // namespace vesk::store

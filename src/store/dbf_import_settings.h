#pragma once

// The code page of DBF text for the dictionary import when a file's
// language-driver byte names none: VESK_DBF_CHARSET, CP866 by default (the
// KLADR files of the tax service carry byte 0 and CP866 text).

#include <string>

#include "rtl/code_page.h"

namespace vesk::store {

rtl::CodePage DbfImportCodePage();
// The name the "DBF_MS" connection and the dbf virtual table take.
std::string CodePageName(rtl::CodePage codePage);

}  // namespace vesk::store

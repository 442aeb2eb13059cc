#pragma once

// Hands a finished PDF to the workstation's print command: VESK_PRINT_COMMAND
// (default CUPS "lp"), run without a shell as COMMAND [-d PRINTER] FILE, bounded
// by VESK_PRINT_TIMEOUT_S (default 60). Throws with the reason on failure.

#include <string>

namespace vesk::print {

void RunPrintCommand(const std::string& printer, const std::string& pdfPath);

}  // namespace vesk::print

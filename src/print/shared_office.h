#pragma once

// The LibreOffice a user's processes share for conversions: a headless soffice
// with a profile of its own behind a small server (print/office_server.py, run
// with /usr/bin/python3 and python3-uno) that does one conversion at a time on
// a Unix socket. It starts on first need, serves every later conversion of any
// process of the user, ends when the last process that used it has no API
// object left or after VESK_OFFICE_IDLE_S seconds (default 600) without a
// conversion, and is started again when it died. Everything lies in a runtime
// folder only the user may enter (0700): VESK_OFFICE_DIR, else
// $XDG_RUNTIME_DIR/vesk-office, else /tmp/vesk-office-<uid>.
// VESK_OFFICE_INSTANCE=none turns it off.

#include <string>

namespace vesk::print {

// Converts `source` to `format` into the file `target` (absolute paths) on the
// shared LibreOffice. False, with the reason in `why`, when it cannot be had
// (turned off, no private runtime folder, no Python or LibreOffice to start
// it): the caller then runs a LibreOffice of its own. Throws when the
// conversion itself failed or overran VESK_SOFFICE_TIMEOUT_S (the server and
// its LibreOffice are then killed).
bool ConvertOnSharedOffice(const std::string& source, const std::string& format, const std::string& target,
                           std::string& why);

// The process id of the shared LibreOffice's server that answers now; 0 when
// none does.
int SharedOfficePid();

// This process needs the shared LibreOffice no longer (its last API object
// went): when no other process does, it ends.
void ReleaseSharedOffice();

}  // namespace vesk::print

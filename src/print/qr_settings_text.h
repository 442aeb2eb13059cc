#pragma once

// The stored positions of a report form's elements: records "%s~%i~%i#"
// (component name, Left, Top in pixels), the format Windows workstations
// write into the same memo, so positions set on either side apply on both.

#include <string_view>
#include <vector>

#include "rtl/ansi_string.h"

namespace vesk::print {

class QrReportForm;

struct QrPosition {
  AnsiString name;
  int left = 0;
  int top = 0;
};

// The settings text of `positions`, in their order.
AnsiString FormatQrSettings(const std::vector<QrPosition>& positions);

// The text of every printable element of `form`, in component order.
AnsiString QrSettingsOf(QrReportForm& form);

// Places the elements named in `text` on `form`. Records split at "#" and
// fields at "~", empty pieces dropped. Returns false when a record names no
// component of the form or cannot be read; the other records are still applied.
bool ApplyQrSettings(QrReportForm& form, std::string_view text);

}  // namespace vesk::print

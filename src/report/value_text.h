#pragma once

// The text of a value in a memo: its display format (numbers through Format
// directives or FormatFloat pictures with the memo's decimal separator, dates
// through FormatDateTime, booleans as "False,True" pairs), zeros hidden when
// the memo asks.

#include <string>

#include "report/fr3_model.h"
#include "rtl/variant.h"

namespace vesk::report {

std::string ValueText(const ReportObject& memo, const Variant& value);

}  // namespace vesk::report

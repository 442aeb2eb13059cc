#pragma once

// Numbers formatted the VCL's way: FormatFloat pictures ("#,##0.00", with
// ";"-separated positive, negative and zero sections and quoted literals) and
// the numeric directives of Format (%d %f %n %m %e %g with width and
// precision), with the decimal separator of the format settings.

#include <string>
#include <string_view>

#include "rtl/date_time.h"

namespace vesk::rtl {

// The thousands separator of the Russian workstation (a no-break space).
inline constexpr std::string_view kThousandSeparator = "\xC2\xA0";

std::string FormatFloat(std::string_view picture, double value, const TFormatSettings& fs = FormatSettings());
// One numeric directive of Format ("%2.2f", "%n", ...) applied to `value`;
// text around the directive is kept. Throws ConvertError on a bad directive.
std::string FormatNumber(std::string_view format, double value, const TFormatSettings& fs = FormatSettings());

}  // namespace vesk::rtl

#pragma once

#include <string>

namespace vesk::rtl {

// The shortest text that reads back as the same double, '.' as the decimal
// point whatever the settings: how numbers are written into SQL and XML.
std::string ShortestText(double v);

}  // namespace vesk::rtl

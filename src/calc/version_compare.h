#pragma once

// Comparison of module version texts ("2.10.3").

#include <string_view>

namespace vesk::calc {

// -1, 0 or 1. Equal texts are 0; a text with more "."-parts is the greater
// whatever the values (1.9.1 > 1.10); otherwise the first differing part,
// each read from its leading digits (no digits read as 0), decides, so 1.02
// and 1.2 are equal.
int CompareVersions(std::string_view a, std::string_view b);

}  // namespace vesk::calc

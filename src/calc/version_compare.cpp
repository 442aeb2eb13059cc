/*
 * Orders two version texts by how many dots each holds, then part by part from the left. The first
 * part whose leading number differs decides.
 */
#include "calc/version_compare.h"

#include <algorithm>

#include "rtl/ansi_string.h"

namespace vesk::calc {

int CompareVersions(std::string_view a, std::string_view b) {
  if (a == b) return 0;
  const auto partsA = std::count(a.begin(), a.end(), '.'), partsB = std::count(b.begin(), b.end(), '.');
  if (partsA != partsB) return partsA > partsB ? 1 : -1;
  // Same number of parts: walk them side by side without splitting.
  for (;;) {
    const auto dotA = a.find('.'), dotB = b.find('.');
    const auto x = rtl::LeadingInt(a.substr(0, dotA)), y = rtl::LeadingInt(b.substr(0, dotB));
    // Example: "2.10.3" against "2.9.7" have two dots each, 2 equals 2, then 10 > 9 gives 1.
    if (x != y) return x > y ? 1 : -1;
    if (dotA == std::string_view::npos) return 0;
    a.remove_prefix(dotA + 1);
    b.remove_prefix(dotB + 1);
  }
}

}  // namespace vesk::calc

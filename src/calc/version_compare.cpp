#include "calc/version_compare.h"

#include <vector>

#include "rtl/ansi_string.h"

namespace vesk::calc {

namespace {

std::vector<std::string_view> SplitAtDots(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto dot = text.find('.');
    parts.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

}  // namespace

int CompareVersions(std::string_view a, std::string_view b) {
  if (a == b) return 0;
  const auto pa = SplitAtDots(a), pb = SplitAtDots(b);
  if (pa.size() != pb.size()) return pa.size() > pb.size() ? 1 : -1;
  for (std::size_t i = 0; i < pa.size(); ++i) {
    const auto x = rtl::LeadingInt(pa[i]), y = rtl::LeadingInt(pb[i]);
    if (x != y) return x > y ? 1 : -1;
  }
  return 0;
}

}  // namespace vesk::calc

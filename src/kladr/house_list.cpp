#include "kladr/house_list.h"

#include <algorithm>

#include "db/sqlite/sqlite_jet_collation.h"
#include "rtl/ansi_string.h"

namespace vesk::kladr {
namespace {

bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// The text after the first `c`, "" when there is none.
std::string_view After(std::string_view s, char c) {
  const auto at = s.find(c);
  return at == std::string_view::npos ? std::string_view() : s.substr(at + 1);
}

}  // namespace

void OrderDomaRows(std::vector<DomaRow>& rows) {
  const auto before = [](const DomaRow& a, const DomaRow& b) {
    const int byCode = db::JetCompareText(a.code, b.code);
    return byCode != 0 ? byCode > 0 : db::JetCompareText(a.index, b.index) > 0;
  };
  // A street has a few rows: sorted in place, as std::stable_sort would
  // first take a buffer from the heap.
  if (rows.size() > 16) return std::stable_sort(rows.begin(), rows.end(), before);
  for (std::size_t i = 1; i < rows.size(); ++i)
    for (std::size_t j = i; j > 0 && before(rows[j], rows[j - 1]); --j) std::swap(rows[j], rows[j - 1]);
}

HouseEntry ParseHouseItem(std::string_view item, std::string_view code) {
  HouseEntry e;
  e.text = rtl::UpperCase(item);
  e.code = code;
  const std::int64_t number = rtl::LeadingInt(e.text);
  if (std::to_string(number) == e.text) {
    e.kind = HouseKind::kNumber;
    e.low = e.high = number;
  }
  if (Contains(e.text, "-")) e.kind = HouseKind::kRange;
  if (Contains(e.text, "Н(")) e.parity = 1;
  if (Contains(e.text, "Ч(")) e.parity = 2;
  if (e.kind == HouseKind::kRange) {
    std::string_view bounds = e.text;
    if (Contains(bounds, "(")) {
      // Inside the brackets; an unclosed bracket leaves nothing ("Н(1-15" is 0..0).
      bounds = After(bounds, '(');
      const auto close = bounds.find(')');
      bounds = close == std::string_view::npos ? std::string_view() : bounds.substr(0, close);
    }
    e.low = rtl::LeadingInt(bounds);
    e.high = rtl::LeadingInt(After(bounds, '-'));
  }
  return e;
}

void AppendHouseEntries(std::vector<HouseEntry>& entries, std::string_view name, std::string_view code) {
  while (!name.empty()) {
    const auto comma = name.find(',');
    const std::string_view item = name.substr(0, comma);
    if (!item.empty()) entries.push_back(ParseHouseItem(item, code));
    if (comma == std::string_view::npos) break;
    name.remove_prefix(comma + 1);
  }
}

const HouseEntry* FindHouse(const std::vector<HouseEntry>& entries, std::string_view house) {
  const std::string h = rtl::UpperCase(house);
  const std::int64_t n = rtl::LeadingInt(h);
  // C++ keeps the sign of the remainder as Delphi does: negative odd numbers are class 2.
  const int parity = n % 2 == 1 ? 1 : 2;
  for (const HouseEntry& e : entries) {
    const bool inRange = e.kind == HouseKind::kRange && e.low <= n && n <= e.high;
    if ((e.kind == HouseKind::kFull && e.text == h) || (e.kind == HouseKind::kNumber && e.low == n) ||
        (inRange && (e.parity == 0 || e.parity == parity)))
      return &e;
  }
  return nullptr;
}

}  // namespace vesk::kladr

// Arbitrary bytes as DOMA rows: the first line is the house searched for, each
// further line a row's NAME (a house list). Numbers beyond 64 bits, unclosed
// brackets and empty bounds must parse without undefined behaviour; an entry
// keeps its row's code and the search returns one of the entries or none.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "kladr/house_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vesk::kladr;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t eol = text.find('\n');
  const std::string_view house = text.substr(0, eol);
  text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
  const std::string code = "7700000000000010001";
  std::vector<HouseEntry> entries;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    AppendHouseEntries(entries, text.substr(0, end), code);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  for (const auto& e : entries)
    if (e.code != code) std::abort();
  const HouseEntry* found = FindHouse(entries, house);
  if (found != nullptr && (found < entries.data() || found >= entries.data() + entries.size())) std::abort();
  return 0;
}

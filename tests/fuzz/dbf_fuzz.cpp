// Arbitrary bytes as a DBF table and its memo file. The first byte picks the
// fallback code page and the memo format, the next two give the length of the
// table's part; the rest is the memo file. Every field of every record is
// decoded. A DbfError is the only allowed failure; anything else, or a
// sanitizer report, is a finding.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "db/folder/dbf_table.h"

namespace {

using vesk::db::DbfError;
using vesk::db::DbfTable;

std::unique_ptr<TStream> Stream(const std::uint8_t* data, std::size_t size) {
  return std::make_unique<TMemoryStream>(std::vector<std::uint8_t>(data, data + size));
}

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t flags = data[0];
  const std::size_t tableSize = std::min<std::size_t>(size - 3, data[1] | static_cast<std::size_t>(data[2]) << 8);
  const std::uint8_t* table = data + 3;
  const std::uint8_t* memo = table + tableSize;
  const std::size_t memoSize = size - 3 - tableSize;
  try {
    DbfTable t(Stream(table, tableSize), "FUZZ.DBF",
               (flags & 1) ? vesk::rtl::CodePage::Cp866 : vesk::rtl::CodePage::Windows1251);
    if (memoSize > 0) t.SetMemo(Stream(memo, memoSize), "FUZZ.MEMO", (flags & 2) != 0);
    Require(!t.fields().empty());
    for (const auto& f : t.fields()) {
      Require(f.offset >= 1 && f.offset + f.length <= t.recordLength());
      Require(!DbfTable::DeclaredType(f).empty());
    }
    std::vector<std::uint8_t> buffer;
    std::string scratch;
    const std::uint32_t chunk = 7;
    for (std::uint32_t first = 0; first < t.recordCount(); first += chunk) {
      const std::uint32_t count = std::min(chunk, t.recordCount() - first);
      t.ReadRecords(first, count, buffer);
      Require(buffer.size() == static_cast<std::size_t>(count) * t.recordLength());
      for (std::uint32_t r = 0; r < count; ++r) {
        const std::uint8_t* record = buffer.data() + static_cast<std::size_t>(r) * t.recordLength();
        for (const auto& f : t.fields()) {
          try {
            const vesk::db::DbfValue v = t.Value(f, record, first + r + 1, scratch);
            (void)v;
          } catch (const DbfError&) {
            // a value that cannot be decoded: reported, the rest reads on
          }
        }
      }
    }
  } catch (const DbfError&) {
  }
  return 0;
}

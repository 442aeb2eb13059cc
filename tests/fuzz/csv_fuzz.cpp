// Arbitrary bytes as a delimited text file: decoded in each character set,
// the separator found, every record read. CsvError is the only allowed
// failure; the reader must always move forward and never read past the text.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "db/folder/csv_reader.h"

namespace {

using vesk::db::CsvError;
using vesk::db::TextCharset;

void Require(bool condition) {
  if (!condition) std::abort();
}

void ReadAll(const std::string& text) {
  for (const char separator : {vesk::db::DetectSeparator(text), ',', ';'}) {
    vesk::db::CsvReader reader(text, separator);
    std::vector<vesk::db::CsvField> fields;
    try {
      std::size_t before = reader.position();
      while (reader.Next(fields)) {
        Require(reader.position() > before && reader.position() <= text.size());
        Require(!fields.empty());
        before = reader.position();
      }
    } catch (const CsvError&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const TextCharset charset : {TextCharset::Auto, TextCharset::Utf8, TextCharset::Windows1251}) {
    try {
      ReadAll(vesk::db::DecodeTextFile(bytes, charset, "fuzz.csv"));
    } catch (const CsvError&) {
    }
  }
  return 0;
}

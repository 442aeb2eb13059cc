#pragma once

// The DBF codec: dBASE III/IV and FoxPro tables read record by record.
//
// Header: version byte, last update (the year byte counts from 1900, two-digit
// years read in the window 1980..2079), record
// count, header and record lengths, language-driver byte, then 32-byte field
// descriptors up to 0x0D. Records: a deletion flag ('*' deleted) and the
// fields at their widths. Field types C N F D L M I B Y T (G, P read as
// memo bytes; any other type as its raw bytes).
//
// Code page: from the language-driver byte when it names one (0x26 and 0x65
// CP866, 0xC9 and 0x57 Windows-1251), otherwise the one the caller gives.
//
// Values come as stored: texts keep their padding, numbers and dates that do
// not parse stay texts; blank numbers, dates and logicals are NULL. Nothing is
// read past the file: a header or record count that does not fit the file is
// a DbfError naming the file.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "db/folder/dbf_memo.h"
#include "rtl/code_page.h"
#include "rtl/stream.h"

namespace vesk::db {

class CodePageTable;

class DbfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DbfField {
  std::string name;          // decoded; "F<n>" when the header has none
  char type = 'C';
  std::uint32_t offset = 0;  // from the start of the record (byte 0 is the deletion flag)
  std::uint32_t length = 0;
  std::uint8_t decimals = 0;
  std::uint8_t flags = 0;    // Visual FoxPro: 0x01 system, 0x02 nullable, 0x04 binary
  int nullBit = -1;          // its bit in _NullFlags when nullable
};

// One decoded value; `bytes` points into the record or the caller's scratch.
struct DbfValue {
  enum class Kind { Null, Int, Float, Text, Blob };
  Kind kind = Kind::Null;
  std::int64_t i = 0;
  double f = 0;
  std::string_view bytes;
};

class DbfTable {
 public:
  // Reads and checks the header of `data`, named `name` in messages.
  // `fallback` is the code page when the language-driver byte names none.
  DbfTable(std::unique_ptr<TStream> data, std::string name, rtl::CodePage fallback);
  ~DbfTable();
  DbfTable(const DbfTable&) = delete;
  DbfTable& operator=(const DbfTable&) = delete;

  // Memo fields read from `memo`, the table's .fpt (`foxPro`) or .dbt file;
  // without one a memo field that names a block is a DbfError.
  void SetMemo(std::unique_ptr<TStream> memo, std::string memoName, bool foxPro);
  bool HasMemoFields() const;

  const std::string& name() const { return name_; }
  std::uint8_t version() const { return version_; }
  // The year of the last update.
  int lastUpdateYear() const { return year_; }
  std::uint32_t recordCount() const { return record_count_; }
  std::uint32_t recordLength() const { return record_length_; }
  rtl::CodePage codePage() const { return code_page_; }
  // The fields a reader sees (FoxPro's system field left out), in order.
  const std::vector<DbfField>& fields() const { return fields_; }

  // The declared type of a field in the library's vocabulary: varchar(n),
  // integer, bigint, float, date, datetime, bit, longtext (a memo), blob.
  static std::string DeclaredType(const DbfField& field);

  // Reads records [first, first + count) into `buffer` (count * recordLength bytes).
  void ReadRecords(std::uint32_t first, std::uint32_t count, std::vector<std::uint8_t>& buffer);
  static bool Deleted(const std::uint8_t* record) { return record[0] == '*'; }

  // The value of `field` in `record` (recordLength bytes, record number
  // `recordNo` from 1 for messages). Decoded texts go into `scratch`.
  DbfValue Value(const DbfField& field, const std::uint8_t* record, std::uint32_t recordNo, std::string& scratch);

 private:
  void ParseHeader();
  [[noreturn]] void Damaged(const std::string& what) const;
  std::string_view Decode(std::string_view bytes, const DbfField& field, std::uint32_t recordNo,
                          std::string& scratch) const;

  std::unique_ptr<TStream> data_;
  std::string name_;
  std::uint64_t size_ = 0;
  std::uint8_t version_ = 0;
  int year_ = 0;
  std::uint32_t record_count_ = 0;
  std::uint32_t header_length_ = 0;
  std::uint32_t record_length_ = 0;
  rtl::CodePage code_page_;
  const CodePageTable* table_ = nullptr;
  std::vector<DbfField> fields_;
  std::optional<DbfField> null_flags_;  // Visual FoxPro's _NullFlags
  std::unique_ptr<DbfMemo> memo_;
  std::string memo_scratch_;
};

// The code page a language-driver byte names, or `fallback`.
rtl::CodePage DbfCodePage(std::uint8_t languageDriver, rtl::CodePage fallback);

}  // namespace vesk::db

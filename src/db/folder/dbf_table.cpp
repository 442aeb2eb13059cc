/*
 * Reads a DBF table from a stream and turns its records into typed values. The constructor reads
 * and checks the header and field descriptors once, which fixes the code page table, the field
 * list and the optional _NullFlags field. After that, ReadRecords copies raw record bytes into a
 * caller's buffer, and Value decodes one field of one such record. SetMemo must come before any
 * Value call on a memo field that names a block. Malformed input of any kind ends in a DbfError
 * naming the file.
 */
#include "db/folder/dbf_table.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "db/folder/code_page_table.h"
#include "rtl/ansi_string.h"
#include "rtl/date_time.h"

namespace vesk::db {
namespace {

// Each field descriptor in the header takes this many bytes, starting right after the 32-byte
// fixed header.
constexpr std::uint32_t kDescriptorSize = 32;
// Caps the descriptor loop, so a header that is huge but has no end marker cannot make the field
// list grow without bound.
constexpr std::size_t kMostFields = 2048;
// Julian day of 1899-12-30, OLE date 0.
constexpr std::int64_t kOleEpochJulianDay = 2415019;

bool KnownVersion(std::uint8_t v) {
  switch (v) {
    case 0x02: case 0x03: case 0x04: case 0x05: case 0x30: case 0x31: case 0x32: case 0x43: case 0x63:
    case 0x7B: case 0x83: case 0x8B: case 0x8E: case 0xCB: case 0xE5: case 0xF5: case 0xFB:
      return true;
    default:
      return false;
  }
}

// Little-endian readers. Le64 builds the value unsigned and then reinterprets it as signed, so a
// stored negative 64-bit value comes back negative.
std::uint32_t Le16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8; }
std::uint32_t Le32(const std::uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }
std::int64_t Le64(const std::uint8_t* p) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(Le32(p)) | static_cast<std::uint64_t>(Le32(p + 4)) << 32);
}

// Formats only the low eight bits as two upper-case hex digits, so 0xAB becomes "0xAB" and any
// higher bits are dropped.
std::string Hex(unsigned v) {
  static const char* digits = "0123456789ABCDEF";
  return std::string("0x") + digits[(v >> 4) & 15] + digits[v & 15];
}

// Strips both spaces and NUL bytes, because fields may be padded with either.
std::string_view TrimBlanks(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\0'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsMemoType(char type) { return type == 'M' || type == 'G' || type == 'P'; }
// A B field 10 bytes wide holds a memo block number, while an 8-byte B field holds a double in the
// record itself.
bool IsBinaryMemo(const DbfField& f) { return f.type == 'B' && f.length == 10; }

}  // namespace

rtl::CodePage DbfCodePage(std::uint8_t languageDriver, rtl::CodePage fallback) {
  switch (languageDriver) {
    case 0x26: case 0x65: return rtl::CodePage::Cp866;
    // 0x57 is "ANSI": the Windows code page, 1251 on the workstations that write these files.
    case 0xC9: case 0x57: return rtl::CodePage::Windows1251;
    default: return fallback;
  }
}

// Stream errors from Size or ParseHeader are rethrown as DbfError with the file's name.
DbfTable::DbfTable(std::unique_ptr<TStream> data, std::string name, rtl::CodePage fallback)
    : data_(std::move(data)), name_(std::move(name)), code_page_(fallback) {
  try {
    size_ = static_cast<std::uint64_t>(data_->Size());
    ParseHeader();
  } catch (const EStreamError& e) {
    throw DbfError("Cannot read '" + name_ + "': " + e.what());
  }
}

DbfTable::~DbfTable() = default;

// Always throws, so the checks in ParseHeader that call it need no return after the call.
void DbfTable::Damaged(const std::string& what) const { throw DbfError("'" + name_ + "' is damaged: " + what); }

void DbfTable::ParseHeader() {
  std::uint8_t head[32];
  if (size_ < sizeof head) throw DbfError("'" + name_ + "' is too short to be a DBF table");
  data_->SetPosition(0);
  data_->ReadBuffer(head, sizeof head);
  version_ = head[0];
  if (!KnownVersion(version_))
    throw DbfError("'" + name_ + "' is not a DBF table (unknown version byte " + Hex(version_) + ")");
  // The year byte counts from 1900; writers that kept only the last two
  // digits (KLADR's 10 for 2010) are read in the window 1980..2079, since no
  // DBF file is older than 1980.
  year_ = 1900 + head[1];
  if (year_ < 1980) year_ += 100;
  record_count_ = Le32(head + 4);
  header_length_ = Le16(head + 8);
  record_length_ = Le16(head + 10);
  code_page_ = DbfCodePage(head[29], code_page_);
  table_ = &CodePageTable::For(code_page_);

  // At least 33 bytes are needed: the 32-byte fixed header plus the 0x0D terminator of the field
  // list.
  if (header_length_ < sizeof head + 1 || header_length_ > size_)
    Damaged("its header length " + std::to_string(header_length_) + " does not fit the file of " +
            std::to_string(size_) + " bytes");
  if (record_length_ < 1) Damaged("its record length is 0");
  // Computed in 64 bits so that count times length cannot wrap. For example, 100 records of 50
  // bytes behind a 97-byte header need 5097 bytes.
  const std::uint64_t needed = header_length_ + static_cast<std::uint64_t>(record_count_) * record_length_;
  if (needed > size_)
    Damaged("the header counts " + std::to_string(record_count_) + " records of " + std::to_string(record_length_) +
            " bytes, but the file holds only " + std::to_string((size_ - header_length_) / record_length_));

  std::vector<std::uint8_t> header(header_length_);
  data_->SetPosition(0);
  data_->ReadBuffer(header.data(), header_length_);

  // Field offsets start at 1 because byte 0 of each record is the deletion flag.
  std::uint32_t offset = 1;
  int nullBit = 0;
  std::vector<DbfField> all;
  // Each step first checks that the byte is inside the header, then looks for the end marker, and
  // only then checks that a whole 32-byte descriptor fits. A terminator in the last header byte is
  // therefore accepted.
  for (std::uint32_t at = sizeof head;; at += kDescriptorSize) {
    if (at >= header_length_) Damaged("its field list has no end marker");
    if (header[at] == 0x0D) break;
    if (at + kDescriptorSize > header_length_) Damaged("its last field descriptor is cut short");
    if (all.size() == kMostFields) Damaged("it declares more than " + std::to_string(kMostFields) + " fields");
    const std::uint8_t* d = header.data() + at;
    DbfField f;
    // The name ends at the first NUL within its 11 bytes.
    const std::string_view rawName(reinterpret_cast<const char*>(d), strnlen(reinterpret_cast<const char*>(d), 11));
    std::string decoded;
    // Append returns how many bytes it decoded; the decoded name is kept only when all of them
    // decoded. Otherwise the name falls back to its position, such as "F3" for the third
    // descriptor.
    if (table_->Append(decoded, rawName) == rawName.size()) f.name = rtl::Trim(decoded);
    if (f.name.empty()) f.name = std::string("F").append(std::to_string(all.size() + 1));
    f.type = static_cast<char>(std::toupper(d[11]));
    f.length = d[16];
    f.decimals = d[17];
    f.flags = d[18];
    // Clipper and FoxPro keep the high byte of a long character field's width
    // in the decimals byte.
    if (f.type == 'C') {
      // For example, a width byte of 16 with a decimals byte of 1 gives a width of 16 | 256 = 272.
      f.length |= static_cast<std::uint32_t>(f.decimals) << 8;
      f.decimals = 0;
    }
    if (f.length == 0) Damaged("field '" + f.name + "' has a width of 0");
    f.offset = offset;
    // Fields are laid end to end. A first field 10 wide sits at offset 1 and the next one at 11.
    // The running end must stay within the record length.
    offset += f.length;
    if (offset > record_length_)
      Damaged("its fields need " + std::to_string(offset) + " bytes, more than its records of " +
              std::to_string(record_length_));
    const auto badWidth = [&](const char* expected) {
      Damaged("field '" + f.name + "' of type " + std::string(1, f.type) + " has a width of " +
              std::to_string(f.length) + " (" + expected + " expected)");
    };
    if ((f.type == 'I' && f.length != 4) || (f.type == 'Y' && f.length != 8) || (f.type == 'T' && f.length != 8))
      badWidth(f.type == 'I' ? "4" : "8");
    if (f.type == 'B' && f.length != 8 && f.length != 10) badWidth("8 or 10");
    if (IsMemoType(f.type) && f.length != 4 && f.length != 10) badWidth("4 or 10");
    // Null bits are numbered in descriptor order among the fields flagged nullable, leaving out
    // type '0' fields.
    if ((f.flags & 0x02) && f.type != '0') f.nullBit = nullBit++;
    all.push_back(std::move(f));
  }
  // The system '0' field with flag 0x01 is held apart as _NullFlags and is not listed in fields_.
  for (DbfField& f : all) {
    if (f.type == '0' && (f.flags & 0x01)) {
      null_flags_ = f;
    } else {
      fields_.push_back(std::move(f));
    }
  }
  if (fields_.empty()) Damaged("it declares no fields");
  // Each byte of _NullFlags holds eight bits. A 2-byte field covers 16 nullable fields, so a 17th
  // makes the table damaged.
  if (null_flags_ && null_flags_->length * 8 < static_cast<std::uint32_t>(nullBit))
    Damaged("its _NullFlags field is too narrow for its " + std::to_string(nullBit) + " nullable fields");
}

void DbfTable::SetMemo(std::unique_ptr<TStream> memo, std::string memoName, bool foxPro) {
  memo_ = std::make_unique<DbfMemo>(std::move(memo), std::move(memoName), foxPro);
}

// Counts M, G and P fields and 10-byte B fields. An 8-byte B field is a double, not a memo.
bool DbfTable::HasMemoFields() const {
  return std::any_of(fields_.begin(), fields_.end(),
                     [](const DbfField& f) { return IsMemoType(f.type) || IsBinaryMemo(f); });
}

// For N and F, the width and decimals pick the type: N(9,0) is integer, N(10,0) is bigint, and
// N(19,0) or N(10,2) is float.
std::string DbfTable::DeclaredType(const DbfField& f) {
  switch (f.type) {
    case 'C': return "varchar(" + std::to_string(f.length) + ")";
    case 'N':
    case 'F':
      if (f.decimals == 0 && f.length <= 9) return "integer";
      if (f.decimals == 0 && f.length <= 18) return "bigint";
      return "float";
    case 'D': return f.length == 8 ? "date" : "varchar(" + std::to_string(f.length) + ")";
    case 'T': return "datetime";
    case 'L': return "bit";
    case 'I': return "integer";
    case 'Y': return "float";
    case 'B': return f.length == 8 ? "float" : "blob";
    // Why longtext: a column declared "memo" has numeric affinity in SQLite,
    // so comparing it with a text like '00123' would compare numbers.
    case 'M': return (f.flags & 0x04) ? "blob" : "longtext";
    default: return "blob";  // G, P and types this reader keeps as raw bytes
  }
}

void DbfTable::ReadRecords(std::uint32_t first, std::uint32_t count, std::vector<std::uint8_t>& buffer) {
  // Written as count > record_count_ - first so that first + count cannot overflow. A count of 0
  // at first == record_count_ passes and yields an empty buffer.
  if (first > record_count_ || count > record_count_ - first)
    throw DbfError("Records " + std::to_string(first + 1) + " to " + std::to_string(std::uint64_t{first} + count) +
                   " are past the " + std::to_string(record_count_) + " records of '" + name_ + "'");
  const std::size_t bytes = static_cast<std::size_t>(count) * record_length_;
  buffer.resize(bytes);
  try {
    // The offset is computed in 64 bits, like the size check in ParseHeader.
    data_->SetPosition(static_cast<std::int64_t>(header_length_ + static_cast<std::uint64_t>(first) * record_length_));
    data_->ReadBuffer(buffer.data(), static_cast<std::int64_t>(bytes));
  } catch (const EStreamError& e) {
    throw DbfError("Cannot read record " + std::to_string(first + 1) + " of '" + name_ + "': " + e.what());
  }
}

// Returns a view into `scratch`, valid until `scratch` is next changed. Append returns the index
// of the first byte it could not decode, which is the size when all bytes decode.
std::string_view DbfTable::Decode(std::string_view bytes, const DbfField& field, std::uint32_t recordNo,
                                  std::string& scratch) const {
  scratch.clear();
  const std::size_t bad = table_->Append(scratch, bytes);
  if (bad != bytes.size())
    throw DbfError("Byte " + Hex(static_cast<unsigned char>(bytes[bad])) + " in field '" + field.name +
                   "' of record " + std::to_string(recordNo) + " of '" + name_ + "' is no character of code page " +
                   CodePageName(code_page_));
  return scratch;
}

// The bytes of a returned value point into `record`, into `scratch`, or into memo_scratch_. The
// last is overwritten by the next memo read.
DbfValue DbfTable::Value(const DbfField& field, const std::uint8_t* record, std::uint32_t recordNo,
                         std::string& scratch) {
  const std::string_view raw(reinterpret_cast<const char*>(record) + field.offset, field.length);
  DbfValue v;
  // NULL is checked before the type. For example, nullBit 10 reads byte 1 of _NullFlags with mask
  // 1 << 2.
  if (field.nullBit >= 0 && null_flags_) {
    const auto bit = static_cast<std::uint32_t>(field.nullBit);
    if (record[null_flags_->offset + bit / 8] & (1u << (bit % 8))) return v;
  }
  auto text = [&](std::string_view bytes) {
    v.kind = DbfValue::Kind::Text;
    v.bytes = Decode(bytes, field, recordNo, scratch);
    return v;
  };
  switch (field.type) {
    case 'C':
      return text(raw);
    case 'N':
    case 'F': {
      const std::string_view digits = TrimBlanks(raw);
      if (digits.empty()) return v;
      // Integers are tried only when the field has no decimals. A value that does not parse as an
      // integer falls through to the float parse.
      if (auto i = field.decimals == 0 ? rtl::TryStrToInt64(digits) : std::nullopt) {
        v.kind = DbfValue::Kind::Int;
        v.i = *i;
      } else if (auto f = rtl::TryStrToFloat(digits, ',')) {
        v.kind = DbfValue::Kind::Float;
        v.f = *f;
      } else {
        return text(raw);  // "*****" for an overflow, or anything else: as stored
      }
      return v;
    }
    case 'D': {
      const std::string_view date = TrimBlanks(raw);
      // Blank dates and dates of all zeros such as "00000000" are NULL.
      if (date.empty() || date.find_first_not_of('0') == std::string_view::npos) return v;
      if (date.size() == 8 && std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const int y = rtl::StrToIntDef(date.substr(0, 4), 0), m = rtl::StrToIntDef(date.substr(4, 2), 0),
                  d = rtl::StrToIntDef(date.substr(6, 2), 0);
        // Digits that form no real date, such as 20230231, fall through and stay text.
        if (auto dt = rtl::TryEncodeDate(y, m, d)) {
          v.kind = DbfValue::Kind::Float;
          v.f = dt->Value();
          return v;
        }
      }
      return text(raw);
    }
    case 'L':
      // raw[0] exists because ParseHeader rejects a width of 0.
      switch (raw[0]) {
        case 'T': case 't': case 'Y': case 'y':
          v.kind = DbfValue::Kind::Int;
          v.i = 1;
          return v;
        case 'F': case 'f': case 'N': case 'n':
          v.kind = DbfValue::Kind::Int;
          v.i = 0;
          return v;
        case ' ': case '?': case '\0':
          return v;
        default:
          return text(raw);
      }
    case 'I':
      v.kind = DbfValue::Kind::Int;
      // The cast through int32 sign-extends, so stored 0xFFFFFFFF reads as -1.
      v.i = static_cast<std::int32_t>(Le32(record + field.offset));
      return v;
    case 'Y':
      v.kind = DbfValue::Kind::Float;
      // Currency is stored scaled by 10000: a stored 123450 reads as 12.345.
      v.f = static_cast<double>(Le64(record + field.offset)) / 10000.0;
      return v;
    case 'T': {
      const std::int64_t day = static_cast<std::int32_t>(Le32(record + field.offset));
      const std::int64_t ms = static_cast<std::int32_t>(Le32(record + field.offset + 4));
      // A day and a time both of 0 mean no value, so they read as NULL.
      if (day == 0 && ms == 0) return v;
      // Days outside 1721426..5373484 and times outside one day are errors rather than values.
      if (day < 1721426 || day > 5373484 || ms < 0 || ms >= 86400000)
        throw DbfError("Field '" + field.name + "' of record " + std::to_string(recordNo) + " of '" + name_ +
                       "' holds no valid date-time");
      v.kind = DbfValue::Kind::Float;
      const double date = static_cast<double>(day - kOleEpochJulianDay);
      const double time = static_cast<double>(ms) / 86400000.0;
      // Below day 0 the fraction is subtracted, so the time keeps its size. The day before the
      // epoch at 06:00 (21600000 ms) gives -1 - 0.25 = -1.25.
      v.f = date < 0 ? date - time : date + time;
      return v;
    }
    case 'B':
      if (field.length == 8) {
        const std::uint64_t bits = static_cast<std::uint64_t>(Le64(record + field.offset));
        v.kind = DbfValue::Kind::Float;
        // The eight bytes are copied bit for bit into the double, which avoids aliasing the
        // integer as a double.
        std::memcpy(&v.f, &bits, sizeof v.f);
        return v;
      }
      [[fallthrough]];
    case 'M':
    case 'G':
    case 'P': {
      std::uint64_t block = 0;
      // A 4-byte field holds a binary block number, and a 10-byte field holds it as blank-padded
      // digits.
      if (field.length == 4) {
        block = Le32(record + field.offset);
      } else {
        const std::string_view number = TrimBlanks(raw);
        if (number.empty()) return v;
        const auto parsed = rtl::TryStrToInt64(number);
        if (!parsed || *parsed < 0)
          throw DbfError("Field '" + field.name + "' of record " + std::to_string(recordNo) + " of '" + name_ +
                         "' holds no memo block number ('" + std::string(number) + "')");
        block = static_cast<std::uint64_t>(*parsed);
      }
      // Block 0 means the record has no memo.
      if (block == 0) return v;
      if (!memo_)
        throw DbfError("'" + name_ + "' has memo fields but no memo file (.dbt or .fpt) beside it; field '" +
                       field.name + "' of record " + std::to_string(recordNo) + " names block " +
                       std::to_string(block));
      bool isText = true;
      memo_->Read(block, memo_scratch_, isText);
      // Only an M field whose memo the memo file reports as text, and whose binary flag 0x04 is
      // clear, is decoded in the table's code page. Everything else stays bytes.
      if (field.type == 'M' && isText && !(field.flags & 0x04)) return text(memo_scratch_);
      v.kind = DbfValue::Kind::Blob;
      v.bytes = memo_scratch_;
      return v;
    }
    default:
      // Types with no decoding come back as their raw record bytes.
      v.kind = DbfValue::Kind::Blob;
      v.bytes = raw;
      return v;
  }
}

}  // namespace vesk::db

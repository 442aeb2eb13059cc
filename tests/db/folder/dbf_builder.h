/*
 * Builds DBF table bytes and memo file bytes in memory, so tests can feed readers exact layouts. A
 * DbfBuilder is given its field specs once, collects records with Add, and lays out header, field
 * descriptors, records and end marker in Bytes, using little-endian numbers. BuildMemo writes a
 * memo file in one of three layouts and reports each memo's block number, which a test then stores
 * as a record value. The Put, Le and Be helpers write the multi-byte numbers for both.
 */
#pragma once

// Builds DBF tables and memo files byte by byte for tests: the header, field
// descriptors and records as the writers of dBASE and FoxPro lay them out.

#include <cstdint>
#include <string>
#include <vector>

namespace vesk::test {

// Describes one column. `length` is its width in the record. `decimals` and `flags` go into the
// descriptor as given, except that for type 'C' the decimals byte holds the high byte of the
// length.
struct DbfFieldSpec {
  std::string name;
  char type;
  int length;
  int decimals = 0;
  std::uint8_t flags = 0;
};

class DbfBuilder {
 public:
  DbfBuilder(std::vector<DbfFieldSpec> fields, std::uint8_t version = 0x03, std::uint8_t languageDriver = 0x00)
      : fields_(std::move(fields)), version_(version), language_(languageDriver) {}

  // A record of field values already in their stored bytes (padded here to
  // the field width with blanks).
  DbfBuilder& Add(std::vector<std::string> values, bool deleted = false) {
    // A record starts with a one-byte deletion mark: '*' for a deleted record, a blank otherwise.
    std::string record(1, deleted ? '*' : ' ');
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      // Missing values become blanks. Values longer than the field are cut to its length, so every
      // record has the same length.
      std::string v = i < values.size() ? values[i] : std::string();
      v.resize(static_cast<std::size_t>(fields_[i].length), ' ');
      record += v;
    }
    records_.push_back(record);
    return *this;
  }

  std::string Bytes() const {
    // A 32-byte header, 32 bytes per field descriptor and one terminator byte: two fields give 32
    // + 64 + 1 = 97.
    const std::uint32_t headerLength = 32 + 32 * static_cast<std::uint32_t>(fields_.size()) + 1;
    // Starts at 1 for the deletion mark; fields of lengths 10 and 5 give a record length of 16.
    std::uint32_t recordLength = 1;
    for (const auto& f : fields_) recordLength += static_cast<std::uint32_t>(f.length);
    std::string out(32, '\0');
    out[0] = static_cast<char>(version_);
    out[1] = 124;  // 2024
    out[2] = 5;
    out[3] = 1;
    Put32(out, 4, static_cast<std::uint32_t>(records_.size()));
    Put16(out, 8, headerLength);
    Put16(out, 10, recordLength);
    out[29] = static_cast<char>(language_);
    // Each field's offset within the record, counted from 1 past the deletion mark, is written
    // into its descriptor.
    std::uint32_t offset = 1;
    for (const auto& f : fields_) {
      std::string d(32, '\0');
      // Names are cut to 10 bytes, and the zero bytes after them end the name.
      d.replace(0, std::min<std::size_t>(f.name.size(), 10), f.name.substr(0, 10));
      d[11] = f.type;
      Put32(d, 12, offset);
      d[16] = static_cast<char>(f.length & 0xFF);
      // For 'C' fields a length above 255 spills into this byte: a length of 300 stores 44 here
      // and 1 in the byte before.
      d[17] = static_cast<char>(f.type == 'C' ? (f.length >> 8) : f.decimals);
      d[18] = static_cast<char>(f.flags);
      out += d;
      offset += static_cast<std::uint32_t>(f.length);
    }
    // The header terminator comes before the records, and the end-of-file marker comes after them.
    out += '\x0D';
    for (const auto& r : records_) out += r;
    out += '\x1A';
    return out;
  }

  static void Put16(std::string& s, std::size_t at, std::uint32_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  }
  static void Put32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  static std::string Le32(std::uint32_t v) {
    std::string s(4, '\0');
    Put32(s, 0, v);
    return s;
  }
  // Low 32 bits first, then high, making eight little-endian bytes.
  static std::string Le64(std::uint64_t v) { return Le32(static_cast<std::uint32_t>(v)) + Le32(static_cast<std::uint32_t>(v >> 32)); }
  static std::string Be32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    return s;
  }

 private:
  std::vector<DbfFieldSpec> fields_;
  std::uint8_t version_;
  std::uint8_t language_;
  std::vector<std::string> records_;
};

// Memo files: `memos` go into consecutive blocks from block 1; the block
// number of each is returned in `blocks`.
enum class MemoFormat { Dbase3, Dbase4, FoxPro };

inline std::string BuildMemo(MemoFormat format, const std::vector<std::string>& memos, std::vector<std::uint32_t>& blocks,
                             std::uint32_t blockSize = 512) {
  // A FoxPro header is always 512 bytes, whatever the block size; the others take one block.
  std::string out(format == MemoFormat::FoxPro ? 512 : blockSize, '\0');
  if (format == MemoFormat::FoxPro) {
    // The FoxPro block size is stored big-endian.
    out[6] = static_cast<char>(blockSize >> 8);
    out[7] = static_cast<char>(blockSize & 0xFF);
    // Pads the header to whole blocks: a block size of 100 turns 512 bytes into 600, so the first
    // memo goes in block 6.
    if (out.size() % blockSize) out.resize((out.size() / blockSize + 1) * blockSize, '\0');
  } else if (format == MemoFormat::Dbase4) {
    DbfBuilder::Put16(out, 20, blockSize);
  }
  blocks.clear();
  for (const std::string& m : memos) {
    // A memo's block number is the current size in blocks, so with a block size of 512 the first
    // memo of a dBase file is block 1.
    blocks.push_back(static_cast<std::uint32_t>(out.size() / blockSize));
    std::string block;
    switch (format) {
      case MemoFormat::Dbase3: block = m + "\x1A\x1A"; break;
      // The stored length counts the 8-byte block header as well as the text.
      case MemoFormat::Dbase4: block = std::string("\xFF\xFF\x08\x00", 4) + DbfBuilder::Le32(static_cast<std::uint32_t>(m.size() + 8)) + m; break;
      // Two big-endian numbers, 1 and the text length, come before the text.
      case MemoFormat::FoxPro: block = DbfBuilder::Be32(1) + DbfBuilder::Be32(static_cast<std::uint32_t>(m.size())) + m; break;
    }
    // Each memo is padded to whole blocks, so the next one starts on a block boundary.
    block.resize((block.size() + blockSize - 1) / blockSize * blockSize, '\0');
    out += block;
  }
  // The first free block.
  if (format == MemoFormat::FoxPro) {
    // The number of the next free block, equal to the file's size in blocks, is written over the
    // first four bytes of the header.
    const std::string next = DbfBuilder::Be32(static_cast<std::uint32_t>(out.size() / blockSize));
    out.replace(0, 4, next);
  } else {
    DbfBuilder::Put32(out, 0, static_cast<std::uint32_t>(out.size() / blockSize));
  }
  return out;
}

}  // namespace vesk::test

#pragma once

// Memo files beside DBF tables: dBASE III and IV .dbt, FoxPro .fpt. A memo
// field holds the number of the block where its memo starts; the block's
// layout depends on the file:
//   dBASE III  the text, ended by 0x1A (blocks of 512 bytes)
//   dBASE IV   FF FF 08 00, a 4-byte little-endian length (header included),
//              the bytes (block size in the file header, offset 20)
//   FoxPro     a 4-byte big-endian type (1 text, 0 picture, 2 object), a
//              4-byte big-endian length, the bytes (block size at offset 6)
// Nothing is read past the end of the file: a block number or a length that
// points beyond it is a DbfError naming the memo file. A dBASE III memo
// without its end marker ends at the header's first free block (when that
// lies in the file), else at the end of the file.

#include <cstdint>
#include <memory>
#include <string>

#include "rtl/stream.h"

namespace vesk::db {

class DbfMemo {
 public:
  // Reads the memo file's header. DbfError when it is too short or names an
  // impossible block size.
  DbfMemo(std::unique_ptr<TStream> stream, std::string name, bool foxPro);

  // The memo that starts at `block` (not 0) into `out`; `text` tells whether
  // it is text (else pictures and objects: bytes). The last memo read is
  // kept, so records that share a block read it once.
  void Read(std::uint64_t block, std::string& out, bool& text);

  const std::string& name() const { return name_; }

 private:
  void ReadBlock(std::uint64_t block, std::string& out, bool& text);
  void ReadAt(std::uint64_t offset, void* buffer, std::uint64_t count);

  std::unique_ptr<TStream> stream_;
  std::string name_;
  bool foxpro_;
  std::uint64_t size_ = 0;
  std::uint64_t block_size_ = 512;
  std::uint64_t used_end_ = 0;  // end of the blocks in use
  bool cached_ = false;
  std::uint64_t cached_block_ = 0;
  std::string cached_text_;
  bool cached_is_text_ = true;
};

}  // namespace vesk::db

#include "db/folder/dbf_memo.h"

#include <algorithm>
#include <cstring>

#include "db/folder/dbf_table.h"

namespace vesk::db {
namespace {

constexpr std::uint64_t kHeaderSize = 512;

std::uint32_t BigEndian32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
std::uint32_t LittleEndian32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

}  // namespace

DbfMemo::DbfMemo(std::unique_ptr<TStream> stream, std::string name, bool foxPro)
    : stream_(std::move(stream)), name_(std::move(name)), foxpro_(foxPro) {
  size_ = static_cast<std::uint64_t>(stream_->Size());
  unsigned char header[32] = {};
  if (size_ < sizeof header) throw DbfError("The memo file '" + name_ + "' is too short to be one");
  ReadAt(0, header, sizeof header);
  if (foxpro_) {
    block_size_ = static_cast<std::uint64_t>(header[6]) << 8 | header[7];
    if (block_size_ == 0) throw DbfError("The memo file '" + name_ + "' names a block size of 0");
  } else {
    const std::uint64_t declared = static_cast<std::uint64_t>(header[21]) << 8 | header[20];
    block_size_ = declared == 0 ? kHeaderSize : declared;
  }
  // The first free block, as the header declares it: no memo reaches past it.
  const std::uint64_t nextFree = foxpro_ ? BigEndian32(header) : LittleEndian32(header);
  used_end_ = nextFree > 0 && nextFree <= size_ / block_size_ ? nextFree * block_size_ : size_;
}

void DbfMemo::ReadAt(std::uint64_t offset, void* buffer, std::uint64_t count) {
  if (offset > size_ || count > size_ - offset)
    throw DbfError("The memo file '" + name_ + "' ends before byte " + std::to_string(offset + count));
  try {
    stream_->SetPosition(static_cast<std::int64_t>(offset));
    stream_->ReadBuffer(buffer, static_cast<std::int64_t>(count));
  } catch (const EStreamError& e) {
    throw DbfError("Cannot read the memo file '" + name_ + "': " + e.what());
  }
}

void DbfMemo::Read(std::uint64_t block, std::string& out, bool& text) {
  // Why: records often share a memo block; reading it again would cost the
  // whole scan of an unterminated dBASE III memo each time.
  if (cached_ && block == cached_block_) {
    out = cached_text_;
    text = cached_is_text_;
    return;
  }
  ReadBlock(block, out, text);
  cached_ = true;
  cached_block_ = block;
  cached_text_ = out;
  cached_is_text_ = text;
}

void DbfMemo::ReadBlock(std::uint64_t block, std::string& out, bool& text) {
  out.clear();
  text = true;
  const std::uint64_t blocks = size_ / block_size_;
  if (block >= blocks + (size_ % block_size_ != 0 ? 1 : 0))
    throw DbfError("Memo block " + std::to_string(block) + " is past the end of '" + name_ + "' (" +
                   std::to_string(size_) + " bytes in blocks of " + std::to_string(block_size_) + ")");
  const std::uint64_t offset = block * block_size_;
  const std::uint64_t left = size_ - offset;

  if (foxpro_ || left >= 8) {
    unsigned char head[8] = {};
    if (left < 8)
      throw DbfError("Memo block " + std::to_string(block) + " of '" + name_ + "' is cut short by the end of the file");
    ReadAt(offset, head, sizeof head);
    if (foxpro_ || (head[0] == 0xFF && head[1] == 0xFF && head[2] == 0x08 && head[3] == 0x00)) {
      std::uint64_t length = foxpro_ ? BigEndian32(head + 4) : LittleEndian32(head + 4);
      if (!foxpro_) {
        // dBASE IV counts its 8 header bytes in the length.
        if (length < 8)
          throw DbfError("Memo block " + std::to_string(block) + " of '" + name_ + "' has a length of " +
                         std::to_string(length));
        length -= 8;
      }
      if (length > left - 8)
        throw DbfError("Memo block " + std::to_string(block) + " of '" + name_ + "' claims " + std::to_string(length) +
                       " bytes, past the end of the file");
      if (foxpro_) text = BigEndian32(head) == 1;
      out.resize(length);
      if (length > 0) ReadAt(offset + 8, out.data(), length);
      return;
    }
  }
  // dBASE III: up to the end marker; a memo without one ends where the used
  // blocks end (the header's first free block), else at the end of the file.
  const std::uint64_t most = offset < used_end_ ? used_end_ - offset : left;
  std::uint64_t done = 0;
  while (done < most) {
    const std::uint64_t piece = std::min<std::uint64_t>(block_size_, most - done);
    const std::size_t at = out.size();
    out.resize(at + piece);
    ReadAt(offset + done, out.data() + at, piece);
    if (const void* end = std::memchr(out.data() + at, 0x1A, piece)) {
      out.resize(static_cast<std::size_t>(static_cast<const char*>(end) - out.data()));
      return;
    }
    done += piece;
  }
}

}  // namespace vesk::db

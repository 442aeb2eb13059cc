#include "rtl/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

std::string SystemReason() { return std::strerror(errno); }

std::int64_t NewPosition(std::int64_t offset, TSeekOrigin origin, std::int64_t current, std::int64_t size) {
  switch (origin) {
    case TSeekOrigin::soBeginning: return offset;
    case TSeekOrigin::soCurrent: return current + offset;
    case TSeekOrigin::soEnd: return size + offset;
  }
  return current;
}

}  // namespace

// --- TStream ---------------------------------------------------------------

std::int64_t TStream::Size() {
  const std::int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  const std::int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  if (count < 0) throw EStreamError("Stream read error: negative count");
  auto* p = static_cast<std::uint8_t*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const std::int64_t n = Read(p + done, count - done);
    if (n <= 0) throw EStreamError("Stream read error: " + std::to_string(count) + " bytes asked, " +
                                   std::to_string(done) + " available");
    done += n;
  }
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  if (count < 0) throw EStreamError("Stream write error: negative count");
  const auto* p = static_cast<const std::uint8_t*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const std::int64_t n = Write(p + done, count - done);
    if (n <= 0) throw EStreamError("Stream write error: " + std::to_string(done) + " of " +
                                   std::to_string(count) + " bytes written");
    done += n;
  }
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  if (count < 0) throw EStreamError("CopyFrom: negative count");
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::int64_t>(count, 1 << 16)));
  std::int64_t left = count;
  while (left > 0) {
    const std::int64_t n = std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size()));
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= n;
  }
  return count;
}

std::vector<std::uint8_t> TStream::ReadAll() {
  const std::int64_t left = Size() - Position();
  std::vector<std::uint8_t> out(static_cast<std::size_t>(std::max<std::int64_t>(left, 0)));
  if (!out.empty()) ReadBuffer(out.data(), static_cast<std::int64_t>(out.size()));
  return out;
}

// --- TMemoryStream ---------------------------------------------------------

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
  const std::int64_t size = Size();
  if (count <= 0 || pos_ >= size) return 0;
  const std::int64_t n = std::min(count, size - pos_);
  std::memcpy(buffer, data_.data() + pos_, static_cast<std::size_t>(n));
  pos_ += n;
  return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  if (pos_ == Size()) {
    // Appended without zeroing the new bytes first: a large write then
    // touches its memory once.
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    data_.insert(data_.end(), bytes, bytes + count);
    pos_ += count;
    return count;
  }
  // Writing past the end fills the gap with zeros, as the VCL does.
  if (pos_ + count > Size()) data_.resize(static_cast<std::size_t>(pos_ + count));
  std::memcpy(data_.data() + pos_, buffer, static_cast<std::size_t>(count));
  pos_ += count;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const std::int64_t pos = NewPosition(offset, origin, pos_, Size());
  if (pos < 0) throw EStreamError("Seek before the beginning of the stream");
  pos_ = pos;
  return pos_;
}

void TMemoryStream::SetSize(std::int64_t size) {
  if (size < 0) throw EStreamError("Negative stream size");
  data_.resize(static_cast<std::size_t>(size));
  pos_ = std::min(pos_, size);
}

void TMemoryStream::Clear() {
  data_.clear();
  pos_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& path) {
  TFileStream file(path, TFileStream::fmOpenRead);
  LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const std::string& path) const {
  TFileStream file(path, TFileStream::fmCreate);
  SaveToStream(file);
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  const std::int64_t size = source.Size();
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (size > 0) source.ReadBuffer(bytes.data(), size);
  data_ = std::move(bytes);
  pos_ = 0;
}

void TMemoryStream::SaveToStream(TStream& target) const {
  if (!data_.empty()) target.WriteBuffer(data_.data(), static_cast<std::int64_t>(data_.size()));
}

// --- TFileStream -----------------------------------------------------------

TFileStream::TFileStream(const std::string& path, Mode mode, LastLink lastLink) : path_(path) {
  int flags = O_CLOEXEC | (lastLink == LastLink::Refuse ? O_NOFOLLOW : 0);
  switch (mode) {
    case fmCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case fmOpenRead: flags |= O_RDONLY; break;
    case fmOpenWrite: flags |= O_WRONLY; break;
    case fmOpenReadWrite: flags |= O_RDWR; break;
  }
  do {
    fd_ = ::open(path.c_str(), flags, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0 && errno == ELOOP && lastLink == LastLink::Refuse)
    throw EStreamError(std::string(mode == fmCreate ? "Cannot create file \"" : "Cannot open file \"") + path +
                       "\": it is a symbolic link, which is not followed here");
  if (fd_ < 0)
    throw EStreamError(std::string(mode == fmCreate ? "Cannot create file \"" : "Cannot open file \"") +
                       path + "\": " + SystemReason());
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  ssize_t n;
  do {
    n = ::read(fd_, buffer, static_cast<std::size_t>(count));
  } while (n < 0 && errno == EINTR);
  if (n < 0) throw EStreamError("Cannot read file \"" + path_ + "\": " + SystemReason());
  return n;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  ssize_t n;
  do {
    n = ::write(fd_, buffer, static_cast<std::size_t>(count));
  } while (n < 0 && errno == EINTR);
  if (n < 0) throw EStreamError("Cannot write file \"" + path_ + "\": " + SystemReason());
  return n;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                     : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                         : SEEK_END;
  const off_t pos = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (pos < 0) throw EStreamError("Cannot seek in file \"" + path_ + "\": " + SystemReason());
  return pos;
}

void TFileStream::SetSize(std::int64_t size) {
  if (size < 0) throw EStreamError("Negative stream size");
  int rc;
  do {
    rc = ::ftruncate(fd_, static_cast<off_t>(size));
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) throw EStreamError("Cannot change the size of file \"" + path_ + "\": " + SystemReason());
  if (Position() > size) SetPosition(size);
}

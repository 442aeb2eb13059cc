#pragma once

/// @file
/// Streams with the VCL members the library and modules use: Size, Position,
/// Read, Write, Seek, SetSize, CopyFrom, LoadFromFile, SaveToFile.

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

/// Thrown when a stream cannot be opened, read or written as asked.
class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Where TStream::Seek counts from.
enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

/// A stream of bytes with a position.
class TStream {
 public:
  virtual ~TStream() = default;

  /// Reads up to `count` bytes; returns how many were read (0 at the end).
  virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
  /// Writes `count` bytes; returns how many were written.
  virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
  /// Moves the position; returns the new position.
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
  /// Cuts or extends the stream to `size` bytes.
  virtual void SetSize(std::int64_t size) = 0;
  /// The length in bytes.
  virtual std::int64_t Size();

  /// The current position.
  std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  /// Moves to `pos` from the beginning.
  void SetPosition(std::int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }

  ///@{
  /// Read or write exactly `count` bytes, else EStreamError.
  void ReadBuffer(void* buffer, std::int64_t count);
  void WriteBuffer(const void* buffer, std::int64_t count);
  ///@}

  /// Copies `count` bytes from the current position of `source`; with count 0
  /// the whole of `source` from its beginning, as the VCL does. Returns the
  /// number of bytes copied.
  std::int64_t CopyFrom(TStream& source, std::int64_t count);

  /// The remaining bytes from the current position.
  std::vector<std::uint8_t> ReadAll();
};

/// A stream in memory.
class TMemoryStream : public TStream {
 public:
  /// An empty stream.
  TMemoryStream() = default;
  /// A stream holding `bytes`, at position 0.
  explicit TMemoryStream(std::vector<std::uint8_t> bytes) : data_(std::move(bytes)) {}

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  void SetSize(std::int64_t size) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }

  /// Empties the stream.
  void Clear();
  /// Replaces the content by the file `path`, at position 0; EStreamError when
  /// it cannot be read.
  void LoadFromFile(const std::string& path);
  /// Writes the whole content to the file `path`; EStreamError when it cannot be written.
  void SaveToFile(const std::string& path) const;
  /// Replaces the content by the whole of `source`, at position 0.
  void LoadFromStream(TStream& source);
  /// Writes the whole content into `target` at its position.
  void SaveToStream(TStream& target) const;

  /// The content's bytes; valid until the size changes.
  std::uint8_t* Memory() { return data_.data(); }
  /// The content.
  const std::vector<std::uint8_t>& Bytes() const { return data_; }

 private:
  std::vector<std::uint8_t> data_;
  std::int64_t pos_ = 0;
};

/// A stream on a file, open until destruction.
class TFileStream : public TStream {
 public:
  /// How the file is opened: created (or truncated), or opened to read, write or both.
  enum Mode { fmCreate, fmOpenRead, fmOpenWrite, fmOpenReadWrite };

  /// Whether a symbolic link as the last component of the path is followed.
  enum class LastLink { Follow, Refuse };

  /// Opens `path`; fmCreate creates or truncates. EStreamError naming the file
  /// and the system's reason when it cannot be opened. With LastLink::Refuse a
  /// symbolic link as the last component of `path` is an error, not followed.
  TFileStream(const std::string& path, Mode mode, LastLink lastLink = LastLink::Follow);
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  /// Closes the file.
  ~TFileStream() override;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  void SetSize(std::int64_t size) override;

  /// The path the stream was opened with.
  const std::string& FileName() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

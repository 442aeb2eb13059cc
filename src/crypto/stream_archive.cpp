#include "crypto/stream_archive.h"

#include <zip.h>

#include <cerrno>
#include <ctime>
#include <limits>
#include <memory>
#include <vector>

#include "crypto/winzip_aes_check.h"
#include "rtl/stream.h"

namespace vesk::crypto {

namespace {

constexpr std::size_t kPieceSize = 1 << 20;
// Deflate cannot shrink data by more than about 1032:1.
constexpr std::uint64_t kDeflateMaxRatio = 1032;
constexpr std::uint64_t kDeflateSlack = 1024;

std::string ErrorText(const zip_error_t* error) {
  // zip_error_strerror wants a non-const error it may keep the text in.
  zip_error_t copy;
  zip_error_init(&copy);
  zip_error_set(&copy, zip_error_code_zip(error), zip_error_code_system(error));
  const std::string text = zip_error_strerror(&copy);
  zip_error_fini(&copy);
  return text;
}

std::string OpenErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  const std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// Discards the archive unless it was closed.
struct ArchiveHandle {
  zip_t* zip = nullptr;
  ~ArchiveHandle() {
    if (zip != nullptr) zip_discard(zip);
  }
};

struct FileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// libzip reads the caller's stream through this source, from its beginning.
struct StreamSource {
  TStream& stream;
  zip_error_t error;
  std::string failure;  // the stream's own message, when it failed
};

zip_int64_t ReadStream(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& source = *static_cast<StreamSource*>(state);
  try {
    switch (command) {
      case ZIP_SOURCE_OPEN:
        source.stream.SetPosition(0);
        return 0;
      case ZIP_SOURCE_READ:
        return source.stream.Read(
            data, static_cast<std::int64_t>(std::min<zip_uint64_t>(length, std::numeric_limits<std::int32_t>::max())));
      case ZIP_SOURCE_CLOSE:
      case ZIP_SOURCE_FREE:
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &source.error);
        if (stat == nullptr) return -1;
        zip_stat_init(stat);
        stat->size = static_cast<zip_uint64_t>(source.stream.Size());
        stat->mtime = std::time(nullptr);
        stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source.error, data, length);
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      default:
        zip_error_set(&source.error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  } catch (const std::exception& e) {
    source.failure = e.what();
    zip_error_set(&source.error, ZIP_ER_READ, EIO);
    return -1;
  }
}

bool IsAes(std::uint16_t method) {
  return method == ZIP_EM_AES_128 || method == ZIP_EM_AES_192 || method == ZIP_EM_AES_256;
}

// The one entry, checked before anything is read from it.
zip_stat_t CheckedEntry(zip_t* zip, const std::string& archive, const std::string& password) {
  const zip_int64_t entries = zip_get_num_entries(zip, 0);
  if (entries != 1)
    throw ArchiveError("архив " + archive + " содержит " + std::to_string(entries) +
                       " записей, а должен одну запись " + kArchiveEntryName);
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(zip, 0, 0, &stat) != 0)
    throw ArchiveError("архив " + archive + " повреждён: " + ErrorText(zip_get_error(zip)));
  const zip_uint64_t needed = ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD |
                              ZIP_STAT_ENCRYPTION_METHOD;
  if ((stat.valid & needed) != needed) throw ArchiveError("архив " + archive + " повреждён: запись не описана");
  if (std::string(stat.name) != kArchiveEntryName)
    throw ArchiveError("в архиве " + archive + " нет записи " + kArchiveEntryName);
  if (!password.empty() && !IsAes(stat.encryption_method))
    throw ArchiveError("запись архива " + archive + " не защищена шифрованием WinZip AES");
  if (password.empty() && stat.encryption_method != ZIP_EM_NONE)
    throw ArchiveError("архив " + archive + " защищён паролем, а пароль не задан");
  if (stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE)
    throw ArchiveError("запись архива " + archive + " сжата неподдерживаемым методом " +
                       std::to_string(stat.comp_method));
  const bool absurd = stat.comp_size > std::numeric_limits<std::uint64_t>::max() / kDeflateMaxRatio ||
                      stat.size > (stat.comp_method == ZIP_CM_STORE ? stat.comp_size
                                                                     : stat.comp_size * kDeflateMaxRatio + kDeflateSlack);
  if (absurd)
    throw ArchiveError("архив " + archive + " повреждён: " + std::to_string(stat.comp_size) +
                       " сжатых байт не могут дать " + std::to_string(stat.size));
  return stat;
}

}  // namespace

void PackStreamToArchive(TStream& source, const std::string& archive, const std::string& password) {
  if (!password.empty() && zip_encryption_method_supported(ZIP_EM_AES_256, 1) == 0)
    throw ArchiveError("libzip собрана без шифрования WinZip AES");
  int code = 0;
  // ZIP_TRUNCATE never reads the old file; zip_close writes a temporary file
  // beside it and renames it over the old one.
  ArchiveHandle handle{zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code)};
  if (handle.zip == nullptr)
    throw ArchiveError("не удалось создать архив " + archive + ": " + OpenErrorText(code));
  StreamSource state{source, {}, {}};
  zip_error_init(&state.error);
  std::unique_ptr<zip_error_t, void (*)(zip_error_t*)> errorGuard(&state.error, zip_error_fini);
  zip_source_t* entry = zip_source_function(handle.zip, ReadStream, &state);
  if (entry == nullptr) throw ArchiveError("libzip: " + ErrorText(zip_get_error(handle.zip)));
  const zip_int64_t index = zip_file_add(handle.zip, kArchiveEntryName, entry, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(entry);
    throw ArchiveError("libzip: " + ErrorText(zip_get_error(handle.zip)));
  }
  const auto i = static_cast<zip_uint64_t>(index);
  if (zip_set_file_compression(handle.zip, i, ZIP_CM_DEFLATE, 0) != 0 ||
      (!password.empty() && zip_file_set_encryption(handle.zip, i, ZIP_EM_AES_256, password.c_str()) != 0))
    throw ArchiveError("libzip: " + ErrorText(zip_get_error(handle.zip)));
  if (zip_close(handle.zip) != 0) {
    const std::string reason = state.failure.empty() ? ErrorText(zip_get_error(handle.zip)) : state.failure;
    throw ArchiveError("не удалось записать архив " + archive + ": " + reason);
  }
  handle.zip = nullptr;
}

void UnpackArchiveToStream(const std::string& archive, const std::string& password, TStream& target) {
  int code = 0;
  ArchiveHandle handle{zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code)};
  if (handle.zip == nullptr) {
    if (code == ZIP_ER_NOENT) throw ArchiveError("архив " + archive + " не найден");
    if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS)
      throw ArchiveError("файл " + archive + " не является архивом ZIP или повреждён: " + OpenErrorText(code));
    throw ArchiveError("не удалось открыть архив " + archive + ": " + OpenErrorText(code));
  }
  const zip_stat_t stat = CheckedEntry(handle.zip, archive, password);
  std::unique_ptr<zip_file_t, FileClose> file(
      zip_fopen_index_encrypted(handle.zip, 0, 0, password.empty() ? nullptr : password.c_str()));
  if (!file) {
    const zip_error_t* error = zip_get_error(handle.zip);
    if (zip_error_code_zip(error) == ZIP_ER_WRONGPASSWD)
      throw ArchiveError("неверный пароль архива " + archive);
    throw ArchiveError("не удалось открыть запись архива " + archive + ": " + ErrorText(error));
  }
  std::vector<char> piece(kPieceSize);
  std::uint64_t total = 0;
  while (true) {
    const zip_int64_t n = zip_fread(file.get(), piece.data(), piece.size());
    if (n < 0) {
      const zip_error_t* error = zip_file_get_error(file.get());
      if (zip_error_code_zip(error) == ZIP_ER_CRC) {
        // An AE-2 entry (CRC 0) whose whole content came out: the error may
        // be libzip's CRC check, which that format does not use.
        if (total == stat.size && IsAes(stat.encryption_method) && stat.crc == 0 &&
            WinZipAesAuthentic(handle.zip, 0, stat.encryption_method, password))
          break;
        throw ArchiveError("архив " + archive + " повреждён: контрольный код записи не сходится");
      }
      throw ArchiveError("архив " + archive + " повреждён: " + ErrorText(error));
    }
    if (n == 0) break;
    total += static_cast<std::uint64_t>(n);
    if (total > stat.size)
      throw ArchiveError("архив " + archive + " повреждён: запись длиннее записанных в нём " +
                         std::to_string(stat.size) + " байт");
    target.WriteBuffer(piece.data(), n);
  }
  if (total != stat.size)
    throw ArchiveError("архив " + archive + " повреждён: запись короче записанных в нём " +
                       std::to_string(stat.size) + " байт");
}

}  // namespace vesk::crypto

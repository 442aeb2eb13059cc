#pragma once

// Reading delimited text files: the character set, the separator and the
// records. Records are separated by line ends (LF, CR LF or CR); fields by
// ',' or ';'. A field that starts with '"' is quoted: it runs to the next
// lone '"' and may hold separators, line ends and doubled quotes. An empty
// unquoted field is NULL, a quoted one ("") an empty text. Empty lines are
// skipped. Nothing is read past the text given.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::db {

class CsvError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TextCharset {
  Auto,         // a byte-order mark, else UTF-8 when the text is valid UTF-8, else Windows-1251
  Utf8,         // a byte-order mark or not; invalid UTF-8 is an error
  Windows1251,  // unless a UTF-8 byte-order mark says otherwise
};

// "AUTO", "UTF-8"/"UTF8", "WIN1251"/"WINDOWS-1251"/"CP1251" (any case);
// nullopt for anything else.
std::optional<TextCharset> TextCharsetFromName(std::string_view name);

// The bytes of a text file as UTF-8 (a byte-order mark removed). CsvError
// naming `fileName` when they are not text of the character set.
std::string DecodeTextFile(std::string_view bytes, TextCharset charset, std::string_view fileName);

// The separator of the first record: ';' when it holds more semicolons than
// commas outside quotes, else ','.
char DetectSeparator(std::string_view text);

// One field of a record: nullopt for NULL.
using CsvField = std::optional<std::string>;

class CsvReader {
 public:
  CsvReader(std::string_view text, char separator) : text_(text), separator_(separator) {}

  // Reads the record at the position into `fields`; false at the end of the
  // text. CsvError for a quote that is never closed.
  bool Next(std::vector<CsvField>& fields);

  // Byte offset of the next record, and its line number (from 1).
  std::size_t position() const { return pos_; }
  std::size_t line() const { return line_; }
  // Continues at `position`, a record start found earlier, on line `line`.
  void Seek(std::size_t position, std::size_t line) {
    pos_ = position;
    line_ = line;
  }

 private:
  std::string_view text_;
  char separator_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
};

}  // namespace vesk::db

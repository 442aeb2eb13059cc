#pragma once

// DBF tables in the published KLADR layout for the benchmarks: dBASE III,
// every field character, CP866 text, language-driver byte 0. DbfWriter
// streams any such table; WriteKladr makes the 1,000,000-record KLADR.DBF of
// the DBF reading and import benchmarks.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/code_page.h"

namespace vesk::bench {

namespace fs = std::filesystem;

constexpr std::uint32_t kRecords = 1000000;

struct Field {
  const char* name;
  int width;
};
// KLADR.DBF: NAME 40, SOCR 10, CODE 13, INDEX 6, GNINMB 4, UNO 4, OCATD 11, STATUS 1.
constexpr Field kFields[] = {{"NAME", 40}, {"SOCR", 10}, {"CODE", 13}, {"INDEX", 6},
                             {"GNINMB", 4}, {"UNO", 4},   {"OCATD", 11}, {"STATUS", 1}};
// STREET.DBF and DOMA.DBF.
constexpr Field kStreetFields[] = {{"NAME", 40}, {"SOCR", 10}, {"CODE", 17}, {"INDEX", 6},
                                   {"GNINMB", 4}, {"UNO", 4},   {"OCATD", 11}};
constexpr Field kDomaFields[] = {{"NAME", 40}, {"KORP", 10}, {"SOCR", 10}, {"CODE", 19},
                                 {"INDEX", 6}, {"GNINMB", 4}, {"UNO", 4},  {"OCATD", 11}};

inline void Put(std::string& s, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Writes one table record by record; the record count goes into the header
// when the writer is closed.
class DbfWriter {
 public:
  template <std::size_t N>
  DbfWriter(const fs::path& file, const Field (&fields)[N])
      : fields_(fields, fields + N), out_(file, std::ios::binary) {
    if (!out_) throw std::runtime_error("cannot write " + file.string());
    const std::uint32_t headerLength = 32 + 32 * N + 1;
    std::uint32_t recordLength = 1;
    for (const Field& f : fields_) recordLength += static_cast<std::uint32_t>(f.width);
    std::string header(32, '\0');
    header[0] = 0x03;
    header[1] = 110;  // 2010
    header[2] = 1;
    header[3] = 15;
    Put(header, 8, headerLength, 2);
    Put(header, 10, recordLength, 2);
    for (const Field& f : fields_) {
      std::string d(32, '\0');
      d.replace(0, std::string(f.name).size(), f.name);
      d[11] = 'C';
      d[16] = static_cast<char>(f.width);
      header += d;
    }
    header += '\x0D';
    out_ << header;
    record_.reserve(recordLength);
  }
  ~DbfWriter() { Close(); }
  DbfWriter(const DbfWriter&) = delete;
  DbfWriter& operator=(const DbfWriter&) = delete;

  // One record of UTF-8 values (ASCII values are written as they are).
  void Row(std::initializer_list<std::string_view> values) {
    record_.assign(1, ' ');
    auto value = values.begin();
    for (const Field& f : fields_) {
      std::string_view v = value != values.end() ? *value++ : std::string_view();
      const bool ascii = std::all_of(v.begin(), v.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
      std::string bytes = ascii ? std::string(v) : vesk::rtl::FromUtf8(v, vesk::rtl::CodePage::Cp866);
      bytes.resize(static_cast<std::size_t>(f.width), ' ');
      record_ += bytes;
    }
    out_ << record_;
    ++count_;
  }

  void Close() {
    if (!out_.is_open()) return;
    out_ << '\x1A';
    std::string count(4, '\0');
    Put(count, 0, count_, 4);
    out_.seekp(4);
    out_ << count;
    out_.close();
  }

 private:
  std::vector<Field> fields_;
  std::ofstream out_;
  std::string record_;
  std::uint32_t count_ = 0;
};

// Writes KLADR.DBF with `kRecords` records into `folder`.
inline void WriteKladr(const fs::path& folder) {
  DbfWriter out(folder / "KLADR.DBF", kFields);
  const char* names[] = {"Москва", "Тверская", "Новосибирск", "Петропавловск-Камчатский", "Ёлкино"};
  const char* socr[] = {"г", "ул", "г", "г", "д"};
  for (std::uint32_t i = 0; i < kRecords; ++i) {
    const std::string n = std::to_string(i);
    const std::string index = std::to_string(100000 + i % 900000);
    out.Row({std::string(names[i % 5]) + " " + n, socr[i % 5], std::string(13 - std::min<std::size_t>(13, n.size()), '0') + n,
             index, "77" + std::to_string(i % 100), "", "45286" + index, std::to_string(i % 3)});
  }
}

}  // namespace vesk::bench

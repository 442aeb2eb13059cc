#pragma once

// The KLADR-layout DBF table of the benchmarks: 1,000,000 records of
// KLADR.DBF's fields, CP866 names, language-driver byte 0.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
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

inline void Put(std::string& s, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::string Padded(std::string text, int width) {
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

// Writes KLADR.DBF with `kRecords` records into `folder`.
inline void WriteKladr(const fs::path& folder) {
  const std::uint32_t headerLength = 32 + 32 * std::size(kFields) + 1;
  std::uint32_t recordLength = 1;
  for (const Field& f : kFields) recordLength += static_cast<std::uint32_t>(f.width);
  std::string header(32, '\0');
  header[0] = 0x03;
  header[1] = 10;
  header[2] = 8;
  header[3] = 30;
  Put(header, 4, kRecords, 4);
  Put(header, 8, headerLength, 2);
  Put(header, 10, recordLength, 2);
  for (const Field& f : kFields) {
    std::string d(32, '\0');
    d.replace(0, std::string(f.name).size(), f.name);
    d[11] = 'C';
    d[16] = static_cast<char>(f.width);
    header += d;
  }
  header += '\x0D';
  std::ofstream out(folder / "KLADR.DBF", std::ios::binary);
  out << header;
  std::vector<std::string> names, socr;
  for (const char* n : {"Москва ", "Тверская ", "Новосибирск ", "Петропавловск-Камчатский ", "Ёлкино "})
    names.push_back(vesk::rtl::FromUtf8(n, vesk::rtl::CodePage::Cp866));
  for (const char* s : {"г", "ул", "г", "г", "д"}) socr.push_back(vesk::rtl::FromUtf8(s, vesk::rtl::CodePage::Cp866));
  std::string record;
  for (std::uint32_t i = 0; i < kRecords; ++i) {
    const std::string n = std::to_string(i);
    const std::string index = std::to_string(100000 + i % 900000);
    record.assign(1, ' ');
    record.append(Padded(names[i % 5] + n, 40));
    record.append(Padded(socr[i % 5], 10));
    record.append(Padded(std::string(13 - std::min<std::size_t>(13, n.size()), '0').append(n), 13));
    record.append(Padded(index, 6));
    record.append(Padded(std::string("77").append(std::to_string(i % 100)), 4));
    record.append(Padded(std::string(), 4));
    record.append(Padded(std::string("45286").append(index), 11));
    record.append(Padded(std::to_string(i % 3), 1));
    out << record;
  }
  out << '\x1A';
}

}  // namespace vesk::bench

#include "crypto/cipher_settings.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "rtl/ansi_string.h"

namespace vesk::crypto {

namespace {

// id-tc26-gost-28147-param-Z, the table of GOST R 34.12-2015 ("Magma").
constexpr SubstitutionTable kDefaultTable = {{
    {12, 4, 6, 2, 10, 5, 11, 9, 14, 8, 13, 7, 0, 3, 15, 1},
    {6, 8, 2, 3, 9, 10, 5, 12, 1, 14, 4, 7, 11, 13, 0, 15},
    {11, 3, 5, 8, 2, 15, 10, 13, 14, 1, 7, 4, 12, 9, 6, 0},
    {12, 8, 2, 1, 13, 4, 15, 6, 7, 0, 10, 5, 3, 14, 9, 11},
    {7, 15, 5, 10, 8, 1, 6, 13, 0, 9, 3, 14, 11, 4, 2, 12},
    {5, 13, 15, 6, 9, 2, 12, 10, 11, 7, 8, 1, 4, 3, 14, 0},
    {8, 14, 2, 5, 6, 9, 1, 12, 15, 4, 11, 0, 13, 10, 3, 7},
    {1, 7, 14, 13, 0, 5, 8, 3, 4, 15, 10, 6, 9, 12, 11, 2},
}};

constexpr CipherKey kDefaultKey = {0x9DA57765, 0x475841DE, 0x17D3E245, 0xAC01D240,
                                   0x7416E74D, 0xE674DB9F, 0x4E0009C0, 0x3DE354DA};

std::optional<unsigned> HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return std::nullopt;
}

bool AllHex(std::string_view s) {
  for (const char c : s) {
    if (!HexDigit(c)) return false;
  }
  return true;
}

// Index of a setting name: 0..7 for S0..S7, 8..15 for K0..K7.
std::optional<std::size_t> SettingIndex(std::string_view name) {
  if (name.size() != 2 || name[1] < '0' || name[1] > '7') return std::nullopt;
  const auto row = static_cast<std::size_t>(name[1] - '0');
  if (name[0] == 'S' || name[0] == 's') return row;
  if (name[0] == 'K' || name[0] == 'k') return 8 + row;
  return std::nullopt;
}

std::string SettingName(std::size_t index) {
  return std::string(1, index < 8 ? 'S' : 'K') + static_cast<char>('0' + index % 8);
}

class Parser {
 public:
  explicit Parser(std::string_view source) : source_(source) {}

  CipherSettings Parse(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // Notepad's BOM
    int lineNo = 0;
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
      ++lineNo;
      ParseLine(line, lineNo);
    }
    std::string missing;
    for (std::size_t i = 0; i < seenOn_.size(); ++i) {
      if (seenOn_[i] == 0) missing += (missing.empty() ? "" : ", ") + SettingName(i);
    }
    if (!missing.empty()) throw Error("missing " + missing);
    return settings_;
  }

 private:
  CipherSettingsError Error(const std::string& what, int lineNo = 0) const {
    std::string where = "Cipher settings " + std::string(source_);
    if (lineNo > 0) where += ", line " + std::to_string(lineNo);
    return CipherSettingsError(where + ": " + what);
  }

  void ParseLine(std::string_view raw, int lineNo) {
    if (const std::size_t hash = raw.find('#'); hash != std::string_view::npos) {
      raw = raw.substr(0, hash);
    }
    const std::string line = rtl::Trim(raw);
    if (line.empty()) return;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) throw Error("expected \"name = value\"", lineNo);
    const std::string name = rtl::Trim(std::string_view(line).substr(0, eq));
    const std::string value = rtl::Trim(std::string_view(line).substr(eq + 1));
    const std::optional<std::size_t> index = SettingIndex(name);
    if (!index) {
      throw Error("unknown name \"" + name + "\" (expected S0..S7 or K0..K7)", lineNo);
    }
    if (seenOn_[*index] != 0) {
      throw Error(name + " is given twice (first on line " + std::to_string(seenOn_[*index]) + ")",
                  lineNo);
    }
    seenOn_[*index] = lineNo;
    if (*index < 8) {
      ParseRow(name, value, settings_.table[*index], lineNo);
    } else {
      ParseKeyWord(name, value, settings_.builtInKey[*index - 8], lineNo);
    }
  }

  void ParseRow(const std::string& name, std::string_view value, std::array<std::uint8_t, 16>& row,
                int lineNo) const {
    if (value.size() != 16 || !AllHex(value)) {
      throw Error(name + " must be 16 hex digits", lineNo);
    }
    std::array<bool, 16> present{};
    for (std::size_t i = 0; i < 16; ++i) {
      row[i] = static_cast<std::uint8_t>(*HexDigit(value[i]));
      present[row[i]] = true;
    }
    for (std::size_t v = 0; v < 16; ++v) {
      if (!present[v]) {
        throw Error(name + " is not a permutation of 0..F (a digit repeats, another is missing)",
                    lineNo);
      }
    }
  }

  void ParseKeyWord(const std::string& name, std::string_view value, std::uint32_t& word,
                    int lineNo) const {
    if (value.size() != 8 || !AllHex(value)) throw Error(name + " must be 8 hex digits", lineNo);
    word = 0;
    for (const char c : value) word = word << 4 | *HexDigit(c);
  }

  std::string_view source_;
  CipherSettings settings_{};
  std::array<int, 16> seenOn_{};
};

}  // namespace

CipherSettings DefaultCipherSettings() { return {kDefaultTable, kDefaultKey}; }

CipherSettings ParseCipherSettings(std::string_view text, std::string_view source) {
  return Parser(source).Parse(text);
}

CipherSettings LoadCipherSettingsFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in || std::filesystem::is_directory(path)) {
    throw CipherSettingsError("Cannot read the cipher settings file " + path);
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw CipherSettingsError("Cannot read the cipher settings file " + path);
  return ParseCipherSettings(text.str(), path);
}

CipherSettings CurrentCipherSettings() {
  const char* path = std::getenv(kCipherKeyFileVariable);
  if (path == nullptr || *path == '\0') return DefaultCipherSettings();
  try {
    return LoadCipherSettingsFile(path);
  } catch (const CipherSettingsError& e) {
    throw CipherSettingsError(std::string(e.what()) + " (named by " + kCipherKeyFileVariable + ")");
  }
}

void BuiltInKeyWords(unsigned long* words) {
  if (words == nullptr) throw std::invalid_argument("The key array is null");
  const CipherKey key = CurrentCipherSettings().builtInKey;
  for (std::size_t i = 0; i < key.size(); ++i) words[i] = key[i];
}

}  // namespace vesk::crypto

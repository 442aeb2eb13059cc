/*
 * Splits a typed address part into words at spaces and punctuation, drops abbreviation and
 * one-letter words, then picks a KLADR entry by the first remaining word found inside an entry's
 * text, with the "Нет" entry as fallback; HouseText joins a house number with its building or
 * structure suffix.
 */
#include "kladr/address_matching.h"

#include <algorithm>
#include <string>

#include "kladr/separated_address_values.h"
#include "rtl/string_list.h"

namespace vesk::kladr {

namespace {

bool IsSeparator(char c) {
  static constexpr std::string_view kSeparators = ".,/\\`~!@#$%^&*()\"<>{}[];:|-_=+'";
  return kSeparators.find(c) != std::string_view::npos;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (c == ' ' || IsSeparator(c)) {
      // After the move the string's contents are unspecified, so clear() is what makes the next
      // word start empty.
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

}  // namespace

AnsiString NormalizeAddressPart(std::string_view value, const std::vector<AnsiString>& abbreviations) {
  AnsiString result;
  for (const std::string& word : Words(value)) {
    if (rtl::Length(word) <= 1) continue;
    if (std::find(abbreviations.begin(), abbreviations.end(), word) != abbreviations.end()) continue;
    result += ' ';
    result += word;
  }
  return result;
}

int BestEntry(std::string_view value, const TStrings& entries, const std::vector<AnsiString>& abbreviations) {
  // Words lead and entries follow, so an earlier word beats a better entry: for "ул. Ленина" with
  // {"ул"}, the normalized " Ленина" gives {"Ленина"}, which entry 1 "ул. Ленина" contains, so 1
  // is returned.
  for (const std::string& word : Words(NormalizeAddressPart(value, abbreviations))) {
    for (int i = 0; i < entries.Count(); ++i) {
      if (entries[i].find(word) != std::string::npos) return i;
    }
  }
  // Reached also when normalization leaves no words at all, e.g. an empty value.
  for (int i = 0; i < entries.Count(); ++i) {
    if (entries[i] == address::kNo) return i;
  }
  return -1;
}

AnsiString HouseText(std::string_view house, bool building, std::string_view number) {
  AnsiString text(house);
  if (!number.empty()) {
    text += building ? address::kBuilding : address::kStructure;
    text += number;
  }
  return text;
}

}  // namespace vesk::kladr

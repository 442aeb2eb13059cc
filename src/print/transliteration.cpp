#include "print/transliteration.h"

#include <stdexcept>

#include "print/capitalise_first.h"

namespace vesk::print {

namespace {

// The two columns of the table, line for line. The order matters from Latin to
// Cyrillic: longer spellings (shch, sh, ch) go before their parts, and the
// first of several letters sharing a spelling (Е, Ё, Э as e) wins.
constexpr std::string_view kCyrillicColumn =
    "Щ\nЮ\nЯ\nХ\nЦ\nЧ\nШ\nЖ\nЪ\nА\nБ\nВ\nГ\nД\nЕ\nЁ\nЗ\nИ\nЙ\nК\nЛ\nМ\nН\nО\nП\nР\nС\nТ\nУ\nФ\nЫ\nЭ\nЬ";
constexpr std::string_view kLatinColumn =
    "SHCH\nIU\nIA\nKH\nTC\nCH\nSH\nZH\n``\nA\nB\nV\nG\nD\nE\nE\nZ\nI\nI\nK\nL\nM\nN\nO\nP\nR\nS\nT\nU\nF\nY\nE\n`";

void BuildColumn(std::string_view column, TStrings& list) {
  TStringList source;
  source.SetText(rtl::LowerCase(column));
  list.Clear();
  for (const AnsiString& entry : source.Lines()) {
    list.Add(entry);
    list.Add(CapitaliseFirst(entry));
  }
}

bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }

char AsciiLower(char c) { return IsAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `entry` stands at `at` in `text`, ASCII letters compared without
// regard to case.
bool MatchesAt(std::string_view text, std::size_t at, std::string_view entry) {
  if (entry.empty() || text.size() - at < entry.size()) return false;
  for (std::size_t i = 0; i < entry.size(); ++i)
    if (AsciiLower(text[at + i]) != AsciiLower(entry[i])) return false;
  return true;
}

// Latin to Cyrillic. Why not the plain replacement of the table: it matches
// only the lower-case and capitalised spellings, so SHCHUKIN came out mixed
// (СHCHУКИН). At each place the first entry of the table that stands there
// in any letter case wins, and the letter takes the case of the group's first
// Latin letter: SHCHUKIN, Shchukin and shchukin give ЩУКИН, Щукин, щукин. The
// signs (` and ``) have no case and take that of the letter before them.
AnsiString LatinToCyrillic(std::string_view text, const TStrings& cyrillic, const TStrings& latin) {
  AnsiString result;
  bool upper = false;  // the case of the last Latin letter
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    if ((c >= 'a' && c <= 'z') || IsAsciiUpper(c)) upper = IsAsciiUpper(c);
    int found = -1;
    for (int i = 0; i < latin.Count() && found < 0; ++i)
      if (MatchesAt(text, at, latin[i])) found = i;
    if (found < 0) {
      result += text[at++];
      continue;
    }
    const AnsiString& letter = cyrillic[found];
    result += upper ? rtl::UpperCase(letter) : rtl::LowerCase(letter);
    at += latin[found].size();
  }
  return result;
}

}  // namespace

void BuildTranslitLists(TStrings& cyrillic, TStrings& latin) {
  BuildColumn(kCyrillicColumn, cyrillic);
  BuildColumn(kLatinColumn, latin);
}

AnsiString TranslitText(std::string_view text, bool latinToCyrillic, const TStrings& cyrillic,
                        const TStrings& latin) {
  if (cyrillic.Count() != latin.Count()) {
    throw std::invalid_argument("Translit_Text - the transliteration lists differ in length");
  }
  if (latinToCyrillic) return LatinToCyrillic(text, cyrillic, latin);
  const TStrings& from = latinToCyrillic ? latin : cyrillic;
  const TStrings& to = latinToCyrillic ? cyrillic : latin;
  AnsiString result(text);
  for (int i = 0; i < from.Count(); ++i) {
    result = rtl::ReplaceAll(result, from[i], to[i]);
  }
  return result;
}

}  // namespace vesk::print

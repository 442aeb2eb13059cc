/*
 * Converts between column letters and numbers, parses and prints A1 cell names with optional `$`
 * marks, and moves relative references inside formula text. ShiftFormula scans the formula one
 * character at a time: it copies quoted text whole, and it reads a reference only at the start of
 * a name. A reference followed by a name character or "(" is left alone. Moved references that
 * leave the sheet become "#REF!".
 */
#include "print/xlsx/cell_reference.h"

#include <cctype>

namespace vesk::print::xlsx {

namespace {

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
// Bytes from 0x80 count as name characters, so names in UTF-8 are kept whole.
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_' || c == '.' || static_cast<unsigned char>(c) >= 0x80; }

struct ParsedRef {
  bool absColumn = false;
  int column = 0;
  bool absRow = false;
  int row = 0;
  // Characters consumed, `$` marks included.
  std::size_t length = 0;
};

// A cell reference at the start of `s`; row and column within the sheet.
std::optional<ParsedRef> ReadRef(std::string_view s) {
  ParsedRef r;
  std::size_t i = 0;
  if (i < s.size() && s[i] == '$') r.absColumn = true, ++i;
  const std::size_t letters = i;
  while (i < s.size() && IsLetter(s[i]) && i - letters < 4) ++i;
  const auto column = ColumnFromLetters(s.substr(letters, i - letters));
  if (!column) return std::nullopt;
  if (i < s.size() && s[i] == '$') r.absRow = true, ++i;
  const std::size_t digits = i;
  long row = 0;
  while (i < s.size() && IsDigit(s[i]) && i - digits < 8) row = row * 10 + (s[i++] - '0');
  if (i == digits || row < 1 || row > kMaxRow) return std::nullopt;
  r.column = *column;
  r.row = static_cast<int>(row);
  r.length = i;
  return r;
}

}  // namespace

std::optional<int> ColumnFromLetters(std::string_view letters) {
  if (letters.empty() || letters.size() > 3) return std::nullopt;
  int column = 0;
  for (char c : letters) {
    if (!IsLetter(c)) return std::nullopt;
    // "AB" = 1*26+2 = 28; "XFD" = 24*676+6*26+4 = 16384.
    column = column * 26 + (std::toupper(static_cast<unsigned char>(c)) - 'A' + 1);
  }
  if (column > kMaxColumn) return std::nullopt;
  return column;
}

std::string ColumnLetters(int column) {
  std::string letters;
  // Bijective base 26: 28 gives (27%26)=1 for "B", then 1 gives "A", hence "AB"; 0 or less gives
  // "".
  for (; column > 0; column = (column - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
  return letters;
}

std::optional<CellRef> ParseCellRef(std::string_view text) {
  const auto r = ReadRef(text);
  // The reference must fill the whole text: "B12x" is rejected.
  if (!r || r->length != text.size()) return std::nullopt;
  return CellRef{r->row, r->column};
}

std::string CellName(CellRef ref) { return ColumnLetters(ref.column) + std::to_string(ref.row); }

std::string AbsoluteCellName(CellRef ref) { return "$" + ColumnLetters(ref.column) + "$" + std::to_string(ref.row); }

std::string ShiftFormula(std::string_view f, int rows, int columns) {
  std::string out;
  out.reserve(f.size() + 8);
  std::size_t i = 0;
  while (i < f.size()) {
    const char c = f[i];
    // A doubled quote stands for one quote inside the literal; an unclosed literal is copied to
    // the end.
    if (c == '"' || c == '\'') {  // a string literal or a quoted sheet name: copied as is
      const std::size_t start = i++;
      while (i < f.size()) {
        if (f[i] == c) {
          if (i + 1 < f.size() && f[i + 1] == c) {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      out.append(f.substr(start, i - start));
      continue;
    }
    const bool atNameStart = out.empty() || !IsNameChar(out.back());
    if (atNameStart && (IsLetter(c) || c == '$')) {
      if (const auto r = ReadRef(f.substr(i)); r) {
        const std::size_t end = i + r->length;
        // "LOG10(" reads as column LOG, row 10, but the "(" marks a function, so it is copied
        // unchanged.
        const bool followedByName = end < f.size() && (IsNameChar(f[end]) || f[end] == '(');
        if (!followedByName) {
          int column = r->absColumn ? r->column : r->column + columns;
          int row = r->absRow ? r->row : r->row + rows;
          // A1 moved by rows = -1 gives row 0, hence "#REF!"; $A$1 never moves.
          if (column < 1 || column > kMaxColumn || row < 1 || row > kMaxRow) {
            out += "#REF!";
          } else {
            out += (r->absColumn ? "$" : "") + ColumnLetters(column) + (r->absRow ? "$" : "") + std::to_string(row);
          }
          i = end;
          continue;
        }
      }
      while (i < f.size() && IsNameChar(f[i])) out += f[i++];  // a name or function: whole
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

}  // namespace vesk::print::xlsx

#pragma once

/// @file
/// TStrings and TStringList with the VCL semantics the library relies on:
/// name=value lines with case-insensitive names, Values, Names, IndexOf,
/// IndexOfName, Text joined with CR LF, and an integer tag per line (Objects).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/ansi_string.h"

/// A list of text lines, each with an integer tag. Index arguments outside
/// 0..Count()-1 throw std::out_of_range.
class TStrings {
 public:
  /// An empty list.
  TStrings() = default;
  /// A copy of the lines and tags.
  TStrings(const TStrings&) = default;
  /// Replaces the lines and tags by a copy.
  TStrings& operator=(const TStrings&) = default;
  virtual ~TStrings() = default;

  /// The number of lines.
  int Count() const { return static_cast<int>(lines_.size()); }
  /// Line `index`; std::out_of_range outside 0..Count()-1.
  const AnsiString& Strings(int index) const;
  /// The same as Strings.
  const AnsiString& operator[](int index) const { return Strings(index); }
  /// Replaces line `index`, keeping its tag.
  void Put(int index, std::string_view s);

  /// The integer tag of a line (a pointer fits).
  std::intptr_t Objects(int index) const;
  /// Sets the tag of line `index`.
  void PutObject(int index, std::intptr_t tag);

  /// Appends a line with tag 0; returns its index.
  int Add(std::string_view s);
  /// Appends a line with `tag`; returns its index.
  int AddObject(std::string_view s, std::intptr_t tag);
  /// Inserts a line before line `index` (Count(): at the end).
  void Insert(int index, std::string_view s);
  /// Removes line `index`.
  void Delete(int index);
  /// Removes every line.
  void Clear();
  /// Appends the lines and tags of `other`.
  void AddStrings(const TStrings& other);
  /// Replaces the lines and tags by those of `other`.
  void Assign(const TStrings& other);

  /// Index of the first line equal to `s` ignoring letter case, -1 when none.
  int IndexOf(std::string_view s) const;
  /// Index of the first line whose name (text before the first '=') equals
  /// `name` ignoring letter case, -1 when none.
  int IndexOfName(std::string_view name) const;
  /// Index of the first line whose tag is `tag`, -1 when none.
  int IndexOfObject(std::intptr_t tag) const;

  /// Name of line `index`: text before the first '=', "" when it has none.
  AnsiString Names(int index) const;
  /// Text after the first '=' of line `index` ("" when it has none).
  AnsiString ValueFromIndex(int index) const;
  /// Value of the first line named `name`, "" when there is none.
  AnsiString Values(std::string_view name) const;
  /// Sets the value of the line named `name`, adding "name=value" when missing;
  /// setting "" removes the line.
  void SetValue(std::string_view name, std::string_view value);

  /// Every line followed by CR LF.
  AnsiString Text() const;
  /// Replaces the lines by those of `text`, split at CR LF, LF or CR; a final
  /// line break adds no empty line.
  void SetText(std::string_view text);

  /// The lines joined by `delimiter` (no quoting).
  AnsiString Join(std::string_view delimiter) const;

  /// Replaces the lines by those of the file `path` (as SetText, a UTF-8
  /// byte-order mark dropped); std::runtime_error when it cannot be read.
  void LoadFromFile(const std::string& path);
  /// Writes Text() to the file `path`; std::runtime_error when it cannot be written.
  void SaveToFile(const std::string& path) const;

  /// The lines.
  const std::vector<AnsiString>& Lines() const { return lines_; }

 protected:
  void CheckIndex(int index) const;

  std::vector<AnsiString> lines_;
  std::vector<std::intptr_t> tags_;
};

/// The list that operations take and fill.
class TStringList : public TStrings {
 public:
  using TStrings::TStrings;

  /// Sorts the lines ignoring letter case (tags move with their lines).
  void Sort();
};

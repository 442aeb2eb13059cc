#include "rtl/string_list.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numeric>
#include <stdexcept>

namespace {

// Where a line's name ends: its first '=', npos when it has none.
std::size_t EqualsAt(std::string_view line) { return line.find('='); }

}  // namespace

void TStrings::CheckIndex(int index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

const AnsiString& TStrings::Strings(int index) const {
  CheckIndex(index);
  return lines_[static_cast<std::size_t>(index)];
}

void TStrings::Put(int index, std::string_view s) {
  CheckIndex(index);
  lines_[static_cast<std::size_t>(index)] = std::string(s);
}

std::intptr_t TStrings::Objects(int index) const {
  CheckIndex(index);
  return tags_[static_cast<std::size_t>(index)];
}

void TStrings::PutObject(int index, std::intptr_t tag) {
  CheckIndex(index);
  tags_[static_cast<std::size_t>(index)] = tag;
}

int TStrings::Add(std::string_view s) { return AddObject(s, 0); }

int TStrings::AddObject(std::string_view s, std::intptr_t tag) {
  lines_.emplace_back(s);
  tags_.push_back(tag);
  return Count() - 1;
}

void TStrings::Insert(int index, std::string_view s) {
  if (index < 0 || index > Count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  lines_.emplace(lines_.begin() + index, s);
  tags_.insert(tags_.begin() + index, 0);
}

void TStrings::Delete(int index) {
  CheckIndex(index);
  lines_.erase(lines_.begin() + index);
  tags_.erase(tags_.begin() + index);
}

void TStrings::Clear() {
  lines_.clear();
  tags_.clear();
}

void TStrings::AddStrings(const TStrings& other) {
  if (&other == this) {
    const TStrings copy = other;
    AddStrings(copy);
    return;
  }
  lines_.insert(lines_.end(), other.lines_.begin(), other.lines_.end());
  tags_.insert(tags_.end(), other.tags_.begin(), other.tags_.end());
}

void TStrings::Assign(const TStrings& other) {
  if (&other == this) return;
  lines_ = other.lines_;
  tags_ = other.tags_;
}

int TStrings::IndexOf(std::string_view s) const {
  for (int i = 0; i < Count(); ++i)
    if (vesk::rtl::SameText(lines_[static_cast<std::size_t>(i)], s)) return i;
  return -1;
}

int TStrings::IndexOfName(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    std::string_view line = lines_[static_cast<std::size_t>(i)];
    const std::size_t eq = EqualsAt(line);
    if (eq != std::string_view::npos && vesk::rtl::SameText(line.substr(0, eq), name)) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(std::intptr_t tag) const {
  auto it = std::find(tags_.begin(), tags_.end(), tag);
  return it == tags_.end() ? -1 : static_cast<int>(it - tags_.begin());
}

AnsiString TStrings::Names(int index) const {
  std::string_view line = Strings(index);
  const std::size_t eq = EqualsAt(line);
  return eq == std::string_view::npos ? AnsiString() : AnsiString(line.substr(0, eq));
}

AnsiString TStrings::ValueFromIndex(int index) const {
  std::string_view line = Strings(index);
  const std::size_t eq = EqualsAt(line);
  return eq == std::string_view::npos ? AnsiString() : AnsiString(line.substr(eq + 1));
}

AnsiString TStrings::Values(std::string_view name) const {
  const int i = IndexOfName(name);
  return i < 0 ? AnsiString() : ValueFromIndex(i);
}

void TStrings::SetValue(std::string_view name, std::string_view value) {
  int i = IndexOfName(name);
  if (value.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  if (i < 0) i = Add("");
  std::string line(name);
  line.append("=").append(value);
  Put(i, line);
}

AnsiString TStrings::Text() const {
  AnsiString out;
  for (const auto& line : lines_) out.append(line).append("\r\n");
  return out;
}

void TStrings::SetText(std::string_view text) {
  Clear();
  std::size_t start = 0;
  while (start < text.size()) {
    // A plain scan: find_first_of searches the text once per character.
    std::size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    if (end == text.size()) {
      Add(text.substr(start));
      break;
    }
    Add(text.substr(start, end - start));
    // CR LF is one break; a lone CR or LF is one too.
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
}

AnsiString TStrings::Join(std::string_view delimiter) const {
  AnsiString out;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) out.append(delimiter);
    out.append(lines_[i]);
  }
  return out;
}

void TStrings::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open file \"" + path + "\": " + std::strerror(errno));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("Cannot read file \"" + path + "\"");
  std::string_view view = text;
  if (view.starts_with("\xEF\xBB\xBF")) view.remove_prefix(3);
  SetText(view);
}

void TStrings::SaveToFile(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("Cannot create file \"" + path + "\": " + std::strerror(errno));
  const AnsiString text = Text();
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) throw std::runtime_error("Cannot write file \"" + path + "\"");
}

void TStringList::Sort() {
  std::vector<std::size_t> order(lines_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
    return vesk::rtl::CompareText(lines_[a], lines_[b]) < 0;
  });
  std::vector<AnsiString> lines;
  std::vector<std::intptr_t> tags;
  lines.reserve(order.size());
  tags.reserve(order.size());
  for (std::size_t i : order) {
    lines.push_back(std::move(lines_[i]));
    tags.push_back(tags_[i]);
  }
  lines_ = std::move(lines);
  tags_ = std::move(tags);
}

#include "print/excel_markers.h"

#include <cctype>
#include <stdexcept>

#include "rtl/ansi_string.h"

namespace vesk::print {

namespace {

// Replacements of one text at most: a cycle of values naming each other's
// markers ends here instead of running on.
constexpr int kMaxReplacements = 10000;

// The end (after the fourth "#") of the marker at `start`; npos when open.
std::size_t MarkerEnd(std::string_view text, std::size_t start) {
  const std::size_t third = text.find('#', start + 2);
  if (third == std::string_view::npos) return third;
  const std::size_t fourth = text.find('#', third + 1);
  return fourth == std::string_view::npos ? fourth : fourth + 1;
}

}  // namespace

FieldMarker SplitMarker(std::string_view marker) {
  if (marker.size() < 2) throw std::invalid_argument("'" + std::string(marker) + "' is no field marker");
  std::string_view rest = marker.substr(2);
  const std::size_t hash = rest.find('#');
  if (hash == std::string_view::npos) throw std::invalid_argument("field marker '" + std::string(marker) + "' is not closed");
  FieldMarker m;
  m.text = marker;
  m.table = rest.substr(0, hash);
  rest = rest.substr(hash + 1);
  const std::size_t end = rest.find('#');
  if (end == std::string_view::npos) throw std::invalid_argument("field marker '" + std::string(marker) + "' is not closed");
  m.column = rest.substr(0, end);
  return m;
}

std::vector<FieldMarker> FindMarkers(std::string_view text) {
  std::vector<FieldMarker> markers;
  std::size_t at = 0;
  while ((at = text.find("##", at)) != std::string_view::npos) {
    const std::size_t end = MarkerEnd(text, at);
    if (end == std::string_view::npos) break;
    markers.push_back(SplitMarker(text.substr(at, end - at)));
    at = end;
  }
  return markers;
}

std::string ReplaceMarkers(std::string text, bool formula, const std::function<std::string(const std::string&)>& resolve,
                           const std::function<void(const std::string&)>& note,
                           const std::function<void(const std::string&)>& fail) {
  // Text before `from` is final: it ends after a value that holds its own marker.
  std::size_t from = 0;
  for (int step = 0;; ++step) {
    const std::size_t at = text.find("##", from);
    if (at == std::string::npos) return text;
    if (step == kMaxReplacements) {
      fail("field values name each other's markers without end; the text is left as it is");
      return text;
    }
    try {
      const std::size_t end = MarkerEnd(text, at);
      if (end == std::string::npos)
        throw std::invalid_argument("field marker '" + text.substr(at) + "' is not closed");
      const std::string marker = text.substr(at, end - at);
      std::string value = resolve(marker);
      if (formula) value = rtl::ReplaceAll(value, "\"", "\"\"");
      text = text.substr(0, at) + value + text.substr(end);
      if (value.find(marker) != std::string::npos) {
        note("the value of field " + marker + " holds the marker itself; it is inserted once");
        from = at + value.size();
      }
    } catch (const std::exception& e) {
      fail(e.what());
      return text;
    }
  }
}

bool IsPlainName(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (!(std::isalnum(c) || c == '_' || c >= 0x80)) return false;
  return true;
}

}  // namespace vesk::print

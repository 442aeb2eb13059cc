#include "print/xlsx/vml_drawing.h"

#include <cstring>
#include <string_view>

namespace vesk::print::xlsx {

namespace {

constexpr std::string_view kShapeStart = "<v:shape ";
constexpr std::string_view kShapeEnd = "</v:shape>";

struct Span {
  std::size_t begin = std::string::npos;  // at "<v:shape "
  std::size_t end = std::string::npos;    // past "</v:shape>"
  explicit operator bool() const { return begin != std::string::npos; }
};

// The shape element around position `at` (inside its start tag).
Span ShapeAround(const std::string& vml, std::size_t at) {
  const std::size_t begin = vml.rfind(kShapeStart, at);
  if (begin == std::string::npos || vml.find('>', begin) < at) return {};
  const std::size_t end = vml.find(kShapeEnd, at);
  if (end == std::string::npos) return {};
  const std::size_t next = vml.find(kShapeStart, begin + 1);
  if (next != std::string::npos && next < end) return {};
  return {begin, end + kShapeEnd.size()};
}

Span ShapeOf(const std::string& vml, const std::string& shapeId) {
  const std::string id = "_x0000_s" + shapeId + "\"";
  std::size_t at = vml.find("id=\"" + id);
  if (at == std::string::npos) at = vml.find("o:spid=\"" + id);
  return at == std::string::npos ? Span{} : ShapeAround(vml, at);
}

std::string EscapeAttribute(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

bool HasVmlShape(const std::string& vml, const std::string& shapeId) {
  return !shapeId.empty() && static_cast<bool>(ShapeOf(vml, shapeId));
}

bool SetVmlChecked(std::string& vml, const std::string& shapeId, bool checked) {
  if (shapeId.empty()) return false;
  const Span shape = ShapeOf(vml, shapeId);
  if (!shape) return false;
  const std::size_t data = vml.find("<x:ClientData", shape.begin);
  const std::size_t end = vml.find("</x:ClientData>", data);
  if (data == std::string::npos || end == std::string::npos || end > shape.end) return false;
  std::string inner = vml.substr(data, end - data);
  for (std::size_t p; (p = inner.find("<x:Checked>")) != std::string::npos;) {
    const std::size_t q = inner.find("</x:Checked>", p);
    if (q == std::string::npos) break;
    std::size_t tail = q + std::strlen("</x:Checked>");
    while (tail < inner.size() && (inner[tail] == '\n' || inner[tail] == '\r' || inner[tail] == ' ')) ++tail;
    inner.erase(p, tail - p);
  }
  if (checked) inner += "<x:Checked>1</x:Checked>";
  vml.replace(data, end - data, inner);
  return true;
}

bool AdoptVmlShape(std::string& vml, const std::string& name, int nth, const std::string& shapeId) {
  if (shapeId.empty()) return false;
  const std::string key = " ID=\"" + EscapeAttribute(name) + "\"";
  std::size_t at = vml.find(key);
  for (int i = 0; i < nth && at != std::string::npos; ++i) at = vml.find(key, at + 1);
  if (at == std::string::npos) return false;
  const Span shape = ShapeAround(vml, at);
  if (!shape) return false;
  std::string element = vml.substr(shape.begin, shape.end - shape.begin);
  const std::string id = "_x0000_s" + shapeId;
  const std::size_t tagEnd = element.find('>');
  const std::size_t idAt = element.find(" id=\"");
  if (idAt != std::string::npos && idAt < tagEnd) {
    const std::size_t valueAt = idAt + std::strlen(" id=\"");
    const std::size_t valueEnd = element.find('"', valueAt);
    if (valueEnd == std::string::npos || valueEnd > tagEnd) return false;
    element.replace(valueAt, valueEnd - valueAt, id);
  } else {
    element.insert(kShapeStart.size() - 1, " id=\"" + id + "\"");
  }
  // LibreOffice reads a label only from a <font> in the text box.
  const std::string bare = "<v:textbox><div>";
  if (const std::size_t label = element.find(bare); label != std::string::npos) {
    const std::size_t text = label + bare.size();
    const std::size_t close = element.find("</div>", text);
    if (close != std::string::npos && element.compare(text, 1, "<") != 0) {
      element.insert(close, "</font>");
      element.insert(text, "<font>");
    }
  }
  vml.replace(shape.begin, shape.end - shape.begin, element);
  return true;
}

}  // namespace vesk::print::xlsx

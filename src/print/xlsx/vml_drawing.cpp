/*
 * Cuts drawing text into a list of pieces: the runs between shapes, and each whole <v:shape>
 * element. Shapes are indexed by their prefixed id and o:spid values, or, when the id lacks the
 * prefix, by an ID attribute. Edits rewrite one piece in place and Text joins the pieces again, so
 * bytes outside edited shapes come out as they were read. Adopt moves a shape from the ID index to
 * the id index by giving it a prefixed id, after which Has and SetChecked reach it.
 */
#include "print/xlsx/vml_drawing.h"

#include <cstring>
#include <string_view>

namespace vesk::print::xlsx {

namespace {

// The white space required after the name keeps "<v:shapetype" from counting as a shape start.
constexpr std::string_view kShapeStart = "<v:shape";  // then white space
constexpr std::string_view kShapeEnd = "</v:shape>";
constexpr std::string_view kControlPrefix = "_x0000_s";

bool Space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

std::size_t FindShapeStart(const std::string& text, std::size_t from) {
  for (std::size_t at = text.find(kShapeStart, from); at != std::string::npos; at = text.find(kShapeStart, at + 1))
    if (at + kShapeStart.size() < text.size() && Space(text[at + kShapeStart.size()])) return at;
  return std::string::npos;
}

struct Span {
  std::size_t at = std::string_view::npos;
  std::size_t size = 0;
};

// Where the value of attribute `name` (exact case, after white space) stands in a start tag.
Span AttributeSpan(std::string_view tag, std::string_view name) {
  const std::string key = std::string(name) + "=\"";
  for (std::size_t at = tag.find(key); at != std::string_view::npos; at = tag.find(key, at + 1)) {
    // The name must follow white space, so a search for "id" skips the tail of "o:spid=".
    if (at == 0 || !Space(tag[at - 1])) continue;
    const std::size_t value = at + key.size();
    const std::size_t end = tag.find('"', value);
    if (end == std::string_view::npos) return {};
    return {value, end - value};
  }
  return {};
}

std::string Attribute(std::string_view tag, std::string_view name) {
  const Span span = AttributeSpan(tag, name);
  return span.at == std::string_view::npos ? std::string() : std::string(tag.substr(span.at, span.size));
}

// The ID index keeps values as written, so a name is escaped before lookup: "A&B" is looked up as
// "A&amp;B".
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

VmlDrawing::VmlDrawing(const std::string& text) {
  std::size_t from = 0;
  std::size_t nextEnd = 0;  // the first end at or after the last search; npos when there is none
  while (from < text.size()) {
    const std::size_t begin = FindShapeStart(text, from);
    // The end is searched again only once passed, so that a drawing of unclosed shapes takes linear time.
    if (begin != std::string::npos && nextEnd != std::string::npos && nextEnd < begin) nextEnd = text.find(kShapeEnd, begin);
    const std::size_t end = begin == std::string::npos ? std::string::npos : nextEnd;
    const std::size_t next = begin == std::string::npos ? std::string::npos : FindShapeStart(text, begin + 1);
    if (end == std::string::npos || next < end) {  // no shape, or one not closed before the next
      // A start whose end tag comes only after the next start is treated as text up to that next
      // start. In "<v:shape a><v:shape b>…</v:shape>", the first start tag becomes a text piece
      // and only the second shape is indexed.
      const std::size_t stop = next == std::string::npos ? text.size() : next;
      pieces_.push_back(text.substr(from, stop - from));
      from = stop;
      continue;
    }
    if (begin > from) pieces_.push_back(text.substr(from, begin - from));
    const std::size_t stop = end + kShapeEnd.size();
    pieces_.push_back(text.substr(begin, stop - begin));
    from = stop;
    // The view into the new piece stays valid because pieces_ does not grow again in this
    // iteration.
    const std::string_view shape = pieces_.back();
    const std::string_view tag = shape.substr(0, shape.find('>'));
    const std::string id = Attribute(tag, "id");
    const std::size_t index = pieces_.size() - 1;
    for (const std::string& name : {id, Attribute(tag, "o:spid")})
      if (name.compare(0, kControlPrefix.size(), kControlPrefix) == 0) by_id_.emplace(name, index);
    // Only shapes without a prefixed id go to the ID index, kept in document order for each name.
    if (id.compare(0, kControlPrefix.size(), kControlPrefix) != 0) {
      const std::string name = Attribute(tag, "ID");
      if (!name.empty()) libre_office_[name].push_back(index);
    }
  }
}

bool VmlDrawing::Has(const std::string& shapeId) const {
  // An empty shapeId is rejected because the bare prefix could itself be an indexed id.
  return !shapeId.empty() && by_id_.count(std::string(kControlPrefix) + shapeId) != 0;
}

bool VmlDrawing::SetChecked(const std::string& shapeId, bool checked) {
  if (!Has(shapeId)) return false;
  std::string& shape = pieces_[by_id_.at(std::string(kControlPrefix) + shapeId)];
  const std::size_t data = shape.find("<x:ClientData");
  const std::size_t end = shape.find("</x:ClientData>", data);
  if (data == std::string::npos || end == std::string::npos) return false;
  std::string inner = shape.substr(data, end - data);
  // Every existing Checked element and the white space after it are removed, so repeated calls
  // never stack them. An unclosed one stops the removal.
  for (std::size_t p; (p = inner.find("<x:Checked>")) != std::string::npos;) {
    const std::size_t q = inner.find("</x:Checked>", p);
    if (q == std::string::npos) break;
    std::size_t tail = q + std::strlen("</x:Checked>");
    while (tail < inner.size() && (inner[tail] == '\n' || inner[tail] == '\r' || inner[tail] == ' ')) ++tail;
    inner.erase(p, tail - p);
  }
  // The new element goes last in ClientData, just before its end tag.
  if (checked) inner += "<x:Checked>1</x:Checked>";
  shape.replace(data, end - data, inner);
  return true;
}

bool VmlDrawing::Adopt(const std::string& name, const std::string& shapeId) {
  if (shapeId.empty()) return false;
  const auto named = libre_office_.find(EscapeAttribute(name));
  if (named == libre_office_.end() || named->second.empty()) return false;
  const std::size_t index = named->second.front();
  // Popping the front gives out each shape once, so two boxes with one name take the first two
  // such shapes in order.
  named->second.pop_front();
  std::string& shape = pieces_[index];
  const std::string id = std::string(kControlPrefix) + shapeId;
  const Span current = AttributeSpan(std::string_view(shape).substr(0, shape.find('>')), "id");
  if (current.at != std::string_view::npos) {
    shape.replace(current.at, current.size, id);
  } else {
    shape.insert(kShapeStart.size(), " id=\"" + id + "\"");
  }
  // LibreOffice reads a label only from a <font> in the text box.
  constexpr std::string_view bare = "<v:textbox><div>";
  if (const std::size_t label = shape.find(bare); label != std::string::npos) {
    const std::size_t text = label + bare.size();
    const std::size_t close = shape.find("</div>", text);
    // Text that starts with a tag is left alone. The closing tag is inserted first so that the
    // offset of the opening one stays right.
    if (close != std::string::npos && shape.compare(text, 1, "<") != 0) {
      shape.insert(close, "</font>");
      shape.insert(text, "<font>");
    }
  }
  // Assignment replaces any earlier entry for this id, so the adopted shape is the one that Has
  // and SetChecked reach.
  by_id_[id] = index;
  return true;
}

std::string VmlDrawing::Text() const {
  std::string text;
  for (const std::string& piece : pieces_) text += piece;
  return text;
}

}  // namespace vesk::print::xlsx

/*
 * Keeps a report template as a pugixml tree parsed so that every text stays as the file wrote it,
 * plus the raw bytes before and after the root element and a byte order mark flag; Write joins
 * these back around WriteElement's output of the root. ItemRef positions are turned into elements
 * by Impl::Node, which counts page elements, then elements known as bands, then elements known as
 * objects. Every change goes through Impl::Edit, which drops the cached model, and Template()
 * rebuilds it by reading Write()'s output with ReadFr3. New and removed elements go through
 * InsertElement and RemoveElement, which copy or drop the white space text nodes around them so
 * the file's layout holds.
 */
#include "report/fr3_document.h"

#include <pugixml.hpp>

#include <QBuffer>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "report/fr3_names.h"
#include "report/fr3_reader.h"
#include "report/fr3_writer.h"

namespace vesk::report {

namespace {

// What the designer writes for a new report (an empty script, no datasets yet).
constexpr std::string_view kNewReport =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<TfrxReport DotMatrixReport=\"False\" ScriptLanguage=\"PascalScript\" "
    "ScriptText.Text=\"begin&#13;&#10;&#13;&#10;end.\">\r\n"
    "  <Datasets/>\r\n"
    "  <Variables/>\r\n"
    "  <Style/>\r\n"
    "  <TfrxDataPage Name=\"Data\" Height=\"1000\" Width=\"1000\"/>\r\n"
    "  <TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" LeftMargin=\"10\" "
    "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\" ColumnWidth=\"0\" ColumnPositions.Text=\"\" "
    "HGuides.Text=\"\" VGuides.Text=\"\"/>\r\n"
    "</TfrxReport>\r\n";

// The tree keeps texts as the file wrote them: no references resolved, no
// line ends or white space in attributes normalised, the white space between
// elements kept.
constexpr unsigned kParseOptions = pugi::parse_declaration | pugi::parse_doctype | pugi::parse_pi |
                                   pugi::parse_comments | pugi::parse_cdata | pugi::parse_ws_pcdata;

// The designer's default height of a new object's text line and width of a memo: 5 and 25 mm.
constexpr double kLine = 18.89765, kMemoWidth = 94.48825;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// An empty text counts as blank too: strspn and strlen are both zero.
bool IsBlank(const char* text) { return std::strspn(text, " \t\r\n") == std::strlen(text); }

bool IsElement(pugi::xml_node node) { return node.type() == pugi::node_element; }

QString ElementName(pugi::xml_node node) { return QString::fromLatin1(node.name()); }

// The white space before `element` when it starts a line of its own.
std::string IndentBefore(pugi::xml_node element) {
  // Only the directly preceding sibling is checked, so a comment in between yields no indent; the
  // text returned holds the line break too, e.g. "\r\n  ".
  const pugi::xml_node before = element.previous_sibling();
  if (before.type() == pugi::node_pcdata && IsBlank(before.value())) return before.value();
  return {};
}

// Text, comment and instruction nodes are skipped; a null node when the parent has no element
// child.
pugi::xml_node FirstElement(pugi::xml_node parent) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (IsElement(c)) return c;
  return {};
}

pugi::xml_node LastElement(pugi::xml_node parent) {
  for (pugi::xml_node c = parent.last_child(); c; c = c.previous_sibling())
    if (IsElement(c)) return c;
  return {};
}

void RemoveBlankChildren(pugi::xml_node parent) {
  // The next sibling is taken before c may be removed, since a removed node can no longer lead on.
  for (pugi::xml_node c = parent.first_child(); c;) {
    const pugi::xml_node next = c.next_sibling();
    if (c.type() == pugi::node_pcdata && IsBlank(c.value())) parent.remove_child(c);
    c = next;
  }
}

// A new element `name` in `parent`, before `before` (appended when null),
// on a line of its own indented like its siblings when the file puts
// elements on lines of their own.
pugi::xml_node InsertElement(pugi::xml_node parent, const char* name, pugi::xml_node before = {}) {
  // The indent is copied from `before` itself, or from the last element child when appending.
  const pugi::xml_node sibling = before ? before : LastElement(parent);
  if (sibling) {
    const std::string indent = IndentBefore(sibling);
    if (before) {
      // From [indent][before] this gives [indent][node][indent][before], so both elements keep a
      // line of their own.
      pugi::xml_node node = parent.insert_child_before(name, before);
      if (!indent.empty()) parent.insert_child_after(pugi::node_pcdata, node).set_value(indent.c_str());
      return node;
    }
    // Inserting right after the last element, and not at the end, keeps the text that closes the
    // parent's line (such as "\r\n  ") after the new element.
    pugi::xml_node at = sibling;
    if (!indent.empty()) {
      at = parent.insert_child_after(pugi::node_pcdata, sibling);
      at.set_value(indent.c_str());
    }
    return parent.insert_child_after(name, at);
  }
  // No element child yet: the parent's own indent decides, e.g. "\r\n  " gives the child "\r\n
  // " and the end tag "\r\n  "; without one the file is on a single line and the child is simply
  // appended.
  const std::string indent = IndentBefore(parent);
  if (indent.empty()) return parent.append_child(name);
  // Leftover white space such as in <X> </X> goes first, so it is not doubled.
  RemoveBlankChildren(parent);
  parent.append_child(pugi::node_pcdata).set_value((indent + "  ").c_str());
  pugi::xml_node node = parent.append_child(name);
  parent.append_child(pugi::node_pcdata).set_value(indent.c_str());
  return node;
}

// Removes `element` with the line break before it; a parent left with white
// space only becomes empty again (<X/>).
void RemoveElement(pugi::xml_node element) {
  pugi::xml_node parent = element.parent();
  const pugi::xml_node before = element.previous_sibling();
  // The white space before the element goes with it, so no empty line is left.
  if (before.type() == pugi::node_pcdata && IsBlank(before.value())) parent.remove_child(before);
  parent.remove_child(element);
  // A comment or other text left in the parent keeps it as it is; only pure white space is
  // cleared, so the writer can emit <X/>.
  if (!FirstElement(parent)) {
    bool blank = true;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
      blank = blank && c.type() == pugi::node_pcdata && IsBlank(c.value());
    if (blank) RemoveBlankChildren(parent);
  }
}

void Set(pugi::xml_node node, const char* name, QStringView value) {
  // An existing attribute is overwritten where it stands, so the order of attributes is kept; a
  // new one goes last.
  pugi::xml_attribute a = node.attribute(name);
  if (!a) a = node.append_attribute(name);
  // The tree holds values unresolved (kParseOptions has no escape handling), so the stored text
  // must already be the escaped form the file shows.
  a.set_value(EscapeAttribute(value).c_str());
}

void Set(pugi::xml_node node, const char* name, double value) { Set(node, name, FormatNumber(value)); }
void Set(pugi::xml_node node, const char* name, qint64 value) { Set(node, name, QString::number(value)); }

// A missing attribute yields pugixml's empty value, so an empty QString.
QString Get(pugi::xml_node node, const char* name) { return UnescapeAttribute(node.attribute(name).value()); }

bool IsIdentifier(const QString& name) {
  // ASCII letters, digits and _ only, not a digit first; an empty name fails.
  static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return identifier.match(name).hasMatch();
}

// Bytes in the document's declared encoding as UTF-8 with the declaration
// saying so, and whether a UTF-8 byte order mark stood in front.
std::string AsUtf8(std::string_view bytes, bool& bom) {
  // With a byte order mark the rest is taken as UTF-8 without looking at the declaration; the flag
  // lets Write put the mark back.
  bom = bytes.substr(0, 3) == "\xEF\xBB\xBF";
  if (bom) return std::string(bytes.substr(3));
  QXmlStreamReader probe(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
  // Reading stops at the declaration (StartDocument) or, when there is none, at the first element;
  // documentEncoding comes from the declaration only.
  while (!probe.atEnd() && probe.tokenType() != QXmlStreamReader::StartDocument &&
         probe.tokenType() != QXmlStreamReader::StartElement)
    probe.readNext();
  const QString encoding = probe.documentEncoding().toString();
  // No declared encoding, or UTF-8 under either spelling: the bytes go on unchanged.
  if (encoding.isEmpty() || encoding.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0 ||
      encoding.compare(QLatin1String("utf8"), Qt::CaseInsensitive) == 0)
    return std::string(bytes);
  QStringDecoder decoder(encoding.toLatin1().constData());
  // An encoding name Qt's decoder does not know is refused with a reason rather than read wrongly.
  if (!decoder.isValid())
    throw Fr3Error("the report template is in the encoding " + encoding.toStdString() + ", which cannot be read here");
  QString text = decoder(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
  // Why: a broken sequence (a UTF-7 "+" run that ends in half a character)
  // leaves lone surrogates, on which the declaration's rewrite below finds
  // nothing, so the UTF-8 text would keep the old encoding's name.
  if (decoder.hasError() || !QStringView(text).isValidUtf16())
    throw Fr3Error("the report template is not valid " + encoding.toStdString());
  // The second group captures the opening quote and \2 requires the same one to close, so
  // encoding='windows-1251' and encoding="windows-1251" both become encoding="utf-8", with the
  // text before it kept.
  static const QRegularExpression declared(QStringLiteral("(<\\?xml[^>]*encoding\\s*=\\s*)([\"'])[^\"']*\\2"));
  text.replace(declared, QStringLiteral("\\1\"utf-8\""));
  return text.toStdString();
}

// Where the root element starts: after the declaration, comments, a
// document type and the white space between them.
std::size_t RootStart(std::string_view text) {
  std::size_t pos = 0;
  // The position just past the next `end`, or the text's end when nothing closes it, so an
  // unterminated construct ends the prolog at the end of the text.
  const auto past = [&](std::string_view end) {
    const std::size_t at = text.find(end, pos);
    return at == std::string_view::npos ? text.size() : at + end.size();
  };
  while (pos < text.size()) {
    if (IsSpace(text[pos])) {
      ++pos;
    } else if (text.substr(pos, 2) == "<?") {
      pos = past("?>");
    } else if (text.substr(pos, 4) == "<!--") {
      pos = past("-->");
    } else if (text.substr(pos, 2) == "<!") {  // a document type, perhaps with an internal subset
      // An internal subset may hold '>' of its own (<!DOCTYPE r [<!ENTITY a "x">]>), so when '['
      // comes first the scan jumps past ']' before looking for the closing '>'.
      const std::size_t open = text.find_first_of("[>", pos);
      if (open != std::string_view::npos && text[open] == '[') {
        pos = open;
        pos = past("]");
      }
      pos = past(">");
    } else {
      break;
    }
  }
  return pos;
}

// Where the root element ends: before the white space, comments and
// processing instructions that follow it.
std::size_t RootEnd(std::string_view text) {
  std::size_t end = text.size();
  for (;;) {
    while (end > 0 && IsSpace(text[end - 1])) --end;
    const std::string_view head = text.substr(0, end);
    std::size_t open = std::string_view::npos;
    // Only a whole comment or instruction counts: an opening found further
    // back, across another "-->" or "?>", belongs to something else (the
    // prolog), and taking it would put the root element in the epilog.
    if (head.ends_with("-->")) {
      open = head.rfind("<!--", end - 3);
      // The first "-->" after the opening found must be the final one. Example: "<r/><!--n-->\r\n"
      // trims to end 12, finds "<!--" at 4 whose first "-->" is at 9 = end - 3, so end becomes 4;
      // the next round finds neither and returns 4.
      if (open != std::string_view::npos && head.find("-->", open + 4) != end - 3) open = std::string_view::npos;
    } else if (head.ends_with("?>")) {
      open = head.rfind("<?", end - 2);
      if (open != std::string_view::npos && head.find("?>", open + 2) != end - 2) open = std::string_view::npos;
    }
    if (open == std::string_view::npos) return end;
    end = open;
  }
}

}  // namespace

struct Fr3Document::Impl {
  pugi::xml_document xml;
  bool bom = false;
  // What stands before and after the root element, as read: the tree does
  // not keep the white space between them.
  std::string prolog, epilog;
  // Built lazily by Template() and reset by every edit; mutable so the const Template() can fill
  // it.
  mutable std::optional<ReportTemplate> model;

  void Parse(std::string_view bytes) {
    const std::string utf8 = AsUtf8(bytes, bom);
    // Why: the parser ends the document at a NUL, which XML forbids anyway;
    // what follows would be kept unread in the epilog and written back.
    if (utf8.find('\0') != std::string::npos)
      throw Fr3Error("the report template cannot be read: it holds a NUL byte");
    // max keeps end from falling before start, e.g. when the text holds no root element, so the
    // two pieces never overlap.
    const std::size_t start = RootStart(utf8), end = std::max(start, RootEnd(utf8));
    prolog = utf8.substr(0, start);
    epilog = utf8.substr(end);
    // Clears the previous tree, so Restore replaces rather than adds.
    xml.reset();
    const pugi::xml_parse_result parsed = xml.load_buffer(utf8.data(), utf8.size(), kParseOptions, pugi::encoding_utf8);
    if (!parsed)
      throw Fr3Error(std::string("the report template cannot be read (offset ") + std::to_string(parsed.offset) +
                     "): " + parsed.description());
    // A value in single quotes may hold a double quote, which the writer's
    // double quotes cannot.
    for (pugi::xml_node n = xml.first_child(); n;) {
      for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        if (std::strchr(a.value(), '"')) a.set_value(EscapeAttribute(UnescapeAttribute(a.value())).c_str());
      if (n.first_child()) {
        n = n.first_child();
        continue;
      }
      while (n && !n.next_sibling()) n = n.parent();
      if (n) n = n.next_sibling();
    }
  }

  // The root element; a processing instruction of the prolog may carry the
  // same name and is not it.
  pugi::xml_node Root() const {
    for (pugi::xml_node n = xml.first_child(); n; n = n.next_sibling())
      if (n.type() == pugi::node_element) return std::strcmp(n.name(), kReportElement) == 0 ? n : pugi::xml_node();
    return {};
  }

  pugi::xml_node Page(int index) const {
    // Only page elements are counted; a negative index never matches and yields a null node.
    int i = 0;
    for (pugi::xml_node c = Root().first_child(); c; c = c.next_sibling())
      if (IsElement(c) && std::strcmp(c.name(), kPageElement) == 0 && i++ == index) return c;
    return {};
  }

  static pugi::xml_node Nth(pugi::xml_node parent, int index, bool bands) {
    // Elements that are neither a band nor an object kind are skipped, so an unknown element in
    // the file does not shift the positions of the known ones.
    if (!parent || index < 0) return {};
    int i = 0;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
      if (!IsElement(c)) continue;
      const QString name = ElementName(c);
      if ((bands ? BandKindOf(name).has_value() : ObjectKindOf(name).has_value()) && i++ == index) return c;
    }
    return {};
  }

  static int Count(pugi::xml_node parent, bool bands) {
    int n = 0;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
      if (IsElement(c) && (bands ? BandKindOf(ElementName(c)).has_value() : ObjectKindOf(ElementName(c)).has_value())) ++n;
    return n;
  }

  pugi::xml_node Node(ItemRef item) const {
    // Page first, then band within it, then object within the band; an object index without a
    // band, or any position past the count, throws.
    pugi::xml_node node = item.page >= 0 ? Page(item.page) : pugi::xml_node();
    if (node && item.band >= 0) node = Nth(node, item.band, true);
    if (node && item.object >= 0) node = Nth(node, item.object, false);
    if (!node || (item.band < 0 && item.object >= 0))
      throw std::invalid_argument("the report has no element at page " + std::to_string(item.page) + ", band " +
                                  std::to_string(item.band) + ", object " + std::to_string(item.object));
    return node;
  }

  pugi::xml_node Edit(ItemRef item) {
    // Looking up before resetting means a bad reference throws while the cached model is still
    // usable.
    pugi::xml_node node = Node(item);
    model.reset();
    return node;
  }

  void Names(pugi::xml_node node, QSet<QString>& names) const {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
      if (!IsElement(c)) continue;
      // Lower-cased so that name checks ignore letter case; every element in the tree is searched,
      // data page and datasets included.
      if (const pugi::xml_attribute a = c.attribute("Name")) names.insert(UnescapeAttribute(a.value()).toLower());
      Names(c, names);
    }
  }

  // The report's Datasets list names `name`, as the designer records a
  // dataset a band or memo uses.
  void EnsureDataSet(const QString& name) {
    pugi::xml_node list = Root().child("Datasets");
    // A report without a Datasets list gets one as the root's first element.
    if (!list) list = InsertElement(Root(), "Datasets", FirstElement(Root()));
    for (pugi::xml_node item = list.child("item"); item; item = item.next_sibling("item"))
      if (Get(item, "DataSetName").compare(name, Qt::CaseInsensitive) == 0) return;
    pugi::xml_node item = InsertElement(list, "item");
    Set(item, "DataSet", name);
    Set(item, "DataSetName", name);
  }
};

// The model stays empty here and is built on the first Template() call.
Fr3Document::Fr3Document() : impl_(std::make_unique<Impl>()) { impl_->Parse(kNewReport); }

Fr3Document::Fr3Document(std::string_view bytes, const ReportLog& log) : impl_(std::make_unique<Impl>()) {
  // The model comes from the original bytes, so `log` hears the reader once; if they are no
  // template, ReadFr3 throws before the tree is parsed.
  impl_->model = ReadFr3(bytes, log);
  impl_->Parse(bytes);
}

Fr3Document::~Fr3Document() = default;
Fr3Document::Fr3Document(Fr3Document&&) noexcept = default;
Fr3Document& Fr3Document::operator=(Fr3Document&&) noexcept = default;

const ReportTemplate& Fr3Document::Template() const {
  // Rebuilt from the current tree with an empty log, so what the engine leaves out is not reported
  // again after each edit.
  if (!impl_->model) impl_->model = ReadFr3(Write(), {});
  return *impl_->model;
}

std::string Fr3Document::Write() const {
  return (impl_->bom ? "\xEF\xBB\xBF" : "") + impl_->prolog + WriteElement(impl_->Root()) + impl_->epilog;
}

void Fr3Document::Restore(std::string_view bytes) {
  impl_->Parse(bytes);
  impl_->model.reset();
}

const Band& Fr3Document::BandAt(ItemRef item) const {
  // The tree lookup throws std::invalid_argument for a bad reference before the model's at() is
  // reached.
  impl_->Node(item.Band());
  return PageAt(item.page).bands.at(static_cast<std::size_t>(item.band));
}

const ReportObject& Fr3Document::ObjectAt(ItemRef item) const {
  impl_->Node(item);
  return BandAt(item).objects.at(static_cast<std::size_t>(item.object));
}

std::optional<ItemRef> Fr3Document::Find(const QString& name) const {
  const auto& pages = Template().pages;
  for (int p = 0; p < static_cast<int>(pages.size()); ++p)
    for (int b = 0; b < static_cast<int>(pages[p].bands.size()); ++b) {
      const Band& band = pages[p].bands[b];
      // Band names are checked before the band's own objects, pages in order; the first match wins
      // and pages themselves are never found.
      if (band.name.compare(name, Qt::CaseInsensitive) == 0) return ItemRef{p, b, -1};
      for (int o = 0; o < static_cast<int>(band.objects.size()); ++o)
        if (band.objects[o].name.compare(name, Qt::CaseInsensitive) == 0) return ItemRef{p, b, o};
    }
  return std::nullopt;
}

QString Fr3Document::Attribute(ItemRef item, const char* name) const { return Get(impl_->Node(item), name); }

bool Fr3Document::HasAttribute(ItemRef item, const char* name) const {
  return static_cast<bool>(impl_->Node(item).attribute(name));
}

QString Fr3Document::FreeName(const QString& prefix) const {
  QSet<QString> names;
  impl_->Names(impl_->xml, names);
  // The lowest number from 1 whose name is free, ignoring case: with Memo1 and memo2 taken, Memo3.
  // It ends because the set is finite.
  for (int n = 1;; ++n)
    if (!names.contains((prefix + QString::number(n)).toLower())) return prefix + QString::number(n);
}

void Fr3Document::SetAttribute(ItemRef item, const char* name, const QString& value) { Set(impl_->Edit(item), name, value); }

void Fr3Document::RemoveAttribute(ItemRef item, const char* name) { impl_->Edit(item).remove_attribute(name); }

void Fr3Document::SetBounds(ItemRef item, const QRectF& rect) {
  pugi::xml_node node = impl_->Edit(item);
  // Bands take only Top and Height, their left and width being the page's; negative sizes are
  // clamped to zero.
  if (item.IsObject()) {
    Set(node, "Left", rect.left());
    Set(node, "Width", std::max(0.0, rect.width()));
  }
  Set(node, "Top", rect.top());
  Set(node, "Height", std::max(0.0, rect.height()));
}

void Fr3Document::SetName(ItemRef item, const QString& name) {
  // Node rather than Edit, so a name that is refused leaves the cached model in place.
  pugi::xml_node node = impl_->Node(item);
  if (!IsIdentifier(name))
    throw std::invalid_argument("\"" + name.toStdString() + "\" is not a name: letters, digits and _, not a digit first");
  // Renaming an element to its own name in other letter case skips the taken check.
  if (Get(node, "Name").compare(name, Qt::CaseInsensitive) != 0) {
    QSet<QString> names;
    impl_->Names(impl_->xml, names);
    if (names.contains(name.toLower())) throw std::invalid_argument("the report already has a " + name.toStdString());
  }
  Set(impl_->Edit(item), "Name", name);
}

void Fr3Document::SetText(ItemRef item, const QString& text) { Set(impl_->Edit(item), "Text", text); }

void Fr3Document::SetFont(ItemRef item, const FontSpec& font) {
  pugi::xml_node node = impl_->Edit(item);
  Set(node, "Font.Color", DelphiColor(font.color));
  Set(node, "Font.Height", static_cast<qint64>(FontHeight(font.size)));
  Set(node, "Font.Name", font.name);
  // Only the four low style bits are kept.
  Set(node, "Font.Style", static_cast<qint64>(font.style & 15));
  // Font.Size is updated only where the element already writes it; Font.Height is always set.
  if (node.attribute("Font.Size")) Set(node, "Font.Size", static_cast<qint64>(font.size));
  Set(node, "ParentFont", QStringLiteral("False"));  // otherwise the band's font prints
}

void Fr3Document::SetFrame(ItemRef item, const FrameSpec& frame) {
  pugi::xml_node node = impl_->Edit(item);
  Set(node, "Frame.Color", DelphiColor(frame.color));
  Set(node, "Frame.Typ", static_cast<qint64>(frame.typ & 15));
  Set(node, "Frame.Width", frame.width);
}

void Fr3Document::SetFill(ItemRef item, const QColor& color) { Set(impl_->Edit(item), "Color", DelphiColor(color)); }

void Fr3Document::SetAlignment(ItemRef item, HAlign h, VAlign v) {
  pugi::xml_node node = impl_->Edit(item);
  Set(node, "HAlign", HAlignName(h));
  Set(node, "VAlign", VAlignName(v));
}

void Fr3Document::SetDisplayFormat(ItemRef item, const DisplayFormat& format) {
  pugi::xml_node node = impl_->Edit(item);
  // An empty separator removes the attribute rather than writing an empty one.
  if (format.decimalSeparator.isEmpty())
    node.remove_attribute("DisplayFormat.DecimalSeparator");
  else
    Set(node, "DisplayFormat.DecimalSeparator", format.decimalSeparator);
  Set(node, "DisplayFormat.FormatStr", format.format);
  Set(node, "DisplayFormat.Kind", FormatKindName(format.kind));
}

void Fr3Document::SetPicture(ItemRef item, const QImage& image) {
  pugi::xml_node node = impl_->Edit(item);
  QByteArray bmp;
  QBuffer buffer(&bmp);
  buffer.open(QIODevice::WriteOnly);
  // image.save fails for instance on a null image, and the element is then left unchanged.
  if (!image.save(&buffer, "BMP")) throw std::invalid_argument("the picture cannot be stored");
  // The graphic's class name as a short string, then a bitmap's size and data.
  QByteArray data;
  const QByteArray className("TBitmap");
  // The data is a length byte (7), "TBitmap", the BMP's size as four little-endian bytes (1000
  // bytes gives E8 03 00 00), then the BMP bytes.
  data.append(static_cast<char>(className.size())).append(className);
  const auto size = static_cast<quint32>(bmp.size());
  for (int shift = 0; shift < 32; shift += 8) data.append(static_cast<char>((size >> shift) & 0xFF));
  data.append(bmp);
  // Picture.Data goes so that only the new PropData describes the picture.
  node.remove_attribute("Picture.Data");
  Set(node, "Picture.PropData", QString::fromLatin1(data.toHex().toUpper()));
}

void Fr3Document::SetBandDataSet(ItemRef band, const QString& dataSet) {
  pugi::xml_node node = impl_->Edit(band.Band());
  if (dataSet.isEmpty()) {
    node.remove_attribute("DataSet");
    node.remove_attribute("DataSetName");
    return;
  }
  Set(node, "DataSet", dataSet);
  Set(node, "DataSetName", dataSet);
  // The band's dataset is also listed in the report's Datasets.
  impl_->EnsureDataSet(dataSet);
}

ItemRef Fr3Document::AddBand(int page, BandKind kind, double height) {
  pugi::xml_node pageNode = impl_->Edit({page, -1, -1});
  // Edit just reset the model, so PageAt reads the current tree; the lowest bottom among the bands
  // is then found, and the new band starts one default line (kLine) below it.
  const ReportPage& model = PageAt(page);
  double bottom = 0;
  for (const Band& b : model.bands) bottom = std::max(bottom, b.top + b.height);
  const QString name = FreeName(NamePrefix(kind));
  const double width = (model.paperWidth - model.leftMargin - model.rightMargin) * kPxPerMm;
  pugi::xml_node node = InsertElement(pageNode, BandElement(kind).toLatin1().constData());
  // PageAt filled the cache again before the insertion, so it is dropped once more.
  impl_->model.reset();
  Set(node, "Name", name);
  Set(node, "Height", std::max(0.0, height));
  Set(node, "Top", bottom + kLine);
  Set(node, "Width", width);
  // InsertElement appended the band after every element, so it is the page's last band: its
  // position is the band count minus one.
  return {page, Impl::Count(pageNode, true) - 1, -1};
}

ItemRef Fr3Document::AddObject(ItemRef band, ObjectKind kind, const QRectF& rect) {
  // Edit comes first, so the cache is reset before the insertion and FreeName reads only the tree.
  pugi::xml_node bandNode = impl_->Edit(band.Band());
  const QString name = FreeName(NamePrefix(kind));
  pugi::xml_node node = InsertElement(bandNode, ObjectElement(kind).toLatin1().constData());
  Set(node, "Name", name);
  Set(node, "Left", rect.left());
  Set(node, "Top", rect.top());
  Set(node, "Width", std::max(0.0, rect.width()));
  Set(node, "Height", std::max(0.0, rect.height()));
  Set(node, "ShowHint", QStringLiteral("False"));
  // Memos get the font the designer writes for a new one, so the band's font does not print.
  if (kind == ObjectKind::Memo || kind == ObjectKind::SysMemo) {
    Set(node, "Font.Charset", qint64{1});  // DEFAULT_CHARSET
    Set(node, "Font.Color", qint64{0});
    Set(node, "Font.Height", qint64{-13});
    Set(node, "Font.Name", QStringLiteral("Arial"));
    Set(node, "Font.Style", qint64{0});
    Set(node, "ParentFont", QStringLiteral("False"));
    Set(node, "Text", QString());
  } else if (kind == ObjectKind::Barcode) {
    Set(node, "BarType", QStringLiteral("bcCode128"));
    Set(node, "Expression", QString());
  }
  // The new object was appended, so its position is the band's object count minus one.
  return {band.page, band.band, Impl::Count(bandNode, false) - 1};
}

ItemRef Fr3Document::AddFieldMemo(ItemRef band, QPointF at, const QString& dataSet, const QString& field) {
  const ItemRef memo = AddObject(band, ObjectKind::Memo, QRectF(at, QSizeF(kMemoWidth, kLine)));
  // For dataset UserData and field name the text is [UserData."name"].
  SetText(memo, QStringLiteral("[%1.\"%2\"]").arg(dataSet, field));
  impl_->EnsureDataSet(dataSet);
  return memo;
}

ItemRef Fr3Document::MoveToBand(ItemRef object, ItemRef band, QPointF topLeft) {
  pugi::xml_node node = impl_->Edit(object);
  if (!object.IsObject()) throw std::invalid_argument("only objects move between bands");
  // The target band is checked before anything changes, so a bad target leaves the source
  // untouched.
  pugi::xml_node target = impl_->Node(band.Band());
  if (object.Band() == band.Band()) {
    Set(node, "Left", topLeft.x());
    Set(node, "Top", topLeft.y());
    return object;
  }
  // The copy takes the target band's indentation; attributes and children are copied as stored,
  // escaped texts included, so nothing is escaped twice.
  pugi::xml_node copy = InsertElement(target, node.name());
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
    copy.append_attribute(a.name()).set_value(a.value());
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) copy.append_copy(c);
  // The objects after it in the source band move one position up; positions in the target band do
  // not change.
  RemoveElement(node);
  Set(copy, "Left", topLeft.x());
  Set(copy, "Top", topLeft.y());
  return {band.page, band.band, Impl::Count(target, false) - 1};
}

void Fr3Document::Delete(ItemRef item) {
  // Pages cannot be deleted; removing a band takes its objects with it, and later bands or objects
  // shift one position up.
  if (!item.IsBand() && !item.IsObject()) throw std::invalid_argument("only bands and objects can be deleted");
  RemoveElement(impl_->Edit(item));
}

std::vector<ComponentBounds> Fr3Document::Components() const {
  std::vector<ComponentBounds> out;
  for (const ReportPage& page : Template().pages) {
    // Bands span the printable width from x 0, the same width AddBand gives a new band.
    const double width = (page.paperWidth - page.leftMargin - page.rightMargin) * kPxPerMm;
    for (const Band& band : page.bands) {
      out.push_back({band.name, QRectF(0, band.top, width, band.height)});
      for (const ReportObject& o : band.objects) out.push_back({o.name, QRectF(o.left, o.top, o.width, o.height)});
    }
  }
  return out;
}

bool Fr3Document::SetComponentBounds(const QString& name, const QRectF& rect) {
  // The first band or object of that name in template order is moved, as Find returns it.
  const auto item = Find(name);
  if (!item) return false;
  SetBounds(*item, rect);
  return true;
}

}  // namespace vesk::report

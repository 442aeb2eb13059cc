#include "print/xlsx/workbook.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <stdexcept>

#include "rtl/ansi_string.h"
#include "rtl/date_time.h"
#include "rtl/float_text.h"

namespace vesk::print::xlsx {

namespace {

// The built-in Text number format ("@"); ids from 164 are the workbook's own.
constexpr int kTextFormat = 49;
constexpr int kFirstCustomFormat = 164;

constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

// Element and attribute names compared without their namespace prefix.
std::string_view Local(const char* name) {
  std::string_view n(name);
  const auto colon = n.find(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

pugi::xml_node Child(pugi::xml_node node, std::string_view local) {
  for (pugi::xml_node c : node.children())
    if (Local(c.name()) == local) return c;
  return {};
}

// The relationship id attribute (r:id, whatever its prefix).
std::string RelId(pugi::xml_node node) {
  for (pugi::xml_attribute a : node.attributes()) {
    const std::string_view n(a.name());
    if (n.size() > 3 && n.substr(n.size() - 3) == ":id") return a.value();
  }
  return {};
}

std::string RelsPartOf(const std::string& part) {
  const auto slash = part.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
  return folder + "_rels/" + part.substr(slash == std::string::npos ? 0 : slash + 1) + ".rels";
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Text of a string item: its <t>, or the <t> of its runs (phonetic runs left out).
std::string StringItemText(pugi::xml_node si) {
  std::string text;
  for (pugi::xml_node c : si.children()) {
    const auto name = Local(c.name());
    if (name == "t") {
      text += c.text().get();
    } else if (name == "r") {
      text += Child(c, "t").text().get();
    }
  }
  return DecodeEscapes(text);
}

// Every descendant of `node` named `local` (any prefix), in document order.
void Collect(pugi::xml_node node, std::string_view local, std::vector<pugi::xml_node>& out) {
  for (pugi::xml_node n = node.first_child(); n;) {
    if (Local(n.name()) == local) out.push_back(n);
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && n != node && !n.next_sibling()) n = n.parent();
    if (!n || n == node) break;
    n = n.next_sibling();
  }
}

bool HasContent(pugi::xml_node c) {
  for (pugi::xml_node child : c.children()) {
    const auto name = Local(child.name());
    if (name == "v" || name == "f" || name == "is") return true;
  }
  return false;
}

}  // namespace

namespace {

// The character of the escape "_xHHHH_" at `at`; nullopt when there is none.
std::optional<char32_t> EscapeAt(std::string_view text, std::size_t at) {
  if (text.compare(at, 2, "_x") != 0 || at + 7 > text.size() || text[at + 6] != '_') return std::nullopt;
  unsigned code = 0;
  const auto r = std::from_chars(text.data() + at + 2, text.data() + at + 6, code, 16);
  if (r.ec != std::errc() || r.ptr != text.data() + at + 6) return std::nullopt;
  return static_cast<char32_t>(code);
}

}  // namespace

std::string DecodeEscapes(const std::string& text) {
  if (text.find("_x") == std::string::npos) return text;
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (const auto code = EscapeAt(text, i)) {
      rtl::AppendUtf8(out, *code);
      i += 7;
      continue;
    }
    out += text[i++];
  }
  return out;
}

std::string EncodeEscapes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A literal carriage return would reach a reader as a line feed (XML
    // normalises line ends), so it is escaped too, as Excel does.
    if (c < 0x20 && c != '\t' && c != '\n') {
      char escape[8];
      std::snprintf(escape, sizeof escape, "_x%04X_", c);
      out += escape;
      continue;
    }
    if (c == '_' && EscapeAt(text, i)) out += "_x005F";  // a literal escape's "_" escaped
    out += text[i];
  }
  return out;
}

Workbook Workbook::FromFile(const std::string& path) {
  Package package = Package::FromFile(path);
  try {
    return Workbook(std::move(package));
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
}

namespace {

// An upper bound of the elements of an XML text: every "<" that does not
// begin an end tag, a comment, a declaration or a processing instruction.
std::size_t MarkupCount(std::string_view xml) {
  std::size_t count = 0;
  for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1))
    if (at + 1 == xml.size() || (xml[at + 1] != '/' && xml[at + 1] != '!' && xml[at + 1] != '?')) ++count;
  return count;
}

}  // namespace

Workbook::Workbook(std::string bytes) : Workbook(Package(std::move(bytes))) {}

Workbook::Workbook(Package package) : package_(std::move(package)) { Load(); }

Workbook::Workbook(Workbook&&) noexcept = default;
Workbook::~Workbook() = default;

pugi::xml_document& Workbook::Document(const std::string& part) {
  if (auto it = documents_.find(part); it != documents_.end()) return *it->second;
  const auto content = package_.Read(part);
  if (!content) throw std::runtime_error("the workbook has no part " + part);
  // Bytes are bounded by the package; the tree of a part of empty elements is
  // some twenty times their size, so their number is bounded before parsing.
  if (MarkupCount(*content) > kMaxPartElements)
    throw std::runtime_error("the workbook part " + part + " has more than the limit of " +
                             std::to_string(kMaxPartElements) + " elements");
  auto doc = std::make_unique<pugi::xml_document>();
  const pugi::xml_parse_result result = doc->load_buffer(content->data(), content->size(), kParseOptions);
  if (!result) throw std::runtime_error("the workbook part " + part + " is not valid XML: " + result.description());
  return *documents_.emplace(part, std::move(doc)).first->second;
}

namespace {

// Target of the relationship with `id`, or of the first one whose type ends in
// `typeTail` when id is empty; "" when there is none.
std::string RelTarget(pugi::xml_document& rels, const std::string& sourcePart, const std::string& id,
                      std::string_view typeTail) {
  for (pugi::xml_node r : rels.document_element().children()) {
    if (Local(r.name()) != "Relationship") continue;
    if (std::string_view(r.attribute("TargetMode").value()) == "External") continue;
    const bool match = id.empty() ? EndsWith(r.attribute("Type").value(), typeTail) : id == r.attribute("Id").value();
    if (match) return ResolvePartName(sourcePart, r.attribute("Target").value());
  }
  return {};
}

}  // namespace

// The workbook's parts are found first, then its shared strings, its cells and
// its check boxes are read.
void Workbook::Load() {
  FindParts();
  ReadSharedStrings();
  pugi::xml_node worksheet = Document(sheet_part_).document_element();
  sheet_data_ = Child(worksheet, "sheetData");
  if (!sheet_data_) throw std::runtime_error("the worksheet has no cell data");
  IndexCells();
  ReadCheckBoxes(worksheet);
}

// The workbook part, its first worksheet and the parts the workbook's
// relationships name beside it.
void Workbook::FindParts() {
  workbook_part_ = "xl/workbook.xml";
  if (package_.Has("_rels/.rels")) {
    const std::string t = RelTarget(Document("_rels/.rels"), "", "", "/officeDocument");
    if (!t.empty()) workbook_part_ = t;
  }
  pugi::xml_document& workbook = Document(workbook_part_);
  const pugi::xml_node sheet = Child(Child(workbook.document_element(), "sheets"), "sheet");
  if (!sheet) throw std::runtime_error("the workbook has no worksheet");
  sheet_name_ = sheet.attribute("name").value();
  pugi::xml_document& rels = Document(RelsPartOf(workbook_part_));
  sheet_part_ = RelTarget(rels, workbook_part_, RelId(sheet), "");
  if (sheet_part_.empty()) throw std::runtime_error("the workbook's first worksheet is missing");
  strings_part_ = RelTarget(rels, workbook_part_, "", "/sharedStrings");
  styles_part_ = RelTarget(rels, workbook_part_, "", "/styles");
  calc_chain_part_ = RelTarget(rels, workbook_part_, "", "/calcChain");
}

void Workbook::ReadSharedStrings() {
  if (strings_part_.empty() || !package_.Has(strings_part_)) return;
  for (pugi::xml_node si : Document(strings_part_).document_element().children())
    if (Local(si.name()) == "si") shared_strings_.push_back(StringItemText(si));
  documents_.erase(strings_part_);  // read once; written strings go inline
}

// The sheet's check boxes with their names and the VML drawing that shows them.
void Workbook::ReadCheckBoxes(pugi::xml_node worksheet) {
  const std::string sheetRels = RelsPartOf(sheet_part_);
  if (!package_.Has(sheetRels)) return;
  pugi::xml_document& sheetRelsDoc = Document(sheetRels);
  if (pugi::xml_node legacy = Child(worksheet, "legacyDrawing")) {
    vml_part_ = RelTarget(sheetRelsDoc, sheet_part_, RelId(legacy), "");
    if (!vml_part_.empty()) vml_ = VmlDrawing(package_.Read(vml_part_).value_or(""));
  }
  // Controls may be listed twice (an mc:Choice and its mc:Fallback): the
  // first entry of a shape counts.
  std::vector<pugi::xml_node> controls;
  Collect(Child(worksheet, "controls"), "control", controls);
  for (pugi::xml_node alt : worksheet.children())
    if (Local(alt.name()) == "AlternateContent" && Child(Child(alt, "Choice"), "controls")) Collect(alt, "control", controls);
  const std::map<std::string, std::string> drawingNames = DrawingShapeNames(worksheet, sheetRelsDoc);
  std::set<std::string> seen;
  for (pugi::xml_node control : controls) {
    const std::string shapeId = control.attribute("shapeId").value();
    if (!seen.insert(shapeId).second) continue;
    const std::string props = RelTarget(sheetRelsDoc, sheet_part_, RelId(control), "");
    if (props.empty() || !package_.Has(props)) continue;
    const pugi::xml_node pr = Document(props).document_element();
    if (!rtl::SameText(pr.attribute("objectType").value(), "CheckBox")) continue;
    const auto drawn = drawingNames.find(shapeId);
    const bool named = drawn != drawingNames.end() && !drawn->second.empty();
    check_boxes_.push_back({named ? drawn->second : control.attribute("name").value(), shapeId, props});
  }
  AdoptLibreOfficeShapes();
}

// The names of the drawing's shapes by shape id. The drawing holds each
// control's name too, and LibreOffice writes it only there (its control entry
// carries the label instead); a spreadsheet program writes the same name in
// both places.
std::map<std::string, std::string> Workbook::DrawingShapeNames(pugi::xml_node worksheet,
                                                               pugi::xml_document& sheetRels) {
  std::map<std::string, std::string> names;
  pugi::xml_node drawing = Child(worksheet, "drawing");
  if (!drawing) return names;
  const std::string part = RelTarget(sheetRels, sheet_part_, RelId(drawing), "");
  if (part.empty() || !package_.Has(part)) return names;
  std::vector<pugi::xml_node> shapes;
  Collect(Document(part).document_element(), "cNvPr", shapes);
  for (pugi::xml_node shape : shapes) names.emplace(shape.attribute("id").value(), shape.attribute("name").value());
  return names;
}

// Gives the check boxes LibreOffice wrote the VML shapes it can read back, each
// showing the box's state, so that the PDF LibreOffice makes of the filled copy
// shows them.
void Workbook::AdoptLibreOfficeShapes() {
  for (const CheckBox& box : check_boxes_) {
    if (vml_.Has(box.shape_id) || !vml_.Adopt(box.name, box.shape_id)) continue;
    const std::string_view checked = Document(box.props_part).document_element().attribute("checked").value();
    vml_.SetChecked(box.shape_id, checked == "Checked");
    vml_dirty_ = true;
  }
}

void Workbook::IndexCells() {
  int rowNumber = 0;
  for (pugi::xml_node row : sheet_data_.children()) {
    if (Local(row.name()) != "row") continue;
    const int r = row.attribute("r").as_int(rowNumber + 1);
    if (r <= rowNumber || r > kMaxRow) throw std::runtime_error("the worksheet's rows are out of order");
    rowNumber = r;
    if (!row.attribute("r")) row.append_attribute("r") = r;
    rows_[r] = row;
    int column = 0;
    for (pugi::xml_node c : row.children()) {
      if (Local(c.name()) != "c") continue;
      const char* name = c.attribute("r").value();
      if (*name != '\0') {
        const auto ref = ParseCellRef(name);
        if (!ref || ref->row != r || ref->column <= column)
          throw std::runtime_error(std::string("the worksheet's cell ") + name + " is out of place");
        column = ref->column;
      } else {
        if (++column > kMaxColumn) throw std::runtime_error("the worksheet has too many columns");
        c.append_attribute("r") = CellName({r, column}).c_str();
      }
      if (cells_.size() >= kMaxSheetCells)
        throw std::runtime_error("the worksheet has more than the limit of " + std::to_string(kMaxSheetCells) +
                                 " cells");
      cells_[{r, column}] = c;
      pugi::xml_node f = Child(c, "f");
      if (!f || std::string_view(f.attribute("t").value()) != "shared") continue;
      const std::string si = f.attribute("si").value();
      shared_members_[si].push_back({{r, column}, c});
      if (f.attribute("ref") && *f.text().get() != '\0') shared_formulas_[si] = {{r, column}, f.text().get()};
    }
  }
}

std::optional<UsedRange> Workbook::Used() const {
  std::optional<UsedRange> range;
  for (const auto& [at, c] : cells_) {
    if (!HasContent(c)) continue;
    const CellRef ref{at.first, at.second};
    if (!range) {
      range = UsedRange{ref, ref};
      continue;
    }
    range->first.row = std::min(range->first.row, ref.row);
    range->first.column = std::min(range->first.column, ref.column);
    range->last.row = std::max(range->last.row, ref.row);
    range->last.column = std::max(range->last.column, ref.column);
  }
  return range;
}

std::string Workbook::UsedRangeAddress() const {
  const auto range = Used();
  if (!range) return "$A$1";
  if (range->first.row == range->last.row && range->first.column == range->last.column)
    return AbsoluteCellName(range->first);
  return AbsoluteCellName(range->first) + ":" + AbsoluteCellName(range->last);
}

std::string Workbook::CellText(pugi::xml_node c) const {
  const std::string_view type = c.attribute("t").value();
  const char* v = Child(c, "v").text().get();
  if (type == "s") {
    const auto index = Child(c, "v").text().as_ullong(~0ull);
    return index < shared_strings_.size() ? shared_strings_[index] : std::string();
  }
  if (type == "inlineStr") return StringItemText(Child(c, "is"));
  if (type == "b") return std::string_view(v) == "1" ? "TRUE" : "FALSE";
  if (type == "str" || type == "e") return DecodeEscapes(v);
  return v;
}

std::string Workbook::Formula(CellRef cell) const {
  const auto it = cells_.find({cell.row, cell.column});
  if (it == cells_.end()) return {};
  const pugi::xml_node c = it->second;
  const pugi::xml_node f = Child(c, "f");
  if (!f) return CellText(c);
  std::string formula = f.text().get();
  if (formula.empty() && std::string_view(f.attribute("t").value()) == "shared") {
    const auto shared = shared_formulas_.find(f.attribute("si").value());
    if (shared == shared_formulas_.end()) return CellText(c);
    formula = ShiftFormula(shared->second.formula, cell.row - shared->second.origin.row,
                           cell.column - shared->second.origin.column);
  }
  // Functions newer than the file format carry a prefix a spreadsheet program does not show.
  formula = rtl::ReplaceAll(rtl::ReplaceAll(formula, "_xlfn.", ""), "_xlws.", "");
  return "=" + DecodeEscapes(formula);
}

pugi::xml_node Workbook::CellNode(CellRef cell, bool create) {
  if (auto it = cells_.find({cell.row, cell.column}); it != cells_.end()) return it->second;
  if (!create) return {};
  if (cell.row < 1 || cell.row > kMaxRow || cell.column < 1 || cell.column > kMaxColumn)
    throw std::out_of_range("no cell at row " + std::to_string(cell.row) + ", column " + std::to_string(cell.column));
  pugi::xml_node row;
  if (auto it = rows_.find(cell.row); it != rows_.end()) {
    row = it->second;
  } else {
    const auto next = rows_.upper_bound(cell.row);
    row = next == rows_.end() ? sheet_data_.append_child("row") : sheet_data_.insert_child_before("row", next->second);
    row.append_attribute("r") = cell.row;
    rows_[cell.row] = row;
  }
  const auto next = cells_.lower_bound({cell.row, cell.column});
  pugi::xml_node c = next != cells_.end() && next->first.first == cell.row
                         ? row.insert_child_before("c", next->second)
                         : row.append_child("c");
  c.append_attribute("r") = CellName(cell).c_str();
  // A new cell is formatted as its row, or else its column, is.
  const std::string style = DefaultStyle(row, cell.column);
  if (!style.empty()) c.append_attribute("s") = style.c_str();
  cells_[{cell.row, cell.column}] = c;
  return c;
}

std::string Workbook::DefaultStyle(pugi::xml_node row, int column) {
  const pugi::xml_attribute custom = row.attribute("customFormat");
  if (custom.as_bool() && row.attribute("s")) return row.attribute("s").value();
  for (pugi::xml_node col : Child(Document(sheet_part_).document_element(), "cols").children())
    if (Local(col.name()) == "col" && col.attribute("min").as_int() <= column && column <= col.attribute("max").as_int())
      return col.attribute("style").value();
  return {};
}

pugi::xml_node Workbook::CellXfs() {
  if (styles_part_.empty() || !package_.Has(styles_part_)) return {};
  return Child(Document(styles_part_).document_element(), "cellXfs");
}

// The cell format of style `s` ("" the first); null when there is none.
pugi::xml_node Workbook::CellXf(std::string_view s) {
  std::size_t index = 0;
  if (!s.empty() && std::from_chars(s.data(), s.data() + s.size(), index).ec != std::errc()) return {};
  for (pugi::xml_node xf : CellXfs().children())
    if (Local(xf.name()) == "xf" && index-- == 0) return xf;
  return {};
}

// A cell formatted as Text ("@") keeps what is typed into it as text.
bool Workbook::IsTextCell(pugi::xml_node c) {
  const std::string style = c.attribute("s").value();
  if (auto it = text_styles_.find(style); it != text_styles_.end()) return it->second;
  bool text = false;
  if (const pugi::xml_node xf = CellXf(style)) {
    const int format = xf.attribute("numFmtId").as_int(0);
    text = format == kTextFormat;
    if (!text && format >= kFirstCustomFormat)
      for (pugi::xml_node nf : Child(Document(styles_part_).document_element(), "numFmts").children())
        if (Local(nf.name()) == "numFmt" && nf.attribute("numFmtId").as_int(-1) == format)
          text = std::string_view(nf.attribute("formatCode").value()) == "@";
  }
  text_styles_[style] = text;
  return text;
}

void Workbook::UnshareFormula(pugi::xml_node c) {
  const pugi::xml_node f = Child(c, "f");
  if (!f || std::string_view(f.attribute("t").value()) != "shared") return;
  const std::string si = f.attribute("si").value();
  const auto shared = shared_formulas_.find(si);
  if (shared == shared_formulas_.end()) return;
  // Every cell of the group gets its own formula, so none depends on this one.
  for (const auto& [at, cell] : shared_members_[si]) {
    pugi::xml_node cf = Child(cell, "f");
    if (!cf || std::string_view(cf.attribute("t").value()) != "shared" || si != cf.attribute("si").value()) continue;
    const std::string text = ShiftFormula(shared->second.formula, at.row - shared->second.origin.row,
                                          at.column - shared->second.origin.column);
    cf.remove_attribute("t");
    cf.remove_attribute("ref");
    cf.remove_attribute("si");
    cf.text().set(text.c_str());
  }
  shared_formulas_.erase(shared);
  shared_members_.erase(si);
}

void Workbook::ClearContent(pugi::xml_node c) {
  for (pugi::xml_node child = c.first_child(); child;) {
    const pugi::xml_node next = child.next_sibling();
    const auto name = Local(child.name());
    if (name == "f" || name == "v" || name == "is") c.remove_child(child);
    child = next;
  }
  c.remove_attribute("t");
}

void Workbook::SetValue(CellRef cell, const std::string& text) {
  pugi::xml_node c = CellNode(cell, true);
  if (Child(c, "f")) {
    UnshareFormula(c);
    DropCalcChain();
  }
  ClearContent(c);
  dirty_[sheet_part_] = true;
  MarkRecalculation();
  if (text.empty()) return;
  const rtl::TFormatSettings& fs = rtl::FormatSettings();
  if (text.size() > 1 && text[0] == '=') {
    c.prepend_child("f").text().set(EncodeEscapes(text.substr(1)).c_str());
    return;
  }
  if (IsTextCell(c)) {
    SetString(c, text);
    return;
  }
  if (const auto number = rtl::TryStrToFloat(text, fs.DecimalSeparator); number && rtl::Trim(text) == text) {
    c.append_child("v").text().set(rtl::ShortestText(*number).c_str());
    return;
  }
  if (text.find(fs.DateSeparator) != std::string::npos) {
    if (const auto date = rtl::TryStrToDate(text, fs)) {
      c.append_child("v").text().set(rtl::ShortestText(date->Value()).c_str());
      const std::string style = DateStyle(c);
      if (!style.empty()) {
        if (!c.attribute("s")) c.append_attribute("s");
        c.attribute("s").set_value(style.c_str());
      }
      return;
    }
  }
  SetString(c, text);
}

void Workbook::SetString(pugi::xml_node c, const std::string& text) {
  c.append_attribute("t") = "inlineStr";
  pugi::xml_node t = c.append_child("is").append_child("t");
  if (rtl::Trim(text) != text || text.find('\n') != std::string::npos) t.append_attribute("xml:space") = "preserve";
  t.text().set(EncodeEscapes(text).c_str());
}

// A style showing a date for a cell whose number format is General: its own
// style copied with the short date format. "" keeps the cell's style.
std::string Workbook::DateStyle(pugi::xml_node c) {
  const std::string current = c.attribute("s").value();
  if (auto it = date_styles_.find(current); it != date_styles_.end()) return it->second;
  pugi::xml_node xfs = CellXfs();
  if (!xfs) return {};
  std::vector<pugi::xml_node> list;
  for (pugi::xml_node xf : xfs.children())
    if (Local(xf.name()) == "xf") list.push_back(xf);
  const std::size_t index = current.empty() ? 0 : std::strtoul(current.c_str(), nullptr, 10);
  std::string result;
  if (index < list.size() && list[index].attribute("numFmtId").as_int(0) != 0) {
    result = current;  // the template's own format stays
  } else if (index < list.size()) {
    pugi::xml_node copy = xfs.append_copy(list[index]);
    if (!copy.attribute("numFmtId")) copy.append_attribute("numFmtId");
    copy.attribute("numFmtId") = 14;
    if (!copy.attribute("applyNumberFormat")) copy.append_attribute("applyNumberFormat");
    copy.attribute("applyNumberFormat") = 1;
    if (pugi::xml_attribute count = xfs.attribute("count")) count = static_cast<unsigned>(list.size() + 1);
    result = std::to_string(list.size());
    dirty_[styles_part_] = true;
  }
  date_styles_[current] = result;
  return result;
}

// Formulas anywhere may read a changed cell and a spreadsheet program
// recalculates them as a value is typed. Excel recalculates on load when told
// so; LibreOffice by default shows stored results as they are and calculates
// only the formulas that have none: the results go.
void Workbook::MarkRecalculation() {
  if (recalculation_marked_) return;
  recalculation_marked_ = true;
  DropFormulaResults();
  pugi::xml_node workbook = Document(workbook_part_).document_element();
  pugi::xml_node calc = Child(workbook, "calcPr");
  if (!calc) {
    pugi::xml_node after;
    for (const char* name : {"sheets", "functionGroups", "externalReferences", "definedNames"})
      if (pugi::xml_node n = Child(workbook, name)) after = n;
    const std::string prefix = [&] {
      const std::string_view n(workbook.name());
      const auto colon = n.find(':');
      return colon == std::string_view::npos ? std::string() : std::string(n.substr(0, colon + 1));
    }();
    calc = after ? workbook.insert_child_after((prefix + "calcPr").c_str(), after)
                 : workbook.append_child((prefix + "calcPr").c_str());
  }
  if (!calc.attribute("fullCalcOnLoad")) calc.append_attribute("fullCalcOnLoad");
  calc.attribute("fullCalcOnLoad") = "1";
  dirty_[workbook_part_] = true;
}

void Workbook::DropFormulaResults() {
  const std::string rels = RelsPartOf(workbook_part_);
  for (pugi::xml_node sheet : Child(Document(workbook_part_).document_element(), "sheets").children()) {
    if (Local(sheet.name()) != "sheet") continue;
    const std::string part = RelTarget(Document(rels), workbook_part_, RelId(sheet), "");
    if (part.empty() || !package_.Has(part)) continue;
    pugi::xml_node root = Document(part).document_element();
    if (Local(root.name()) != "worksheet") continue;  // a chart sheet
    std::vector<pugi::xml_node> cells;
    Collect(Child(root, "sheetData"), "c", cells);
    for (pugi::xml_node c : cells) {
      if (!Child(c, "f")) continue;
      if (pugi::xml_node v = Child(c, "v")) {
        c.remove_child(v);
        c.remove_attribute("t");  // the type of the result that went
        dirty_[part] = true;
      }
    }
  }
}

// The calculation chain lists formula cells; one that no longer holds a formula
// makes a spreadsheet program repair the file, so the chain goes (it is rebuilt
// on load).
void Workbook::DropCalcChain() {
  if (calc_chain_part_.empty()) return;
  package_.Remove(calc_chain_part_);
  pugi::xml_document& rels = Document(RelsPartOf(workbook_part_));
  for (pugi::xml_node r : rels.document_element().children())
    if (ResolvePartName(workbook_part_, r.attribute("Target").value()) == calc_chain_part_) {
      rels.document_element().remove_child(r);
      break;
    }
  dirty_[RelsPartOf(workbook_part_)] = true;
  if (package_.Has("[Content_Types].xml")) {
    pugi::xml_node types = Document("[Content_Types].xml").document_element();
    for (pugi::xml_node o : types.children())
      if (std::string_view(o.attribute("PartName").value()) == "/" + calc_chain_part_) {
        types.remove_child(o);
        break;
      }
    dirty_["[Content_Types].xml"] = true;
  }
  calc_chain_part_.clear();
}

const std::string& Workbook::CheckBoxName(int index) const {
  if (index < 1 || index > CheckBoxCount()) throw std::out_of_range("no check box " + std::to_string(index));
  return check_boxes_[static_cast<std::size_t>(index - 1)].name;
}

std::optional<bool> Workbook::CheckBoxValue(int index) const {
  if (index < 1 || index > CheckBoxCount()) throw std::out_of_range("no check box " + std::to_string(index));
  const auto it = documents_.find(check_boxes_[static_cast<std::size_t>(index - 1)].props_part);
  if (it == documents_.end()) return std::nullopt;
  const std::string_view checked = it->second->document_element().attribute("checked").value();
  if (checked == "Mixed") return std::nullopt;
  return checked == "Checked";
}

void Workbook::SetCheckBoxValue(int index, bool checked) {
  if (index < 1 || index > CheckBoxCount()) throw std::out_of_range("no check box " + std::to_string(index));
  const CheckBox& box = check_boxes_[static_cast<std::size_t>(index - 1)];
  pugi::xml_node pr = Document(box.props_part).document_element();
  pr.remove_attribute("checked");
  if (checked) pr.append_attribute("checked") = "Checked";
  dirty_[box.props_part] = true;
  if (vml_.SetChecked(box.shape_id, checked)) vml_dirty_ = true;
  // A linked cell shows the box's state, as the spreadsheet program keeps it.
  if (const auto cell = LinkedCell(pr.attribute("fmlaLink").value())) {
    pugi::xml_node c = CellNode(*cell, true);
    if (const pugi::xml_node f = Child(c, "f")) {
      // LibreOffice stores a logical constant as the formula TRUE() or FALSE().
      const std::string formula = f.text().get();
      if (!rtl::SameText(formula, "TRUE()") && !rtl::SameText(formula, "FALSE()")) return;
      UnshareFormula(c);
      DropCalcChain();
    }
    ClearContent(c);
    c.append_attribute("t") = "b";
    c.append_child("v").text().set(checked ? "1" : "0");
    dirty_[sheet_part_] = true;
    MarkRecalculation();
  }
}

// "$D$1", or "Лист1!$D$1" / "'Лист 1'!$D$1" naming this sheet (LibreOffice
// writes the sheet); nullopt for a link elsewhere.
std::optional<CellRef> Workbook::LinkedCell(std::string link) const {
  if (const auto bang = link.rfind('!'); bang != std::string::npos) {
    std::string sheet = link.substr(0, bang);
    if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'')
      sheet = rtl::ReplaceAll(sheet.substr(1, sheet.size() - 2), "''", "'");
    if (!rtl::SameText(sheet, sheet_name_)) return std::nullopt;
    link.erase(0, bang + 1);
  }
  link.erase(std::remove(link.begin(), link.end(), '$'), link.end());
  return ParseCellRef(link);
}

void Workbook::Save(const std::string& path) {
  for (const auto& [part, dirty] : dirty_) {
    if (!dirty) continue;
    std::ostringstream out;
    documents_.at(part)->save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    package_.Replace(part, std::move(out).str());
  }
  if (vml_dirty_) package_.Replace(vml_part_, vml_.Text());
  package_.Save(path);
}

}  // namespace vesk::print::xlsx

#pragma once

// The first worksheet of an .xlsx workbook, read and filled the way a
// spreadsheet program's automation does it: a cell's formula text (formulas
// with "=", constants as text), typed values converted as if entered by hand,
// and the sheet's form-control check boxes. Parts that are not changed stay as
// they were in the package.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "print/xlsx/cell_reference.h"
#include "print/xlsx/package.h"
#include "print/xlsx/vml_drawing.h"

namespace vesk::print::xlsx {

// What one workbook may hold: elements in one XML part (counted before it is
// parsed: 64 MB of empty cells would be 16 million, several GB as a tree) and
// cells of the sheet indexed.
inline constexpr std::size_t kMaxPartElements = 4u << 20;
inline constexpr std::size_t kMaxSheetCells = 1u << 20;

class Workbook {
 public:
  // Throws std::runtime_error with the reason for a file that is no workbook.
  static Workbook FromFile(const std::string& path);
  explicit Workbook(std::string bytes);
  explicit Workbook(Package package);
  Workbook(Workbook&&) noexcept;
  ~Workbook();

  // The cells that hold content; nullopt for an empty sheet.
  std::optional<UsedRange> Used() const;
  // "$B$2:$K$40", or "$A$1" for one cell (an empty sheet gives "$A$1" too).
  std::string UsedRangeAddress() const;

  // "=" and the formula for a formula cell, a constant's text, "" when empty.
  std::string Formula(CellRef cell) const;
  // As typed into the cell: "=..." a formula, a number or a date of the
  // format settings a number (but text in a cell formatted as Text), any
  // other text a string, "" clears the cell's value. The workbook is then recalculated on load.
  void SetValue(CellRef cell, const std::string& text);

  int CheckBoxCount() const { return static_cast<int>(check_boxes_.size()); }
  // Index from 1.
  const std::string& CheckBoxName(int index) const;
  std::optional<bool> CheckBoxValue(int index) const;
  void SetCheckBoxValue(int index, bool checked);

  void Save(const std::string& path);

 private:
  struct CheckBox {
    std::string name;
    std::string shape_id;
    std::string props_part;  // xl/ctrlProps/ctrlPropN.xml
  };
  struct SharedFormula {
    CellRef origin;
    std::string formula;
  };
  struct SharedMember {
    CellRef at;
    pugi::xml_node c;
  };

  pugi::xml_document& Document(const std::string& part);
  void Load();
  void FindParts();
  void ReadSharedStrings();
  void IndexCells();
  void ReadCheckBoxes(pugi::xml_node worksheet);
  std::map<std::string, std::string> DrawingShapeNames(pugi::xml_node worksheet, pugi::xml_document& sheetRels);
  pugi::xml_node CellNode(CellRef cell, bool create);
  std::string CellText(pugi::xml_node c) const;
  void UnshareFormula(pugi::xml_node c);
  void ClearContent(pugi::xml_node c);
  std::string DateStyle(pugi::xml_node c);
  std::string DefaultStyle(pugi::xml_node row, int column);
  pugi::xml_node CellXfs();
  pugi::xml_node CellXf(std::string_view s);
  bool IsTextCell(pugi::xml_node c);
  void SetString(pugi::xml_node c, const std::string& text);
  void MarkRecalculation();
  void DropFormulaResults();
  void DropCalcChain();
  void AdoptLibreOfficeShapes();
  std::optional<CellRef> LinkedCell(std::string link) const;

  Package package_;
  std::map<std::string, std::unique_ptr<pugi::xml_document>> documents_;
  std::map<std::string, bool> dirty_;
  std::string workbook_part_;
  std::string sheet_part_;
  std::string sheet_name_;
  std::string strings_part_;
  std::string styles_part_;
  std::string calc_chain_part_;
  pugi::xml_node sheet_data_;
  std::vector<std::string> shared_strings_;
  std::map<int, pugi::xml_node> rows_;
  std::map<std::pair<int, int>, pugi::xml_node> cells_;  // (row, column)
  std::map<std::string, SharedFormula> shared_formulas_;  // by si
  std::map<std::string, std::vector<SharedMember>> shared_members_;  // the cells of each si
  std::vector<CheckBox> check_boxes_;
  std::string vml_part_;
  VmlDrawing vml_;
  bool vml_dirty_ = false;
  bool recalculation_marked_ = false;
  std::map<std::string, std::string> date_styles_;
  std::map<std::string, bool> text_styles_;
};

// The text of an OOXML string with its _xHHHH_ escapes decoded.
std::string DecodeEscapes(const std::string& text);
// A text as an OOXML string holds it: control characters other than tab and
// line feed as _xHHHH_ (XML cannot carry them, or not unchanged), a literal
// _xHHHH_ as _x005F_xHHHH_.
std::string EncodeEscapes(const std::string& text);

}  // namespace vesk::print::xlsx

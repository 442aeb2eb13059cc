#pragma once

// The legacy (VML) drawing that holds a sheet's form controls for older
// readers and for LibreOffice, edited as text: a spreadsheet program's VML is
// often not well-formed XML. A control's shape is the one whose id is
// "_x0000_s" plus the control's shapeId. The text is split into its shapes
// once, so that each edit touches one shape however large the drawing is.

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace vesk::print::xlsx {

class VmlDrawing {
 public:
  VmlDrawing() = default;
  explicit VmlDrawing(const std::string& text);

  bool Has(const std::string& shapeId) const;
  // Sets or removes the shape's <x:Checked>; false when there is no such shape.
  bool SetChecked(const std::string& shapeId, bool checked);

  // LibreOffice (7.4) writes a form check box to .xlsx as a shape it cannot
  // read back: every shape's id is "shape_0", the control's name stands in an
  // ID attribute and the label has no font. The next such shape named `name`
  // gets the control's id and its label a font, so that LibreOffice shows the
  // box again when it prints the filled copy. False when there is none left.
  bool Adopt(const std::string& name, const std::string& shapeId);

  std::string Text() const;

 private:
  std::vector<std::string> pieces_;  // the text between shapes and the shapes, in order
  std::map<std::string, std::size_t> by_id_;  // "_x0000_s1025" -> piece
  std::map<std::string, std::deque<std::size_t>> libre_office_;  // ID attribute (as written) -> pieces
};

}  // namespace vesk::print::xlsx

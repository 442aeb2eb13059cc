#pragma once

// The legacy (VML) drawing that holds a sheet's form controls for older
// readers and for LibreOffice, edited as text: a spreadsheet program's VML is
// often not well-formed XML. A control's shape is the one whose id is
// "_x0000_s" plus the control's shapeId.

#include <string>

namespace vesk::print::xlsx {

bool HasVmlShape(const std::string& vml, const std::string& shapeId);

// Sets or removes the shape's <x:Checked>; false when there is no such shape.
bool SetVmlChecked(std::string& vml, const std::string& shapeId, bool checked);

// LibreOffice (7.4) writes a form check box to .xlsx as a shape it cannot read
// back: every shape's id is "shape_0", the control's name stands in an ID
// attribute and the label has no font. The `nth` (from 0) shape with ID
// `name` gets the control's id and its label a font, so that LibreOffice shows
// the box again when it prints the filled copy. False when there is none.
bool AdoptVmlShape(std::string& vml, const std::string& name, int nth, const std::string& shapeId);

}  // namespace vesk::print::xlsx

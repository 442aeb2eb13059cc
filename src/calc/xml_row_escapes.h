#pragma once

// The XML forms of a row's field names and values. A name that is an XML
// name (without a colon) and a value of characters XML 1.0 allows are written
// as they are; anything else is written with escapes "_xHHHH_" (the code
// point in hexadecimal, as OOXML and XmlConvert.EncodeName write it), so that
// the document stays well-formed and the loader reads the same back.

#include <string>
#include <string_view>

namespace vesk::calc {

// The element name of a field: every character that cannot stand at its place
// in an XML name (a colon included) as "_xHHHH_", a byte that is no UTF-8 as
// "_xDCHH_"; an underscore that begins a text of that form as "_x005F_".
std::string XmlElementName(std::string_view field);

// A value as element text: a character XML 1.0 forbids (control characters
// other than tab, line feed and carriage return, U+FFFE, U+FFFF) as "_xHHHH_",
// a byte that is no UTF-8 as "_xDCHH_", and the underscore of a text that
// would read as one of those escapes (or as "_x005F_") as "_x005F_".
std::string XmlText(std::string_view value);

// The value of element text written by XmlText; other texts of the form
// "_xHHHH_" are left as they are.
std::string TextFromXml(std::string_view text);

}  // namespace vesk::calc

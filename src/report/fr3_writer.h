#pragma once

// How the .fr3 format writes its values and documents: attribute texts with
// the special characters as numeric references (&#34; for a quote, &#13;&#10;
// for a line break), UTF-8 otherwise; numbers with "." and at most five
// decimals; Delphi colours as decimal BGR integers; enumerations by their
// Delphi names. The document's bytes come out of the XML tree as it holds
// them, so what was read and not edited is written back byte for byte.

#include <QColor>
#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

#include "report/fr3_model.h"

namespace pugi {
class xml_node;
}

namespace vesk::report {

// Delphi's clNone, the colour of no fill.
inline constexpr qint64 kDelphiNoColor = 536870911;

// An attribute value as the format writes it between double quotes.
std::string EscapeAttribute(QStringView value);
// The text of an attribute value as written in the file (character and
// entity references resolved).
QString UnescapeAttribute(std::string_view raw);

QString FormatNumber(double value);
// Delphi TColor of `color`; clNone for an invalid colour.
qint64 DelphiColor(const QColor& color);
QString HAlignName(HAlign align);
QString VAlignName(VAlign align);
QString FormatKindName(FormatKind kind);
QString ShapeName(ShapeKind shape);
// Font.Height of a size in points at 96 dpi.
int FontHeight(int points);

// An element with everything in it, as bytes.
std::string WriteElement(const pugi::xml_node& element);

}  // namespace vesk::report

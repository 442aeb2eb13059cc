/*
 * Converts values between Qt types and the text forms the .fr3 format stores, and prints a pugixml
 * element back to bytes. It covers attribute escaping and unescaping, number and colour encoding,
 * the Delphi enumeration names, and font heights. The functions keep no state and do not depend on
 * one another. EscapeAttribute produces values that are already escaped, which is why WriteElement
 * prints with escaping turned off. UnescapeAttribute reverses the escaping when a file is read.
 */
#include "report/fr3_writer.h"

#include <pugixml.hpp>

#include <cmath>
#include <optional>

namespace vesk::report {

std::string EscapeAttribute(QStringView value) {
  QString out;
  out.reserve(value.size());
  for (const QChar c : value) {
    const char16_t u = c.unicode();
    // Control characters and the four XML-special characters become decimal references: a quote
    // becomes &#34; and CR LF becomes &#13;&#10;. Apostrophes stay as they are, since the value
    // sits between double quotes.
    if (u < 0x20 || u == u'"' || u == u'&' || u == u'<' || u == u'>')
      out += QStringLiteral("&#%1;").arg(static_cast<int>(u));
    else
      out += c;
  }
  return out.toStdString();
}

namespace {

// The character a reference between '&' and ';' stands for; nullopt when it is
// none the XML standard defines.
std::optional<char32_t> Reference(QStringView name) {
  if (name.startsWith(u'#')) {
    bool ok = false;
    // An 'x' or 'X' after '#' selects base 16, so "#x41" parses to 65; otherwise the digits are
    // decimal. A parse failure leaves ok false.
    const uint code = name.size() > 1 && (name[1] == u'x' || name[1] == u'X') ? name.mid(2).toUInt(&ok, 16)
                                                                               : name.mid(1).toUInt(&ok, 10);
    // Zero and values beyond the Unicode maximum are rejected, so the caller keeps such a
    // reference as literal text.
    if (ok && code > 0 && code <= 0x10FFFF) return static_cast<char32_t>(code);
    return std::nullopt;
  }
  if (name == u"amp") return U'&';
  if (name == u"lt") return U'<';
  if (name == u"gt") return U'>';
  if (name == u"quot") return U'"';
  if (name == u"apos") return U'\'';
  return std::nullopt;
}

}  // namespace

QString UnescapeAttribute(std::string_view raw) {
  const QString text = QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
  // With no '&' there is nothing to resolve, so the decoded text is returned as is.
  if (!text.contains(u'&')) return text;
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') {
      // The reference runs to the next ';'. When there is none, end is -1 and the '&' is copied
      // literally.
      const qsizetype end = text.indexOf(u';', i + 1);
      if (end > i) {
        // An unknown name such as "&nbsp;" fails Reference. Its characters are then copied one by
        // one, '&' included.
        if (const auto c = Reference(QStringView(text).mid(i + 1, end - i - 1))) {
          const char32_t code = *c;
          // fromUcs4 yields a surrogate pair for code points above 0xFFFF.
          out += QString::fromUcs4(&code, 1);
          // Jumps to the ';'; the loop's ++i then steps past it.
          i = end;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

QString FormatNumber(double value) {
  // NaN and the infinities are written as 0.
  if (!std::isfinite(value)) return QStringLiteral("0");
  // Fixed notation with five decimals, then trailing zeros and a bare point are trimmed: 2.50000
  // becomes 2.5 and 3.00000 becomes 3.
  QString s = QString::number(value, 'f', 5);
  if (s.contains(u'.')) {
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
  }
  // Small negatives such as -0.000001 round to -0.00000, which trims to "-0"; that is written as
  // 0.
  if (s == QLatin1String("-0")) s = QStringLiteral("0");
  return s;
}

qint64 DelphiColor(const QColor& color) {
  if (!color.isValid()) return kDelphiNoColor;
  const QColor rgb = color.toRgb();
  // Red goes in the low byte and blue in the high one. Pure blue (0,0,255) therefore gives 255 <<
  // 16 = 16711680.
  return static_cast<qint64>(rgb.red()) | (static_cast<qint64>(rgb.green()) << 8) |
         (static_cast<qint64>(rgb.blue()) << 16);
}

QString HAlignName(HAlign align) {
  switch (align) {
    case HAlign::Right: return QStringLiteral("haRight");
    case HAlign::Center: return QStringLiteral("haCenter");
    case HAlign::Block: return QStringLiteral("haBlock");
    case HAlign::Left: break;
  }
  // Left, and any value the switch does not list, take the default name.
  return QStringLiteral("haLeft");
}

QString VAlignName(VAlign align) {
  switch (align) {
    case VAlign::Bottom: return QStringLiteral("vaBottom");
    case VAlign::Center: return QStringLiteral("vaCenter");
    case VAlign::Top: break;
  }
  return QStringLiteral("vaTop");
}

QString FormatKindName(FormatKind kind) {
  switch (kind) {
    case FormatKind::Numeric: return QStringLiteral("fkNumeric");
    case FormatKind::DateTime: return QStringLiteral("fkDateTime");
    case FormatKind::Boolean: return QStringLiteral("fkBoolean");
    case FormatKind::Text: break;
  }
  return QStringLiteral("fkText");
}

QString ShapeName(ShapeKind shape) {
  switch (shape) {
    case ShapeKind::RoundRectangle: return QStringLiteral("skRoundRectangle");
    case ShapeKind::Ellipse: return QStringLiteral("skEllipse");
    case ShapeKind::Triangle: return QStringLiteral("skTriangle");
    case ShapeKind::Diagonal1: return QStringLiteral("skDiagonal1");
    case ShapeKind::Diagonal2: return QStringLiteral("skDiagonal2");
    case ShapeKind::Rectangle: break;
  }
  return QStringLiteral("skRectangle");
}

// The result is negative. For example, 10 points × 96/72 = 13.33, which rounds to 13 and gives
// -13.
int FontHeight(int points) { return -static_cast<int>(std::lround(points * 96.0 / 72.0)); }

std::string WriteElement(const pugi::xml_node& element) {
  // Collects pugixml's output chunks into one string.
  struct Writer : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
  } writer;
  // The tree holds every text as it stood in the file (see Fr3Document), and
  // the values set since are escaped already: write them as they are.
  element.print(writer, "", pugi::format_raw | pugi::format_no_escapes, pugi::encoding_utf8);
  return writer.out;
}

}  // namespace vesk::report

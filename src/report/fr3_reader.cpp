/*
 * Turns .fr3 XML bytes into a ReportTemplate in one forward pass of a QXmlStreamReader, in nested
 * order: the report root, its pages, each page's bands, each band's objects. Absent or malformed
 * attributes fall back to defaults, and numbers beyond the engine's bounds are clamped. Whatever
 * the engine does not handle becomes a de-duplicated log line. Those lines reach the ReportLog
 * only after the whole document has been read. Structural failures (no root, wrong root, an XML
 * error, an impossible paper size) throw Fr3Error through Fail, and then nothing is logged.
 */
#include "report/fr3_reader.h"

#include <QByteArray>
#include <QSet>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>
#include <set>

#include "report/fr3_names.h"
#include "report/picture_data.h"

namespace vesk::report {

namespace {

// Attributes read for every element (geometry, font, frame, fill), and those the
// designer keeps for itself or that change nothing on paper.
const QSet<QString> kIgnored = {
    QStringLiteral("ShowHint"), QStringLiteral("Font.Charset"), QStringLiteral("ParentFont"),
    QStringLiteral("Tag"), QStringLiteral("TagStr"), QStringLiteral("Hint"), QStringLiteral("Cursor"),
    QStringLiteral("Description"), QStringLiteral("Restrictions"), QStringLiteral("HGuides.Text"),
    QStringLiteral("VGuides.Text"), QStringLiteral("PaperSize"), QStringLiteral("OutlineText"),
    QStringLiteral("Clipped"), QStringLiteral("Style"), QStringLiteral("GroupIndex"), QStringLiteral("URL"),
    QStringLiteral("Frame.ShadowColor"), QStringLiteral("Frame.ShadowWidth"), QStringLiteral("Frame.DropShadow"),
    QStringLiteral("DataSetName"), QStringLiteral("ColumnWidth"),
    QStringLiteral("ColumnPositions.Text"), QStringLiteral("Frame.Typ"), QStringLiteral("Frame.Width"),
    QStringLiteral("Frame.Color"), QStringLiteral("Color"), QStringLiteral("Font.Color"), QStringLiteral("Font.Height"),
    QStringLiteral("Font.Name"), QStringLiteral("Font.Style"), QStringLiteral("Font.Size"), QStringLiteral("Left"),
    QStringLiteral("Width"), QStringLiteral("KeepFooter"), QStringLiteral("KeepHeader"), QStringLiteral("LineSpacing"),
    QStringLiteral("CharSpacing"), QStringLiteral("ParagraphGap"), QStringLiteral("WordBreak"),
    QStringLiteral("MirrorMargins"), QStringLiteral("Duplex"), QStringLiteral("Bin"), QStringLiteral("BinOtherPages"),
    QStringLiteral("LargeDesignHeight"), QStringLiteral("EndlessHeight"), QStringLiteral("EndlessWidth"),
    QStringLiteral("PrintIfEmpty"), QStringLiteral("ResetPageNumbers"), QStringLiteral("PrintOnPreviousPage"),
    QStringLiteral("FirstRowStartsNewPage"), QStringLiteral("ShowText"), QStringLiteral("Zoom"),
    QStringLiteral("CheckStyle"), QStringLiteral("CheckColor"), QStringLiteral("UncheckStyle"),
    QStringLiteral("Transparent"), QStringLiteral("TransparentColor"), QStringLiteral("HightQuality"),
    QStringLiteral("HighQuality"), QStringLiteral("IsImageIndex"), QStringLiteral("Curve"), QStringLiteral("Font.Quality"),
    QStringLiteral("Underlines"), QStringLiteral("UseDefaultCharset"), QStringLiteral("FlowTo"), QStringLiteral("Editable"),
};

// Paper sides and margins in millimetres; positions and sizes in pixels
// (26 metres, far beyond any page).
constexpr double kMaxPaperMm = 10000;
// Every Clamped position and size passes through these bounds, keeping them well inside the range
// that the int conversions downstream can hold.
constexpr double kMaxPx = 1e5;

// Accepted on every element without a log line, next to the per-element set that CheckAttributes
// receives.
const QSet<QString> kCommon = {QStringLiteral("Name"), QStringLiteral("Top"), QStringLiteral("Height"),
                               QStringLiteral("Visible")};

// Object attributes that CheckAttributes accepts in addition to the shape, picture, check box and
// barcode ones listed in ReadObject.
const QSet<QString> kTextAttributes = {
    QStringLiteral("Text"), QStringLiteral("HAlign"), QStringLiteral("VAlign"), QStringLiteral("WordWrap"),
    QStringLiteral("Rotation"), QStringLiteral("AutoWidth"), QStringLiteral("StretchMode"), QStringLiteral("ShiftMode"),
    QStringLiteral("DisplayFormat.DecimalSeparator"), QStringLiteral("DisplayFormat.FormatStr"),
    QStringLiteral("DisplayFormat.Kind"), QStringLiteral("AllowExpressions"), QStringLiteral("ExpressionDelimiters"),
    QStringLiteral("GapX"), QStringLiteral("GapY"), QStringLiteral("HideZeros"), QStringLiteral("DataField"),
    QStringLiteral("DataSet"), QStringLiteral("AllowHTMLTags")};

// AllowSplit and KeepTogether are listed so they are not reported as unknown; ReadBand logs them
// itself with a more specific reason.
const QSet<QString> kBandAttributes = {
    QStringLiteral("DataSet"), QStringLiteral("RowCount"), QStringLiteral("Stretched"), QStringLiteral("StartNewPage"),
    QStringLiteral("PrintOnFirstPage"), QStringLiteral("PrintOnLastPage"), QStringLiteral("KeepChild"),
    QStringLiteral("KeepTogether"), QStringLiteral("ReprintOnNewPage"), QStringLiteral("PrintIfDetailEmpty"),
    QStringLiteral("Condition"), QStringLiteral("Filter"), QStringLiteral("Child"), QStringLiteral("AllowSplit")};

// Elements of the report root that hold nothing printable.
const QSet<QString> kRootIgnored = {QStringLiteral("Datasets"), QStringLiteral("Variables"),
                                    QStringLiteral("Style"), QStringLiteral("TfrxDataPage")};

// Holds the stream position, so its methods must be called in document order. Each Read* method
// starts on its element's start tag and returns with that element fully consumed.
class Reader {
 public:
  // QByteArray(data, size) copies the bytes, so the caller's buffer need only live through
  // construction; log_ is a reference and must outlive Read().
  Reader(std::string_view bytes, const ReportLog& log)
      : xml_(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()))), log_(log) {}

  ReportTemplate Read() {
    ReportTemplate report;
    // Fail throws, so reading stops at the first structural problem.
    if (!xml_.readNextStartElement()) Fail(QStringLiteral("no XML element"));
    if (xml_.name() != QLatin1String(kReportElement))
      Fail(QStringLiteral("the root element is %1, not TfrxReport").arg(xml_.name().toString()));
    // Must run while the reader still stands on the root element, because ScriptText.Text is one
    // of the root's attributes.
    ReadScript();
    while (xml_.readNextStartElement()) {
      const QString element = xml_.name().toString();
      if (element == QLatin1String(kPageElement)) {
        report.pages.push_back(ReadPage());
      } else {
        if (!kRootIgnored.contains(element)) Unsupported(QStringLiteral("%1 %2").arg(element, Attr("Name")));
        // Skipping keeps the stream at this element's end, so the next readNextStartElement finds
        // the following sibling.
        xml_.skipCurrentElement();
      }
    }
    // readNextStartElement also returns false on malformed XML, so only this check tells a broken
    // document from one that simply ends.
    if (xml_.hasError()) Fail(xml_.errorString());
    // Only memo text is searched, including the bracketed expression form; any match makes the
    // layout run twice.
    for (const auto& page : report.pages)
      for (const auto& band : page.bands)
        for (const auto& object : band.objects)
          if (object.text.contains(QLatin1String("TotalPages#"))) report.usesTotalPages = true;
    // Flushed only here, so a template that throws part way logs nothing about what it would have
    // left out.
    if (log_)
      for (const auto& line : unsupported_) log_(line);
    return report;
  }

 private:
  [[noreturn]] void Fail(const QString& why) {
    // lineNumber is where the stream stands when the problem is found, which for an XML error is
    // the point of failure.
    throw Fr3Error(QStringLiteral("the report template cannot be read (line %1): %2")
                       .arg(xml_.lineNumber())
                       .arg(why)
                       .toStdString());
  }

  void Unsupported(const QString& what) {
    const std::string line = "Информация: report template: not supported, left out: " + what.toStdString();
    // seen_ suppresses repeats while unsupported_ keeps first-seen order; the same attribute on a
    // hundred memos yields one line.
    if (seen_.insert(line).second) unsupported_.push_back(line);
  }

  // An attribute that is present but empty returns the empty string, not def.
  QString Attr(const char* name, const QString& def = {}) const {
    const auto attrs = xml_.attributes();
    return attrs.hasAttribute(QLatin1String(name)) ? attrs.value(QLatin1String(name)).toString() : def;
  }
  double Num(const char* name, double def) const {
    // A non-numeric, infinite or NaN value falls back to def, so "abc" or "inf" behaves as an
    // absent attribute.
    bool ok = false;
    const double v = Attr(name).toDouble(&ok);  // QString::toDouble reads "." whatever the locale
    return ok && std::isfinite(v) ? v : def;
  }
  // A number held to [lo, hi] (positions, sizes, angles, font sizes): what
  // lies beyond is clamped and named in the log, so that no conversion below
  // meets a value it cannot hold.
  double Clamped(const char* name, double def, double lo, double hi) {
    const double v = Num(name, def);
    if (v >= lo && v <= hi) return v;
    // For example, Top="250000" is held to 100000. The log line quotes the raw text, so each
    // distinct offending value is named once.
    const double held = std::clamp(v, lo, hi);
    Unsupported(QStringLiteral("value %1.%2=\"%3\" (held to %4)").arg(Attr("Name"), QLatin1String(name), Attr(name)).arg(held));
    return held;
  }
  // A whole number within [lo, hi], truncated as the format's readers do.
  int Whole(const char* name, int def, int lo, int hi) { return static_cast<int>(Clamped(name, def, lo, hi)); }
  // A Delphi TColor: a 32-bit value, signed for the system colours. Beyond
  // 32 bits it is no colour: the default stands and the log names it.
  QColor Colour(const char* name, qint64 def) {
    // An absent attribute yields def itself. A fractional value is truncated by the qint64 cast,
    // so 255.9 reads as 255.
    const double v = Num(name, static_cast<double>(def));
    if (v >= -2147483648.0 && v <= 4294967295.0) return ColorFromDelphi(static_cast<qint64>(v));
    Unsupported(QStringLiteral("value %1.%2=\"%3\" (no colour, the default is used)").arg(Attr("Name"), QLatin1String(name), Attr(name)));
    return ColorFromDelphi(def);
  }
  // Only "True" in any case counts as true; "1" or "yes" read as false, and an absent or empty
  // value keeps def.
  bool Flag(const char* name, bool def) const {
    const QString v = Attr(name);
    if (v.isEmpty()) return def;
    return v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
  }

  // Checks every attribute of the current element, skipping those on the three allowed lists.
  // Names beginning with "On" are reported as script events together with their handler text,
  // because their code is never run.
  void CheckAttributes(const QString& element, const QSet<QString>& known) {
    for (const auto& a : xml_.attributes()) {
      const QString name = a.qualifiedName().toString();
      if (kCommon.contains(name) || known.contains(name) || kIgnored.contains(name)) continue;
      if (name.startsWith(QLatin1String("On"))) {
        Unsupported(QStringLiteral("script event %1.%2 (%3)").arg(element, name, a.value().toString()));
        continue;
      }
      Unsupported(QStringLiteral("attribute %1.%2").arg(element, name));
    }
  }

  void ReadScript() {
    QString script = Attr("ScriptText.Text");
    // Stripping all whitespace turns "begin", a newline and "end." into "beginend.", so any layout
    // of the empty script compares equal.
    script.remove(QRegularExpression(QStringLiteral("\\s")));
    // The designer's empty script is "begin end." on lines of its own.
    if (!script.isEmpty() && script.compare(QLatin1String("beginend."), Qt::CaseInsensitive) != 0)
      Unsupported(QStringLiteral("script code (the report's script is not run)"));
  }

  ReportPage ReadPage() {
    ReportPage page;
    page.name = Attr("Name");
    // Paper sides are not clamped: anything outside (1, 10000] mm fails the whole read at the
    // check below. A non-numeric value takes the A4 default.
    page.paperWidth = Num("PaperWidth", 210);
    page.paperHeight = Num("PaperHeight", 297);
    page.leftMargin = Clamped("LeftMargin", 10, -kMaxPaperMm, kMaxPaperMm);
    page.rightMargin = Clamped("RightMargin", 10, -kMaxPaperMm, kMaxPaperMm);
    page.topMargin = Clamped("TopMargin", 10, -kMaxPaperMm, kMaxPaperMm);
    page.bottomMargin = Clamped("BottomMargin", 10, -kMaxPaperMm, kMaxPaperMm);
    // Only the exact value "poLandscape" counts; the paper sizes are used as stored whatever the
    // orientation.
    page.landscape = Attr("Orientation") == QLatin1String("poLandscape");
    page.titleBeforeHeader = Flag("TitleBeforeHeader", true);
    if (page.paperWidth <= 1 || page.paperHeight <= 1 || page.paperWidth > kMaxPaperMm || page.paperHeight > kMaxPaperMm)
      Fail(QStringLiteral("page %1 has a paper size of %2 x %3 mm").arg(page.name).arg(page.paperWidth).arg(page.paperHeight));
    if (Num("Columns", 1) > 1) Unsupported(QStringLiteral("attribute TfrxReportPage.Columns (printed in one column)"));
    CheckAttributes(QStringLiteral("TfrxReportPage"),
                    {QStringLiteral("PaperWidth"), QStringLiteral("PaperHeight"), QStringLiteral("LeftMargin"),
                     QStringLiteral("RightMargin"), QStringLiteral("TopMargin"), QStringLiteral("BottomMargin"),
                     QStringLiteral("Orientation"), QStringLiteral("TitleBeforeHeader"), QStringLiteral("Columns")});
    // The loop ends at the page's end tag, so no skip is needed; elements that are not bands are
    // dropped whole, objects and all.
    while (xml_.readNextStartElement()) {
      const QString element = xml_.name().toString();
      if (const auto band = BandKindOf(element)) {
        page.bands.push_back(ReadBand(element, *band));
      } else {
        Unsupported(QStringLiteral("%1 %2").arg(element, Attr("Name")));
        xml_.skipCurrentElement();
      }
    }
    return page;
  }

  Band ReadBand(const QString& element, BandKind kind) {
    Band band;
    band.kind = kind;
    band.name = Attr("Name");
    band.top = Clamped("Top", 0, -kMaxPx, kMaxPx);
    // A negative height becomes zero after clamping, so band heights are never negative.
    band.height = std::max(0.0, Clamped("Height", 0, -kMaxPx, kMaxPx));
    band.visible = Flag("Visible", true);
    band.stretched = Flag("Stretched", false);
    band.startNewPage = Flag("StartNewPage", false);
    band.printOnFirstPage = Flag("PrintOnFirstPage", true);
    band.printOnLastPage = Flag("PrintOnLastPage", true);
    band.keepChild = Flag("KeepChild", false);
    band.keepTogether = Flag("KeepTogether", false);
    band.reprintOnNewPage = Flag("ReprintOnNewPage", false);
    band.printIfDetailEmpty = Flag("PrintIfDetailEmpty", false);
    // DataSetName wins over DataSet when both are present.
    band.dataSetName = Attr("DataSetName", Attr("DataSet"));
    // Held to [0, 1e6] without a log line; a negative or non-numeric count means zero rows.
    band.rowCount = static_cast<int>(std::clamp(Num("RowCount", 0), 0.0, 1e6));
    band.condition = Attr("Condition");
    band.filter = Attr("Filter");
    band.childName = Attr("Child");
    if (band.keepTogether && kind != BandKind::GroupHeader)
      Unsupported(QStringLiteral("attribute %1.KeepTogether (the band's group may break across pages)").arg(element));
    if (Flag("AllowSplit", false)) Unsupported(QStringLiteral("attribute %1.AllowSplit (the band moves to the next page whole)").arg(element));
    if (Num("Columns", 1) > 1) Unsupported(QStringLiteral("attribute %1.Columns (printed in one column)").arg(element));
    // Columns and its companions are added so that they are not reported a second time as unknown
    // attributes.
    CheckAttributes(element, kBandAttributes + QSet<QString>{QStringLiteral("Columns"), QStringLiteral("ColumnGap"), QStringLiteral("ColumnWidth")});
    while (xml_.readNextStartElement()) {
      const QString child = xml_.name().toString();
      if (const auto object = ObjectKindOf(child)) {
        band.objects.push_back(ReadObject(child, *object));
      } else {
        Unsupported(QStringLiteral("%1 %2").arg(child, Attr("Name")));
        xml_.skipCurrentElement();
      }
    }
    return band;
  }

  FontSpec ReadFont() {
    FontSpec font;
    font.name = Attr("Font.Name", font.name);
    // Sizes are points from 1 to 1000 (Font.Height is minus the pixels at 96 dpi).
    const double height = std::fabs(Clamped("Font.Height", -13, -1334, 1334));
    font.size = static_cast<int>(std::lround(height * 72.0 / 96.0));
    // An explicit Font.Size overrides the size derived from Font.Height.
    if (xml_.attributes().hasAttribute(QLatin1String("Font.Size"))) font.size = Whole("Font.Size", 10, 1, 1000);
    // Needed because Font.Height of 1334 gives lround(1000.5) = 1001 points, one beyond the range.
    font.size = std::clamp(font.size, 1, 1000);
    font.style = Whole("Font.Style", 0, 0, 15);
    font.color = Colour("Font.Color", 0);
    // clNone and clDefault yield an invalid colour, which would leave text unpainted; black takes
    // their place.
    if (!font.color.isValid()) font.color = Qt::black;
    return font;
  }

  FrameSpec ReadFrame() {
    FrameSpec frame;
    frame.typ = Whole("Frame.Typ", 0, 0, 15);
    // The frame width is held to [0, 100] without a log line.
    frame.width = std::clamp(Num("Frame.Width", 1), 0.0, 100.0);
    frame.color = Colour("Frame.Color", 0);
    if (!frame.color.isValid()) frame.color = Qt::black;
    return frame;
  }

  ReportObject ReadObject(const QString& element, ObjectKind kind) {
    ReportObject o;
    o.kind = kind;
    o.name = Attr("Name");
    o.left = Clamped("Left", 0, -kMaxPx, kMaxPx);
    o.top = Clamped("Top", 0, -kMaxPx, kMaxPx);
    o.width = Clamped("Width", 0, -kMaxPx, kMaxPx);
    o.height = Clamped("Height", 0, -kMaxPx, kMaxPx);
    o.visible = Flag("Visible", true);
    o.font = ReadFont();
    o.frame = ReadFrame();
    // The default is clNone, which ColorFromDelphi turns into an invalid colour: a transparent
    // fill.
    o.fill = Colour("Color", 536870911);
    o.text = Attr("Text");
    const QString h = Attr("HAlign");
    o.hAlign = h == QLatin1String("haRight") ? HAlign::Right
               : h == QLatin1String("haCenter") ? HAlign::Center
               : h == QLatin1String("haBlock") ? HAlign::Block
                                                : HAlign::Left;
    const QString v = Attr("VAlign");
    o.vAlign = v == QLatin1String("vaBottom") ? VAlign::Bottom : v == QLatin1String("vaCenter") ? VAlign::Center : VAlign::Top;
    o.wordWrap = Flag("WordWrap", true);
    // Any angle is read modulo a turn, whole degrees as the format keeps them.
    const double turns = std::trunc(std::fmod(Num("Rotation", 0), 360.0));
    o.rotation = (static_cast<int>(turns) + 360) % 360;
    o.autoWidth = Flag("AutoWidth", false);
    const QString stretch = Attr("StretchMode");
    o.stretch = stretch == QLatin1String("smActualHeight") ? StretchMode::ActualHeight
                : stretch == QLatin1String("smMaxHeight")  ? StretchMode::MaxHeight
                                                           : StretchMode::DontStretch;
    // Only smDontShift turns shifting off; an absent or unknown mode keeps the default.
    o.shiftWithStretch = Attr("ShiftMode", QStringLiteral("smAlways")) != QLatin1String("smDontShift");
    const QString fk = Attr("DisplayFormat.Kind");
    o.displayFormat.kind = fk == QLatin1String("fkNumeric")    ? FormatKind::Numeric
                           : fk == QLatin1String("fkDateTime") ? FormatKind::DateTime
                           : fk == QLatin1String("fkBoolean")  ? FormatKind::Boolean
                                                               : FormatKind::Text;
    o.displayFormat.format = Attr("DisplayFormat.FormatStr");
    // Without a Kind the format's default, numeric, applies; an explicit
    // fkText leaves the text unformatted whatever FormatStr says.
    if (fk.isEmpty() && !o.displayFormat.format.isEmpty()) o.displayFormat.kind = FormatKind::Numeric;
    o.displayFormat.decimalSeparator = Attr("DisplayFormat.DecimalSeparator");
    o.allowExpressions = Flag("AllowExpressions", true);
    const QString delimiters = Attr("ExpressionDelimiters", QStringLiteral("[,]"));
    // Exactly two non-empty parts replace the defaults, so "<,>" gives "<" and ">". A delimiter
    // holding a comma, or an empty side, keeps "[" and "]".
    if (const auto parts = delimiters.split(QLatin1Char(',')); parts.size() == 2 && !parts[0].isEmpty() && !parts[1].isEmpty()) {
      o.openBracket = parts[0];
      o.closeBracket = parts[1];
    }
    o.gapX = Clamped("GapX", 2, -kMaxPx, kMaxPx);
    o.gapY = Clamped("GapY", 1, -kMaxPx, kMaxPx);
    o.hideZeros = Flag("HideZeros", false);
    o.dataSet = Attr("DataSetName", Attr("DataSet"));
    o.dataField = Attr("DataField");
    o.diagonal = Flag("Diagonal", false);
    const QString shape = Attr("Shape");
    o.shape = shape == QLatin1String("skRoundRectangle") ? ShapeKind::RoundRectangle
              : shape == QLatin1String("skEllipse")      ? ShapeKind::Ellipse
              : shape == QLatin1String("skTriangle")     ? ShapeKind::Triangle
              : shape == QLatin1String("skDiagonal1")    ? ShapeKind::Diagonal1
              : shape == QLatin1String("skDiagonal2")    ? ShapeKind::Diagonal2
                                                         : ShapeKind::Rectangle;
    o.expression = Attr("Expression");
    o.checked = Flag("Checked", true);
    o.barType = Attr("BarType", QStringLiteral("bcCode39"));
    o.keepAspect = Flag("KeepAspectRatio", true);
    o.center = Flag("Center", false);
    // Read for every object kind, but the field is documented for pictures.
    o.stretchPicture = Flag("Stretched", true);
    if (kind == ObjectKind::Picture) ReadPicture(o);
    // A rotated object never stretches; its height stays as drawn.
    if (o.stretch != StretchMode::DontStretch && o.rotation != 0) o.stretch = StretchMode::DontStretch;
    CheckAttributes(element, kTextAttributes + QSet<QString>{
                                 QStringLiteral("Diagonal"), QStringLiteral("Shape"), QStringLiteral("Expression"),
                                 QStringLiteral("Checked"), QStringLiteral("BarType"), QStringLiteral("KeepAspectRatio"),
                                 QStringLiteral("Center"), QStringLiteral("Stretched"), QStringLiteral("Picture.PropData"),
                                 QStringLiteral("Picture.Data")});
    // The object's child elements are skipped unread, leaving the stream after the object's end
    // tag.
    xml_.skipCurrentElement();
    return o;
  }

  // Picture.PropData: hex of the graphic's class name (a length byte and the
  // name) and its data, which some classes begin with a 4-byte size.
  void ReadPicture(ReportObject& o) {
    // Picture.PropData wins over Picture.Data.
    QString hex = Attr("Picture.PropData", Attr("Picture.Data"));
    if (hex.isEmpty()) return;
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    if (bytes.isEmpty()) return;
    // The first byte gives the class-name length n, the name occupies bytes 1 to n, and the
    // graphic data starts at byte 1 + n.
    const int nameLength = static_cast<unsigned char>(bytes[0]);
    // At least one data byte must follow the name; otherwise the picture stays null and nothing is
    // logged.
    if (bytes.size() <= 1 + nameLength) return;
    QString refusal;
    o.picture = PictureFromData(bytes.mid(1 + nameLength), refusal);
    // A reason from PictureFromData is logged as given. A null image without a reason is logged
    // with the class name read from the data.
    if (!refusal.isEmpty())
      Unsupported(QStringLiteral("picture %1: %2").arg(o.name, refusal));
    else if (o.picture.isNull())
      Unsupported(QStringLiteral("picture %1 (image class %2)").arg(o.name, QString::fromLatin1(bytes.mid(1, nameLength))));
  }

  QXmlStreamReader xml_;
  const ReportLog& log_;
  // Log lines already recorded, used to drop repeats.
  std::set<std::string> seen_;
  // Log lines in first-seen order, handed to the log at the end of Read.
  std::vector<std::string> unsupported_;
};

}  // namespace

QColor ColorFromDelphi(qint64 value) {
  // Both are checked before the sign test, since they are positive values that would otherwise
  // decode as ordinary colours.
  if (value == 536870911 || value == 536870912) return {};  // clNone, clDefault
  if (value < 0) {
    // Only the low byte of a negative value picks the colour; 5 and 15 are named, and every other
    // index gives black.
    switch (value & 0xFF) {
      case 5: return Qt::white;                 // clWindow
      case 15: return QColor(240, 240, 240);    // clBtnFace
      default: return Qt::black;                // clWindowText and the other texts
    }
  }
  const auto v = static_cast<quint32>(value);
  // The low byte is red and the third byte blue, so 0x0080FF gives QColor(255, 128, 0). The top
  // byte is dropped, apart from the two values handled above.
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

// The Reader is a temporary, so its log lines and stream live only for this call; failures
// propagate as Fr3Error.
ReportTemplate ReadFr3(std::string_view bytes, const ReportLog& log) { return Reader(bytes, log).Read(); }

}  // namespace vesk::report

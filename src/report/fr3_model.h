#pragma once

// A report template as the .fr3 format stores it: pages, bands and objects,
// in the format's own units (positions and sizes in pixels at 96 dpi, paper
// size and margins in millimetres) and with its attribute names.

#include <QColor>
#include <QImage>
#include <QString>
#include <vector>

namespace vesk::report {

// Pixels (96 dpi) per millimetre, the format's unit relation.
inline constexpr double kPxPerMm = 96.0 / 25.4;

enum class BandKind {
  ReportTitle, ReportSummary, PageHeader, PageFooter, ColumnHeader, ColumnFooter,
  MasterData, DetailData, SubdetailData, Header, Footer, GroupHeader, GroupFooter, Child, Overlay
};

// Master, detail and subdetail bands: one copy per row of their dataset.
inline bool IsDataBand(BandKind kind) {
  return kind == BandKind::MasterData || kind == BandKind::DetailData || kind == BandKind::SubdetailData;
}

enum class ObjectKind { Memo, SysMemo, Line, Shape, Picture, CheckBox, Barcode };
enum class HAlign { Left, Right, Center, Block };
enum class VAlign { Top, Bottom, Center };
enum class StretchMode { DontStretch, ActualHeight, MaxHeight };
enum class ShapeKind { Rectangle, RoundRectangle, Ellipse, Triangle, Diagonal1, Diagonal2 };
enum class FormatKind { Text, Numeric, DateTime, Boolean };

struct FontSpec {
  QString name = QStringLiteral("Arial");
  int size = 10;   // points (Font.Height is minus the height in pixels at 96 dpi)
  int style = 0;   // 1 bold, 2 italic, 4 underline, 8 strike-out
  QColor color = Qt::black;

  bool operator==(const FontSpec&) const = default;
};

// Frame.Typ bits.
inline constexpr int kFrameLeft = 1, kFrameRight = 2, kFrameTop = 4, kFrameBottom = 8;

struct FrameSpec {
  int typ = 0;
  double width = 1;
  QColor color = Qt::black;

  bool operator==(const FrameSpec&) const = default;
};

struct DisplayFormat {
  FormatKind kind = FormatKind::Text;
  QString format;                    // DisplayFormat.FormatStr
  QString decimalSeparator;          // empty: the workstation's

  bool operator==(const DisplayFormat&) const = default;
};

struct ReportObject {
  ObjectKind kind = ObjectKind::Memo;
  QString name;
  double left = 0, top = 0, width = 0, height = 0;
  bool visible = true;
  // Text objects (memo, system text): Text with its expressions.
  QString text;
  FontSpec font;
  FrameSpec frame;
  QColor fill;                       // invalid: transparent
  HAlign hAlign = HAlign::Left;
  VAlign vAlign = VAlign::Top;
  bool wordWrap = true;
  int rotation = 0;
  bool autoWidth = false;
  StretchMode stretch = StretchMode::DontStretch;
  bool shiftWithStretch = true;      // ShiftMode smAlways (the default)
  DisplayFormat displayFormat;
  bool allowExpressions = true;
  QString openBracket = QStringLiteral("["), closeBracket = QStringLiteral("]");
  double gapX = 2, gapY = 1;
  bool hideZeros = false;
  QString dataSet, dataField;        // a memo bound to a field shows it
  // Lines and shapes.
  bool diagonal = false;
  ShapeKind shape = ShapeKind::Rectangle;
  // Pictures: the image stored in the template.
  QImage picture;
  bool keepAspect = true, center = false, stretchPicture = true;
  // Check boxes: Expression gives checked; barcodes: BarType and Expression.
  QString expression;
  bool checked = true;
  QString barType;

  bool operator==(const ReportObject&) const = default;
};

struct Band {
  BandKind kind = BandKind::MasterData;
  QString name;
  double top = 0, height = 0;
  bool visible = true;
  bool stretched = false;
  bool startNewPage = false;
  bool printOnFirstPage = true, printOnLastPage = true;
  bool keepChild = false;
  bool keepTogether = false;
  bool reprintOnNewPage = false;
  bool printIfDetailEmpty = false;
  QString dataSetName;
  int rowCount = 0;                  // a data band without a dataset prints this many rows
  QString condition;                 // group header
  QString filter;                    // data band: rows for which it is false are skipped
  QString childName;                 // Child: the band printed right after this one
  std::vector<ReportObject> objects;

  bool operator==(const Band&) const = default;
};

struct ReportPage {
  QString name;
  double paperWidth = 210, paperHeight = 297;  // millimetres, portrait
  double leftMargin = 10, rightMargin = 10, topMargin = 10, bottomMargin = 10;
  bool landscape = false;
  bool titleBeforeHeader = true;
  std::vector<Band> bands;

  // The paper in pixels; the format stores PaperWidth and PaperHeight with the
  // orientation already applied.
  double WidthPx() const { return paperWidth * kPxPerMm; }
  double HeightPx() const { return paperHeight * kPxPerMm; }

  bool operator==(const ReportPage&) const = default;
};

struct ReportTemplate {
  std::vector<ReportPage> pages;
  bool usesTotalPages = false;       // some text needs [TotalPages#]: lay out twice

  bool operator==(const ReportTemplate&) const = default;
};

}  // namespace vesk::report

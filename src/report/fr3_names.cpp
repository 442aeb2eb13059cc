/*
 * Maps engine band and object kinds to their .fr3 element names and back. It also gives the bare
 * names the designer numbers new components with. kBands and kObjects are the only source of these
 * names. Each lookup is a linear scan of one of these arrays, with "Tfrx" and, for objects, "View"
 * added or removed around the table's name.
 */
#include "report/fr3_names.h"

#include <array>
#include <utility>

namespace vesk::report {

namespace {

// Holds every BandKind enumerator, each once; one string serves as both the element name after
// "Tfrx" and the designer's name prefix.
constexpr std::array<std::pair<BandKind, const char*>, 15> kBands = {{
    {BandKind::ReportTitle, "ReportTitle"},     {BandKind::ReportSummary, "ReportSummary"},
    {BandKind::PageHeader, "PageHeader"},       {BandKind::PageFooter, "PageFooter"},
    {BandKind::ColumnHeader, "ColumnHeader"},   {BandKind::ColumnFooter, "ColumnFooter"},
    {BandKind::MasterData, "MasterData"},       {BandKind::DetailData, "DetailData"},
    {BandKind::SubdetailData, "SubdetailData"}, {BandKind::Header, "Header"},
    {BandKind::Footer, "Footer"},               {BandKind::GroupHeader, "GroupHeader"},
    {BandKind::GroupFooter, "GroupFooter"},     {BandKind::Child, "Child"},
    {BandKind::Overlay, "Overlay"},
}};

// Objects are "Tfrx" + name + "View"; their components are named without "View".
constexpr std::array<std::pair<ObjectKind, const char*>, 7> kObjects = {{
    {ObjectKind::Memo, "Memo"},         {ObjectKind::SysMemo, "SysMemo"},
    {ObjectKind::Line, "Line"},         {ObjectKind::Shape, "Shape"},
    {ObjectKind::Picture, "Picture"},   {ObjectKind::CheckBox, "CheckBox"},
    {ObjectKind::Barcode, "BarCode"},
}};

const QLatin1String kPrefix("Tfrx");
const QLatin1String kViewSuffix("View");

}  // namespace

// Comparison is case-sensitive and exact: "TfrxMasterData" gives MasterData, while "TfrxMemoView"
// or "TfrxMasterdata" give nothing.
std::optional<BandKind> BandKindOf(QStringView element) {
  if (!element.startsWith(kPrefix)) return std::nullopt;
  const QStringView rest = element.mid(kPrefix.size());
  for (const auto& [kind, name] : kBands)
    if (rest == QLatin1String(name)) return kind;
  return std::nullopt;
}

// Both affixes must be present. "TfrxBarCodeView" leaves "BarCode" and gives Barcode; "TfrxView"
// leaves an empty name that matches no entry.
std::optional<ObjectKind> ObjectKindOf(QStringView element) {
  if (!element.startsWith(kPrefix) || !element.endsWith(kViewSuffix)) return std::nullopt;
  const QStringView rest = element.mid(kPrefix.size(), element.size() - kPrefix.size() - kViewSuffix.size());
  for (const auto& [kind, name] : kObjects)
    if (rest == QLatin1String(name)) return kind;
  return std::nullopt;
}

// Returns an empty string only for a kind absent from kBands, which holds all fifteen enumerators.
QString NamePrefix(BandKind kind) {
  for (const auto& [k, name] : kBands)
    if (k == kind) return QLatin1String(name);
  return {};
}

QString NamePrefix(ObjectKind kind) {
  for (const auto& [k, name] : kObjects)
    if (k == kind) return QLatin1String(name);
  return {};
}

// The inverse of BandKindOf and ObjectKindOf, so a kind survives a round trip through its element
// name.
QString BandElement(BandKind kind) { return kPrefix + NamePrefix(kind); }
QString ObjectElement(ObjectKind kind) { return kPrefix + NamePrefix(kind) + kViewSuffix; }

}  // namespace vesk::report

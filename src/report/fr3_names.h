#pragma once

// The .fr3 element names of the bands and objects the engine knows, both ways.
// The reader and the editable document walk templates by these, so a band or
// object index means the same element in both.

#include <QString>
#include <QStringView>
#include <optional>

#include "report/fr3_model.h"

namespace vesk::report {

inline constexpr const char* kReportElement = "TfrxReport";
inline constexpr const char* kPageElement = "TfrxReportPage";

std::optional<BandKind> BandKindOf(QStringView element);
std::optional<ObjectKind> ObjectKindOf(QStringView element);
QString BandElement(BandKind kind);
QString ObjectElement(ObjectKind kind);
// What the designer calls a new component of this kind before its number:
// "MasterData" for MasterData1, "Memo" for Memo1.
QString NamePrefix(BandKind kind);
QString NamePrefix(ObjectKind kind);

}  // namespace vesk::report

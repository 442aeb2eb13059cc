#pragma once

// The picture of a template's Picture object from its stored graphic data.
// JPEG goes through the capture's decoder, which stops at its scan and time
// limits (Qt's reader has none); other formats, and JPEG colour spaces that
// decoder does not turn into RGB, through Qt's readers.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace vesk::report {

// The picture; null when the data is none Qt reads or was refused, and then
// `refusal` says why when it was refused.
QImage PictureFromData(const QByteArray& data, QString& refusal);

}  // namespace vesk::report

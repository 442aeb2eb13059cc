#pragma once

// Reads the .fr3 XML into the template model. What the engine does not
// support (an object class, an attribute, script code) is named in the log,
// once per name; bytes that are not a template throw Fr3Error with the reason.

#include <stdexcept>
#include <string_view>

#include "print/report_engine.h"
#include "report/fr3_model.h"

namespace vesk::report {

struct Fr3Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

ReportTemplate ReadFr3(std::string_view bytes, const ReportLog& log);

// Delphi TColor (0x00BBGGRR, system colours, clNone) as a colour; invalid for clNone.
QColor ColorFromDelphi(qint64 value);

}  // namespace vesk::report

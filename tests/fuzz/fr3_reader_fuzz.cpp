// Arbitrary bytes as a report template: read into the model, then every text
// and expression of it parsed. Fr3Error and ExpressionError are the only
// allowed failures.

#include <cstdint>
#include <string_view>

#include "report/expression.h"
#include "report/fr3_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vesk::report;
  ReportTemplate report;
  try {
    report = ReadFr3(std::string_view(reinterpret_cast<const char*>(data), size), [](const std::string&) {});
  } catch (const Fr3Error&) {
    return 0;
  }
  for (const auto& page : report.pages)
    for (const auto& band : page.bands) {
      for (const QString* text : {&band.condition, &band.filter}) {
        try {
          ParseExpression(text->toStdString());
        } catch (const ExpressionError&) {
        }
      }
      for (const auto& object : band.objects) {
        try {
          SplitText(object.text.toStdString(), object.openBracket.toStdString(), object.closeBracket.toStdString());
        } catch (const ExpressionError&) {
        }
      }
    }
  return 0;
}

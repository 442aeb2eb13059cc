#include "print/qr_settings_text.h"

#include "print/qr_form.h"
#include "rtl/ansi_string.h"

namespace vesk::print {

namespace {

// Pieces of `text` between `separator`s, empty ones dropped.
std::vector<std::string_view> NonEmptyPieces(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

}  // namespace

AnsiString FormatQrSettings(const std::vector<QrPosition>& positions) {
  AnsiString text;
  for (const QrPosition& p : positions)
    text += p.name + "~" + vesk::rtl::IntToStr(p.left) + "~" + vesk::rtl::IntToStr(p.top) + "#";
  return text;
}

AnsiString QrSettingsOf(QrReportForm& form) {
  std::vector<QrPosition> positions;
  for (const QrElement* e : form.Printables()) positions.push_back({e->Name(), e->Left(), e->Top()});
  return FormatQrSettings(positions);
}

bool ApplyQrSettings(QrReportForm& form, std::string_view text) {
  bool allApplied = true;
  for (std::string_view record : NonEmptyPieces(text, '#')) {
    const std::vector<std::string_view> fields = NonEmptyPieces(record, '~');
    QrElement* element = fields.empty() ? nullptr : form.FindComponent(fields[0]);
    const auto left = fields.size() >= 3 ? vesk::rtl::TryStrToInt64(fields[1]) : std::nullopt;
    const auto top = fields.size() >= 3 ? vesk::rtl::TryStrToInt64(fields[2]) : std::nullopt;
    if (element == nullptr || !left || !top) {
      allApplied = false;
      continue;
    }
    element->SetLeft(static_cast<int>(*left));
    element->SetTop(static_cast<int>(*top));
  }
  return allApplied;
}

}  // namespace vesk::print

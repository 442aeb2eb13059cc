#include "print/fast_report_form.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "api/Tvesk_api.h"
#include "api/error_codes.h"
#include "print/fast_report_store.h"
#include "print/print_command.h"
#include "rtl/ansi_string.h"
#include "rtl/stream.h"
#include "ui/ui_services.h"

using vesk::api::kOk;

namespace vesk::print {

namespace {

using report::ExportFormat;

std::vector<std::string> SplitDropEmpty(std::string_view text, char separator) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto end = std::min(text.find(separator, start), text.size());
    if (end > start) out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// A number written with "." as decimal separator, read without the locale.
double ReadDotNumber(const std::string& text) {
  const std::string t = rtl::Trim(text);
  double value = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size()) throw std::invalid_argument("'" + text + "' is not a valid floating point value");
  return value;
}

report::ReportEngine& Engine() {
  report::ReportEngine* engine = report::CurrentEngine();
  if (!engine)
    throw std::runtime_error(
        "no report engine is installed: the host links vesk_report and calls vesk::report::install() "
        "(vesk::qt::install does it for Qt hosts)");
  return *engine;
}

// A coefficient variable: "%f" text; written with "." here, read with either
// separator; empty or unreadable is 0.
double ReadCoefficient(const AnsiString& text) {
  if (auto v = rtl::TryStrToFloat(rtl::Trim(text), '.')) return *v;
  if (auto v = rtl::TryStrToFloat(rtl::Trim(text), ',')) return *v;
  return 0;
}

}  // namespace

std::optional<ExportFormatInfo> FindExportFormat(std::string_view upperName) {
  static const std::pair<const char*, ExportFormatInfo> table[] = {
      {"PDF", {ExportFormat::Pdf, "pdf"}},   {"HTML", {ExportFormat::Html, "html"}},
      {"XLS", {ExportFormat::Xls, "xls"}},   {"XML", {ExportFormat::Xml, "xml"}},
      {"RTF", {ExportFormat::Rtf, "rtf"}},   {"BMP", {ExportFormat::Bmp, "bmp"}},
      {"JPEG", {ExportFormat::Jpeg, "jpeg"}}, {"TIFF", {ExportFormat::Tiff, "tif"}},
      {"GIF", {ExportFormat::Gif, "gif"}},   {"SIMPLETEXT", {ExportFormat::SimpleText, "txt"}},
      {"CSV", {ExportFormat::Csv, "csv"}},   {"TXT", {ExportFormat::Txt, "txt"}},
      {"ODS", {ExportFormat::Ods, "ods"}},   {"ODT", {ExportFormat::Odt, "odt"}},
  };
  for (const auto& [name, info] : table)
    if (upperName == name) return info;
  return std::nullopt;
}

std::string SettingsRecord(std::string_view name, double left, double top, double width, double height) {
  std::string out(name);
  for (double v : {left, top, width, height}) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    out += '~';
    out.append(buf, ec == std::errc() ? end : buf);
  }
  return out + '#';
}

FastReportForm::FastReportForm(vesk_api_005& api, AnsiString formName, std::vector<TADOQuery*> datasets)
    : api_(api), form_name_(std::move(formName)) {
  file_id_ = api_.Internal_Get_FastReport_Form_File_Id_By_Name(form_name_);
  if (auto* api16 = dynamic_cast<vesk_api_016*>(&api_)) form_row_id_ = api16->Internal_Get_FastReport_Form_Id_By_Name(form_name_);
  for (std::size_t i = 0; i < datasets.size(); ++i)
    data_.push_back({i == 0 ? std::string("UserData") : "UserData_" + std::to_string(i + 1), datasets[i]});
}

report::Report& FastReportForm::Loaded() {
  if (!report_) LoadReport();
  return *report_;
}

void FastReportForm::LoadReport() {
  report::ReportEngine& engine = Engine();
  TMemoryStream stream;
  if (file_id_ > 0) {
    int err = kOk;
    api_.dbSaveFileFromStore(err, file_id_, &stream);
  }
  if (stream.Size() == 0) file_id_ = 0;  // no stored template: an empty report
  const auto& bytes = stream.Bytes();
  template_bytes_.assign(bytes.begin(), bytes.end());
  report_ = engine.Load(template_bytes_, [this](const std::string& line) { api_.Internal_SetLastError(line); });
}

std::vector<ui::ReportObjectBounds> FastReportForm::LoadAndApplySavedSettings() {
  std::vector<ui::ReportObjectBounds> applied;
  if (form_row_id_ <= 0) {
    api_.Internal_SetLastError("Что-то не то с API (fr_rep_designer::FR_Load_And_Apply_Saved_Settings)");
    return applied;
  }
  int err = kOk;
  AnsiString text;
  int memoId = form_row_id_;
  api_.dbReadWriteInternalMemo(err, text, memoId, true, kFrSettingsMemoTable);
  for (const auto& record : SplitDropEmpty(text, '#')) {
    try {
      const auto fields = SplitDropEmpty(record, '~');
      if (fields.size() < 5) throw std::invalid_argument("bad settings record '" + record + "'");
      const ui::ReportObjectBounds bounds{fields[0], ReadDotNumber(fields[1]), ReadDotNumber(fields[2]),
                                         ReadDotNumber(fields[3]), ReadDotNumber(fields[4])};
      if (Loaded().SetObjectBounds(bounds.name, bounds.left, bounds.top, bounds.width, bounds.height))
        applied.push_back(bounds);
      else
        api_.Internal_SetLastError("Не найден компонент: " + fields[0]);
    } catch (const std::exception& e) {
      api_.Internal_SetLastError(e.what());
    }
  }
  return applied;
}

void FastReportForm::ApplyStretchKoefs() {
  int err = kOk;
  const double ky = ReadCoefficient(api_.vrGetVariableCurModule(err, kStretchKyVariable));
  const double kx = ReadCoefficient(api_.vrGetVariableCurModule(err, kStretchKxVariable));
  api_.vrSetVariableCurModule(err, kStretchKyVariable, "1");
  api_.vrSetVariableCurModule(err, kStretchKxVariable, "1");
  if ((kx == 1 && ky == 1) || kx == 0 || ky == 0) return;
  Loaded().Scale(kx, ky);
}

void FastReportForm::Print(bool preview) {
  LoadReport();
  LoadAndApplySavedSettings();
  ApplyStretchKoefs();
  if (preview) {
    ui::Current().RunReportPreview({report_.get(), data_, form_name_, [this] { PrintPrepared(); }});
    return;
  }
  PrintPrepared();
}

void FastReportForm::PrintPrepared() {
  int err = kOk;
  const AnsiString printer = api_.vrGetVariable(err, kPrinterVariable, 0, 0, 0, 0, 0, 0);
  const std::string pdf = (std::filesystem::path(api_.WorkingFolder()) / "ORX5Report-print.pdf").string();
  report_->Export(ExportFormat::Pdf, pdf, data_);
  RunPrintCommand(printer, pdf);
}

bool FastReportForm::Export(const AnsiString& format, const AnsiString& fileName) {
  LoadReport();
  LoadAndApplySavedSettings();
  ApplyStretchKoefs();
  const AnsiString upper = rtl::UpperCase(format);
  const auto info = FindExportFormat(upper);
  int err = kOk;
  api_.vrSetVariable(err, kLastExtensionVariable, info ? info->extension : "", 0, 0, 0, 0, 0, 0);
  if (!info) {
    api_.Internal_SetLastError("Неверный формат экспорта: " + upper);
    return false;
  }
  const std::string target = fileName + "." + info->extension;
  report_->Export(info->format, target, data_);
  std::error_code ec;
  if (!std::filesystem::exists(target, ec)) {
    api_.Internal_SetLastError("Ошибка экспорта файла " + target);
    return false;
  }
  return true;
}

void FastReportForm::OpenDesigner(bool setupMode, TComponent* owner) {
  LoadReport();
  ui::ReportDesignerRequest request;
  if (setupMode) request.adjustments = LoadAndApplySavedSettings();
  request.caption = form_name_;
  request.templateBytes = template_bytes_;  // empty without a stored template: a new report
  request.data = data_;
  request.owner = owner != nullptr ? owner : ui::Current().MainWindow();
  request.setupMode = setupMode;
  if (setupMode)
    request.saveAdjustments = [this](const std::vector<ui::ReportObjectBounds>& objects) { SaveNastrClick(objects); };
  else
    request.saveTemplate = [this](const std::string& bytes) { SaveReportClick(bytes); };
  designer_ = std::move(request);
}

void FastReportForm::WaitForDesignerClose() {
  if (!designer_) return;
  ui::Current().RunReportDesigner(*designer_);
  designer_.reset();
  // What the closed window left queued runs before the call returns.
  ui::ProcessMessagesNow();
}

void FastReportForm::SaveReportClick(const std::string& templateBytes) {
  // Why read first: a template the engine cannot read would break every
  // later print of the form, and an empty one would read as none.
  if (templateBytes.empty()) throw std::invalid_argument("the designer gave an empty template: nothing was saved");
  try {
    Engine().Load(templateBytes, [](const std::string&) {});
  } catch (const std::exception& e) {
    throw std::invalid_argument(std::string("the designer's template was not saved: ") + e.what());
  }
  file_id_ = static_cast<int>(StoreFormTemplate(api_, form_name_, file_id_, templateBytes));
  template_bytes_ = templateBytes;
}

void FastReportForm::SaveNastrClick(const std::vector<ui::ReportObjectBounds>& objects) {
  StoreFormSettings(api_, form_row_id_, objects);
}

}  // namespace vesk::print

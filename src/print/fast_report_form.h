#pragma once

// One FastReport form for the length of one API call: its template from the
// file store, the user's saved object positions, the one-time stretch
// coefficients, printing or exporting through the installed report engine, and
// the designer with its two Save commands.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "print/report_engine.h"
#include "rtl/ansi_string.h"
#include "ui/ui_services.h"

class TComponent;
class vesk_api_005;

namespace vesk::print {

inline constexpr const char* kFrSettingsMemoTable = "_vesk_internal_memo_user_FR_settings_";
inline constexpr const char* kStretchKyVariable = "FastReport_Set_Module_Stretch_Koef_Ky";
inline constexpr const char* kStretchKxVariable = "FastReport_Set_Module_Stretch_Koef_Kx";
inline constexpr const char* kPrinterVariable = "_vesk_global_last_used_orx5_printer_";
inline constexpr const char* kLastExtensionVariable = "_vesk_global_last_exported_file_extension_";

struct ExportFormatInfo {
  report::ExportFormat format;
  const char* extension;
};
// The export formats by their upper-cased names; nullopt for another name.
std::optional<ExportFormatInfo> FindExportFormat(std::string_view upperName);

// One record of the settings memo, "%s~%f~%f~%f~%f#" with "." whatever the locale.
std::string SettingsRecord(std::string_view name, double left, double top, double width, double height);

class FastReportForm {
 public:
  // datasets: the caller's cursors, named UserData, UserData_2, ...
  FastReportForm(vesk_api_005& api, AnsiString formName, std::vector<TADOQuery*> datasets);

  void LoadReport();
  // Moves the loaded report's objects to the user's saved places and returns
  // those it found; a name the report lacks is logged and skipped.
  std::vector<ui::ReportObjectBounds> LoadAndApplySavedSettings();
  void ApplyStretchKoefs();
  // Prints to the printer of the workstation's variable (the default one
  // when it is empty) through the print command.
  void Print(bool preview);
  // Exports to fileName + "." + the format's extension; false with the last
  // error set when the format is unknown or no file was written.
  bool Export(const AnsiString& format, const AnsiString& fileName);

  // Loads the template and prepares the designer on it: its caption is the
  // form name, a form without a stored template starts as a new report. In
  // setup mode the saved settings are applied first and Save stores the
  // user's adjustments (SaveNastrClick) instead of the template
  // (SaveReportClick). `owner` null: the host's main window.
  void OpenDesigner(bool setupMode, TComponent* owner);
  // Shows the designer and returns once it is closed; the UI services keep
  // the application responsive meanwhile.
  void WaitForDesignerClose();
  // The designer's Save command in either mode; each throws with the reason
  // when nothing was stored, and the stored template or memo stays as it was.
  void SaveReportClick(const std::string& templateBytes);
  void SaveNastrClick(const std::vector<ui::ReportObjectBounds>& objects);

 private:
  report::Report& Loaded();
  // Prints the loaded report: a PDF in the working folder through the print command.
  void PrintPrepared();

  vesk_api_005& api_;
  AnsiString form_name_;
  int file_id_ = 0;
  int form_row_id_ = 0;
  std::vector<report::DataSet> data_;
  std::string template_bytes_;  // as stored; empty when there is none
  std::unique_ptr<report::Report> report_;
  std::optional<ui::ReportDesignerRequest> designer_;
};

}  // namespace vesk::print

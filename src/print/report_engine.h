#pragma once

/// @file
/// The banded report engine as core sees it. Core has no Qt, so the engine is a
/// library of its own (vesk_report) that installs itself here; until one is
/// installed the FastReport operations fail with a message that says so.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TADOQuery;

namespace vesk::report {

/// The export filters of the FastReport operations.
enum class ExportFormat { Pdf, Html, Xls, Xml, Rtf, Bmp, Jpeg, Tiff, Gif, SimpleText, Csv, Txt, Ods, Odt };

/// A dataset as templates see it: "UserData", "UserData_2", ... over a cursor
/// the caller owns.
struct DataSet {
  std::string name;            ///< the name templates use
  TADOQuery* query = nullptr;  ///< the cursor, the caller's
};

/// Receives what the engine wants the log to know (unsupported parts of a
/// template, script code that does not run).
using ReportLog = std::function<void(const std::string&)>;

/// One loaded template. Every failure is an exception with the reason.
class Report {
 public:
  virtual ~Report() = default;

  /// Moves and sizes the object named `name` (template units); false when the
  /// report has no such object.
  virtual bool SetObjectBounds(std::string_view name, double left, double top, double width, double height) = 0;
  /// Divides the position and size of every visible object (horizontally by kx,
  /// vertically by ky) and its font size by the larger, truncated.
  virtual void Scale(double kx, double ky) = 0;
  /// Lays the report out over the datasets and writes it to `path`.
  virtual void Export(ExportFormat format, const std::string& path, const std::vector<DataSet>& data) = 0;
};

/// A report engine; vesk_report installs one (report/install.h).
class ReportEngine {
 public:
  virtual ~ReportEngine() = default;
  /// Reads a template (the .fr3 XML). Empty bytes give an empty report; bytes
  /// that are not a template throw with the reason.
  virtual std::unique_ptr<Report> Load(std::string_view templateBytes, const ReportLog& log) = 0;
};

/// The installed engine, owned by the library; nullptr when none is.
ReportEngine* CurrentEngine();
/// Makes `engine` current and returns the one installed before (null when
/// none was): the library owns the new one, the caller the old one.
std::unique_ptr<ReportEngine> InstallEngine(std::unique_ptr<ReportEngine> engine);

}  // namespace vesk::report

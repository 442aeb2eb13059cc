/*
 * Carries out the edits, layout and exports of a parsed FR3 report, and registers the engine that
 * loads such reports. SetObjectBounds and Scale change the template held in report_ in place.
 * Prepare lays the template out against data sets, and Write sends the prepared pages to one
 * writer per format. install first makes sure a QGuiApplication exists, offscreen when no platform
 * is set, and then hands an Fr3Engine to InstallEngine.
 */
#include <QByteArray>
#include <QGuiApplication>
#include <cmath>
#include <memory>

#include "print/report_engine.h"
#include "report/exports.h"
#include "report/fr3_reader.h"
#include "report/fr3_report.h"
#include "report/install.h"
#include "report/layout.h"

namespace vesk::report {

// Names are compared case-insensitively on every page. Every match is changed, not only the first,
// and the result tells whether anything matched. A band takes only top and height, with height
// clamped to zero or more; an object takes all four bounds unclamped.
bool Fr3Report::SetObjectBounds(std::string_view name, double left, double top, double width, double height) {
  const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  bool found = false;
  for (auto& page : report_.pages)
    for (auto& band : page.bands) {
      if (band.name.compare(wanted, Qt::CaseInsensitive) == 0) {
        band.top = top;
        band.height = std::max(0.0, height);
        found = true;
      }
      for (auto& o : band.objects)
        if (o.name.compare(wanted, Qt::CaseInsensitive) == 0) {
          o.left = left;
          o.top = top;
          o.width = width;
          o.height = height;
          found = true;
        }
    }
  return found;
}

void Fr3Report::Scale(double kx, double ky) {
  // Fonts get one factor, the larger of the two, so text shrinks by the stronger reduction: kx 2
  // and ky 1.5 give k 2.
  const double k = std::max(kx, ky);
  // The size is truncated, with a floor of 1: size 9 with k 2 gives 4.5, truncated to 4; size 1
  // with k 4 gives 1 rather than 0.
  auto font = [k](FontSpec& f) { f.size = std::max(1, static_cast<int>(std::trunc(f.size / k))); };
  for (auto& page : report_.pages)
    for (auto& band : page.bands) {
      // A hidden band is skipped whole, its objects included, so their coordinates stay unscaled.
      if (!band.visible) continue;
      band.top /= ky;
      band.height /= ky;
      for (auto& o : band.objects) {
        if (!o.visible) continue;
        o.left /= kx;
        o.top /= ky;
        o.width /= kx;
        o.height /= ky;
        font(o.font);
      }
    }
}

// The template is only read here, so the same report can be prepared again with other data.
PreparedReport Fr3Report::Prepare(const std::vector<DataSet>& data) const { return LayOut(report_, data, log_); }

// Each export lays the report out anew from the data.
void Fr3Report::Export(ExportFormat format, const std::string& path, const std::vector<DataSet>& data) {
  Write(Prepare(data), format, path);
}

void Fr3Report::Write(const PreparedReport& prepared, ExportFormat format, const std::string& path) {
  const QString file = QString::fromStdString(path);
  // The four image formats share one writer. Txt and SimpleText share WriteText and differ only in
  // its flag.
  switch (format) {
    case ExportFormat::Pdf: WritePdf(prepared, file); break;
    case ExportFormat::Bmp:
    case ExportFormat::Jpeg:
    case ExportFormat::Tiff:
    case ExportFormat::Gif: WriteImages(prepared, file, format); break;
    case ExportFormat::Txt: WriteText(prepared, file, false); break;
    case ExportFormat::SimpleText: WriteText(prepared, file, true); break;
    case ExportFormat::Csv: WriteCsv(prepared, file); break;
    case ExportFormat::Html: WriteHtml(prepared, file); break;
    case ExportFormat::Xml: WriteSpreadsheetXml(prepared, file); break;
    case ExportFormat::Rtf: WriteRtf(prepared, file); break;
    case ExportFormat::Ods: WriteOds(prepared, file); break;
    case ExportFormat::Odt: WriteOdt(prepared, file); break;
    case ExportFormat::Xls: WriteXls(prepared, file); break;
  }
}

namespace {

class Fr3Engine final : public ReportEngine {
 public:
  std::unique_ptr<Report> Load(std::string_view bytes, const ReportLog& log) override {
    // Empty bytes give an empty template instead of being parsed.
    return std::make_unique<Fr3Report>(bytes.empty() ? ReportTemplate{} : ReadFr3(bytes, log), log);
  }
};

QtMessageHandler previousHandler = nullptr;

// A headless process without a session has no XDG_RUNTIME_DIR; Qt says so on
// every start, which would mix into the output of tools.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // Only this one warning is dropped; every other message goes on to the handler that was
  // installed before.
  if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  if (previousHandler) previousHandler(type, context, message);
}

void EnsureGuiApplication() {
  // A process can hold only one application object, so an existing one is reused if it is a
  // QGuiApplication and refused if it is not.
  if (QCoreApplication::instance()) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
      throw std::runtime_error("the report engine needs a QGuiApplication, and the process runs a QCoreApplication");
    return;
  }
  // The offscreen platform lets pages be painted without a display; a platform the caller has
  // already set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  previousHandler = qInstallMessageHandler(QuietHandler);
  // The statics keep argc and argv valid for the whole life of the application, as Qt requires.
  // The application itself is built once and lives until the process exits.
  static int argc = 1;
  static char name[] = "vesk_report";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
}

}  // namespace

void install() {
  EnsureGuiApplication();
  InstallEngine(std::make_unique<Fr3Engine>());
}

}  // namespace vesk::report

// A minimal host application for calculation modules: the calcs grid of the
// workstation database and a menu that runs the modules of a folder.
//
//   example_host [--app-dir DIR] [--modules DIR] [--module-id N] [--run FILE]... [--screenshot PNG]
//
// The database is the embedded one, system/vesk.db under the application
// folder (`vesk init` makes it). --run runs module files at start;
// --screenshot then saves the window as a PNG and quits, with problems in the
// journal and on standard error instead of message boxes.

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "api/Tvesk_api.h"
#include "host_window.h"
#include "ui/qt/install.h"
#include "ui/ui_services.h"

namespace {

// --help is answered before the application is made: making it needs a
// display (or QT_QPA_PLATFORM=offscreen), and help should not.
bool AsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help" || a == "-h" || a == "-?" || a == "--help-all") return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QCommandLineParser options;
  options.setApplicationDescription(
      "A minimal host for calculation modules: the calcs grid of the workstation database and a menu that runs "
      "the modules of a folder.\nNeeds a display; without one, set QT_QPA_PLATFORM=offscreen.");
  options.addHelpOption();
  options.addOptions({
      {"app-dir", "application folder (default VESK_APP_DIR, else the current folder)", "dir"},
      {"modules", "folder of module libraries (default <app-dir>/modules)", "dir"},
      {"module-id", "module id the modules run as (default 10)", "id", "10"},
      {"run", "run this module file at start", "file"},
      {"screenshot", "save the window to this PNG after start-up and quit", "png"},
  });
  if (AsksForHelp(argc, argv)) {
    const QCoreApplication console(argc, argv);
    options.process(console);  // prints the help and exits
  }
  QApplication app(argc, argv);
  options.process(app);

  if (options.isSet("app-dir")) {
    ::setenv("VESK_APP_DIR", QDir(options.value("app-dir")).absolutePath().toLocal8Bit().constData(), 1);
  } else if (const char* env = std::getenv("VESK_APP_DIR"); env == nullptr || *env == '\0') {
    ::setenv("VESK_APP_DIR", QDir::currentPath().toLocal8Bit().constData(), 1);
  }
  const QString appDir = QString::fromLocal8Bit(std::getenv("VESK_APP_DIR"));
  const QString modules = options.isSet("modules") ? options.value("modules") : appDir + "/modules";

  // The host's own API object: the connection that the modules' objects copy.
  vesk_api_032 api(0, nullptr, false, HostCallback(), nullptr, nullptr);
  int err = 0;
  api.BuildConnectionString(err, "Access", "", "", "", "vesk.db");
  if (err == 0) api.dbConnect(err);
  if (err != 0) {
    std::fprintf(stderr, "example_host: cannot open %s/system/vesk.db: %s\n", appDir.toLocal8Bit().constData(),
                 api.LastMessage().c_str());
    return 1;
  }

  const bool screenshot = options.isSet("screenshot");
  HostWindow window(api, modules, options.value("module-id").toInt(), screenshot);
  vesk::qt::install(&window);  // the library's message boxes and progress windows through Qt
  window.resize(960, 600);
  window.show();
  for (const QString& file : options.values("run")) window.RunModule(file);

  int status = 0;
  if (screenshot) {
    QApplication::processEvents();
    status = window.grab().save(options.value("screenshot")) ? 0 : 1;
  } else {
    status = app.exec();
  }
  vesk::ui::Install(nullptr);  // headless again before the application goes away
  return status;
}

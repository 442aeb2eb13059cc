#include "print/report_engine.h"

namespace vesk::report {

namespace {
std::unique_ptr<ReportEngine>& Installed() {
  static std::unique_ptr<ReportEngine> engine;
  return engine;
}
}  // namespace

ReportEngine* CurrentEngine() { return Installed().get(); }

std::unique_ptr<ReportEngine> InstallEngine(std::unique_ptr<ReportEngine> engine) {
  std::swap(Installed(), engine);
  return engine;
}

}  // namespace vesk::report

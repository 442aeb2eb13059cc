/*
 * Draws library progress windows as one redrawn line on stderr. TerminalUi hands each window a
 * TerminalProgressView. Its Sync reads the window's label and bar and rewrites the line after a
 * carriage return. A new label starts a fresh line and restarts the rate clock.
 */
#include "cli/terminal_progress.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "ui/progress_window.h"

namespace vesk::cli {
namespace {

using Clock = std::chrono::steady_clock;

class TerminalProgressView : public vesk::ui::ProgressView {
 public:
  // Ends the last drawn line so later output starts on its own line.
  ~TerminalProgressView() override {
    if (drawn_) std::fputc('\n', stderr);
  }

  void Sync(const vesk::ui::ProgressWindow& window) override {
    if (!window.Visible() || window.Label1().Caption().empty()) return;
    const auto& bar = window.ProgressBar1();
    // A window shown before its count is set holds the bar's default range
    // (0 to 100): "1/101" would be a count the operation never had.
    if (bar.Min() == 0 && bar.Max() == 100 && bar.Position() == 0) return;
    const std::string& label = window.Label1().Caption();
    const auto now = Clock::now();
    if (label != label_) {
      if (drawn_) std::fputc('\n', stderr);
      label_ = label;
      started_ = now;
    }
    // Min 0, Max 99 and Position 49 give total 100, done 50, and 30*50/100 = 15 filled marks.
    const long total = static_cast<long>(bar.Max()) - bar.Min() + 1;
    const long done = static_cast<long>(bar.Position()) - bar.Min() + 1;
    const double seconds = std::chrono::duration<double>(now - started_).count();
    // The rate is zero until time has passed, and the time left then shows 0.
    const double rate = seconds > 0 ? done / seconds : 0;
    constexpr int kWidth = 30;
    const int filled = total > 0 ? static_cast<int>(kWidth * done / total) : 0;
    std::string line = "\r" + label + " [" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kWidth - filled), '.') + "] " + std::to_string(done) +
                       "/" + std::to_string(total);
    char tail[64];
    const double left = rate > 0 ? (total - done) / rate : 0;
    std::snprintf(tail, sizeof tail, " %.0f rows/s, %.0f s left", rate, left);
    std::fputs((line + tail).c_str(), stderr);
    std::fflush(stderr);
    drawn_ = true;
  }

 private:
  std::string label_;
  Clock::time_point started_ = Clock::now();
  bool drawn_ = false;
};

}  // namespace

std::unique_ptr<vesk::ui::ProgressView> TerminalUi::CreateProgressView(const vesk::ui::ProgressWindow&) {
  return std::make_unique<TerminalProgressView>();
}

}  // namespace vesk::cli

#pragma once

// Progress windows on the terminal: while a window is visible its label and a
// bar with the rows done, the rate and the time left are redrawn on stderr
// (one line, at most a few times a second).

#include <memory>

#include "ui/ui_headless.h"

namespace vesk::cli {

class TerminalUi : public vesk::ui::HeadlessUi {
 public:
  std::unique_ptr<vesk::ui::ProgressView> CreateProgressView(const vesk::ui::ProgressWindow& window) override;
};

}  // namespace vesk::cli

#pragma once

// A progress window on the screen: a fixed-size dialog-framed window with the
// label and the bar where the window's layout puts them. A label text wider
// than the window widens it (up to most of the screen) rather than being cut;
// a font taller than the designed label moves the bar down.

#include <QPointer>
#include <QWidget>
#include <optional>

#include "ui/progress_window.h"

class QLabel;
class QProgressBar;

namespace vesk::qt {

class QtProgressView : public vesk::ui::ProgressView {
 public:
  explicit QtProgressView(const vesk::ui::ProgressLayout& layout);
  ~QtProgressView() override;
  QtProgressView(const QtProgressView&) = delete;
  QtProgressView& operator=(const QtProgressView&) = delete;

  void Sync(const vesk::ui::ProgressWindow& window) override;

  QWidget* Widget() const { return widget_.data(); }

 private:
  void ApplyLabel(const AnsiString& text);
  void ApplyBar(const vesk::ui::ProgressBar& bar);
  void ApplyVisible(bool visible);

  const vesk::ui::ProgressLayout& layout_;
  QPointer<QWidget> widget_;
  QLabel* label_ = nullptr;
  QProgressBar* bar_ = nullptr;

  // What was last put on the screen, so that a pump changes only what changed
  // and a window the user closed stays closed until the window is shown again.
  std::optional<AnsiString> caption_;
  std::optional<AnsiString> label_text_;
  std::optional<bool> visible_;
  int min_ = 0;
  int max_ = -1;
  int position_ = -1;
  bool placed_ = false;
};

}  // namespace vesk::qt

#include "ui/progress_window.h"

#include <algorithm>
#include <vector>

namespace vesk::ui {

namespace {

// Live windows, so that the pump can bring their views up to date. UI thread only.
std::vector<ProgressWindow*>& LiveWindows() {
  static std::vector<ProgressWindow*> windows;
  return windows;
}

}  // namespace

const ProgressLayout& ProgressFormLayout() {
  static const ProgressLayout layout = [] {
    ProgressLayout l;
    l.name = "Progress_Form";
    l.caption = "Прогресс выполнения";
    l.client_width = 602;
    l.client_height = 43;
    l.label_name = "Label1";
    l.label = {4, 2, 594, 23};
    l.label_font_pixels = 19;
    l.bar_name = "ProgressBar1";
    l.bar = {0, 26, 601, 17};
    l.border_icons = true;
    return l;
  }();
  return layout;
}

const ProgressLayout& ImportDbfProgressFormLayout() {
  static const ProgressLayout layout = [] {
    ProgressLayout l;
    l.name = "Import_DBF_Progres_Form";
    l.caption = "Прогресс";
    l.client_width = 862;
    l.client_height = 49;
    l.label_name = "Label1";
    l.label = {8, 8, 846, 16};
    l.bar_name = "ProgressBar1";
    l.bar = {7, 24, 849, 17};
    l.border_icons = false;
    return l;
  }();
  return layout;
}

void ProgressLabel::SetCaption(std::string_view text) {
  if (caption_ == text) return;
  caption_ = text;
  RequestPump();  // a new label should be seen before the next long step
}

ProgressBar::ProgressBar(int min, int max, int step) : min_(min), max_(max), position_(min), step_(step) {}

void ProgressBar::SetMin(int v) {
  min_ = v;
  SetPosition(position_);
}

void ProgressBar::SetMax(int v) {
  max_ = v;
  SetPosition(position_);
}

void ProgressBar::SetPosition(int v) { position_ = std::clamp(v, min_, Max()); }

void ProgressBar::StepIt() {
  const long long next = static_cast<long long>(position_) + step_;
  position_ = next > Max() ? min_ : static_cast<int>(std::max<long long>(next, min_));
}

ProgressWindow::ProgressWindow(const ProgressLayout& layout)
    : layout_(layout),
      caption_(layout.caption),
      bar_(layout.bar_min, layout.bar_max, layout.bar_step),
      view_(Current().CreateProgressView(*this)) {
  LiveWindows().push_back(this);
}

ProgressWindow::~ProgressWindow() {
  std::erase(LiveWindows(), this);
  if (view_ && visible_) {
    visible_ = false;
    try {
      view_->Sync(*this);
    } catch (...) {
      // a window going away reports nothing
    }
  }
}

void ProgressWindow::SetCaption(std::string_view text) {
  if (caption_ == text) return;
  caption_ = text;
  RequestPump();
}

void ProgressWindow::Show() {
  visible_ = true;
  Refresh();
  RequestPump();
}

void ProgressWindow::Hide() {
  visible_ = false;
  Refresh();
}

void ProgressWindow::Refresh() {
  if (view_) view_->Sync(*this);
}

void SyncProgressWindows() {
  // A copy: a view may run code that opens or closes another window.
  const std::vector<ProgressWindow*> windows = LiveWindows();
  for (ProgressWindow* w : windows) {
    if (std::find(LiveWindows().begin(), LiveWindows().end(), w) != LiveWindows().end()) w->Refresh();
  }
}

}  // namespace vesk::ui

TProgress_Form::TProgress_Form(TComponent* /*owner*/) : ProgressWindow(vesk::ui::ProgressFormLayout()) {}

TImport_DBF_Progres_Form::TImport_DBF_Progres_Form(TComponent* /*owner*/)
    : ProgressWindow(vesk::ui::ImportDbfProgressFormLayout()) {}

TProgress_Form* Progress_Form = nullptr;
TImport_DBF_Progres_Form* Import_DBF_Progres_Form = nullptr;

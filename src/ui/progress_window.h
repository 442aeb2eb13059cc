#pragma once

// The two progress windows long operations show, as toolkit-free objects:
// the state of their controls (caption, label text, bar range and position,
// visibility) and their designed layout. Core drives them; the view made by
// the current UI services (none when headless) shows them.
//
//   TProgress_Form progress;
//   progress.ProgressBar1().SetMax(rows - 1);
//   progress.Label1().SetCaption("...");
//   progress.Show();
//   for (...) { ...; progress.ProgressBar1().SetPosition(i); vesk::ui::ProcessMessages(); }

#include <memory>
#include <string_view>

#include "ui/ui_services.h"
#include "rtl/ansi_string.h"

class TComponent;

namespace vesk::ui {

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// A window as designed, in logical pixels; views build their widgets from it.
struct ProgressLayout {
  std::string_view name;  // the window's object name
  std::string_view caption;
  int client_width = 0;
  int client_height = 0;
  std::string_view label_name;
  Rect label;
  int label_font_pixels = 0;  // 0: the toolkit's default font
  std::string_view bar_name;
  Rect bar;
  int bar_min = 0;
  int bar_max = 100;
  int bar_step = 1;
  bool smooth_bar = true;
  bool border_icons = true;  // false: no system menu and no close button
  bool dialog_border = true;  // fixed size, dialog frame
  bool stays_on_top = true;
  bool centred_on_screen = true;
};

class ProgressLabel {
 public:
  const AnsiString& Caption() const { return caption_; }
  void SetCaption(std::string_view text);

 private:
  AnsiString caption_;
};

// A bar's range and position. The position always lies in the range; a
// maximum below the minimum (a count of zero minus one) makes the range empty
// instead of failing, so an empty table is no error.
class ProgressBar {
 public:
  explicit ProgressBar(int min = 0, int max = 100, int step = 1);

  int Min() const { return min_; }
  int Max() const { return max_ < min_ ? min_ : max_; }
  int Position() const { return position_; }
  int Step() const { return step_; }

  void SetMin(int v);
  void SetMax(int v);
  void SetPosition(int v);
  void SetStep(int v) { step_ = v; }
  // Advances by Step; past the maximum it starts again from the minimum, as the
  // platform's bar does.
  void StepIt();

 private:
  int min_;
  int max_;
  int position_;
  int step_;
};

class ProgressWindow {
 public:
  explicit ProgressWindow(const ProgressLayout& layout);
  virtual ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  const ProgressLayout& Layout() const { return layout_; }

  const AnsiString& Caption() const { return caption_; }
  void SetCaption(std::string_view text);

  ProgressLabel& Label1() { return label_; }
  const ProgressLabel& Label1() const { return label_; }
  ProgressBar& ProgressBar1() { return bar_; }
  const ProgressBar& ProgressBar1() const { return bar_; }

  bool Visible() const { return visible_; }
  void Show();
  void Hide();
  void Close() { Hide(); }
  // Brings the view up to date now.
  void Refresh();

  // The toolkit's view; nullptr when headless.
  ProgressView* View() const { return view_.get(); }

 private:
  const ProgressLayout& layout_;
  AnsiString caption_;
  ProgressLabel label_;
  ProgressBar bar_;
  bool visible_ = false;
  std::unique_ptr<ProgressView> view_;
};

// Brings the views of every live progress window up to date (the pump does
// this before it runs pending UI work).
void SyncProgressWindows();

// The layouts of the two windows.
const ProgressLayout& ProgressFormLayout();
const ProgressLayout& ImportDbfProgressFormLayout();

}  // namespace vesk::ui

// The progress window of long operations: "Прогресс выполнения", a label in a
// 19-pixel font above a smooth bar 0..100.
class TProgress_Form : public vesk::ui::ProgressWindow {
 public:
  // The owner is accepted for ported code; the window belongs to its creator.
  explicit TProgress_Form(TComponent* owner = nullptr);
};

// The progress window of the DBF import and the script generators: "Прогресс",
// without border icons, Label1 above ProgressBar1.
class TImport_DBF_Progres_Form : public vesk::ui::ProgressWindow {
 public:
  explicit TImport_DBF_Progres_Form(TComponent* owner = nullptr);
};

// The exported form variables. The library creates its windows per operation
// and leaves these alone; they are null until a host sets them.
extern TProgress_Form* Progress_Form;
extern TImport_DBF_Progres_Form* Import_DBF_Progres_Form;

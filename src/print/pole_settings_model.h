#pragma once

// The field position editor ("Настройка положения полей печатной формы") without
// its window: the list of printable elements, the selection and its mark, the
// coordinates, scrolling with the preview frame, shifting every element, and
// how the editor closes. Moves reach the live report form at once. The Qt
// view (vesk_qt) shows this model and forwards the user's actions; tests drive
// it directly.

#include <optional>
#include <vector>

#include "print/qr_form.h"
#include "rtl/ansi_string.h"

namespace vesk::print {

class PoleSettingsModel {
 public:
  enum class Result { Open, Ok, Cancel };

  // Lists the form's printable elements and selects the first.
  explicit PoleSettingsModel(QrReportForm& form);

  QrReportForm& Form() const { return form_; }
  const std::vector<AnsiString>& Names() const { return names_; }
  // The entry chosen in the list, -1 when none.
  int ListIndex() const { return list_index_; }
  // The marked element; nullptr when the chosen entry names none.
  QrElement* Selected() const { return selected_; }

  // Chooses entry `index` of the list: unmarks the previous element, marks the
  // named one and shows its coordinates.
  void Choose(int index);
  // The coordinates shown (those of the selected element, else 0).
  int X() const;
  int Y() const;
  // New coordinates for the selected element, truncated to whole pixels.
  void SetX(double value);
  void SetY(double value);

  // Scrolling the report form; the vertical one also moves the preview frame.
  const QrScroll& Horizontal() const { return horizontal_; }
  const QrScroll& Vertical() const { return vertical_; }
  void ScrollHorizontally(int position);
  void ScrollVertically(int position);
  // Top of the frame that shows the visible part in the small preview.
  int FrameTop() const { return frame_top_; }

  // Moves every printable element by the shift, truncated to whole pixels.
  void ShiftAll(double dx, double dy);

  // Closing: Save (and Enter) accepts, Cancel (and Esc) declines; restoring
  // defaults accepts with an empty settings text. Each unmarks the selection.
  void Save();
  void Cancel();
  void RestoreDefaults();
  Result Outcome() const { return outcome_; }
  bool RestoreDefaultsChosen() const { return restore_defaults_; }

  static constexpr const char* kCaption = "Настройка положения полей печатной формы";

 private:
  void Close(Result result);

  QrReportForm& form_;
  std::vector<AnsiString> names_;
  int list_index_ = -1;
  QrElement* selected_ = nullptr;
  QrScroll horizontal_;
  QrScroll vertical_;
  int frame_top_ = 100;
  bool restore_defaults_ = false;
  Result outcome_ = Result::Open;
};

}  // namespace vesk::print

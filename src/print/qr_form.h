#pragma once

/// @file
/// A module's report form as the field position editor and QR_Form_Prepare see
/// it, free of any toolkit: the components it owns in creation order (found by
/// name), which of them are printable, their Left and Top in pixels, and the
/// form's caption, visibility and scrolling. The Qt module adapts a QWidget
/// (vesk::qt::QrReportForm); a module passes that adapter where the operations
/// take the report form:
///
///   api->QR_Form_Prepare(err, vesk::qt::QrReportForm(ui->policyForm), "Полис");

#include <string_view>
#include <vector>

#include "rtl/ansi_string.h"

namespace vesk::print {

/// One component of the report form with a place on it.
class QrElement {
 public:
  virtual ~QrElement() = default;
  /// The component's name.
  virtual AnsiString Name() const = 0;
  ///@{
  /// The place on the form, in pixels.
  virtual int Left() const = 0;
  virtual int Top() const = 0;
  virtual void SetLeft(int left) = 0;
  virtual void SetTop(int top) = 0;
  ///@}
  /// The editor's selection mark: red brush (and a label's colour) when marked,
  /// white when not; repainted at once.
  virtual void SetMarked(bool marked) = 0;
};

/// A scroll bar's range and position.
struct QrScroll {
  int max = 0;       ///< the range is 0..max
  int position = 0;  ///< the position in that range
};

/// The report form itself; the caller owns it and its elements.
class QrReportForm {
 public:
  virtual ~QrReportForm() = default;

  /// The printable elements in component order.
  virtual std::vector<QrElement*> Printables() = 0;
  /// The owned component named `name` (printable or not); nullptr when none.
  virtual QrElement* FindComponent(std::string_view name) = 0;

  /// Sets the form's window title.
  virtual void SetCaption(std::string_view caption) = 0;
  /// Shown centred on its owner and maximised, as the editor wants it.
  virtual void ShowForEditing() = 0;
  /// Hides the form.
  virtual void Hide() = 0;

  ///@{
  /// The scroll bars' ranges and positions.
  virtual QrScroll HorizontalScroll() const = 0;
  virtual QrScroll VerticalScroll() const = 0;
  virtual void SetHorizontalScroll(int position) = 0;
  virtual void SetVerticalScroll(int position) = 0;
  ///@}
};

}  // namespace vesk::print

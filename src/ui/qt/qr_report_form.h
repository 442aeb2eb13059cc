#pragma once

/// @file
/// Qt widgets as QuickReport report forms. A module's report form is a widget
/// (usually the page of a QScrollArea); its printable elements are the child
/// widgets that carry the dynamic property "qrPrintable" set to true, found by
/// object name. Left and Top are pixels from the form's top-left corner at
/// 96 dpi, the units Windows workstations store, so settings made on either
/// side apply on both.
///
///   label->setProperty(vesk::qt::kQrPrintable, true);
///   api->QR_Form_Prepare(err, vesk::qt::QrReportForm(ui->policyForm), "Полис");
///   vesk::qt::PrintQrReportForm(ui->policyForm, printer);

class QPrinter;
class QWidget;

namespace vesk::print {
class QrReportForm;
}

namespace vesk::qt {

/// The dynamic property that marks a child widget as a printable element.
inline constexpr const char* kQrPrintable = "qrPrintable";

/// The adapter of `form`, made on first use and living as long as the widget;
/// nullptr for nullptr. Pass it where the QR_* operations take the report form.
vesk::print::QrReportForm* QrReportForm(QWidget* form);

/// Prints the form's printable elements at their places on one page of
/// `printer` (a PDF file in tests). False when the painter cannot start.
bool PrintQrReportForm(QWidget* form, QPrinter& printer);

}  // namespace vesk::qt

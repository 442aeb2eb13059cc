#pragma once

/// @file
/// Widgets seen through the library's control interfaces, so that
/// Comp_Enable_Disable and the Fill_ComboBox_* operations work on Qt forms.
/// A window owns the widgets inside it, like a VCL form; a widget marked with
/// MarkAsOwner (a frame placed on a form) owns those inside it instead. A
/// control's own enabled state is Qt's explicit one: a widget inside a disabled
/// parent is not disabled in its own right.
///
///   int err = 0;
///   api->Comp_Enable_Disable(err, vesk::qt::Control(ui->panel), false);
///   api->Fill_ComboBox_Int(err, vesk::qt::ComboBox(ui->kinds), "select id, name from kinds", "", "");

class QComboBox;
class QWidget;
class TComponent;
class TControl;
class TCustomComboBox;

namespace vesk::qt {

///@{
/// The adapter of `widget`, made on first use and living as long as the widget;
/// for a QComboBox it is a TCustomComboBox. nullptr for nullptr.
TControl* Control(QWidget* widget);
TCustomComboBox* ComboBox(QComboBox* combo);
///@}
/// The widget behind an adapter; nullptr for anything else (a component made
/// without Qt) and for nullptr.
QWidget* Widget(TComponent* component);

/// Makes `widget` own the widgets inside it, as a frame does.
void MarkAsOwner(QWidget* widget);

}  // namespace vesk::qt

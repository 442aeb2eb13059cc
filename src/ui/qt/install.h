#pragma once

/// @file
/// The Qt module's entry: the host calls install() once its QApplication
/// exists, and core's progress windows, message boxes, pumping and clipboard
/// then use Qt, and the report engine serves the FastReport operations. Without
/// it core stays headless. Before the QApplication goes away, the host returns
/// to headless with vesk::ui::Install(nullptr).

class QWidget;

namespace vesk::ui {
class ProgressWindow;
}

namespace vesk::qt {

/// Makes the Qt implementation current, and the Qt dialogs the views of the
/// operations that show one. Message boxes belong to `mainWindow`;
/// without one, to the application's visible main window (a QMainWindow) or
/// else the active window at the time.
void install(QWidget* mainWindow = nullptr);

/// The top-level widget that shows `window`; nullptr when it was made without
/// the Qt implementation.
QWidget* ProgressWidget(const vesk::ui::ProgressWindow& window);

}  // namespace vesk::qt

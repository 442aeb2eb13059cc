#pragma once

// The UI services with Qt Widgets. Calls from a thread other than the
// application's, or after the QApplication is gone, fall back to the headless
// behaviour instead of touching widgets.

#include <QPointer>
#include <QWidget>

#include "ui/ui_services.h"

namespace vesk::qt {

class QtUiServices : public vesk::ui::UiServices {
 public:
  explicit QtUiServices(QWidget* mainWindow);

  std::unique_ptr<vesk::ui::ProgressView> CreateProgressView(const vesk::ui::ProgressWindow& window) override;
  int ShowMessageBox(const vesk::ui::MessageBoxRequest& request) override;
  void ProcessPendingEvents() override;
  bool SetClipboardText(std::u16string_view text) override;
  std::optional<std::u16string> ClipboardText() override;
  AnsiString ApplicationTitle() const override;
  TComponent* MainWindow() const override;
  void RunPoleSettingsEditor(vesk::print::PoleSettingsModel& editor) override;
  void RunWebCamDialog(vesk::ui::WebCamModel& dialog) override;
  void RunKladrDialog(vesk::kladr::AddressFormModel& form, TComponent* owner) override;
  void RunReportPreview(const vesk::ui::ReportPreviewRequest& request) override;
  void RunReportDesigner(const vesk::ui::ReportDesignerRequest& request) override;

 private:
  // The window message boxes belong to, or nullptr.
  QWidget* MessageBoxOwner() const;
  // The window of the caller's owner component when it is one of our widgets'
  // adapters, else MessageBoxOwner().
  QWidget* OwnerWindow(TComponent* owner) const;

  QPointer<QWidget> main_window_;
};

// True on the thread of a live QApplication.
bool GuiAvailable();

}  // namespace vesk::qt

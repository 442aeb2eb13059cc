#pragma once

// UI services for tests: every message box and every view update of a
// progress window is recorded, message boxes are answered from a script, the
// clipboard is a text in memory. Pumping is not throttled unless asked, so
// what a test sees does not depend on time.
//
//   vesk::test::ScopedScriptedUi ui;
//   ui->Answer(IDYES);
//   ... run the operation ...
//   EXPECT_EQ(ui->Boxes().at(0).caption, "Проверка БСО");

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/progress_window.h"
#include "ui/ui_services.h"

namespace vesk::test {

struct MessageBoxRecord {
  std::string text;
  std::string caption;
  unsigned flags = 0;
  int answer = 0;
};

// The state of a progress window when its view was brought up to date.
struct ProgressRecord {
  int window = 0;  // numbered from 1 in creation order
  std::string caption;
  std::string label;
  int min = 0;
  int max = 0;
  int position = 0;
  bool visible = false;
};

class ScriptedUi : public vesk::ui::UiServices {
 public:
  std::unique_ptr<vesk::ui::ProgressView> CreateProgressView(const vesk::ui::ProgressWindow& window) override;
  // Answers with the next scripted answer; with none left, OK for a box with
  // OK only, else the declining answer and a test failure. An answer that is
  // not one of the box's buttons fails the test.
  int ShowMessageBox(const vesk::ui::MessageBoxRequest& request) override;
  void ProcessPendingEvents() override { ++pumps_; }
  std::chrono::milliseconds PumpInterval() const override { return pump_interval_; }
  bool SetClipboardText(std::u16string_view text) override;
  std::optional<std::u16string> ClipboardText() override;
  AnsiString ApplicationTitle() const override { return "vesk_test"; }
  TComponent* MainWindow() const override { return main_window_; }
  // Runs the designer script as the user would work in the window, then
  // returns as the closed window does; without a script, the headless
  // designer (it throws).
  void RunReportDesigner(const vesk::ui::ReportDesignerRequest& request) override;
  // Runs the scripted user of the address form, who acts on it and closes it;
  // without one the form is cancelled, as nobody answered.
  void RunKladrDialog(vesk::kladr::AddressFormModel& form, TComponent* owner) override;

  // Queues answers for the next message boxes, in order.
  void Answer(int answer) { answers_.push_back(answer); }
  int UnusedAnswers() const { return static_cast<int>(answers_.size()); }
  // The user of the next address forms.
  void AnswerKladr(std::function<void(vesk::kladr::AddressFormModel&)> user) { kladr_user_ = std::move(user); }
  int KladrForms() const { return kladr_forms_; }
  // The owner the last address form was shown with.
  TComponent* KladrOwner() const { return kladr_owner_; }

  const std::vector<MessageBoxRecord>& Boxes() const { return boxes_; }
  const std::vector<ProgressRecord>& Progress() const { return progress_; }
  int WindowsCreated() const { return windows_; }
  int Pumps() const { return pumps_; }

  void SetPumpInterval(std::chrono::milliseconds interval) { pump_interval_ = interval; }
  // A clipboard that cannot be opened refuses to take text.
  void SetClipboardAvailable(bool available) { clipboard_available_ = available; }
  void SetClipboard(std::optional<std::u16string> text) { clipboard_ = std::move(text); }

  void SetMainWindow(TComponent* window) { main_window_ = window; }
  // What the user does in the next designers: check the request, press Save.
  using DesignerScript = std::function<void(const vesk::ui::ReportDesignerRequest&)>;
  void OnDesigner(DesignerScript script) { designer_ = std::move(script); }
  int DesignersRun() const { return designers_; }

  // Called by the views.
  void Record(ProgressRecord record) { progress_.push_back(std::move(record)); }

 private:
  std::deque<int> answers_;
  std::function<void(vesk::kladr::AddressFormModel&)> kladr_user_;
  int kladr_forms_ = 0;
  TComponent* kladr_owner_ = nullptr;
  std::vector<MessageBoxRecord> boxes_;
  std::vector<ProgressRecord> progress_;
  int windows_ = 0;
  int pumps_ = 0;
  std::chrono::milliseconds pump_interval_{0};
  bool clipboard_available_ = true;
  std::optional<std::u16string> clipboard_;
  TComponent* main_window_ = nullptr;
  DesignerScript designer_;
  int designers_ = 0;
};

// Installs a ScriptedUi for the lifetime of the object.
class ScopedScriptedUi {
 public:
  ScopedScriptedUi();
  ScriptedUi& operator*() const { return *ui_; }
  ScriptedUi* operator->() const { return ui_; }

 private:
  explicit ScopedScriptedUi(std::unique_ptr<ScriptedUi> ui);

  ScriptedUi* ui_;
  vesk::ui::ScopedUiServices guard_;
};

}  // namespace vesk::test

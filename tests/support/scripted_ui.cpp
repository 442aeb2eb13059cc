#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "kladr/address_form_model.h"

namespace vesk::test {

namespace {

class ScriptedProgressView : public vesk::ui::ProgressView {
 public:
  ScriptedProgressView(ScriptedUi& ui, int number) : ui_(ui), number_(number) {}

  void Sync(const vesk::ui::ProgressWindow& window) override {
    ui_.Record({number_, window.Caption(), window.Label1().Caption(), window.ProgressBar1().Min(),
                window.ProgressBar1().Max(), window.ProgressBar1().Position(), window.Visible()});
  }

 private:
  ScriptedUi& ui_;
  int number_;
};

}  // namespace

std::unique_ptr<vesk::ui::ProgressView> ScriptedUi::CreateProgressView(const vesk::ui::ProgressWindow& /*window*/) {
  return std::make_unique<ScriptedProgressView>(*this, ++windows_);
}

void ScriptedUi::RunReportDesigner(const vesk::ui::ReportDesignerRequest& request) {
  if (!designer_) {
    UiServices::RunReportDesigner(request);
    return;
  }
  ++designers_;
  designer_(request);
}

int ScriptedUi::ShowMessageBox(const vesk::ui::MessageBoxRequest& request) {
  const std::vector<int> buttons = vesk::ui::MessageBoxButtons(request.flags);
  int answer = 0;
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
    if (std::find(buttons.begin(), buttons.end(), answer) == buttons.end())
      ADD_FAILURE() << "scripted answer " << answer << " is not a button of the box \"" << request.caption
                    << "\": " << request.text;
  } else {
    answer = vesk::ui::CancellingMessageBoxAnswer(request.flags);
    if (buttons.size() > 1)
      ADD_FAILURE() << "no scripted answer for the box \"" << request.caption << "\": " << request.text;
  }
  boxes_.push_back({request.text, request.caption, request.flags, answer});
  return answer;
}

void ScriptedUi::RunKladrDialog(vesk::kladr::AddressFormModel& form, TComponent* owner) {
  ++kladr_forms_;
  kladr_owner_ = owner;
  if (kladr_user_)
    kladr_user_(form);
  else
    form.Cancel();
}

bool ScriptedUi::SetClipboardText(std::u16string_view text) {
  if (!clipboard_available_) return false;
  clipboard_ = std::u16string(text);
  return true;
}

std::optional<std::u16string> ScriptedUi::ClipboardText() {
  if (!clipboard_available_) return std::nullopt;
  return clipboard_;
}

ScopedScriptedUi::ScopedScriptedUi() : ScopedScriptedUi(std::make_unique<ScriptedUi>()) {}

ScopedScriptedUi::ScopedScriptedUi(std::unique_ptr<ScriptedUi> ui) : ui_(ui.get()), guard_(std::move(ui)) {}

}  // namespace vesk::test

/*
 * Keeps the process's current UiServices: an installed implementation, or the headless default
 * while none is installed. ScopedUiServices installs one for a scope and puts back the previous
 * one on destruction. Pumping goes through one shared throttle, so ProcessMessages pumps at most
 * once per the services' interval, while ProcessMessagesNow always pumps. It also holds the base
 * fallbacks for dialogs and the helpers that map message-box flags to buttons and answers.
 */
#include "ui/ui_services.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "kladr/address_form_model.h"
#include "print/pole_settings_model.h"
#include "ui/progress_window.h"
#include "ui/ui_headless.h"
#include "ui/webcam_model.h"

namespace vesk::ui {

namespace {

struct CurrentState {
  std::unique_ptr<UiServices> installed;
  PumpThrottle throttle;
};

CurrentState& State() {
  static CurrentState state;
  return state;
}

void Pump(UiServices& services) {
  // Progress windows are synchronised before pending events are processed.
  SyncProgressWindows();
  services.ProcessPendingEvents();
}

}  // namespace

// Services that do not override these dialogs cancel the model at once. The report windows throw
// instead.
void UiServices::RunPoleSettingsEditor(vesk::print::PoleSettingsModel& editor) { editor.Cancel(); }
void UiServices::RunWebCamDialog(WebCamModel& dialog) { dialog.Cancel(); }
void UiServices::RunKladrDialog(vesk::kladr::AddressFormModel& form, TComponent*) { form.Cancel(); }
void UiServices::RunReportPreview(const ReportPreviewRequest&) {
  throw std::runtime_error("the report preview window is not available without the Qt UI services");
}
void UiServices::RunReportDesigner(const ReportDesignerRequest&) {
  throw std::runtime_error("the report designer is not available without the Qt UI services");
}

UiServices& Current() {
  auto& installed = State().installed;
  return installed ? *installed : DefaultHeadless();
}

std::unique_ptr<UiServices> Install(std::unique_ptr<UiServices> services) {
  return std::exchange(State().installed, std::move(services));
}

ScopedUiServices::ScopedUiServices(std::unique_ptr<UiServices> services)
    : installed_(services.get()), previous_(Install(std::move(services))) {
  // Installing a null pointer uninstalls, so Current() then returns the headless default, and
  // `installed_` points there.
  if (installed_ == nullptr) installed_ = &Current();
}

ScopedUiServices::~ScopedUiServices() { Install(std::move(previous_)); }

// True when forced, on the first call, or once `interval` has passed since the last true; it then
// records `now`. With 50 ms, after a pump at 0, a call at 30 gives false and one at 60 gives true.
bool PumpThrottle::Due(TimePoint now, std::chrono::milliseconds interval) {
  if (!forced_ && last_ && now - *last_ < interval) return false;
  forced_ = false;
  last_ = now;
  return true;
}

void ProcessMessages() {
  UiServices& services = Current();
  if (!State().throttle.Due(std::chrono::steady_clock::now(), services.PumpInterval())) return;
  Pump(services);
}

void ProcessMessagesNow() {
  // A zero interval always reports due; it clears a pending force and restarts the interval from
  // now before the unconditional pump.
  State().throttle.Due(std::chrono::steady_clock::now(), std::chrono::milliseconds::zero());
  Pump(Current());
}

void RequestPump() { State().throttle.Force(); }

std::vector<int> MessageBoxButtons(unsigned flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_RETRYCANCEL:
      return {IDRETRY, IDCANCEL};
    // Set values with no case of their own (6..15) are treated as a box with OK only.
    default:
      return {IDOK};
  }
}

int DefaultMessageBoxAnswer(unsigned flags) {
  const std::vector<int> buttons = MessageBoxButtons(flags);
  // The default-button bits give a zero-based index: MB_YESNO | MB_DEFBUTTON2 gives 1, which is
  // IDNO. An index past the set, as in MB_OK | MB_DEFBUTTON3, falls back to the first button.
  const std::size_t index = (flags & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

int CancellingMessageBoxAnswer(unsigned flags) {
  const std::vector<int> buttons = MessageBoxButtons(flags);
  // Cancel is preferred over No, and No over Abort: MB_YESNOCANCEL gives IDCANCEL,
  // MB_ABORTRETRYIGNORE gives IDABORT, and MB_OK falls through to IDOK.
  for (int answer : {IDCANCEL, IDNO, IDABORT}) {
    if (std::find(buttons.begin(), buttons.end(), answer) != buttons.end()) return answer;
  }
  return buttons.front();
}

AnsiString MessageBoxLogLine(std::string_view caption, std::string_view text) {
  AnsiString line = "Информация: ";
  line += caption;
  line += ": ";
  line += text;
  return line;
}

int ShowMessageBox(std::string_view text, std::string_view caption, unsigned flags,
                   std::function<void(const AnsiString&)> log) {
  MessageBoxRequest request{AnsiString(text), AnsiString(caption), flags, std::move(log)};
  return Current().ShowMessageBox(request);
}

}  // namespace vesk::ui

#pragma once

/// @file
/// The user-interface services core calls: progress windows, message boxes,
/// pumping pending UI work, the clipboard. One implementation is current for
/// the process. Until a host installs one (the Qt module's vesk::qt::install),
/// core runs headless: no windows, message boxes answered by a policy and
/// logged, no clipboard.
///
/// Everything here is used from the host's UI thread only.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "print/report_engine.h"
#include "ui/ui_constants.h"
#include "rtl/ansi_string.h"

class vesk_api;
class TComponent;

namespace vesk::print {
class PoleSettingsModel;
}

namespace vesk::kladr {
class AddressFormModel;
}

namespace vesk::ui {

class ProgressWindow;
class WebCamModel;

/// Pending UI work is pumped at most this often by ProcessMessages.
inline constexpr std::chrono::milliseconds kPumpInterval{50};

/// The toolkit side of one progress window. The window keeps its own state;
/// its view reads it in Sync, which runs when the window is shown or hidden,
/// on Refresh and when the UI is pumped, never on every position change.
class ProgressView {
 public:
  virtual ~ProgressView() = default;
  /// Brings the view up to `window`'s state.
  virtual void Sync(const ProgressWindow& window) = 0;
};

/// What a message box shows.
struct MessageBoxRequest {
  AnsiString text;     ///< the message
  AnsiString caption;  ///< the window title
  unsigned flags = MB_OK;  ///< button set | icon | default button
  /// Receives the information line of a box that nobody sees (a headless
  /// answer); the API layer passes it to Internal_SetLastError. May be empty.
  std::function<void(const AnsiString&)> log;
};

/// A laid-out report shown page by page. `print` prints it the way a print
/// without preview does (the preview's Print button).
struct ReportPreviewRequest {
  vesk::report::Report* report = nullptr;   ///< the report, the caller's
  std::vector<vesk::report::DataSet> data;  ///< the datasets it is laid out over
  AnsiString caption;                       ///< the window title
  std::function<void()> print;              ///< the Print button's action
};

/// One report object's place, in template units (pixels at 96 dpi).
struct ReportObjectBounds {
  std::string name;  ///< the object's name in the template
  ///@{
  /// The object's place and size.
  double left = 0, top = 0, width = 0, height = 0;
  ///@}
};

/// The report designer. Non-modal: RunReportDesigner returns when its window
/// closes and keeps the application responsive meanwhile.
struct ReportDesignerRequest {
  AnsiString caption;                               ///< the form name
  std::string templateBytes;                        ///< the stored template; empty: a new report
  std::vector<vesk::report::DataSet> data;          ///< UserData, UserData_2, ...
  TComponent* owner = nullptr;                      ///< the caller's owner, else the host's main window (MainWindow)
  bool setupMode = false;                           ///< Save stores the user's adjustments, not the template
  std::vector<ReportObjectBounds> adjustments;      ///< applied to the loaded template before it shows
  /// The Save command. Template mode: the edited template. Setup mode: every report object's bounds,
  /// in template order. Each throws with the reason when nothing was stored (the designer shows it).
  std::function<void(const std::string& templateBytes)> saveTemplate;
  /// See saveTemplate.
  std::function<void(const std::vector<ReportObjectBounds>& objects)> saveAdjustments;
};

/// The toolkit behind core's windows; vesk::qt::install makes the Qt one
/// current, and a host may install its own.
class UiServices {
 public:
  virtual ~UiServices() = default;

  /// The view of a newly constructed progress window; nullptr when there is
  /// nothing to show it on.
  virtual std::unique_ptr<ProgressView> CreateProgressView(const ProgressWindow& window) = 0;

  /// Shows a modal message box and returns the pressed button's IDOK..IDNO.
  virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;

  /// Runs the UI work that is pending now and returns. Not throttled: core
  /// calls ProcessMessages below instead.
  virtual void ProcessPendingEvents() = 0;
  /// The least time between two pumps through ProcessMessages.
  virtual std::chrono::milliseconds PumpInterval() const { return kPumpInterval; }

  /// Puts Unicode text on the clipboard; false when the clipboard cannot be
  /// used (nothing changes then).
  virtual bool SetClipboardText(std::u16string_view text) = 0;
  /// The clipboard's Unicode text; nullopt when it holds none or cannot be read.
  virtual std::optional<std::u16string> ClipboardText() = 0;

  /// The caption of a plain message (the application's title).
  virtual AnsiString ApplicationTitle() const = 0;

  /// The host's main window as a component: the owner of what an operation
  /// creates when its caller passes no owner. nullptr when there is none (the
  /// default: no windows), and then such things have no owner.
  virtual TComponent* MainWindow() const { return nullptr; }

  ///@{
  /// The modal dialogs: each shows its model and returns once the model is
  /// closed. Without windows nobody can answer, so the default closes them
  /// with Cancel at once.
  virtual void RunPoleSettingsEditor(vesk::print::PoleSettingsModel& editor);
  virtual void RunWebCamDialog(WebCamModel& dialog);
  ///@}
  /// The address form, belonging to `owner`'s window when it has one.
  virtual void RunKladrDialog(vesk::kladr::AddressFormModel& form, TComponent* owner);
  /// The report preview window, modal; returns when it is closed. Without
  /// windows there is nothing to preview on: the default throws.
  virtual void RunReportPreview(const ReportPreviewRequest& request);
  /// The report designer; returns when its window closes. Without windows
  /// nobody can design: the default throws.
  virtual void RunReportDesigner(const ReportDesignerRequest& request);
};

/// The current implementation: the installed one, else the process's headless
/// default (see ui_headless.h).
UiServices& Current();

/// Makes `services` current and returns the one installed before (nullptr when
/// that was the headless default). Installing nullptr returns to the default.
/// Progress windows keep the view they were made with.
std::unique_ptr<UiServices> Install(std::unique_ptr<UiServices> services);

/// Installs `services` for a scope (tests) and puts the previous one back.
class ScopedUiServices {
 public:
  /// Installs `services` (null: the headless default) until the scope ends.
  explicit ScopedUiServices(std::unique_ptr<UiServices> services);
  /// Puts the previous implementation back.
  ~ScopedUiServices();
  ScopedUiServices(const ScopedUiServices&) = delete;
  ScopedUiServices& operator=(const ScopedUiServices&) = delete;

  /// The installed implementation.
  UiServices& Services() const { return *installed_; }

 private:
  UiServices* installed_;
  std::unique_ptr<UiServices> previous_;
};

/// Lets the UI process pending messages: cheap enough for every iteration of a
/// loop over bytes or rows, because it pumps only when PumpInterval has passed
/// since the last pump (or a window asked for a prompt pump, see RequestPump).
/// Each pump first brings the views of the live progress windows up to date.
void ProcessMessages();
/// The same without the time check, for waits that pump on their own schedule.
void ProcessMessagesNow();
/// Makes the next ProcessMessages pump whatever the time: a window just shown
/// or a new label text should appear before the next long step.
void RequestPump();

/// Decides whether a pump is due: at most one per interval.
class PumpThrottle {
 public:
  /// A point on the steady clock.
  using TimePoint = std::chrono::steady_clock::time_point;

  /// True (and the time noted) when `interval` has passed since the last true
  /// answer, on the first call and after Force.
  bool Due(TimePoint now, std::chrono::milliseconds interval);
  /// Makes the next Due true whatever the time.
  void Force() { forced_ = true; }

 private:
  std::optional<TimePoint> last_;
  bool forced_ = false;
};

/// Message boxes through the current implementation. `flags` takes the MB_*
/// constants; the result is IDOK..IDNO.
int ShowMessageBox(std::string_view text, std::string_view caption, unsigned flags,
                   std::function<void(const AnsiString&)> log = {});

/// The information line a box that nobody sees leaves in the log.
AnsiString MessageBoxLogLine(std::string_view caption, std::string_view text);

/// The buttons of a box with `flags`, in their order, as IDOK..IDNO.
std::vector<int> MessageBoxButtons(unsigned flags);
/// The answer of the button a box's flags make the default (MB_DEFBUTTONn), the
/// first button when that one does not exist.
int DefaultMessageBoxAnswer(unsigned flags);
/// The answer that declines: Cancel, No or Abort where the box has one, else OK.
int CancellingMessageBoxAnswer(unsigned flags);

}  // namespace vesk::ui

namespace vesk::api {

/// A message box shown for `api`; a headless answer logs through the object's
/// Internal_SetLastError as information.
int ShowMessageBox(vesk_api& api, std::string_view text, std::string_view caption, unsigned flags);
/// A plain message: OK button, no icon, the application's title as caption.
void ShowMessage(vesk_api& api, std::string_view text);

}  // namespace vesk::api

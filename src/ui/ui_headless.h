#pragma once

// The UI services of a process without a screen: no windows, pumping does
// nothing, no clipboard. Message boxes are answered by a policy: an answer
// set per button set, else the box's declining answer (Cancel, No, Abort; OK
// for a box with OK only) unless the policy says the default button. Each box
// leaves "Информация: " + caption + ": " + text in the request's log and in
// the process-wide sink, when set.

#include <functional>
#include <map>

#include "ui/ui_services.h"

namespace vesk::ui {

class HeadlessUi : public UiServices {
 public:
  enum class Unanswered {
    kDecline,        // Cancel, No or Abort where the box has it, else OK
    kDefaultButton,  // the button MB_DEFBUTTONn names, else the first
  };

  std::unique_ptr<ProgressView> CreateProgressView(const ProgressWindow& window) override;
  int ShowMessageBox(const MessageBoxRequest& request) override;
  void ProcessPendingEvents() override {}
  bool SetClipboardText(std::u16string_view text) override;
  std::optional<std::u16string> ClipboardText() override;
  AnsiString ApplicationTitle() const override;

  // The answer for boxes with the button set in `flags` (MB_OK .. MB_RETRYCANCEL);
  // std::invalid_argument when the answer is not one of that set's buttons.
  void SetAnswer(unsigned buttonSet, int answer);
  void ClearAnswers() { answers_.clear(); }
  void SetUnanswered(Unanswered policy) { unanswered_ = policy; }
  // Also receives every box's information line (the command-line tool prints it).
  void SetLogSink(std::function<void(const AnsiString&)> sink) { sink_ = std::move(sink); }

 private:
  std::map<unsigned, int> answers_;
  Unanswered unanswered_ = Unanswered::kDecline;
  std::function<void(const AnsiString&)> sink_;
};

// The process's default implementation, current while nothing is installed;
// its policy may be set at any time.
HeadlessUi& DefaultHeadless();

}  // namespace vesk::ui

/*
 * Implements the screenless services: no progress view, no clipboard, and an application title
 * read from the running executable. Each message box first leaves its information line in the
 * request's log and in the sink. It then returns the answer set for its button set, or else one
 * chosen by the unanswered policy.
 */
#include "ui/ui_headless.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "ui/progress_window.h"

namespace vesk::ui {

std::unique_ptr<ProgressView> HeadlessUi::CreateProgressView(const ProgressWindow& /*window*/) { return nullptr; }

int HeadlessUi::ShowMessageBox(const MessageBoxRequest& request) {
  const AnsiString line = MessageBoxLogLine(request.caption, request.text);
  if (request.log) request.log(line);
  if (sink_) sink_(line);
  // Only the button-set bits are looked up: MB_YESNO | MB_ICONQUESTION (0x24) finds the answer
  // stored under 4.
  if (auto it = answers_.find(request.flags & MB_TYPEMASK); it != answers_.end()) return it->second;
  return unanswered_ == Unanswered::kDefaultButton ? DefaultMessageBoxAnswer(request.flags)
                                                   : CancellingMessageBoxAnswer(request.flags);
}

void HeadlessUi::SetAnswer(unsigned buttonSet, int answer) {
  const std::vector<int> buttons = MessageBoxButtons(buttonSet);
  // The key must be a bare button set with no icon or default bits, and the answer must be one of
  // its buttons; SetAnswer(MB_YESNO, IDOK) throws.
  if ((buttonSet & ~MB_TYPEMASK) != 0 || std::find(buttons.begin(), buttons.end(), answer) == buttons.end())
    throw std::invalid_argument("the answer " + std::to_string(answer) + " is not a button of the set " +
                                std::to_string(buttonSet));
  answers_[buttonSet] = answer;
}

bool HeadlessUi::SetClipboardText(std::u16string_view /*text*/) { return false; }

std::optional<std::u16string> HeadlessUi::ClipboardText() { return std::nullopt; }

AnsiString HeadlessUi::ApplicationTitle() const {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // The executable's file name without extension; empty when /proc/self/exe cannot be read.
  return ec ? AnsiString() : exe.stem().string();
}

HeadlessUi& DefaultHeadless() {
  static HeadlessUi headless;
  return headless;
}

}  // namespace vesk::ui

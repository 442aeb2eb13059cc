#pragma once

// The desktop's default mail program, reached through xdg-email. It always
// opens the program's compose window with the message filled in; the user
// sends it. The exit status plays the part of the result code.

#include <chrono>
#include <string>
#include <vector>

namespace vesk::external {

struct DraftMail {
  std::vector<std::string> to;
  std::string subject;
  std::string body;
  std::vector<std::string> attachments;  // paths
};

// Runs `xdg-email` (found on PATH) and returns its exit status; a program
// stopped by a signal gives 128 + the signal. Throws std::runtime_error when
// xdg-email cannot be started, and when it runs longer than `limit` (it is
// then ended). Throws std::invalid_argument, before anything runs, for an
// address that xdg-email would take for an option or a mailto: URI (one
// beginning with "-" or "mailto:", or holding "?").
int RunDefaultMailProgram(const DraftMail& draft, std::chrono::seconds limit);

}  // namespace vesk::external

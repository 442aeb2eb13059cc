#pragma once

// Runs an outside program without a shell (found on PATH), bounded in time:
// the print and view commands and LibreOffice.

#include <chrono>
#include <string>
#include <vector>

namespace vesk::print {

struct ProgramRun {
  std::vector<std::string> args;  // args[0] is the program
  std::chrono::seconds timeout{60};
  std::string what;        // how failures name it: "the print command lp"
  bool quiet = false;      // its output goes to /dev/null
  bool leave_running = false;  // at the timeout it is left to run instead of killed
};

// Throws std::runtime_error when the program cannot start, fails, or (unless
// left running) does not finish in time.
void RunProgram(const ProgramRun& run);

}  // namespace vesk::print

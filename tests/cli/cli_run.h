#pragma once

// Runs the real `vesk` binary in a test's temporary application folder.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "support/app_dir_fixture.h"

namespace vesk::test {

struct CliRun {
  int exit = -1;
  std::string out;  // standard output and standard error together
};

class CliTest : public AppDirTest {
 protected:
  // Runs the tool with `args` (shell words) in the test's application folder;
  // `env` (shell assignments) goes before it.
  CliRun Vesk(const std::string& args, const std::string& env = "") {
    const std::string command =
        "cd '" + appDir().string() + "' && " + env + " '" VESK_CLI_PATH "' " + args + " 2>&1";
    CliRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }
};

}  // namespace vesk::test

#pragma once

// The fixture of the tool's tests: the real `vesk` binary run in the test's
// temporary application folder.

#include <string>

#include "support/app_dir_fixture.h"
#include "support/cli_runner.h"

namespace vesk::test {

class CliTest : public AppDirTest {
 protected:
  // Runs the tool with `args` (shell words); `env` (words for env(1)) changes its environment.
  CliRun Vesk(const std::string& args, const std::string& env = "") { return RunVesk(appDir(), args, env); }
};

}  // namespace vesk::test

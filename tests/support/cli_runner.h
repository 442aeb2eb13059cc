#pragma once

// Runs the real `vesk` binary (VESK_CLI_PATH, defined for every test program)
// in a folder: one run, or several processes side by side.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace vesk::test {

struct CliRun {
  int exit = -1;
  std::string out;  // standard output and standard error together
};

namespace detail {

inline FILE* StartVesk(const std::filesystem::path& folder, const std::string& args, const std::string& env) {
  const std::string command = "cd '" + folder.string() + "' && env " + env + " '" VESK_CLI_PATH "' " + args + " 2>&1";
  return ::popen(command.c_str(), "r");
}

inline CliRun FinishVesk(FILE* pipe) {
  CliRun run;
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer;
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.out.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace detail

// Runs the tool with `args` (shell words) in `folder` and waits for it;
// `env` (words for env(1): assignments, -u NAME) changes its environment.
inline CliRun RunVesk(const std::filesystem::path& folder, const std::string& args, const std::string& env = "") {
  return detail::FinishVesk(detail::StartVesk(folder, args, env));
}

// Starts one process per entry of `commands` (shell text in which "VESK"
// stands for the tool) before waiting for any, so they run at the same time.
inline std::vector<CliRun> RunVeskTogether(const std::filesystem::path& folder,
                                           const std::vector<std::string>& commands) {
  std::vector<FILE*> pipes;
  for (std::string command : commands) {
    for (std::size_t at; (at = command.find("VESK")) != std::string::npos;)
      command.replace(at, 4, "'" VESK_CLI_PATH "'");
    pipes.push_back(::popen(("cd '" + folder.string() + "' && { " + command + "; } 2>&1").c_str(), "r"));
  }
  std::vector<CliRun> runs;
  for (FILE* pipe : pipes) runs.push_back(detail::FinishVesk(pipe));
  return runs;
}

}  // namespace vesk::test

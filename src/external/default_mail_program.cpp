/*
 * Runs the desktop's xdg-email tool to open a compose window for a draft and waits for it to
 * finish. RunDefaultMailProgram builds the argument list, rejecting recipient texts that xdg-email
 * would read as an option or a mailto: URI, then starts the program directly without a shell. It
 * polls the child until the time limit, turning the exit status into the return value.
 */
#include "external/default_mail_program.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "rtl/ansi_string.h"

// The child gets the caller's environment, so the mail program sees the same desktop session
// variables.
extern char** environ;

namespace vesk::external {

namespace {

// Why: xdg-email takes an argument beginning with "-" for an option and one
// beginning with "mailto:" for the whole draft (its recipients, Cc, Bcc and
// attach= of any local file), and "?" starts a mailto query.
void RefuseArgumentLikeAddress(const std::string& address) {
  const std::string trimmed = rtl::TrimLeft(address);
  if (!trimmed.empty() && trimmed.front() == '-')
    throw std::invalid_argument("адрес получателя не может начинаться с \"-\": \"" + address + "\"");
  // Only the first seven characters are lowercased and compared, so "MAILTO:a@b" is refused as
  // well.
  if (rtl::LowerCase(trimmed.substr(0, 7)) == "mailto:")
    throw std::invalid_argument("адрес получателя не может начинаться с \"mailto:\": \"" + address + "\"");
  // Unlike the checks above, this one looks at the untrimmed text, but "?" is refused anywhere.
  if (address.find('?') != std::string::npos)
    throw std::invalid_argument("адрес получателя не может содержать \"?\": \"" + address + "\"");
}

}  // namespace

int RunDefaultMailProgram(const DraftMail& draft, std::chrono::seconds limit) {
  // Subject and body are separate argv entries, so their spaces and quotes reach xdg-email intact
  // without any shell quoting.
  std::vector<std::string> args = {"xdg-email", "--utf8", "--subject", draft.subject, "--body", draft.body};
  for (const auto& path : draft.attachments) {
    args.push_back("--attach");
    args.push_back(path);
  }
  for (const auto& address : draft.to) {
    RefuseArgumentLikeAddress(address);
    args.push_back(address);
  }
  std::vector<char*> argv;
  // Non-const data() is needed because posix_spawnp takes char* const[]; args must outlive argv.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  // posix_spawnp returns the error number instead of setting errno, which is why rc is passed to
  // strerror.
  const int rc = ::posix_spawnp(&pid, "xdg-email", nullptr, nullptr, argv.data(), environ);
  if (rc != 0) throw std::runtime_error("не удалось запустить xdg-email: " + std::string(std::strerror(rc)));

  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    // A program killed by SIGTERM (15) gives 143 here.
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // EINTR just leads to another poll.
    if (done < 0 && errno != EINTR) throw std::runtime_error("xdg-email: " + std::string(std::strerror(errno)));
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, &status, 0);
      throw std::runtime_error("xdg-email не завершился за " + std::to_string(limit.count()) + " с");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace vesk::external

#include "support/child_process.h"
#include "support/test_database.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <stdexcept>

namespace vesk::test {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kPaused = 'P';
constexpr char kGo = 'G';

// Waits until `fd` can be read or `deadline` passes.
bool Readable(int fd, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int n = ::poll(&p, 1, static_cast<int>(left));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

ChildProcess::ChildProcess(const Body& body) {
  int signal[2], go[2], result[2];
  if (::pipe(signal) != 0 || ::pipe(go) != 0 || ::pipe(result) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::close(signal[0]);
    ::close(go[1]);
    ::close(result[0]);
    signal_write_ = signal[1];
    go_read_ = go[0];
    int code = 0;
    std::string text;
    try {
      text = body(*this);
    } catch (const std::exception& e) {
      text = e.what();
      code = 1;
    }
    WriteAll(result[1], text);
    ::_exit(code);
  }
  ::close(signal[1]);
  ::close(go[0]);
  ::close(result[1]);
  signal_read_ = signal[0];
  go_write_ = go[1];
  result_read_ = result[0];
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !finished_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  for (int fd : {signal_read_, go_write_, result_read_})
    if (fd >= 0) ::close(fd);
}

void ChildProcess::Pause() {
  char c = kPaused;
  if (::write(signal_write_, &c, 1) != 1 || ::read(go_read_, &c, 1) != 1) ::_exit(2);
}

bool ChildProcess::WaitForPause(std::chrono::milliseconds limit) {
  char c = 0;
  return Readable(signal_read_, Clock::now() + limit) && ::read(signal_read_, &c, 1) == 1 && c == kPaused;
}

void ChildProcess::Continue() {
  const char c = kGo;
  if (::write(go_write_, &c, 1) != 1) throw std::runtime_error("the child is gone");
}

ChildProcess::Result ChildProcess::Finish(std::chrono::milliseconds limit) {
  Result r;
  const auto deadline = Clock::now() + limit;
  char buffer[4096];
  for (;;) {
    if (!Readable(result_read_, deadline)) {
      ::kill(pid_, SIGKILL);
      r.text += "[killed: no end within " + std::to_string(limit.count()) + " ms]";
      break;
    }
    const ssize_t n = ::read(result_read_, buffer, sizeof buffer);
    if (n <= 0) break;
    r.text.append(buffer, static_cast<std::size_t>(n));
  }
  int status = 0;
  ::waitpid(pid_, &status, 0);
  finished_ = true;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return r;
}

std::vector<ChildProcess::Result> RunAtOnce(int count, const std::function<std::string(int index)>& body,
                                            std::chrono::milliseconds limit) {
  std::vector<std::unique_ptr<ChildProcess>> children;
  for (int i = 0; i < count; ++i)
    children.push_back(std::make_unique<ChildProcess>([&body, i](ChildProcess& self) {
      self.Pause();
      return body(i);
    }));
  std::vector<ChildProcess::Result> results(static_cast<std::size_t>(count));
  bool allPaused = true;
  for (auto& c : children) allPaused = c->WaitForPause(limit) && allPaused;
  if (allPaused)
    for (auto& c : children) c->Continue();
  for (std::size_t i = 0; i < children.size(); ++i) results[i] = children[i]->Finish(allPaused ? limit : 1ms);
  return results;
}

std::unique_ptr<vesk_api_032> ChildApi() {
  auto api = std::make_unique<vesk_api_032>(17, nullptr, false, HostCallback(), nullptr, nullptr);
  int err = 0;
  const TestDatabase& d = CurrentTestDatabase();
  api->BuildConnectionString(err, d.kind, d.server, d.user, d.password, d.database);
  if (err == 0) api->dbConnect(err);
  if (err != 0) throw std::runtime_error("child connection failed: " + api->LastMessage());
  return api;
}

}  // namespace vesk::test

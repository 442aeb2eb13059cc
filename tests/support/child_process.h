#pragma once

// Real processes against one database file: a forked child runs a body with
// API objects of its own and hands a text back through a pipe. Every wait of
// the parent is bounded; a child still running at its limit is killed.
// Fork only while the parent holds no open connection (SQLite connections
// must not cross a fork).

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/Tvesk_api.h"

namespace vesk::test {

using namespace std::chrono_literals;

class ChildProcess {
 public:
  // The body's text is the child's result; an exception ends the child with
  // exit code 1 and its message as the text.
  using Body = std::function<std::string(ChildProcess& self)>;
  struct Result {
    int exitCode = -1;  // -signal when killed
    std::string text;
  };

  explicit ChildProcess(const Body& body);  // forks at once
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // In the child: tells the parent it got here and waits until the parent
  // lets it go on (the child ends when the parent is gone).
  void Pause();
  // In the parent: waits for the child's Pause; false when the child ended
  // first or `limit` passed.
  bool WaitForPause(std::chrono::milliseconds limit = 30s);
  void Continue();
  // In the parent: waits for the child's end and its text.
  Result Finish(std::chrono::milliseconds limit = 60s);

 private:
  pid_t pid_ = -1;
  int signal_read_ = -1, signal_write_ = -1;  // child -> parent pauses
  int go_read_ = -1, go_write_ = -1;          // parent -> child
  int result_read_ = -1;
  bool finished_ = false;
};

// `count` children that start their bodies together (each pauses first, and
// all go on once every one has paused); their results in order.
std::vector<ChildProcess::Result> RunAtOnce(int count, const std::function<std::string(int index)>& body,
                                            std::chrono::milliseconds limit = 60s);

// In a child: an API object of the newest class on the tests' database file
// (test.db of the application folder, or CurrentTestDatabase()). Throws when
// it cannot connect.
std::unique_ptr<vesk_api_032> ChildApi();

}  // namespace vesk::test

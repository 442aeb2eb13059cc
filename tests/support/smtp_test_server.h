#pragma once

// A real SMTP server (aiosmtpd on Debian's python3) on a free loopback port,
// started for one test and stopped with it. Every message it accepts is read
// back decoded, as JSON (see tests/data/mail/smtp_server.py).

#include <sys/types.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vesk::test {

class SmtpTestServer {
 public:
  // `args` go to the script after the output folder (--user, --password, --refuse).
  SmtpTestServer(const std::filesystem::path& folder, const std::vector<std::string>& args = {});
  ~SmtpTestServer();
  SmtpTestServer(const SmtpTestServer&) = delete;
  SmtpTestServer& operator=(const SmtpTestServer&) = delete;

  int Port() const { return port_; }
  // The messages accepted so far, in order.
  std::vector<nlohmann::json> Messages() const;
  // The verb of every command received so far, in order ("EHLO", "AUTH", ...).
  std::vector<std::string> Commands() const;

 private:
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  int to_server_ = -1;
  int port_ = 0;
};

// A loopback port on which nothing listens.
int UnusedPort();

}  // namespace vesk::test

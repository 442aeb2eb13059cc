#pragma once

// One SMTP session through libcurl: connect, EHLO, STARTTLS by the setting,
// AUTH LOGIN when a user name is given (over TLS unless the setting is
// Never), the envelope, the message, QUIT.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "external/mail_settings.h"

namespace vesk::external {

struct SmtpSession {
  std::string host;
  int port = 25;
  std::string user;      // empty: no authentication, whatever the password
  std::string password;  // never logged
  std::string envelopeFrom;
  std::vector<std::string> recipients;  // bare addresses
  SmtpTls tls = SmtpTls::IfOffered;
  std::chrono::seconds connectTimeout{15};
  std::chrono::seconds timeout{300};
  std::string caFile;
};

// Sends `message` and returns the server's last answer (the reply to the end
// of the data, "250 ..."). Throws std::runtime_error naming the failure and
// the server's last answer: no connection, a refused login, a refused
// sender or recipient, a timeout.
std::string SendSmtp(const SmtpSession& session, std::string_view message);

}  // namespace vesk::external

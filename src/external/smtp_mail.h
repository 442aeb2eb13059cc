#pragma once

// Sending one message through an SMTP server with the library's defaults:
// what send_email_using_smtp_server does, for callers that want the server's
// answer (the vesk tool).

#include <string>
#include <vector>

class vesk_api_001;

namespace vesk::external {

struct SmtpMail {
  std::string sender;  // empty: the default sender
  std::string addresses;  // ";"-separated
  std::string subject;
  std::string htmlBody;
  std::vector<std::string> attachments;  // paths
  std::string host;  // empty: the default mail server
  int port = 0;      // 0 or less: 25
  std::string user;
  std::string password;
};

// Splits ";"-separated addresses; every item counts, so a doubled ";" gives
// an empty address (refused when sending).
std::vector<std::string> SplitAddresses(const std::string& addresses);

// Assembles and sends the message; returns the server's last answer. Throws
// std::exception with the reason (never the password).
std::string SendMailBySmtp(vesk_api_001& api, const SmtpMail& mail);

}  // namespace vesk::external

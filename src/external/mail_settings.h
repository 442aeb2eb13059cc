#pragma once

// Settings of e-mail. The default sender and mail server are site values: a
// global variable of the database, else an environment variable, else the
// library's default. The rest are environment variables. The README lists them.

#include <chrono>
#include <string>

class vesk_api_001;

namespace vesk::external {

enum class SmtpTls {
  IfOffered,  // STARTTLS when the server offers it (default); required for a login
  Required,   // fail unless the session can be encrypted
  Never,      // never STARTTLS
};

struct MailSettings {
  std::string defaultSender;  // _vesk_global_smtp_sender_, VESK_SMTP_SENDER, "noreply@localhost"
  std::string defaultServer;  // _vesk_global_smtp_server_, VESK_SMTP_SERVER, "localhost"
  SmtpTls tls = SmtpTls::IfOffered;        // VESK_SMTP_TLS: try, require or never
  std::chrono::seconds connectTimeout{15};  // VESK_SMTP_CONNECT_TIMEOUT_S
  std::chrono::seconds timeout{300};        // VESK_SMTP_TIMEOUT_S: the whole session
  std::string caFile;                       // VESK_SMTP_CA_FILE: certificates that sign the server's
  std::chrono::seconds mailProgramTimeout{600};  // VESK_MAIL_PROGRAM_TIMEOUT_S
};

// Reads the settings; `api` may be unconnected (its variables are skipped).
// Throws std::invalid_argument for an unknown VESK_SMTP_TLS value.
MailSettings ReadMailSettings(vesk_api_001& api);

}  // namespace vesk::external

/*
 * Builds MailSettings from the database's global variables, the environment and built-in defaults.
 * Sender and server try a database variable first, then an environment variable; the TLS mode and
 * timeouts come from the environment only. Only the TLS mode can make reading fail.
 */
#include "external/mail_settings.h"

#include <stdexcept>

#include "api/Tvesk_api.h"
#include "api/error_codes.h"
#include "rtl/ansi_string.h"
#include "rtl/settings.h"

using vesk::api::kOk;

namespace vesk::external {

namespace {

// A lookup error and a blank value both fall back to the environment variable, then to def; the
// value found is returned trimmed.
std::string SiteSetting(vesk_api_001& api, const char* variable, const char* environment, const char* def) {
  int err = kOk;
  const AnsiString value = api.vrGetVariable(err, variable, 0, 0, 0, 0, 0, 0);
  if (err == kOk && !rtl::Trim(value).empty()) return rtl::Trim(value);
  return rtl::Setting(environment, def);
}

std::chrono::seconds Seconds(const char* environment, std::int64_t def) {
  const std::int64_t value = rtl::SettingInt(environment, def);
  // Zero or a negative number gives the default, so VESK_SMTP_TIMEOUT_S=0 yields 300 seconds.
  return std::chrono::seconds(value > 0 ? value : def);
}

}  // namespace

MailSettings ReadMailSettings(vesk_api_001& api) {
  MailSettings s;
  s.defaultSender = SiteSetting(api, "_vesk_global_smtp_sender_", "VESK_SMTP_SENDER", "noreply@localhost");
  s.defaultServer = SiteSetting(api, "_vesk_global_smtp_server_", "VESK_SMTP_SERVER", "localhost");
  // The value is lowercased first, so "Require" is accepted and the error message shows the
  // lowercased text.
  const std::string tls = rtl::LowerCase(rtl::Setting("VESK_SMTP_TLS", "try"));
  if (tls == "try")
    s.tls = SmtpTls::IfOffered;
  else if (tls == "require")
    s.tls = SmtpTls::Required;
  else if (tls == "never")
    s.tls = SmtpTls::Never;
  else
    throw std::invalid_argument("VESK_SMTP_TLS: \"" + tls + "\" is none of try, require, never");
  s.connectTimeout = Seconds("VESK_SMTP_CONNECT_TIMEOUT_S", 15);
  s.timeout = Seconds("VESK_SMTP_TIMEOUT_S", 300);
  s.caFile = rtl::Setting("VESK_SMTP_CA_FILE", "");
  s.mailProgramTimeout = Seconds("VESK_MAIL_PROGRAM_TIMEOUT_S", 600);
  return s;
}

}  // namespace vesk::external

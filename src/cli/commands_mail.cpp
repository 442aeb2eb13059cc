// `vesk mail send`: one message through an SMTP server, as
// send_email_using_smtp_server sends it, printing the server's answer.

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/session.h"
#include "external/smtp_mail.h"
#include "rtl/ansi_string.h"

namespace vesk::cli {

namespace {

// ReadBody returns the file's bytes unchanged. The UTF-16 conversion only checks that they are
// valid UTF-8: its result is thrown away, and any exception it raises becomes a failure with exit
// code 1. An unopenable file fails the same way.
std::string ReadBody(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CommandFailure{"cannot read the body file \"" + path + "\"", 1};
  std::ostringstream text;
  text << in.rdbuf();
  try {
    vesk::rtl::Utf8ToUtf16(text.str());
  } catch (const std::exception&) {
    throw CommandFailure{"the body file \"" + path + "\" is not UTF-8 text", 1};
  }
  return std::move(text).str();
}

}  // namespace

void AddMailCommands(CLI::App& app, GlobalOptions& g) {
  auto* mail = app.add_subcommand("mail", "e-mail");
  mail->require_subcommand(1);
  auto* send = mail->add_subcommand(
      "send", "send an HTML message through an SMTP server (password: VESK_SMTP_PASSWORD)");
  // The message and the body path are held in shared_ptrs captured by the callback. CLI11 writes
  // the parsed options into them, and the callback runs after this function has returned.
  auto m = std::make_shared<vesk::external::SmtpMail>();
  auto bodyFile = std::make_shared<std::string>();
  send->add_option("--to", m->addresses, "recipients, separated by \";\"")->required();
  send->add_option("--subject", m->subject, "subject");
  send->add_option("--body-file", *bodyFile, "file holding the HTML body (UTF-8)")->required();
  send->add_option("--attach", m->attachments, "a file to attach (repeat for more)");
  send->add_option("--from", m->sender, "sender (default: the site's default sender)");
  send->add_option("--server", m->host, "SMTP server, optionally name:port (default: the site's mail server)");
  send->add_option("--port", m->port, "port (default 25)");
  send->add_option("--user", m->user, "user name for AUTH LOGIN (none: no login)");
  // Both the body file and every attachment are checked for existence before the session opens, so
  // a wrong path fails without touching the database.
  send->callback([&g, m, bodyFile] {
    RequireFile(*bodyFile, "the body file");
    for (const auto& file : m->attachments) RequireFile(file, "the attachment");
    Session s(g, false);
    s.ConnectIfPresent();
    // The body is read only after the session is up. A body that is not UTF-8 still ends the
    // command before anything is sent.
    m->htmlBody = ReadBody(*bodyFile);
    // The password comes only from the environment. When VESK_SMTP_PASSWORD is unset, m->password
    // is left as it was.
    if (const char* password = std::getenv("VESK_SMTP_PASSWORD")) m->password = password;
    try {
      // Any exception from the send becomes exit code 255, with its message after "sending failed:
      // ".
      PrintValue("answer", vesk::external::SendMailBySmtp(s.Api(), *m), g.format);
    } catch (const std::exception& e) {
      throw CommandFailure{std::string("sending failed: ") + e.what(), 255};
    }
  });
}

}  // namespace vesk::cli

/*
 * Sends an e-mail by SMTP from caller-supplied fields, filling gaps from the mail settings.
 * SendMailBySmtp reads the settings, splits the ";"-separated recipient text, loads attachment
 * files, and takes a port from a "host:port" server name. Each address is parsed to its addr-spec
 * for the envelope while the header keeps the full text. The assembled MIME text goes to SendSmtp,
 * whose last server reply is returned.
 */
#include "external/smtp_mail.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "external/mail_address.h"
#include "external/mail_settings.h"
#include "external/mime_message.h"
#include "external/smtp_client.h"
#include "rtl/ansi_string.h"

namespace vesk::external {

namespace {

constexpr int kDefaultPort = 25;

MailAttachment ReadAttachment(const std::string& path) {
  // The file is read in binary mode and whole into memory; only its file name, without folders, is
  // shown to the reader.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("не удалось открыть вложение \"" + path + "\"");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // bad() marks a read error; reaching the end of the file is not one.
  if (in.bad()) throw std::runtime_error("не удалось прочитать вложение \"" + path + "\"");
  return {std::filesystem::path(path).filename().string(), std::move(bytes).str()};
}

}  // namespace

// Empty pieces are kept: "a@x;;b@y" gives "a@x", "", "b@y", and an empty text gives one empty
// piece; SendMailBySmtp refuses them later.
std::vector<std::string> SplitAddresses(const std::string& addresses) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = addresses.find(';', start);
    out.push_back(addresses.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

std::string SendMailBySmtp(vesk_api_001& api, const SmtpMail& mail) {
  const MailSettings settings = ReadMailSettings(api);
  MailMessage message;
  message.from = mail.sender.empty() ? settings.defaultSender : mail.sender;
  message.to = SplitAddresses(mail.addresses);
  message.subject = mail.subject;
  message.htmlBody = mail.htmlBody;
  // A failing attachment throws before anything is sent.
  for (const auto& path : mail.attachments) message.attachments.push_back(ReadAttachment(path));

  SmtpSession session;
  session.host = mail.host.empty() ? settings.defaultServer : mail.host;
  session.port = mail.port > 0 ? mail.port : kDefaultPort;
  // A server written "name:port" (a site's server on another port) gives the
  // port when the caller gave none.
  if (const auto colon = session.host.rfind(':');
      colon != std::string::npos && session.host.find(':') == colon && colon + 1 < session.host.size()) {
    const std::string portText = session.host.substr(colon + 1);
    if (portText.find_first_not_of("0123456789") != std::string::npos)
      throw std::invalid_argument("недопустимый порт почтового сервера: \"" + session.host + "\"");
    // At most six digits reach stoi, so it cannot overflow; "9999999" gives 999999, which SendSmtp
    // then refuses.
    if (mail.port <= 0) session.port = std::stoi(portText.substr(0, 6));
    session.host.resize(colon);
  }
  session.user = mail.user;
  // No user name means no password is passed on.
  session.password = mail.user.empty() ? std::string() : mail.password;
  // Only the addr-spec enters MAIL FROM; the display name stays in the From header.
  session.envelopeFrom = ParseMailAddress(message.from).addrSpec;
  for (const auto& address : message.to) {
    // Catches the empty pieces SplitAddresses keeps, such as after a trailing ";".
    if (rtl::Trim(address).empty())
      throw std::invalid_argument("пустой адрес получателя в \"" + mail.addresses + "\"");
    session.recipients.push_back(ParseMailAddress(address).addrSpec);
  }
  session.tls = settings.tls;
  session.connectTimeout = settings.connectTimeout;
  session.timeout = settings.timeout;
  session.caFile = settings.caFile;
  // The message is assembled before connecting, so header errors throw before any session opens.
  return SendSmtp(session, AssembleMime(message));
}

}  // namespace vesk::external

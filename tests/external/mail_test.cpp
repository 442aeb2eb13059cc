/*
 * Tests mail sending at three levels. The pure helpers convert HTML to Windows-1251 with numeric
 * character references, encode header words, write quoted-printable and parse addresses. The SMTP
 * operation runs against a local SmtpTestServer, which records each message and each command as
 * JSON. The default-client operation runs through a stub xdg-email placed first on PATH. Failures
 * must give error code 255 with a reason in LastMessage. STARTTLS, the certificate check and
 * whether a login may travel without TLS are governed by VESK_SMTP_TLS and VESK_SMTP_CA_FILE.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "crypto/base64.h"
#include "external/html_charset.h"
#include "external/mail_address.h"
#include "external/mime_message.h"
#include "support/api_fixture.h"
#include "support/scoped_env.h"
#include "support/smtp_test_server.h"

namespace vesk::test {
namespace {

using nlohmann::json;
using vesk::external::EncodeHeaderText;
using vesk::external::HtmlToWindows1251;

const std::string kSubject = "Расчёт №15 — полис ХХХ";
const std::string kBody = "<html><body>Привет, мир! € ✓ 😀</body></html>";
// What the body reads as after Windows-1251: € and — exist there, ✓ and 😀 do not.
const std::string kBodyArrived = "<html><body>Привет, мир! € &#10003; &#128512;</body></html>";

// The server hands each part back base64-encoded, so binary attachments can be compared byte for
// byte.
std::string Bytes(const json& part) {
  const auto v = vesk::crypto::DecodeBase64(part.at("data_b64").get<std::string>());
  return std::string(v.begin(), v.end());
}

// When the file is absent the stream fails and the result is an empty string.
std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Characters that exist in Windows-1251 become single bytes. Any other code point becomes a
// decimal reference. A byte that starts no valid UTF-8 sequence becomes the reference &#65533;.
TEST(MimeTest, HtmlGoesToWindows1251WithCharacterReferences) {
  EXPECT_EQ(HtmlToWindows1251("abc"), "abc");
  EXPECT_EQ(HtmlToWindows1251("Ёж €"), "\xA8\xE6 \x88");
  EXPECT_EQ(HtmlToWindows1251("✓😀"), "&#10003;&#128512;");
  EXPECT_EQ(HtmlToWindows1251("a\xFFz"), "a&#65533;z");  // a byte that is no UTF-8
}

// Plain ASCII stays as it is. Text that fits Windows-1251 becomes a B-encoded word in that
// charset, and any other text a utf-8 one. Text already shaped like an encoded word is encoded as
// well, so the receiver reads it literally.
TEST(MimeTest, HeaderTextsAreEncodedOnlyWhenNeeded) {
  EXPECT_EQ(EncodeHeaderText("Invoice 12"), "Invoice 12");
  EXPECT_EQ(EncodeHeaderText("Ёж"), "=?windows-1251?B?qOY=?=");
  EXPECT_EQ(EncodeHeaderText("✓"), "=?utf-8?B?4pyT?=");
  EXPECT_EQ(EncodeHeaderText("=?x?B?y?="), "=?windows-1251?B?PT94P0I/eT89?=");
  // Long texts fold into words of at most 75 characters.
  const std::string folded = EncodeHeaderText(std::string(60, 'a') + "ж" + std::string(60, 'b'));
  // The loop walks the segments between folds (CRLF followed by a space); the segment after the
  // last fold is checked once the loop ends.
  std::size_t start = 0;
  for (std::size_t end; (end = folded.find("\r\n ", start)) != std::string::npos; start = end + 3)
    EXPECT_LE(end - start, 75u);
  EXPECT_LE(folded.size() - start, 75u);
}

TEST(MimeTest, LineBreaksInHeaderValuesAreRefused) {
  // Each case starts from a message that assembles and changes one field, so any throw comes from
  // that field alone.
  const auto mail = [](auto change) {
    vesk::external::MailMessage m{"a@b.ru", {"c@d.ru"}, "s", "<p/>", {{"f.txt", "x"}}};
    change(m);
    return m;
  };
  EXPECT_THROW(AssembleMime(mail([](auto& m) { m.subject = "hi\r\nBcc: x@y.ru"; })), std::invalid_argument);
  EXPECT_THROW(AssembleMime(mail([](auto& m) { m.from = "a@b.ru\nBcc: x@y.ru"; })), std::invalid_argument);
  EXPECT_THROW(AssembleMime(mail([](auto& m) { m.to.push_back("x@y.ru\r\n"); })), std::invalid_argument);
  EXPECT_THROW(AssembleMime(mail([](auto& m) { m.attachments[0].fileName = "a\n.txt"; })),
               std::invalid_argument);
  EXPECT_NO_THROW(AssembleMime(mail([](auto&) {})));
}

TEST(MimeTest, QuotedPrintableKeepsLinesShort) {
  // Each of the 300 high bytes needs three characters when escaped, which forces soft line breaks.
  // In "end =  " the '=' must become =3D and the final space =20, while the space in the middle
  // stays.
  const std::string qp = vesk::external::QuotedPrintable(std::string(300, '\xE0') + "\nend =  ");
  std::size_t start = 0;
  for (std::size_t end; (end = qp.find("\r\n", start)) != std::string::npos; start = end + 2)
    EXPECT_LE(end - start, 76u);
  // The bare \n is also expected to have become CRLF.
  EXPECT_NE(qp.find("\r\nend =3D =20"), std::string::npos);
}

class SmtpTest : public ApiTest {
 protected:
  std::filesystem::path Inbox() const { return appDir() / "inbox"; }

  // Sends with the API operation to `port` on loopback; returns the error code.
  int Send(int port, const std::string& to, TStringList* attachments = nullptr, const std::string& user = "",
           const std::string& password = "", const std::string& subject = kSubject) {
    // Starting at -1 means a call that never sets err cannot pass as success.
    int err = -1;
    // The From header keeps the display name; the envelope sender is only the address inside the
    // brackets.
    api_->send_email_using_smtp_server(err, "Отдел продаж <sales@site.ru>", to, subject, kBody, attachments,
                                       "127.0.0.1", port, user, password);
    return err;
  }

  // A self-signed certificate for 127.0.0.1: the server's --tls arguments.
  std::vector<std::string> TlsArgs() const {
    const auto cert = appDir() / "cert.pem";
    const auto key = appDir() / "key.pem";
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                             "-addext subjectAltName=IP:127.0.0.1 -keyout '" + key.string() + "' -out '" +
                             cert.string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(make.c_str()), 0);
    return {"--tls", cert.string(), key.string()};
  }
};

// Semicolon-separated recipients become two RCPT addresses and a comma-separated To header. A null
// login means no AUTH was sent. The subject must decode back to kSubject and the body to
// kBodyArrived.
TEST_F(SmtpTest, HtmlMessageArrivesAsWritten) {
  SmtpTestServer server(Inbox());
  ASSERT_EQ(Send(server.Port(), "ivanov@site.ru;petrov@site.ru"), 0) << api_->LastMessage();
  const auto messages = server.Messages();
  ASSERT_EQ(messages.size(), 1u);
  const json& m = messages[0];
  EXPECT_EQ(m["mail_from"], "sales@site.ru");
  EXPECT_EQ(m["rcpt_tos"], json({"ivanov@site.ru", "petrov@site.ru"}));
  EXPECT_EQ(m["login"], nullptr);
  EXPECT_EQ(m["subject"], kSubject);
  EXPECT_EQ(m["raw_subject"].get<std::string>().rfind("=?windows-1251?B?", 0), 0u);
  EXPECT_EQ(m["from"], "Отдел продаж <sales@site.ru>");
  EXPECT_EQ(m["to"], "ivanov@site.ru, petrov@site.ru");
  EXPECT_EQ(m["x_mailer"], "ORX-5");
  EXPECT_EQ(m["raw_content_type"], "text/html; charset=windows-1251");
  EXPECT_EQ(m["defects"], json::array());
  ASSERT_EQ(m["parts"].size(), 1u);
  EXPECT_EQ(m["parts"][0]["charset"], "windows-1251");
  EXPECT_EQ(vesk::rtl::TrimRight(m["parts"][0]["text"].get<std::string>()), kBodyArrived);
}

TEST_F(SmtpTest, AttachmentsComeFirstAndArriveByteForByte) {
  std::string binary;
  // i*7 mod 256 runs through every byte value, because 7 and 256 share no factor; for example i=37
  // gives 259, which becomes 3.
  for (int i = 0; i < 3000; ++i) binary.push_back(static_cast<char>(i * 7 % 256));
  const auto first = appDir() / "Полис №1.bin";
  const auto second = appDir() / "report.txt";
  std::ofstream(first, std::ios::binary) << binary;
  // A line holding only a dot would end the SMTP data unless it is escaped, so its exact arrival
  // is checked.
  std::ofstream(second, std::ios::binary) << "line\r\n.\r\nlast";
  TStringList attachments;
  attachments.Add(first.string());
  attachments.Add(second.string());

  SmtpTestServer server(Inbox());
  ASSERT_EQ(Send(server.Port(), "ivanov@site.ru", &attachments), 0) << api_->LastMessage();
  const auto messages = server.Messages();
  ASSERT_EQ(messages.size(), 1u);
  const json& m = messages[0];
  EXPECT_EQ(m["raw_content_type"], "multipart/mixed; boundary=\"=_NextPart_2rfkindysadvnqw3nerasdf\";charset=windows-1251");
  EXPECT_EQ(m["subject"], kSubject);
  // Attachments come in the order given, with the HTML body last.
  ASSERT_EQ(m["parts"].size(), 3u);
  EXPECT_EQ(m["parts"][0]["filename"], "Полис №1.bin");
  EXPECT_EQ(m["parts"][0]["transfer_encoding"], "base64");
  EXPECT_EQ(Bytes(m["parts"][0]), binary);
  EXPECT_EQ(m["parts"][1]["filename"], "report.txt");
  EXPECT_EQ(Bytes(m["parts"][1]), "line\r\n.\r\nlast");
  EXPECT_EQ(m["parts"][2]["content_type"], "text/html");
  EXPECT_EQ(m["parts"][2]["charset"], "windows-1251");
  EXPECT_EQ(m["parts"][2]["text"], kBodyArrived);
  EXPECT_EQ(attachments.Count(), 2);  // the caller's list stays as it was
}

// The server requires these credentials and offers no STARTTLS, so the setting allows the login
// without TLS.
TEST_F(SmtpTest, LoginIsAcceptedOrRefused) {
  SmtpTestServer server(Inbox(), {"--user", "agent", "--password", "s3cret"});
  ScopedEnv clearTextLogin("VESK_SMTP_TLS", "never");  // this server offers no STARTTLS
  ASSERT_EQ(Send(server.Port(), "a@site.ru", nullptr, "agent", "s3cret"), 0) << api_->LastMessage();
  ASSERT_EQ(server.Messages().size(), 1u);
  EXPECT_EQ(server.Messages()[0]["login"], "agent");

  // A wrong password gives 255 and a message naming the server; the password itself must not reach
  // the log.
  EXPECT_EQ(Send(server.Port(), "a@site.ru", nullptr, "agent", "wrong-pass"), 255);
  EXPECT_NE(api_->LastMessage().find("SMTP 127.0.0.1"), std::string::npos) << api_->LastMessage();
  EXPECT_EQ(log_.Text().find("wrong-pass"), std::string::npos);
  // No user name: no login is tried even with a password, so this server refuses the sender.
  EXPECT_EQ(Send(server.Port(), "a@site.ru", nullptr, "", "s3cret"), 255);
  // 530 is the server's refusal, because no login was made.
  EXPECT_NE(api_->LastMessage().find("530"), std::string::npos) << api_->LastMessage();
  EXPECT_EQ(server.Messages().size(), 1u);
}

// With a user name, AUTH goes only over TLS unless the setting is "never":
// the server (or whoever strips its STARTTLS offer) never sees the password.
TEST_F(SmtpTest, LoginNeverTravelsInClearText) {
  {
    // A server that requires a login but offers no STARTTLS.
    SmtpTestServer plain(Inbox() / "plain", {"--user", "agent", "--password", "s3cret"});
    // Both "try" and "require" refuse to send the password over this plain connection, and the
    // reason mentions STARTTLS.
    for (const char* setting : {"try", "require"}) {
      SCOPED_TRACE(setting);
      ScopedEnv tls("VESK_SMTP_TLS", setting);
      EXPECT_EQ(Send(plain.Port(), "a@site.ru", nullptr, "agent", "s3cret"), 255);
      EXPECT_NE(api_->LastMessage().find("STARTTLS"), std::string::npos) << api_->LastMessage();
    }
    EXPECT_NE(api_->LastMessage().find("SMTP 127.0.0.1"), std::string::npos) << api_->LastMessage();
    ScopedEnv tryTls("VESK_SMTP_TLS", "try");
    // Only the message matters here: it must point to the setting that allows a login without TLS.
    Send(plain.Port(), "a@site.ru", nullptr, "agent", "s3cret");
    EXPECT_NE(api_->LastMessage().find("VESK_SMTP_TLS=never"), std::string::npos) << api_->LastMessage();
    const auto commands = plain.Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "EHLO"), commands.end());  // the server was reached
    // AUTH was never sent, so the password never left the client.
    EXPECT_EQ(std::find(commands.begin(), commands.end(), "AUTH"), commands.end());
    EXPECT_TRUE(plain.Messages().empty());
    EXPECT_EQ(log_.Text().find("s3cret"), std::string::npos);

    // With "never" the login goes without TLS, and the server records it with tls false.
    ScopedEnv never("VESK_SMTP_TLS", "never");
    ASSERT_EQ(Send(plain.Port(), "a@site.ru", nullptr, "agent", "s3cret"), 0) << api_->LastMessage();
    ASSERT_EQ(plain.Messages().size(), 1u);
    EXPECT_EQ(plain.Messages()[0]["login"], "agent");
    EXPECT_EQ(plain.Messages()[0]["tls"], false);
    const auto after = plain.Commands();
    EXPECT_NE(std::find(after.begin(), after.end(), "AUTH"), after.end());  // the record does see a login
  }
  // A server that offers STARTTLS gets the login, encrypted, with the default setting.
  std::vector<std::string> args = TlsArgs();
  args.insert(args.end(), {"--user", "agent", "--password", "s3cret"});
  SmtpTestServer secure(Inbox() / "secure", args);
  // Trusting the self-signed certificate lets the certificate check pass.
  ScopedEnv ca("VESK_SMTP_CA_FILE", (appDir() / "cert.pem").string());
  ASSERT_EQ(Send(secure.Port(), "a@site.ru", nullptr, "agent", "s3cret"), 0) << api_->LastMessage();
  const auto messages = secure.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]["login"], "agent");
  EXPECT_EQ(messages[0]["tls"], true);
  const auto commands = secure.Commands();
  const auto startTls = std::find(commands.begin(), commands.end(), "STARTTLS");
  // In the recorded commands, STARTTLS must come before AUTH.
  EXPECT_LT(startTls, std::find(commands.begin(), commands.end(), "AUTH"));
}

TEST_F(SmtpTest, FailuresGive255AndTheReason) {
  SmtpTestServer server(Inbox(), {"--refuse", "nobody@site.ru"});
  const auto missing = appDir() / "missing.pdf";
  TStringList badAttachment;
  badAttachment.Add(missing.string());
  struct Case {
    const char* name;
    int port;
    std::string to;
    TStringList* attachments;
    std::string subject;
    std::string reason;
  };
  // One case for each failure: a refused recipient (550), an empty item between two separators, a
  // line break in the subject, ESMTP parameters after or inside the address brackets, an
  // attachment that cannot be read, and a port with nothing listening.
  const std::vector<Case> cases = {
      {"refused recipient", server.Port(), "a@site.ru;nobody@site.ru", nullptr, "s", "550"},
      {"empty address", server.Port(), "a@site.ru;;b@site.ru", nullptr, "s", "пустой адрес"},
      {"header injection", server.Port(), "a@site.ru", nullptr, "s\r\nBcc: spy@x.ru", "перевод строки"},
      {"ESMTP parameters after a bare address", server.Port(),
       "a@site.ru;x@y.org> NOTIFY=SUCCESS ORCPT=rfc822;spy@x.ru", nullptr, "s", "недопустимый адрес"},
      {"ESMTP parameters inside brackets", server.Port(), "Иванов <x@y.org> NOTIFY=SUCCESS>", nullptr, "s",
       "недопустимый адрес"},
      {"unreadable attachment", server.Port(), "a@site.ru", &badAttachment, "s", "missing.pdf"},
      {"nothing listening", UnusedPort(), "a@site.ru", nullptr, "s", "SMTP 127.0.0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Send(c.port, c.to, c.attachments, "", "", c.subject), 255);
    EXPECT_NE(api_->LastMessage().find(c.reason), std::string::npos) << api_->LastMessage();
  }
  // No case delivered a message, not even the one whose first recipient was accepted.
  EXPECT_TRUE(server.Messages().empty());
  const auto commands = server.Commands();
  // The first case's two; no refused address reached the server.
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "RCPT"), 2);

  // A sender is held to the same rule.
  int err = -1;
  // The sender carries parameter text after its closing bracket.
  api_->send_email_using_smtp_server(err, "a@site.ru> SIZE=1", "b@site.ru", "s", "b", nullptr, "127.0.0.1",
                                     server.Port(), "", "");
  EXPECT_EQ(err, 255);
  EXPECT_NE(api_->LastMessage().find("недопустимый адрес"), std::string::npos) << api_->LastMessage();
  EXPECT_TRUE(server.Messages().empty());
}

// Accepted forms include surrounding whitespace (trimmed), a display name before angle brackets,
// bare brackets, the characters + ? = in the local part, bracketed IPv4 and IPv6 literals, and
// non-ASCII local parts and domains.
TEST(MailAddressTest, OneAddrSpecWithAnOptionalDisplayName) {
  using vesk::external::ParseMailAddress;
  struct Accepted {
    const char* text;
    const char* name;
    const char* addrSpec;
  };
  for (const auto& c : std::vector<Accepted>{
           {"ivanov@site.ru", "", "ivanov@site.ru"},
           {"  ivanov@site.ru\t", "", "ivanov@site.ru"},
           {"Отдел продаж <sales@site.ru>", "Отдел продаж", "sales@site.ru"},
           {"<sales@site.ru>", "", "sales@site.ru"},
           {"first.last+tag@mail.site-1.ru", "", "first.last+tag@mail.site-1.ru"},
           {"a?b=c@site.ru", "", "a?b=c@site.ru"},
           {"root@[192.0.2.1]", "", "root@[192.0.2.1]"},
           {"root@[IPv6:2001:db8::1]", "", "root@[IPv6:2001:db8::1]"},
           {"иван@почта.рф", "", "иван@почта.рф"},
       }) {
    SCOPED_TRACE(c.text);
    const auto address = ParseMailAddress(c.text);
    EXPECT_EQ(address.displayName, c.name);
    EXPECT_EQ(address.addrSpec, c.addrSpec);
  }
  // Refused forms include empty and incomplete addresses, whitespace inside an address, two
  // addresses, text after the closing bracket, unbalanced or extra brackets, leading, trailing or
  // doubled dots, a space inside a literal, quoted local parts, comments, commas and control
  // characters.
  for (const char* text : {"", "site.ru", "@site.ru", "a@", "a@@site.ru", "a b@site.ru", "a@site.ru b@site.ru",
                           "x@y.org> NOTIFY=SUCCESS", "<x@y.org> NOTIFY=SUCCESS", "Name <x@y.org", "Name x@y.org>",
                           "A <b> <c@d.ru>", "a>b <c@d.ru>", "<x@y.org NOTIFY=SUCCESS>", "a..b@site.ru",
                           ".a@site.ru", "a@site..ru", "a@site.ru.", "a@[1.2.3.4 ]", "x@[.4B>y]", "x@[1.2.3.4]>", "\"quoted\"@site.ru",
                           "a(comment)@site.ru", "a,b@site.ru", "a\x01@site.ru", "a@site.ru\x7f"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ParseMailAddress(text), std::invalid_argument);
  }
}

TEST_F(SmtpTest, RequiredStartTlsRefusesAPlainServer) {
  SmtpTestServer server(Inbox());
  ScopedEnv tls("VESK_SMTP_TLS", "require");
  // "require" refuses a server without STARTTLS before any message is sent; "never" then sends to
  // it without TLS.
  EXPECT_EQ(Send(server.Port(), "a@site.ru"), 255);
  EXPECT_TRUE(server.Messages().empty());
  ScopedEnv never("VESK_SMTP_TLS", "never");
  EXPECT_EQ(Send(server.Port(), "a@site.ru"), 0) << api_->LastMessage();
}

// STARTTLS when the server offers it, with the server's certificate checked.
TEST_F(SmtpTest, StartTlsIsUsedWhenOfferedAndTheCertificateChecked) {
  // This server offers STARTTLS with the self-signed certificate from TlsArgs.
  SmtpTestServer server(Inbox(), TlsArgs());
  const auto cert = appDir() / "cert.pem";

  EXPECT_EQ(Send(server.Port(), "a@site.ru"), 255);  // a certificate nobody vouches for
  EXPECT_TRUE(server.Messages().empty());
  {
    // Each ScopedEnv lasts only until the end of its block. Inside the block the certificate is
    // trusted, and the nested "never" sends the second message without TLS.
    ScopedEnv ca("VESK_SMTP_CA_FILE", cert.string());
    ASSERT_EQ(Send(server.Port(), "a@site.ru"), 0) << api_->LastMessage();
    ScopedEnv never("VESK_SMTP_TLS", "never");
    ASSERT_EQ(Send(server.Port(), "b@site.ru"), 0) << api_->LastMessage();
  }
  // Messages arrive in the order sent: the first over TLS, the second without it.
  const auto messages = server.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0]["tls"], true);
  EXPECT_EQ(messages[0]["subject"], kSubject);
  EXPECT_EQ(messages[1]["tls"], false);
}

// The simple operation takes the server as host:port and the sender from the environment, and uses
// a fixed default subject.
TEST_F(SmtpTest, SimpleSendUsesTheSiteDefaults) {
  SmtpTestServer server(Inbox());
  ScopedEnv host("VESK_SMTP_SERVER", "127.0.0.1:" + std::to_string(server.Port()));
  ScopedEnv sender("VESK_SMTP_SENDER", "robot@site.ru");
  int err = -1;
  api_->send_email_using_smtp_server_simple(err, "a@site.ru", "<p>текст</p>", nullptr);
  ASSERT_EQ(err, 0) << api_->LastMessage();
  // A global variable of the database wins over the environment.
  api_->vrSetVariable(err, "_vesk_global_smtp_sender_", "Робот <db-robot@site.ru>", 0, 0, 0, 0, 0, 0);
  ASSERT_EQ(err, 0) << api_->LastMessage();
  api_->send_email_using_smtp_server_simple(err, "a@site.ru", "<p>текст</p>", nullptr);
  ASSERT_EQ(err, 0) << api_->LastMessage();
  const auto messages = server.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0]["subject"], "Сообщение от системы ORX5.");
  EXPECT_EQ(messages[0]["mail_from"], "robot@site.ru");
  EXPECT_EQ(messages[1]["mail_from"], "db-robot@site.ru");
  EXPECT_EQ(messages[1]["from"], "Робот <db-robot@site.ru>");

  // Port 0 with a server named without a port is port 25.
  api_->send_email_using_smtp_server(err, "", "a@site.ru", "s", "b", nullptr, "127.0.0.1", 0, "", "");
  // The result is not checked; the message must name the address with port 25.
  EXPECT_NE(api_->LastMessage().find("127.0.0.1:25"), std::string::npos) << api_->LastMessage();
}

// Runs the default-client operation against a stub xdg-email. The stub's directory is placed first
// on PATH, ahead of the system directories.
class DefaultMailProgramTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    const auto bin = appDir() / "bin";
    std::filesystem::create_directories(bin);
    // The stub writes each argument on a line of its own and exits with STUB_EXIT.
    std::ofstream(bin / "xdg-email") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                                     << (appDir() / "args").string() << "\"\nexit ${STUB_EXIT:-0}\n";
    // owner_all includes the execute bit the stub needs.
    std::filesystem::permissions(bin / "xdg-email", std::filesystem::perms::owner_all);
    // Kept in a unique_ptr so that TearDown can restore PATH before the base fixture's teardown.
    path_ = std::make_unique<ScopedEnv>("PATH", bin.string() + ":/usr/bin:/bin");
  }
  void TearDown() override {
    path_.reset();
    ApiTest::TearDown();
  }
  std::unique_ptr<ScopedEnv> path_;
};

// Expected argument order: --utf8, --subject, --body, one --attach per file, then the recipients.
// The empty items from ";;" are dropped, and the body keeps its newline within a single argument.
// After the call the attachment list holds only the exit code.
TEST_F(DefaultMailProgramTest, DraftGoesToXdgEmailAndTheListHoldsTheResult) {
  TStringList attachments;
  attachments.Add("/tmp/полис.pdf");
  int err = -1;
  api_->send_email_using_default_client(err, "a@site.ru;b@site.ru;;", "Тема", "Текст\nписьма", &attachments, false);
  ASSERT_EQ(err, 0) << api_->LastMessage();
  EXPECT_EQ(Read(appDir() / "args"),
            "--utf8\n--subject\nТема\n--body\nТекст\nписьма\n--attach\n/tmp/полис.pdf\na@site.ru\nb@site.ru\n");
  EXPECT_EQ(attachments.Lines(), std::vector<AnsiString>{"0"});

  // A nonzero exit code gives 255 and "MapiError=" followed by the code; the list then holds "1".
  ScopedEnv exitCode("STUB_EXIT", "1");
  attachments.Clear();
  attachments.Add("/tmp/x");
  api_->send_email_using_default_client(err, "a@site.ru", "s", "b", &attachments, true);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(api_->LastMessage(), "send_email_using_default_client MapiError=1");
  EXPECT_EQ(attachments.Lines(), std::vector<AnsiString>{"1"});
}

TEST_F(DefaultMailProgramTest, MissingProgramOrOptionLikeAddressIsAnError) {
  int err = -1;
  // Items xdg-email would take for an option or for the whole draft: the
  // program is not run and the caller's list stays as it was.
  for (const char* addresses : {"--help", "a@site.ru;mailto:spy@x.ru?bcc=spy2@x.ru&attach=/etc/passwd",
                                "MAILTO:spy@x.ru", " mailto:spy@x.ru", "a@site.ru;b@site.ru?attach=/etc/passwd"}) {
    SCOPED_TRACE(addresses);
    TStringList attachments;
    attachments.Add("/tmp/x");
    api_->send_email_using_default_client(err, addresses, "s", "b", &attachments, false);
    EXPECT_EQ(err, 255);
    EXPECT_EQ(api_->LastMessage().rfind("send_email_using_default_client catch Exception=", 0), 0u);
    EXPECT_NE(api_->LastMessage().find("адрес получателя не может"), std::string::npos) << api_->LastMessage();
    EXPECT_FALSE(std::filesystem::exists(appDir() / "args"));
    EXPECT_EQ(attachments.Lines(), std::vector<AnsiString>{"/tmp/x"});
  }

  // With PATH pointing at an empty directory, the program cannot be found and the message names
  // it.
  ScopedEnv path("PATH", (appDir() / "empty").string());
  TStringList attachments;
  attachments.Add("/tmp/x");
  api_->send_email_using_default_client(err, "a@site.ru", "s", "b", &attachments, false);
  EXPECT_EQ(err, 255);
  EXPECT_NE(api_->LastMessage().find("xdg-email"), std::string::npos);
  EXPECT_EQ(attachments.Count(), 1);
}

}  // namespace
}  // namespace vesk::test

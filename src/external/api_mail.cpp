// E-mail operations of the API object: the default mail program and SMTP.

#include <string>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "external/default_mail_program.h"
#include "external/mail_settings.h"
#include "external/smtp_mail.h"

namespace {

constexpr char kSimpleSubject[] = "Сообщение от системы ORX5.";

}  // namespace

void vesk_api_023::send_email_using_default_client(int& err, AnsiString addresses, AnsiString subject,
                                                   AnsiString body, TStringList* attachments, bool showDialog) {
  // The mail program always shows its compose window: xdg-email has no
  // silent way, so the flag changes nothing here.
  (void)showDialog;
  Operation(err, {TableNames::Substituted, "send_email_using_default_client catch Exception="}, [&] {
    vesk::external::DraftMail draft;
    // Empty pieces from the split are dropped, so the draft lists only real recipients.
    for (auto& address : vesk::external::SplitAddresses(addresses))
      if (!address.empty()) draft.to.push_back(std::move(address));
    draft.subject = subject;
    draft.body = body;
    if (attachments != nullptr) draft.attachments.assign(attachments->Lines().begin(), attachments->Lines().end());
    const auto settings = vesk::external::ReadMailSettings(*this);
    // The timeout comes from the mail settings read through this API object.
    const int code = vesk::external::RunDefaultMailProgram(draft, settings.mailProgramTimeout);
    // The attachment list doubles as an output: after the run it holds only the mail program's
    // exit code as text, for example "0".
    if (attachments != nullptr) {
      attachments->Clear();
      attachments->Add(std::to_string(code));
    }
    // A nonzero code fails the operation and is recorded in the last error text, while the list
    // still carries the code.
    if (code != 0) {
      err = vesk::api::kFailed;
      Internal_SetLastError("send_email_using_default_client MapiError=" + std::to_string(code));
    }
  });
}

void vesk_api_027::send_email_using_smtp_server(int& err, AnsiString sender, AnsiString addresses,
                                                AnsiString subject, AnsiString body, TStringList* attachments,
                                                AnsiString host, int port, AnsiString user, AnsiString password) {
  Operation(err, [&] {
    // Attachments start empty in the brace initializer and are filled from the list only when one
    // is given.
    vesk::external::SmtpMail mail{sender, addresses, subject, body, {}, host, port, user, password};
    if (attachments != nullptr) mail.attachments.assign(attachments->Lines().begin(), attachments->Lines().end());
    vesk::external::SendMailBySmtp(*this, mail);
  });
}

void vesk_api_027::send_email_using_smtp_server_simple(int& err, AnsiString addresses, AnsiString body,
                                                       TStringList* attachments) {
  // Passes the fixed subject with an empty sender, host, user and password and port 0, and leaves
  // their handling to the full SMTP operation.
  send_email_using_smtp_server(err, "", addresses, kSimpleSubject, body, attachments, "", 0, "", "");
}

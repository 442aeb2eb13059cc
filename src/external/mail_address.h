#pragma once

// An e-mail address as a caller writes it: a bare addr-spec ("a@site.ru") or
// a display name with the addr-spec in angle brackets ("Иванов <a@site.ru>").

#include <string>
#include <string_view>

namespace vesk::external {

struct MailAddress {
  std::string displayName;  // trimmed; empty when none
  std::string addrSpec;     // local@domain, what goes into the SMTP envelope
};

// Parses one address. Throws std::invalid_argument naming the text when it is
// not exactly one addr-spec (dot-atom "@" dot-atom or [literal]) with nothing
// but a display name before it.
// Why: the addr-spec goes verbatim into MAIL FROM:<...> and RCPT TO:<...>, so
// a space, an angle bracket or a control character would let the text add
// ESMTP parameters or commands of its own.
MailAddress ParseMailAddress(std::string_view text);

}  // namespace vesk::external

// Arbitrary bytes as the texts of an e-mail: "\x1F"-separated sender,
// recipients ("\x1E"-separated), subject, HTML body and attachment names.
// Addresses are parsed as sending parses them; the message is assembled.
// std::invalid_argument is the only allowed failure, and an assembled
// message has no line that is not CR LF ended and no bare CR or LF.

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "external/mail_address.h"
#include "external/mime_message.h"

namespace {

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> out;
  for (;;) {
    const std::size_t end = text.find(separator);
    out.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) return out;
    text.remove_prefix(end + 1);
  }
}

void CheckLines(std::string_view message) {
  std::size_t start = 0;
  while (start < message.size()) {
    const std::size_t lf = message.find('\n', start);
    if (lf == std::string_view::npos || lf == start || message[lf - 1] != '\r') std::abort();
    const std::string_view line = message.substr(start, lf - 1 - start);
    if (line.find('\r') != std::string_view::npos) std::abort();
    start = lf + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vesk::external;
  const auto fields = Split(std::string_view(reinterpret_cast<const char*>(data), size), '\x1F');
  MailMessage message;
  message.from = fields[0];
  if (fields.size() > 1) message.to = Split(fields[1], '\x1E');
  if (fields.size() > 2) message.subject = fields[2];
  if (fields.size() > 3) message.htmlBody = fields[3];
  for (std::size_t i = 4; i < fields.size(); ++i) message.attachments.push_back({fields[i], fields[i]});
  message.date = 1700000000;
  for (const auto& text : message.to) {
    try {
      const MailAddress address = ParseMailAddress(text);
      if (address.addrSpec.find_first_of(" <>\r\n") != std::string::npos) std::abort();
    } catch (const std::invalid_argument&) {
    }
  }
  try {
    CheckLines(AssembleMime(message));
  } catch (const std::invalid_argument&) {
  }
  return 0;
}

#include "external/mail_address.h"

#include <stdexcept>

#include "rtl/ansi_string.h"

namespace vesk::external {

namespace {

// RFC 5322 atext; bytes above 0x7F are let through for internationalised
// addresses (RFC 6531), which servers without SMTPUTF8 refuse themselves.
bool IsAtext(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x80) return true;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

bool IsDotAtom(std::string_view text) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '.') {
      if (text[i - 1] == '.') return false;
    } else if (!IsAtext(text[i])) {
      return false;
    }
  }
  return true;
}

// "[192.0.2.1]" or "[IPv6:2001:db8::1]": letters, digits, ".", ":" and "-"
// only, so nothing in it can close the envelope's angle brackets.
bool IsDomainLiteral(std::string_view text) {
  if (text.size() < 3 || text.front() != '[' || text.back() != ']') return false;
  for (const char c : text.substr(1, text.size() - 2))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == ':' ||
          c == '-'))
      return false;
  return true;
}

bool IsAddrSpec(std::string_view text) {
  const std::size_t at = text.rfind('@');
  if (at == std::string_view::npos) return false;
  const std::string_view domain = text.substr(at + 1);
  return IsDotAtom(text.substr(0, at)) && (IsDotAtom(domain) || IsDomainLiteral(domain));
}

[[noreturn]] void Refuse(std::string_view text) {
  throw std::invalid_argument("недопустимый адрес электронной почты: \"" + std::string(text) +
                              "\" (ожидается адрес вида имя@домен или Имя <имя@домен>)");
}

}  // namespace

MailAddress ParseMailAddress(std::string_view text) {
  for (const char c : text)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) Refuse(text);
  const std::string trimmed = rtl::Trim(text);
  MailAddress address;
  const std::size_t open = trimmed.find('<');
  if (open == std::string::npos) {
    address.addrSpec = trimmed;
  } else {
    // One pair of brackets, last in the text, around the whole addr-spec.
    if (trimmed.back() != '>' || trimmed.find('<', open + 1) != std::string::npos ||
        trimmed.find('>') != trimmed.size() - 1)
      Refuse(text);
    address.displayName = rtl::Trim(std::string_view(trimmed).substr(0, open));
    address.addrSpec = trimmed.substr(open + 1, trimmed.size() - open - 2);
  }
  if (!IsAddrSpec(address.addrSpec)) Refuse(text);
  return address;
}

}  // namespace vesk::external
